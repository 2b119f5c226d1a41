/*
 * Exercises ListController and FilteredListController through the FruitWindow fixture, comparing
 * the view's rows (Shown) with the model's items (Model->Items). The tests cover adding at the
 * bottom or top, rows that exist only in the view, and bulk adds that must match adding one by
 * one. They also cover a factory that throws partway, filters that hold new items back until
 * ClearFilter rebuilds from the model, and sort requests. The rest check that event handlers
 * ignore cells outside the view, that the cell tip object is reused, and that controllers bind to
 * and unbind from a view and search field.
 */
#include <QtTest>

#include "core/exceptions.h"
#include "tests/support/testmain.h"
#include "tests/ui/common/listfixture.h"

using namespace ListFixture;

namespace {

// A controller that answers none of the events.
class SilentController : public ListController {
public:
    using ListController::CellTip;
    using ListController::ListController;
};

// A list that, like the main window's, binds its view itself.
class UnboundController : public FilteredListController {
public:
    // With LeaveToOwner the constructor does not make itself the view's controller, as checked
    // where view.controller() is still null.
    explicit UnboundController(ListView* view)
        : FilteredListController(view, ViewBinding::LeaveToOwner) {}
};

}  // namespace

class ListControllerTest : public QObject {
    Q_OBJECT

private slots:
    void fillsRowsAtTheBottomOrTheTop() {
        FruitWindow window;
        FruitListController& fruits = *window.controller;
        fruits.Add("apple", 3);
        fruits.Add("banana", 5);
        QCOMPARE(fruits.Shown(), QStringList({"apple", "banana"}));
        // Column 0 holds the name and column 1 the weight, so row 1 (banana) reads "5".
        QCOMPARE(window.list->CellText(1, 1), QStringLiteral("5"));
        QCOMPARE(window.list->RowItemAs<FruitItem>(1)->name, QStringLiteral("banana"));

        // A view-only row appears on screen but is not added to the model: 3 rows against 2 items.
        fruits.AddItemToViewOnly(std::make_shared<FruitItem>("ghost", 0));
        QCOMPARE(fruits.Shown().size(), 3);
        QCOMPARE(fruits.Model->Items.size(), 2);

        fruits.InsertNewItemsAtTop = true;
        fruits.Add("cherry", 1);
        QCOMPARE(fruits.Shown(), QStringList({"cherry", "apple", "banana", "ghost"}));
        // PopulateView rebuilds from the model alone, so ghost is dropped. With
        // InsertNewItemsAtTop the model order apple, banana, cherry comes out reversed.
        fruits.PopulateView();  // the model, newest first
        QCOMPARE(fruits.Shown(), QStringList({"cherry", "banana", "apple"}));
    }

    void addingSeveralItemsShowsWhatAddingEachWould_data() {
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("checkBoxes");
        QTest::newRow("at the bottom") << false << false << false;
        QTest::newRow("at the top") << true << false << false;
        QTest::newRow("while filtered") << false << true << false;
        QTest::newRow("in a check-box list") << false << false << true;
    }

    void addingSeveralItemsShowsWhatAddingEachWould() {
        QFETCH(bool, atTop);
        QFETCH(bool, filtered);
        QFETCH(bool, checkBoxes);
        // One window adds the items one by one, one as a list, one as they are made.
        FruitWindow windows[3];
        const auto fig = std::make_shared<FruitItem>("fig", 1);
        for (FruitWindow& window : windows) {
            FruitListController& fruits = *window.controller;
            if (checkBoxes) {
                window.list->SetColumnType(1, ListView::CellType::CheckBox);
            }
            fruits.AddItem(fig);
            fruits.InsertNewItemsAtTop = atTop;
            if (filtered) {
                fruits.Filter("i");
            }
        }
        QList<ListItemPtr> items;
        for (const char* name : {"kiwi", "lime", "pear"}) {
            items << std::make_shared<FruitItem>(name, 2);
            windows[0].controller->AddItem(items.last());
        }
        windows[1].controller->AddItems(items);
        windows[2].controller->AddItems(items.size(),
                                        [&items](qsizetype index) { return items.at(index); });

        const FruitWindow& one = windows[0];
        for (const FruitWindow& all : {std::cref(windows[1]), std::cref(windows[2])}) {
            QCOMPARE(all.controller->Shown(), one.controller->Shown());
            QCOMPARE(all.controller->Model->Items, one.controller->Model->Items);
            // fills is the fixture's record of row fills; comparing it shows the bulk paths fill
            // rows in the same order as single adds.
            QCOMPARE(all.controller->fills, one.controller->fills);
            for (int row = 0; row <= all.list->LastRowIndex(); ++row) {
                // Rows must hold the same shared item objects, not merely equal names.
                QCOMPARE(all.list->RowItem(row), one.list->RowItem(row));
                // Every row has its check box, also one whose fill does not write it.
                QCOMPARE(all.list->item(row, 1) &&
                             all.list->item(row, 1)->data(Qt::CheckStateRole).isValid(),
                         checkBoxes);
            }
        }
        // Clearing the filter rebuilds from the model, which also compares any items the filter
        // held back.
        for (FruitWindow& window : windows) {
            window.controller->ClearFilter();
        }
        QCOMPARE(windows[1].controller->Shown(), windows[0].controller->Shown());
        QCOMPARE(windows[2].controller->Shown(), windows[0].controller->Shown());
    }

    void itemsMadeBeforeAFailedMakeKeepTheirRows_data() {
        QTest::addColumn<bool>("atTop");
        QTest::newRow("at the bottom") << false;
        QTest::newRow("at the top") << true;
    }

    void itemsMadeBeforeAFailedMakeKeepTheirRows() {
        QFETCH(bool, atTop);
        FruitWindow window;
        FruitListController& fruits = *window.controller;
        fruits.Add("fig");
        fruits.InsertNewItemsAtTop = atTop;
        const QStringList names{"kiwi", "lime", "pear", "plum"};
        // The factory throws on index 2 (pear), after kiwi and lime have been made.
        const auto make = [&names](qsizetype index) -> ListItemPtr {
            if (index == 2) {
                throw Corvel::InvalidArgumentException(QStringLiteral("no pear"));
            }
            return std::make_shared<FruitItem>(names.at(index), 2);
        };
        QVERIFY_THROWS_EXCEPTION(Corvel::InvalidArgumentException,
                                 fruits.AddItems(names.size(), make));
        // kiwi and lime keep both their rows and their model entries, giving 3 items. At the top
        // each one lands above the last, so lime comes first.
        QCOMPARE(fruits.Shown(), atTop ? QStringList({"lime", "kiwi", "fig"})
                                       : QStringList({"fig", "kiwi", "lime"}));
        QCOMPARE(fruits.Model->Items.size(), 3);
    }

    void filterShowsMatchesAndHoldsBackNewItems() {
        FruitWindow window;
        FruitListController& fruits = *window.controller;
        fruits.Add("Apple");
        fruits.Add("banana");
        fruits.Add("pineapple");

        // Matching ignores case and looks for a substring: "APP" matches "Apple" and "pineapple"
        // but not "banana".
        fruits.Filter("APP");
        QVERIFY(fruits.ViewIsFiltered);
        QCOMPARE(fruits.CurrentFilterString, QStringLiteral("APP"));
        QCOMPARE(fruits.Shown(), QStringList({"Apple", "pineapple"}));

        // While filtered, added items go to the model only and reach the view on ClearFilter.
        fruits.Add("apple pie");  // matches, but gets no row while filtered
        fruits.Add("kiwi");
        QCOMPARE(fruits.Shown(), QStringList({"Apple", "pineapple"}));

        fruits.Filter("zzz");
        QCOMPARE(window.list->rowCount(), 0);

        // The rebuilt view follows model order, with the held-back items at the end.
        fruits.ClearFilter();
        QVERIFY(!fruits.ViewIsFiltered);
        QVERIFY(fruits.CurrentFilterString.isEmpty());
        QCOMPARE(fruits.Shown(),
                 QStringList({"Apple", "banana", "pineapple", "apple pie", "kiwi"}));
    }

    void sortRequestRecordsAndRefills() {
        FruitWindow window;
        FruitListController& fruits = *window.controller;
        fruits.Add("b", 2);
        fruits.Add("a", 1);
        fruits.Add("c", 2);
        fruits.Add("d", 1);
        QVERIFY(!fruits.ViewIsSorted);
        // Before any request the column is -1 and the view is unsorted.
        QCOMPARE(fruits.CurrentSortColumn, -1);

        // Column 1 ascending sorts by weight: a(1), d(1), b(2), c(2). Ties keep their insertion
        // order, so b stays before c and a before d. Column 0 descending then gives d, c, b, a.
        fruits.HandleSortRequest(1, 1);
        QCOMPARE(fruits.Shown(), QStringList({"a", "d", "b", "c"}));  // stable among equals
        fruits.HandleSortRequest(0, -1);
        QCOMPARE(fruits.Shown(), QStringList({"d", "c", "b", "a"}));
        QCOMPARE(fruits.CurrentSortColumn, 0);
        QCOMPARE(fruits.CurrentSortDirection, -1);
        QVERIFY(fruits.ViewIsSorted);
    }

    void requestsOutsideTheViewRaiseNothing_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("raised");
        // Three rows and two columns make rows 0 to 2 and columns 0 to 1 valid.
        QTest::newRow("first cell") << 0 << 0 << true;
        QTest::newRow("last cell") << 2 << 1 << true;
        QTest::newRow("row -1") << -1 << 0 << false;
        QTest::newRow("row = row count") << 3 << 0 << false;
        QTest::newRow("column -1") << 0 << -1 << false;
        QTest::newRow("column past the last") << 0 << 2 << false;
    }
    void requestsOutsideTheViewRaiseNothing() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, raised);
        FruitWindow window;
        FruitListController& fruits = *window.controller;
        for (const char* name : {"a", "b", "c"}) {
            fruits.Add(name);
        }
        QMenu menu;
        fruits.ConstructContextMenu(&menu, row, column);
        // An out-of-range cell gets an empty menu, and choosing from it is not recorded in
        // menuChoices.
        QCOMPARE(menu.isEmpty(), !raised);
        QAction eat(QStringLiteral("Eat"));
        fruits.HandleContextMenuSelection(&eat, row, column);
        QCOMPARE(fruits.menuChoices.size(), raised ? 1 : 0);
        // Row actions test the row only.
        fruits.HandleRowActionRequest(row);
        QCOMPARE(fruits.rowActions.size(), row >= 0 && row <= 2 ? 1 : 0);
    }

    void cellTipIsOneClearedObject() {
        FruitWindow window;
        FruitListController& fruits = *window.controller;
        fruits.Add("apple", 3);
        // Row 0 column 1 yields a tip built from the item's name and weight.
        const auto tip = fruits.HandleCellTipRequest(0, 1);
        QVERIFY(tip);
        QCOMPARE(tip->Content, QStringLiteral("apple weighs 3"));
        // An out-of-range row still returns a tip object, only with empty content.
        QVERIFY(fruits.HandleCellTipRequest(7, 0)->Content.isEmpty());  // checked by the list

        ListView view;
        SilentController silent(&view);
        // Stale values are planted on the shared tip. A request the controller does not answer
        // returns null, yet still clears Content and XOffset, and CellTip hands back the same
        // object each time.
        silent.CellTip().Content = "stale";
        silent.CellTip().XOffset = 4;
        QVERIFY(!silent.HandleCellTipRequest(0, 0));
        QVERIFY(silent.CellTip().Content.isEmpty());
        QCOMPARE(silent.CellTip().XOffset, 0);
        QCOMPARE(&silent.CellTip(), &silent.CellTip());
    }

    void viewAndSearchFieldNeverHoldADeadController() {
        ListView view;
        ListSearchField field;
        auto first = std::make_unique<UnboundController>(&view);
        QCOMPARE(view.controller(), nullptr);  // left to its owner
        view.setController(first.get());
        field.setController(first.get());
        // Constructing a controller with the default binding takes the view over from the first
        // one.
        ListController second(&view);  // binding replaces the first
        QCOMPARE(view.controller(), &second);
        // Destroying the first controller clears the search field's pointer to it. The view keeps
        // second because first was no longer its controller.
        first.reset();
        QCOMPARE(field.controller(), nullptr);
        // Searching with no controller does nothing and leaves the view's controller untouched.
        field.setText("x");
        field.DoSearch();  // no controller: nothing happens
        QCOMPARE(view.controller(), &second);
        { ListController third(&view); }
        QCOMPARE(view.controller(), nullptr);
    }

    void controllerOutlivingItsViewFailsLoudly() {
        auto view = std::make_unique<ListView>();
        FruitListController fruits(view.get());
        // Once the view is destroyed, View reads null. Adding then throws NilObjectException,
        // while a row action request quietly does nothing.
        view.reset();
        QVERIFY(!fruits.View);
        QVERIFY_THROWS_EXCEPTION(Corvel::NilObjectException, fruits.Add("apple"));
        fruits.HandleRowActionRequest(0);  // nothing to act on
        QVERIFY(fruits.rowActions.isEmpty());
    }

    void rowOutOfBounds_data() {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<bool>("outside");
        QTest::newRow("-1") << qint64(-1) << true;
        QTest::newRow("0") << qint64(0) << false;
        QTest::newRow("2") << qint64(2) << false;
        QTest::newRow("3") << qint64(3) << true;
    }
    void rowOutOfBounds() {
        QFETCH(qint64, row);
        QFETCH(bool, outside);
        ListView list;
        list.setColumnCount(1);
        // In an empty list even row 0 is outside; once three rows exist, only rows 0 to 2 are
        // inside.
        QVERIFY(Extensions::RowOutOfBounds(&list, 0));  // empty: every row is outside
        for (int i = 0; i < 3; ++i) {
            list.AddRow();
        }
        QCOMPARE(Extensions::RowOutOfBounds(&list, row), outside);
    }
};

CORVEL_TEST_MAIN(ListControllerTest)
#include "tst_listcontroller.moc"
