/*
 * Tests the list view widget: cell text and row and cell tags, column widths, keyboard and mouse
 * row actions, header sorting, context menus, cell tips and help tags, screen bounds, check-box
 * cells, click and paint handlers, file drops and the open signal. Most tests use ShownList, which
 * shows a FruitWindow with three rows of weight 1 and turns row and column numbers into viewport
 * points. Its helpers send mouse-move, tooltip and context-menu events straight to the viewport,
 * so no real pointer is needed. The fruit controller records what the view asks of it, such as row
 * actions, tip and menu requests and menu choices, and the tests compare those records.
 */
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <QUrl>
#include <QtTest>

#include "core/exceptions.h"
#include "tests/support/testmain.h"
#include "tests/ui/common/listfixture.h"

using namespace ListFixture;

namespace {

// A shown window with three fruit rows.
struct ShownList {
    ShownList() {
        // Sets a known position and size before showing, which the pixel positions below depend
        // on.
        window.setGeometry(200, 100, 400, 300);
        for (const char* name : {"apple", "banana", "cherry"}) {
            window.controller->Add(name, 1);
        }
        window.show();
    }
    FruitWindow window;
    ListView& list = *window.list;
    FruitListController& fruits = *window.controller;

    QPoint CellCentre(int row, int column) const {
        // visualRect is in viewport coordinates, matching where the helper events are sent.
        return list.visualRect(list.model()->index(row, column)).center();
    }
    // Fifty pixels below the top of the last row, the point the tests use for a place outside the
    // rows.
    QPoint BelowRows() const { return QPoint(20, list.rowViewportPosition(2) + 50); }
    // A move with no button pressed, the kind that drives cell tip tracking.
    void MoveTo(const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, pos, list.viewport()->mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
    }
    // What Qt sends when the pointer rests.
    void HelpEventAt(const QPoint& pos) {
        QHelpEvent help(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &help);
    }
    void ContextMenuAt(const QPoint& pos) {
        // The Mouse reason matters: a Keyboard-reason event opens no menu, as the context menu
        // test shows.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &event);
    }
};

QMenu* OpenMenu() {
    // Null when no popup is open or the open popup is not a menu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

}  // namespace

class ListViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, so a tip or menu left open cannot spill into
    // the next test.
    void cleanup() {
        QToolTip::hideText();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    void cellsRowsAndTags() {
        ListView list;
        list.setColumnCount(2);
        // AddRow returns the new row's index; the third text has no column and is dropped.
        QCOMPARE(list.AddRow({"a", "b", "ignored"}), 0);
        QCOMPARE(list.AddRow(), 1);
        // The new empty row 0 pushes the a/b row down to index 1.
        list.InsertRowAt(0);
        QCOMPARE(list.rowHeight(0), ListView::kRowHeight);
        QCOMPARE(list.CellText(1, 1), QStringLiteral("b"));
        QVERIFY(list.CellText(0, 0).isEmpty());

        // Row 1 now holds the a/b row and row 2 the empty row added second.
        list.SetRowTag(1, QVariant(42));
        list.SetCellTag(1, 1, QVariant(qint64(28)));
        auto fruit = std::make_shared<FruitItem>("kiwi", 2);
        list.SetRowTag(2, fruit);
        list.InsertRowAt(0);  // tags move with their rows
        QCOMPARE(list.RowTag(2).toInt(), 42);
        QCOMPARE(list.CellTag(2, 1).toLongLong(), qint64(28));
        QCOMPARE(list.RowItemAs<FruitItem>(3), fruit);
        QVERIFY(!list.RowItem(2));  // a tag that is no item
        QVERIFY(!list.RowTag(0).isValid());
        list.SetCellTag(3, 0, QVariant(7));  // the first cell's own tag is not the row's
        QCOMPARE(list.RowItem(3), fruit);
        QCOMPARE(list.CellTag(3, 0).toInt(), 7);

        // Removing row 2, the one tagged 42, moves the fruit row from 3 to 2.
        list.RemoveRowAt(2);
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.RowItem(2), fruit);
        list.insertRow(1);  // the table's own calls move the tags too
        QCOMPARE(list.RowItem(3), fruit);
        // Undoing that insert leaves three rows again with the fruit at row 2.
        list.removeRow(1);
        // With three rows and two columns, row 3, column 2, row -1 and insert position 4 all lie
        // outside the table.
        QVERIFY_THROWS_EXCEPTION(Corvel::OutOfBoundsException, list.RemoveRowAt(3));
        QVERIFY_THROWS_EXCEPTION(Corvel::OutOfBoundsException, list.CellText(0, 2));
        QVERIFY_THROWS_EXCEPTION(Corvel::OutOfBoundsException, list.SetRowTag(-1, QVariant()));
        QVERIFY_THROWS_EXCEPTION(Corvel::OutOfBoundsException, list.InsertRowAt(4));
        list.RemoveAllRows();
        QCOMPARE(list.LastRowIndex(), -1);
        list.AddRow();
        // A row added after clearing carries no tag left over from the removed rows.
        QVERIFY(!list.RowTag(0).isValid());

        ListView columnless;
        // Row tags work even with no columns, where no cell exists.
        columnless.AddRow();
        columnless.SetRowTag(0, QVariant(5));
        QCOMPARE(columnless.RowTag(0).toInt(), 5);
    }

    void columnWidths_data() {
        QTest::addColumn<QString>("widths");
        QTest::addColumn<QList<int>>("expected");
        // With a 400-pixel viewport the rest "*" takes what the other entries leave, 400 - 45 =
        // 355; the third column has no entry and keeps its 100.
        QTest::newRow("rest and pixels") << "*,45" << QList<int>{355, 45, 100};
        // Percentages are of the viewport width: 7% of 400 is 28 and 93% is 372.
        QTest::newRow("shares") << "7%,93%" << QList<int>{28, 372, 100};
        QTest::newRow("blanks") << "180, *" << QList<int>{180, 220, 100};
        // Rests share what is left by weight: 400 - 200 = 200, split 1 to 3 as 50 and 150.
        QTest::newRow("weighted rests") << "*,3*,200" << QList<int>{50, 150, 200};
        // Pixel widths are kept even when they add up to more than the viewport.
        QTest::newRow("too wide") << "475,55" << QList<int>{475, 55, 100};
        // Entries beyond the set columns still count against the rest, 400 - 45 - 10 - 10 = 345,
        // while the third column takes the third entry.
        QTest::newRow("more entries than columns") << "*,45,10,10" << QList<int>{345, 45, 10};
    }
    void columnWidths() {
        QFETCH(QString, widths);
        QFETCH(QList<int>, expected);
        ListView list;
        // With no frame the viewport is as wide as the widget, which the widths above assume.
        list.setFrameShape(QFrame::NoFrame);
        list.setColumnCount(3);
        list.setColumnWidth(2, 100);
        list.resize(400, 200);
        list.show();
        QCOMPARE(list.viewport()->width(), 400);
        list.SetColumnWidths(widths);
        QList<int> actual;
        for (int column = 0; column < 3; ++column) {
            actual << list.columnWidth(column);
        }
        QCOMPARE(actual, expected);
    }
    void columnWidthsFollowTheView() {
        ListView list;
        list.setFrameShape(QFrame::NoFrame);
        list.setColumnCount(2);
        // Set before the view is sized or shown; the rest is worked out again on each resize, 300
        // - 45 = 255 and then 500 - 45 = 455.
        list.SetColumnWidths("*,45");
        list.resize(300, 100);
        list.show();
        QCOMPARE(list.columnWidth(0), 255);
        list.resize(500, 100);
        QCOMPARE(list.columnWidth(0), 455);
        // A malformed entry throws.
        QVERIFY_THROWS_EXCEPTION(Corvel::InvalidArgumentException, list.SetColumnWidths("*,4x"));
    }

    void rowActionKeysNeedASelectedRow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("passedOn");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;  // the table's own use
    }
    void rowActionKeysNeedASelectedRow() {
        QFETCH(int, key);
        QFETCH(bool, passedOn);
        ShownList shown;
        // Sent to the list itself while nothing is selected.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&shown.list, &press);
        QCOMPARE(press.isAccepted(), !passedOn);  // Return reaches a dialog's default button
        QVERIFY(shown.fruits.rowActions.isEmpty());

        shown.list.selectRow(1);
        // A fresh event, since the first one has already been accepted or passed on.
        QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier);
        // With a row selected each of the three keys is accepted, Space included, and reported as
        // an action on that row.
        QApplication::sendEvent(&shown.list, &again);
        QVERIFY(again.isAccepted());
        QCOMPARE(shown.fruits.rowActions, QList<int>{1});
    }

    void doubleClickIsARowAction() {
        ShownList shown;
        QTest::mouseDClick(shown.list.viewport(), Qt::LeftButton, {}, shown.CellCentre(2, 0));
        QCOMPARE(shown.fruits.rowActions, QList<int>{2});

        shown.list.clearSelection();
        // A double-click outside the rows with no selection adds no action.
        QTest::mouseDClick(shown.list.viewport(), Qt::LeftButton, {}, shown.BelowRows());
        QCOMPARE(shown.fruits.rowActions, QList<int>{2});
    }

    void headerClicksSortAlternately() {
        ShownList shown;
        // apricot weighs 0, lighter than the other rows, and sorts between apple and banana by
        // name.
        shown.fruits.Add("apricot", 0);
        QHeaderView* header = shown.list.horizontalHeader();
        const auto clickHeader = [header](int column) {
            const QPoint pos(header->sectionViewportPosition(column) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pos);
        };
        clickHeader(0);
        QCOMPARE(shown.fruits.CurrentSortDirection, 1);
        QCOMPARE(shown.fruits.Shown(), QStringList({"apple", "apricot", "banana", "cherry"}));
        clickHeader(0);
        QCOMPARE(shown.fruits.CurrentSortDirection, -1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(1);  // another column starts ascending; equal weights keep their order
        QCOMPARE(shown.fruits.CurrentSortColumn, 1);
        QCOMPARE(shown.fruits.CurrentSortDirection, 1);
        // The weight sort starts from the descending name order cherry, banana, apricot, apple;
        // apricot moves first and the equal weights keep that order.
        QCOMPARE(shown.fruits.Shown(), QStringList({"apricot", "cherry", "banana", "apple"}));

        // With sorting off, a header click changes neither the sort column, the indicator nor the
        // rows.
        shown.list.allowSorting = false;
        clickHeader(0);
        QCOMPARE(shown.fruits.CurrentSortColumn, 1);
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(shown.fruits.Shown(), QStringList({"apricot", "cherry", "banana", "apple"}));
    }

    void contextMenuOnlyWithASelectedRow() {
        ShownList shown;
        shown.ContextMenuAt(shown.CellCentre(1, 1));
        QVERIFY(!OpenMenu());  // nothing selected: the controller is not even asked
        QVERIFY(shown.fruits.menuRequests.isEmpty());

        shown.list.selectRow(0);
        shown.ContextMenuAt(shown.BelowRows());
        QVERIFY(!OpenMenu());  // outside the rows

        shown.fruits.offerMenu = false;
        shown.ContextMenuAt(shown.CellCentre(1, 1));
        QVERIFY(!OpenMenu());  // the controller added nothing
        shown.fruits.offerMenu = true;

        shown.ContextMenuAt(shown.CellCentre(1, 1));
        QMenu* menu = OpenMenu();
        QVERIFY(menu);
        shown.list.selectRow(2);  // the choice goes with the cell the menu was built for
        // The second action is chosen by the keyboard; the recorded text names row 1, column 1.
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!OpenMenu());
        QCOMPARE(shown.fruits.menuChoices, QStringList{"Peel 1,1"});

        // A menu asked for from the keyboard opens nothing, even with a row selected.
        QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                       shown.list.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&shown.list, &fromKeyboard);
        QVERIFY(!OpenMenu());
    }

    void oneTipRequestPerCell() {
        ShownList shown;
        ListView& list = shown.list;
        // Waits until the window is on screen, so tooltips can appear.
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QCOMPARE(list.toolTip(), QStringLiteral("Fruit in the basket"));

        shown.MoveTo(shown.CellCentre(0, 0));
        // A second move inside the same cell makes no new request.
        shown.MoveTo(shown.CellCentre(0, 0) + QPoint(3, 1));
        QCOMPARE(shown.fruits.tipRequests, QList<QPoint>{QPoint(0, 0)});
        QVERIFY(list.toolTip().isEmpty());  // the list's own tooltip gives way
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("apple weighs 1"));
        // currentTipRow holds the row of the cell last asked about.
        QCOMPARE(list.currentTipRow, 0);

        shown.MoveTo(shown.CellCentre(0, 1));
        shown.MoveTo(shown.CellCentre(1, 1));
        // Each of the two new cells makes one request, three in all.
        QCOMPARE(shown.fruits.tipRequests.size(), 3);
        QTRY_VERIFY(QToolTip::isVisible());
        shown.HelpEventAt(shown.CellCentre(1, 1));  // the pointer rests: the cell tip stays
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("banana weighs 1"));

        QHeaderView* header = list.horizontalHeader();
        QMouseEvent intoHeader(QEvent::MouseMove, QPointF(20, 5),
                               header->mapToGlobal(QPoint(20, 5)), Qt::NoButton, Qt::NoButton,
                               Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &intoHeader);
        QCOMPARE(list.currentTipRow, -1);  // the header lies outside the rows
        QCOMPARE(list.toolTip(), QStringLiteral("Fruit in the basket"));
        shown.MoveTo(shown.CellCentre(1, 1));
        // Passing into the header forgot the last cell, so coming back into the same cell asks
        // again.
        QCOMPARE(shown.fruits.tipRequests.size(), 4);

        shown.MoveTo(shown.BelowRows());
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(list.currentTipRow, -1);
        QCOMPARE(list.toolTip(), QStringLiteral("Fruit in the basket"));
        shown.MoveTo(shown.CellCentre(1, 1));  // the same cell again, after leaving the rows
        QCOMPARE(shown.fruits.tipRequests.size(), 5);

        // A Leave event on the list hides the tip but, unlike leaving the rows, keeps the last
        // cell.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&list, &leave);
        QTRY_VERIFY(!QToolTip::isVisible());
        // After Leave the list's own tooltip is not put back.
        QVERIFY(list.toolTip().isEmpty());
        shown.MoveTo(shown.CellCentre(1, 1));  // back into the cell of the last request
        // The remembered cell still matches, so no request is made and no tip shows.
        QCOMPARE(shown.fruits.tipRequests.size(), 5);
        QVERIFY(!QToolTip::isVisible());
    }

    void noTipsWhenSwitchedOff() {
        ShownList shown;
        // With cell tips off, moves ask nothing and the list keeps its own tooltip.
        shown.list.showCellTips = false;
        shown.MoveTo(shown.CellCentre(0, 0));
        shown.MoveTo(shown.CellCentre(1, 1));
        QVERIFY(shown.fruits.tipRequests.isEmpty());
        QCOMPARE(shown.list.toolTip(), QStringLiteral("Fruit in the basket"));
    }

    void helpTagsOfTheViewAndOfCells() {
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        // Cell tips are off so only the help tags answer the tooltip event.
        shown.list.showCellTips = false;
        shown.list.SetCellHelpTag(2, 0, QStringLiteral("<b>cherry</b> only"));
        shown.HelpEventAt(shown.CellCentre(2, 0));
        QTRY_VERIFY(QToolTip::isVisible());
        // The tag's angle brackets come out escaped, so its text is shown literally.
        QVERIFY2(QToolTip::text().contains(QStringLiteral("&lt;b&gt;cherry")), "shown as markup");
        shown.HelpEventAt(shown.BelowRows());
        // Outside the rows the list's own tooltip is shown instead.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Fruit in the basket"));
    }

    void leftBoundIsTheColumnsScreenEdge() {
        QWidget window;
        window.setGeometry(200, 100, 400, 300);
        ListView list(&window);
        list.setFrameShape(QFrame::NoFrame);
        list.setGeometry(10, 10, 300, 200);
        list.setColumnCount(3);
        list.setColumnWidth(0, 100);
        list.setColumnWidth(1, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.mapToGlobal(QPoint(0, 0)).x(), 200);
        // LeftBound gives the screen x of a column's left edge: window at 200, list 10 inside it,
        // then columns 0 and 1 at 100 and 150, so 200 + 10 + 100 + 150 = 460.
        QCOMPARE(list.LeftBound(2), 460);
        QCOMPARE(list.LeftBound(0), 210);
        // An index of -1 gives the same edge as column 0.
        QCOMPARE(list.LeftBound(-1), 210);
    }

    void checkBoxCellsReportOnlyUserToggles() {
        ShownList shown;
        ListView& list = shown.list;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        list.SetColumnType(1, ListView::CellType::CheckBox);
        QSignalSpy actions(&list, &ListView::CellAction);
        list.SetCellCheck(1, 1, true);  // from code: no action
        QVERIFY(list.CellCheck(1, 1));
        QCOMPARE(actions.count(), 0);

        // The check indicator's rectangle comes from the current style with the options of a
        // check-box item, so the click lands on the box itself.
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualRect(list.model()->index(2, 1));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.widget = &list;
        const QRect box =
            list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
        // The user's click emits CellAction once, with the row and column as its arguments.
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions.first(), QVariantList({2, 1}));
        QVERIFY(list.CellCheck(2, 1));
        QVERIFY(!list.CellCheck(0, 1));
        QCOMPARE(list.CellCheck(0, 0), false);  // not a check-box column
    }

    void cellClickHandlerCanKeepTheRowUnselected() {
        ShownList shown;
        QList<QPoint> clicks;
        QList<QPoint> positions;
        bool swallow = true;
        // The handler gets the row, the column and the click position relative to the cell;
        // returning true keeps the click from selecting the row.
        shown.list.SetCellClick([&](int row, int column, const QPoint& position) {
            clicks << QPoint(column, row);
            positions << position;
            return swallow;
        });
        const QRect cell = shown.list.visualRect(shown.list.model()->index(1, 1));
        QTest::mouseClick(shown.list.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(7, 5));
        QCOMPARE(clicks, QList<QPoint>{QPoint(1, 1)});
        // The click was 7 pixels right of and 5 below the cell's corner, exactly the position
        // passed on.
        QCOMPARE(positions, QList<QPoint>{QPoint(7, 5)});
        QCOMPARE(shown.list.SelectedRow(), -1);
        swallow = false;
        QTest::mouseClick(shown.list.viewport(), Qt::LeftButton, {}, shown.CellCentre(2, 0));
        QCOMPARE(shown.list.SelectedRow(), 2);
    }

    void paintHandlersDrawBackgroundThenText() {
        ShownList shown;
        ListView& list = shown.list;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        const QColor band(0xF3, 0xF6, 0xFA);
        const QColor dot(0x32, 0xD7, 0x4B);
        // Fills only the even rows, 0 and 2 of the three.
        list.SetCellBackgroundPaint([&](QPainter& g, const QSize& cell, int row, int) {
            if (row % 2 == 0) {
                g.fillRect(QRect(QPoint(0, 0), cell), band);
            }
            return false;
        });
        list.SetCellTextPaint([&](QPainter& g, const QSize& cell, int, int column) {
            if (column != 1) {
                return false;
            }
            g.fillRect(QRect(4, 4, cell.width() - 8, cell.height() - 8), dot);
            return true;  // instead of the weight
        });
        list.selectRow(1);
        // Grabbed after row 1 is selected, so the odd selected row shows the palette highlight
        // where no handler painted.
        const QImage image = list.viewport()->grab().toImage();
        // Samples 2 pixels in from a cell's corner plus the given offset; an offset of 4 lands
        // inside the dot's 4-pixel inset.
        const auto colourAt = [&](int row, int column, QPoint offset = {}) {
            const QRect cell = list.visualRect(list.model()->index(row, column));
            return QColor(image.pixel(cell.topLeft() + QPoint(2, 2) + offset));
        };
        QCOMPARE(colourAt(0, 0), band);
        QCOMPARE(colourAt(2, 0), band);
        QCOMPARE(colourAt(1, 0), list.palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(colourAt(0, 1, QPoint(4, 4)), dot);
        QCOMPARE(colourAt(1, 1, QPoint(4, 4)), dot);  // over the selection
    }

    void droppedFilesReachTheWindow() {
        ShownList shown;
        QSignalSpy drops(&shown.list, &ListView::DropObject);
        // Enables drops on the viewport, where the drag events below are sent.
        shown.list.AcceptFileDrop();
        QVERIFY(shown.list.viewport()->acceptDrops());

        QMimeData text;
        text.setText("no files here");
        QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
        QApplication::sendEvent(shown.list.viewport(), &enterText);
        // Data with no URLs is refused at drag enter.
        QVERIFY(!enterText.isAccepted());

        QMimeData files;
        // The web URL is not a local file, so only the two local paths reach DropObject.
        files.setUrls({QUrl::fromLocalFile("/tmp/one"), QUrl("https://example.com/x"),
                       QUrl::fromLocalFile("/tmp/two")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(shown.list.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(shown.list.viewport(), &drop);
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops.first().first().toStringList(), QStringList({"/tmp/one", "/tmp/two"}));
        QCOMPARE(shown.list.rowCount(), 3);  // a drop adds no row by itself
    }

    void openRaisedOnceAndColumnsAligned() {
        FruitWindow window;
        QSignalSpy opened(window.list, &ListView::Open);
        window.show();
        window.hide();
        window.show();
        // Open is emitted on the first show only, not when the window is shown again after hiding.
        QCOMPARE(opened.count(), 1);

        ListView& list = *window.list;
        list.SetColumnAlignment(1, Qt::AlignRight);
        window.controller->Add("fig", 7);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = list.viewport()->grab().toImage();
        const QRect cell = list.visualRect(list.model()->index(0, 1));
        // The background is sampled near the cell's top-left corner, away from right-aligned text.
        const QColor background = image.pixelColor(cell.topLeft() + QPoint(1, 1));
        int leftmostInk = cell.right();
        // Scans the cell, skipping two pixels at the top and bottom, for the leftmost pixel that
        // differs from the background.
        for (int x = cell.left(); x <= cell.right(); ++x) {
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y) {
                if (image.pixelColor(x, y) != background) {
                    leftmostInk = std::min(leftmostInk, x);
                }
            }
        }
        QVERIFY2(leftmostInk > cell.center().x(), "the weight is drawn at the right");
    }
};

CORVEL_TEST_MAIN(ListViewTest)
#include "tst_listview.moc"
