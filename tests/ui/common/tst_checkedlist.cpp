/*
 * Tests the checked-list parts by driving a panel, a controller and a list view together.
 * FruitItem is the row type, FruitController records each check change and keeps the set of
 * checked IDs, and Basket builds a shown panel, binds the controller and adds the fruit. The tests
 * toggle rows by mouse and keyboard, call the controller's handlers directly for rows out of
 * range, tips, filtering and sorting, and click the header of the shown list. Shown reads the view
 * back as "x Name" or "- Name", so each expectation is a plain list of strings.
 */
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QtTest>

#include "tests/support/testmain.h"
#include "ui/common/checkedlist.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"

namespace {

class FruitItem : public CheckedListItem {
public:
    // The id is the lower-cased name, so "Banana" has the id "banana" seen in Picked. The
    // constructor sets Checked directly, without going through CheckChanged.
    FruitItem(const QString& name, bool checked) : Name(name) {
        id = name.toLower();
        Checked = checked;
        rowText = name;
        expandedText = QStringLiteral("About ") + name;
    }
    QString Name;
};

// Keeps the checked IDs, as the device and folder choosers do.
class FruitController : public CheckedListController {
public:
    explicit FruitController(ListView* view) : CheckedListController(view) {}

    // Picked holds the IDs of the rows now checked; changes lists every change in order as "+id"
    // or "-id".
    QSet<QString> Picked;
    QStringList changes;

    // Column 0 holds the check box and column 1 the name, so a checked Banana reads "x Banana".
    QStringList Shown() const {
        QStringList rows;
        for (int row = 0; row <= View->LastRowIndex(); ++row) {
            rows << (View->CellCheck(row, 0) ? QStringLiteral("x ") : QStringLiteral("- ")) +
                        View->CellText(row, 1);
        }
        return rows;
    }

    using CheckedListController::NameTipYOffset;

protected:
    QString ShownText(const CheckedListItem& item) const override {
        return static_cast<const FruitItem&>(item).Name;
    }
    // Toggling a row on and then off leaves Picked empty, while changes keeps both entries:
    // "+banana", "-banana".
    void CheckChanged(const CheckedListItem& item) override {
        changes << (item.Checked ? u'+' : u'-') + item.id;
        if (item.Checked) {
            Picked.insert(item.id);
        } else {
            Picked.remove(item.id);
        }
    }
};

class FruitPanel : public CheckedListPanel {
public:
    // A 300 by 240 panel. With the search field starting at x 30 and a right margin of 10, the
    // first test expects the field to be 260 wide (300 - 30 - 10).
    FruitPanel()
        : CheckedListPanel({.size = {300, 240},
                            .searchFieldLeft = 30,
                            .searchFieldRightMargin = 10,
                            .heading = QStringLiteral("Fruit"),
                            .listTip = QStringLiteral("Pick fruit"),
                            .searchHint = QStringLiteral("Search fruit")},
                           nullptr) {}
};

// A shown panel with its controller bound and these fruit added ("*" marks a checked one).
struct Basket {
    // The controller takes panel.List() during its construction, which works because panel is
    // declared before controller and members are built in that order. A leading "*" is stripped
    // and marks the fruit checked: "*cherry" adds "cherry", checked.
    explicit Basket(const QStringList& fruit) : controller(panel.List()) {
        panel.SetController(&controller);
        for (QString name : fruit) {
            const bool checked = name.startsWith(u'*');
            controller.AddItem(std::make_shared<FruitItem>(checked ? name.mid(1) : name, checked));
        }
        panel.show();
    }
    // Finds the check indicator inside the row's column-0 cell the way the style places it, so the
    // click lands on the box itself rather than just somewhere in the cell.
    QPoint boxCentre(int row) const {
        ListView* list = panel.List();
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualRect(list->model()->index(row, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.widget = list;
        return list->style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list)
            .center();
    }
    // Centre of the name cell in column 1, away from the box.
    QPoint nameCentre(int row) const {
        return panel.List()->visualRect(panel.List()->model()->index(row, 1)).center();
    }

    FruitPanel panel;
    FruitController controller;
};

}  // namespace

class CheckedListTest : public QObject {
    Q_OBJECT

private slots:
    void panelSetsUpItsListAndBindsTheController() {
        Basket basket({QStringLiteral("Apple")});
        ListView* list = basket.panel.List();
        QVERIFY(QTest::qWaitForWindowExposed(&basket.panel));
        QCOMPARE(list->ColumnType(0), ListView::CellType::CheckBox);
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Fruit"));
        QCOMPARE(list->toolTip(), QStringLiteral("Pick fruit"));
        QCOMPARE(basket.panel.SearchTextField()->placeholderText(), QStringLiteral("Search fruit"));
        // The search field is 22 high. The list starts 10 below it at y 32 and fills the remaining
        // 208 of the 240.
        QCOMPARE(basket.panel.SearchTextField()->geometry(), QRect(30, 0, 260, 22));
        QCOMPARE(list->geometry(), QRect(0, 32, 300, 208));
        // The controller does not bind itself; the panel binds both.
        QCOMPARE(list->controller(), &basket.controller);
        QCOMPARE(basket.panel.SearchTextField()->controller(), &basket.controller);

        // The search icon name follows the dark-mode flag, ending in dk or lt.
        corvelApp->InDarkMode = true;
        QCOMPARE(basket.panel.SearchIconName(), QStringLiteral("search20dk"));
        corvelApp->InDarkMode = false;
        QCOMPARE(basket.panel.SearchIconName(), QStringLiteral("search20lt"));
        QVERIFY(!basket.panel.SearchCanvas()->grab().isNull());
    }

    void gesturesToggleTheRow_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("click on the box") << "box";
        QTest::newRow("space") << "space";
        QTest::newRow("return") << "return";
        QTest::newRow("double-click") << "double-click";
    }

    // Row 1 is toggled twice. Each gesture must both select the row and flip its check, and the
    // second toggle must report the opposite change.
    void gesturesToggleTheRow() {
        QFETCH(QString, gesture);
        Basket basket(
            {QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry")});
        ListView* list = basket.panel.List();
        QVERIFY(QTest::qWaitForWindowExposed(&basket.panel));
        const auto toggleRow1 = [&] {
            if (gesture == u"box") {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, basket.boxCentre(1));
            } else if (gesture == u"double-click") {
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, basket.nameCentre(1));
            } else {
                list->selectRow(1);
                QTest::keyClick(list, gesture == u"space" ? Qt::Key_Space : Qt::Key_Return);
            }
        };
        // Clearing the selection first shows that the box click and the double-click select the
        // row by themselves.
        list->clearSelection();
        toggleRow1();
        QCOMPARE(basket.controller.Shown(), QStringList({"- Apple", "x Banana", "- Cherry"}));
        QCOMPARE(basket.controller.Picked, QSet<QString>{QStringLiteral("banana")});
        QCOMPARE(list->SelectedRow(), 1);
        toggleRow1();
        QCOMPARE(basket.controller.Shown(), QStringList({"- Apple", "- Banana", "- Cherry"}));
        QVERIFY(basket.controller.Picked.isEmpty());
        QCOMPARE(basket.controller.changes, QStringList({"+banana", "-banana"}));
    }

    void rowsOutsideTheListOrWithoutAnItemAreLeftAlone() {
        Basket basket({QStringLiteral("Apple")});
        // A row added straight to the view has no item behind it. Row -1, that row and the row
        // past the end must change nothing, and their tips come back with empty content.
        const int bare = basket.panel.List()->AddRow({QString(), QStringLiteral("no item")});
        for (const int row : {-1, bare, bare + 1}) {
            basket.controller.HandleRowActionRequest(row);
        }
        QVERIFY(basket.controller.changes.isEmpty());
        QCOMPARE(basket.controller.HandleCellTipRequest(bare, 1)->Content, QString());
        QCOMPARE(basket.controller.HandleCellTipRequest(-1, 1)->Content, QString());
    }

    void theTipShowsOverTheNameOnly() {
        Basket basket({QStringLiteral("Apple")});
        // The name tip carries NameTipYOffset both across and down (20, 20); the box column gets
        // an empty tip at x 0.
        basket.controller.NameTipYOffset = 20;
        const std::optional<CellTip> tip = basket.controller.HandleCellTipRequest(0, 1);
        QVERIFY(tip);
        QCOMPARE(tip->Content, QStringLiteral("About Apple"));
        QCOMPARE(tip->XOffset, 20);
        QCOMPARE(tip->YOffset, 20);
        const std::optional<CellTip> box = basket.controller.HandleCellTipRequest(0, 0);
        QVERIFY(box);
        QCOMPARE(box->Content, QString());
        QCOMPARE(box->XOffset, 0);
    }

    // Banana is checked through its row action while all rows show. After a search for "an", only
    // Banana is left, at row 0, and two actions there leave it checked. Clearing the search shows
    // all three again, and sorting names Z to A keeps the check with Banana.
    void checksSurviveFilterAndSort() {
        Basket basket(
            {QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry")});
        basket.controller.HandleRowActionRequest(1);
        basket.panel.SearchTextField()->setText(QStringLiteral("an"));
        basket.panel.SearchTextField()->DoSearch();
        QCOMPARE(basket.controller.Shown(), QStringList({"x Banana"}));
        basket.controller.HandleRowActionRequest(0);  // hidden rows keep theirs meanwhile
        basket.controller.HandleRowActionRequest(0);
        basket.panel.SearchTextField()->clear();
        QCOMPARE(basket.controller.Shown(), QStringList({"- Apple", "x Banana", "- Cherry"}));
        basket.controller.HandleSortRequest(1, -1);
        QCOMPARE(basket.controller.Shown(), QStringList({"- Cherry", "x Banana", "- Apple"}));
        QCOMPARE(basket.controller.Picked, QSet<QString>{QStringLiteral("banana")});
    }

    // Added order is Date, cherry, Banana, apple. Column 1 sorts names ignoring letter case.
    // Column 0 sorts by check state with names A to Z among equals, in both directions. Column 2
    // keeps the added order.
    void headerClicksSort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("names A to Z, any letter case")
            << 1 << 1 << QStringList({"x apple", "- Banana", "x cherry", "- Date"});
        QTest::newRow("names Z to A")
            << 1 << -1 << QStringList({"- Date", "x cherry", "- Banana", "x apple"});
        QTest::newRow("unchecked first, names A to Z")
            << 0 << 1 << QStringList({"- Banana", "- Date", "x apple", "x cherry"});
        QTest::newRow("checked first, names still A to Z")
            << 0 << -1 << QStringList({"x apple", "x cherry", "- Banana", "- Date"});
        QTest::newRow("another column keeps the order")
            << 2 << 1 << QStringList({"- Date", "x cherry", "- Banana", "x apple"});
    }

    void headerClicksSort() {
        QFETCH(int, column);
        QFETCH(int, direction);
        QFETCH(QStringList, shown);
        Basket basket({QStringLiteral("Date"), QStringLiteral("*cherry"), QStringLiteral("Banana"),
                       QStringLiteral("*apple")});
        // SortDirection keeps the requested direction even when the column does not reorder the
        // rows.
        basket.controller.HandleSortRequest(column, direction);
        QCOMPARE(basket.controller.Shown(), shown);
        QCOMPARE(basket.controller.SortDirection, direction);
    }

    void aHeaderClickOnTheShownListSortsThroughTheController() {
        Basket basket({QStringLiteral("Banana"), QStringLiteral("*Apple")});
        QVERIFY(QTest::qWaitForWindowExposed(&basket.panel));
        ListView* list = basket.panel.List();
        QHeaderView* header = list->horizontalHeader();
        // A point 10 pixels into the name heading, halfway down the header. The first click sorts
        // A to Z and the second reverses it, which shows that header clicks reach the controller's
        // sort.
        const QPoint nameHeading(header->sectionViewportPosition(1) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeading);
        QCOMPARE(basket.controller.Shown(), QStringList({"x Apple", "- Banana"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeading);
        QCOMPARE(basket.controller.Shown(), QStringList({"- Banana", "x Apple"}));
    }
};

CORVEL_TEST_MAIN(CheckedListTest)
#include "tst_checkedlist.moc"
