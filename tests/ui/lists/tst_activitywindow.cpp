/*
 * Tests of the activity window: rows are added to the shared ActivityTracker, windows are opened
 * through the WindowHooks hook installed once in initTestCase, and assertions read the window's
 * ListView cells. init requires that no window is open and empties the tracker's item list, so
 * each test starts from nothing. cleanup closes every visible activity window and resets dark
 * mode, then waits until none is left, because windows delete themselves on close. Sorting and
 * tints are data-driven, with one row of expectations per column, click count or colour mode.
 */
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QtTest>

#include "core/formatting.h"
#include "tests/support/testmain.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/rowtint.h"
#include "ui/common/windowhooks.h"
#include "ui/lists/activitylistcontroller.h"
#include "ui/lists/activitytracker.h"
#include "ui/lists/activitywindow.h"

using namespace Corvel;

namespace {

// The tracker is process-wide, so rows added here reach every open window, as twoWindows relies
// on.
ActivityTracker* tracker() {
    return ActivityTracker::GetInstance();
}

// A row of the given text at the given UTC time of 2024-03-01.
std::shared_ptr<ActivityListItem> addRow(const QString& text, const QString& time) {
    // Returned as a shared pointer so the test can still read the row, for example its TimeString,
    // after the tracker takes it.
    auto row = std::make_shared<ActivityListItem>();
    // The time is placed between the date's T and the Z, so "10:00:02" becomes
    // "2024-03-01T10:00:02Z".
    row->SetTime(DateFromString(QStringLiteral("2024-03-01T") + time + u'Z'));
    row->rowText = text;
    // tips() expects this text as the event column's tip, for example "event\nmore".
    row->expandedText = text + QStringLiteral("\nmore");
    tracker()->AddItem(row);
    return row;
}

// The event column, top to bottom.
QStringList shown(const ActivityWindow& window) {
    QStringList texts;
    // LastRowIndex is inclusive, hence the <=; column 1 is Event, column 0 is Time.
    for (int row = 0; row <= window.ActivityListBox->LastRowIndex(); ++row) {
        texts << window.ActivityListBox->CellText(row, 1);
    }
    return texts;
}

// A closed window is hidden at once, so it drops out of this list even before it is deleted.
QList<ActivityWindow*> openWindows() {
    QList<ActivityWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ActivityWindow*>(widget); window && window->isVisible()) {
            windows << window;
        }
    }
    return windows;
}

// Opens a window as the shell does, through its hook.
ActivityWindow* openThroughHook() {
    // The hook returns nothing, so the new window is found as the one that was not visible before
    // the call; nullptr means the hook opened none.
    const QList<ActivityWindow*> before = openWindows();
    WindowHooks::GetInstance().activityWindow();
    for (ActivityWindow* window : openWindows()) {
        if (!before.contains(window)) {
            return window;
        }
    }
    return nullptr;
}

// The click lands 5 px right of the section's left edge and half-way down the header, in header
// viewport coordinates.
void clickHeader(ActivityWindow& window, int column) {
    QHeaderView* header = window.ActivityListBox->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

}  // namespace

class ActivityWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Installed once for the whole class; openThroughHook depends on it.
    void initTestCase() { ActivityWindow::InstallOpenHook(); }

    void init() {
        // Every test starts from an empty list.
        QVERIFY(openWindows().isEmpty());
        // No window is open here, so clearing the tracker's items directly leaves no view out of
        // date.
        tracker()->List->Items.clear();
    }

    void cleanup() {
        for (ActivityWindow* window : openWindows()) {
            window->close();
        }
        // tints() may switch dark mode on; resetting it keeps later tests drawing light rows.
        corvelApp->InDarkMode = false;
        // QTRY retries with event processing until no visible window is left.
        QTRY_VERIFY(openWindows().isEmpty());
    }

    void theWindowAsItOpens() {
        addRow(QStringLiteral("first"), QStringLiteral("10:00:00"));
        addRow(QStringLiteral("second"), QStringLiteral("10:00:01"));
        const auto third = addRow(QStringLiteral("third"), QStringLiteral("10:00:02"));
        ActivityWindow* window = openThroughHook();
        QVERIFY(window);
        // The window deletes itself when closed, which is why no test deletes a window.
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->windowTitle(), QStringLiteral("Activity"));
        QCOMPARE(window->size(), QSize(800, 600));
        QCOMPARE(window->minimumSize(), QSize(400, 300));
        // Maximize is off while minimize stays on.
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(window->ActivitySearchField->placeholderText(),
                 QStringLiteral("Enter text to filter activitys…"));
        QVERIFY(window->ActivitySearchField->text().isEmpty());
        // The search canvas is fixed at 20 by 20 and never takes focus.
        QCOMPARE(window->ActivitySearchCanvas->size(), QSize(20, 20));
        QCOMPARE(window->ActivitySearchCanvas->focusPolicy(), Qt::NoFocus);
        ListView* list = window->ActivityListBox;
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Time"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Event"));
        // The Time column is fixed at 180 px; only the other columns can be resized.
        QCOMPARE(list->columnWidth(0), 180);
        QCOMPARE(list->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

        // Newest at the top, and a row made while the window is open goes above them.
        QCOMPARE(shown(*window), (QStringList{"third", "second", "first"}));
        // The Time column shows the row's own TimeString.
        QCOMPARE(list->CellText(0, 0), third->TimeString());
        // At 09:00 this row is older than all the others, yet it goes above them: new rows are put
        // at the top whatever their time.
        addRow(QStringLiteral("fourth"), QStringLiteral("09:00:00"));
        QCOMPARE(shown(*window), (QStringList{"fourth", "third", "second", "first"}));
    }

    void sorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");  // the first sorts ascending, the second descending
        QTest::addColumn<QStringList>("shown");
        // Made in this order: "beta" at 10:00:02, "Alpha" at 10:00:03, "gamma" at 10:00:01.
        QTest::newRow("time, ascending: the latest at the top")
            << 0 << 1 << QStringList{"Alpha", "beta", "gamma"};
        // Two clicks on the same header flip the order set by the first.
        QTest::newRow("time, descending: the earliest at the top")
            << 0 << 2 << QStringList{"gamma", "beta", "Alpha"};
        QTest::newRow("event, ascending: the last text at the top")
            << 1 << 1 << QStringList{"gamma", "beta", "Alpha"};
        QTest::newRow("event, descending: the first text at the top")
            << 1 << 2 << QStringList{"Alpha", "beta", "gamma"};
    }

    void sorting() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, shown);
        addRow(QStringLiteral("beta"), QStringLiteral("10:00:02"));
        addRow(QStringLiteral("Alpha"), QStringLiteral("10:00:03"));
        addRow(QStringLiteral("gamma"), QStringLiteral("10:00:01"));
        ActivityWindow* window = openThroughHook();
        for (int click = 0; click < clicks; ++click) {
            clickHeader(*window, column);
        }
        // The leading :: is needed because the fetched QStringList named shown hides the helper
        // function.
        QCOMPARE(::shown(*window), shown);
        // One click leaves SortDirection at 1, two clicks at -1.
        QCOMPARE(window->ActivityController->SortDirection, clicks == 1 ? 1 : -1);

        // A row made after a sort is still put at the top.
        addRow(QStringLiteral("delta"), QStringLiteral("09:00:00"));
        // delta at 09:00 would sort last by time, yet it is first.
        QCOMPARE(::shown(*window).first(), QStringLiteral("delta"));
    }

    void filtering() {
        addRow(QStringLiteral("File Started: a.txt"), QStringLiteral("10:00:00"));
        addRow(QStringLiteral("Device Laptop connected"), QStringLiteral("10:00:01"));
        addRow(QStringLiteral("File Finished: A.TXT"), QStringLiteral("10:00:02"));
        ActivityWindow* window = openThroughHook();
        ListSearchField* search = window->ActivitySearchField;

        // The spaces around " a.txt " are dropped and case is ignored, so both "a.txt" and "A.TXT"
        // match while "Device Laptop connected" does not; QTRY waits for the list to settle after
        // the keystrokes.
        QTest::keyClicks(search, QStringLiteral(" a.txt "));
        QTRY_COMPARE(shown(*window), (QStringList{"File Finished: A.TXT", "File Started: a.txt"}));
        // A new row goes to the top, matching or not, until the search changes.
        addRow(QStringLiteral("Device Phone connected"), QStringLiteral("10:00:03"));
        QCOMPARE(shown(*window).first(), QStringLiteral("Device Phone connected"));

        search->clear();
        // Clearing shows all four rows at once, with no wait needed.
        QCOMPARE(shown(*window).size(), 4);
        QTest::keyClicks(search, QStringLiteral("nothing like it"));
        QTRY_VERIFY(shown(*window).isEmpty());
        search->clear();
        // After the search is cleared, the rows are rebuilt newest first: 10:00:03, 10:00:02,
        // 10:00:01, 10:00:00.
        QCOMPARE(shown(*window), (QStringList{"Device Phone connected", "File Finished: A.TXT",
                                              "Device Laptop connected", "File Started: a.txt"}));
    }

    void tips() {
        auto row = addRow(QStringLiteral("event"), QStringLiteral("10:15:30"));
        ActivityWindow* window = openThroughHook();
        ActivityListController* controller = window->ActivityController.get();

        // Arguments are row then column; the event column's tip carries the expanded text shifted
        // 20 px down.
        std::optional<CellTip> tip = controller->HandleCellTipRequest(0, 1);
        QVERIFY(tip);
        QCOMPARE(tip->Content, QStringLiteral("event\nmore"));
        QCOMPARE(tip->YOffset, 20);
        tip = controller->HandleCellTipRequest(0, 0);
        // The Time column's tip gives the full date and time with no vertical offset.
        QCOMPARE(tip->Content, QStringLiteral("2024-03-01 10:15:30"));
        QCOMPARE(tip->YOffset, 0);
        // Rows -1 and 1 lie outside this one-row list; a tip still comes back, but with empty
        // content.
        for (const int outside : {-1, 1}) {
            tip = controller->HandleCellTipRequest(outside, 1);
            QVERIFY(tip && tip->Content.isEmpty());
        }
    }

    void tints_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QList<bool>>("tinted");  // rows 0 to 3
        QTest::newRow("light: even rows") << false << QList<bool>{true, false, true, false};
        QTest::newRow("dark: odd rows") << true << QList<bool>{false, true, false, true};
    }

    void tints() {
        QFETCH(bool, dark);
        QFETCH(QList<bool>, tinted);
        corvelApp->InDarkMode = dark;
        for (int row = 0; row < 4; ++row) {
            addRow(QString::number(row), QStringLiteral("10:00:00"));
        }
        ActivityWindow* window = openThroughHook();
        // The window must be exposed before grab, or the viewport holds no painted rows.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The expected tint per mode, compared pixel for pixel with the grab.
        const QColor tint = dark ? QColor(0x0C, 0x09, 0x05) : QColor(0xF3, 0xF6, 0xFA);
        ListView* list = window->ActivityListBox;
        // The viewport is grabbed once and each row's pixel is read from that image.
        const QImage picture = list->viewport()->grab().toImage();
        for (int row = 0; row < 4; ++row) {
            // The right end of the event cell, clear of its text.
            const QPoint point(list->viewport()->width() - 4, list->rowViewportPosition(row) + 10);
            QCOMPARE(picture.pixelColor(point) == tint, tinted.at(row));
            // RowTint is invalid for rows that get no tint, matching the painted result.
            QCOMPARE(RowTint(row, dark).isValid(), tinted.at(row));
        }
    }

    // Each window receives the new rows and filters by its own search text; closing one
    // leaves the other as it was.
    void twoWindows() {
        addRow(QStringLiteral("one"), QStringLiteral("10:00:00"));
        ActivityWindow* first = openThroughHook();
        // The first window is filtered to "one" before the second window opens.
        QTest::keyClicks(first->ActivitySearchField, QStringLiteral("one"));
        QTRY_COMPARE(shown(*first), QStringList{"one"});
        // A new row still reaches the first window even though it does not match its search.
        addRow(QStringLiteral("two"), QStringLiteral("10:00:01"));

        ActivityWindow* second = openThroughHook();
        QVERIFY(second && second != first);
        // The second window starts with its own empty search; it does not copy the first's.
        QVERIFY(second->ActivitySearchField->text().isEmpty());
        QCOMPARE(shown(*second), (QStringList{"two", "one"}));

        addRow(QStringLiteral("three"), QStringLiteral("10:00:02"));
        QCOMPARE(shown(*first), (QStringList{"three", "two", "one"}));
        QCOMPARE(shown(*second), (QStringList{"three", "two", "one"}));

        // A sort reorders the rows of both; the other window shows it at its next rebuild.
        clickHeader(*second, 0);
        clickHeader(*second, 0);  // descending: the earliest at the top
        QCOMPARE(shown(*second), (QStringList{"one", "two", "three"}));
        first->ActivitySearchField->clear();
        QCOMPARE(shown(*first), (QStringList{"one", "two", "three"}));

        // close returns true when the window accepts closing; QTRY then waits until it is gone
        // from the visible list.
        QVERIFY(second->close());
        QTRY_COMPARE(openWindows().size(), 1);
        addRow(QStringLiteral("four"), QStringLiteral("10:00:03"));
        // The remaining window keeps receiving new rows after the other closes.
        QCOMPARE(shown(*first).first(), QStringLiteral("four"));
    }

    void theOldestRowsLeaveOpenWindows() {
        ActivityWindow* window = openThroughHook();
        // The loop adds kRowLimit + 1 rows, named "0" to the number kRowLimit.
        for (qsizetype made = 0; made <= ActivityTracker::kRowLimit; ++made) {
            addRow(QString::number(made), QStringLiteral("10:00:00"));
        }
        const QStringList texts = shown(*window);
        // Only kRowLimit rows stay: the oldest, "0", is dropped, the newest is at the top and "1"
        // is at the bottom.
        QCOMPARE(texts.size(), ActivityTracker::kRowLimit);
        QCOMPARE(texts.first(), QString::number(ActivityTracker::kRowLimit));
        QCOMPARE(texts.last(), QStringLiteral("1"));
    }

    // The application's menu bar, in this window too; its Close closes this window only.
    void closeFromTheFileMenu() {
        // The application's bar; its FileMenu action must also appear in the activity window's own
        // menu bar.
        MainMenuBar bar;
        ActivityWindow* behind = openThroughHook();
        ActivityWindow* window = openThroughHook();
        QVERIFY(window->menuBar()->actions().contains(
            bar.Menu(QStringLiteral("FileMenu"))->menuAction()));
        // The window is activated first so that FileClose acts on it rather than on the one
        // behind.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // QPointer turns null once the window is deleted on close, which QTRY_VERIFY waits for.
        QPointer<ActivityWindow> guard(window);
        QVERIFY(bar.Choose(QStringLiteral("FileClose")));
        QTRY_VERIFY(!guard);
        // Only the window behind is still open.
        QCOMPARE(openWindows(), QList<ActivityWindow*>{behind});
    }
};

CORVEL_TEST_MAIN(ActivityWindowTest)
#include "tst_activitywindow.moc"
