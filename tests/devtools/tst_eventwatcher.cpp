/*
 * Exercises the event watcher window against its tracker. Each test builds a fresh window in a
 * cleared Documents folder and drives it through real widget input (check-box clicks, key presses,
 * button clicks) or direct slot calls. It then checks the tracker's watched types, output flags
 * and log file, and the text area. Events reach the window through the shared Events instance via
 * notify, as they would for any observer. cleanup destroys the window and resets the app's closing
 * flag, which closingHidesQuittingCloses sets, so the next test again sees closing as hiding.
 * Pictures are saved only when an environment variable names a folder.
 */
#include <QCheckBox>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "devtools/eventwatcher.h"
#include "platform/userfolders.h"
#include "polling/events.h"
#include "tests/devtools/eventsamples.h"
#include "tests/support/testmain.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"

using namespace Corvel;

namespace {

// Name pattern of the daily log file; %1 takes the current date in ISO form, as asMade checks.
const QString kLog = QStringLiteral("corvel-events-%1.txt");

// Fixed time handed to the tracker's clock in markerLines, so marker lines carry 21:00:05 instead
// of the wall-clock time.
const QDateTime kClock(QDate(2026, 12, 14), QTime(21, 0, 5));

QString markerLine(const QString& text) {
    // The clock's time framed by runs of stars and tabs, then the inserted text and a newline;
    // with empty text the line still ends in a tab before the newline.
    return QStringLiteral("****************\t21:00:05\t****************\t%1\n").arg(text);
}

// A line of an event of the type with empty data, as the tracker writes it.
void notify(EventTypes type) {
    // The event reaches the window only through NotifyObservers, so the tracker filters and
    // formats it as it would any event it observes.
    const EventItem event = EventItem::Read(
        QJsonDocument::fromJson(TestSupport::SampleElement(EventTypeToText(type).toUtf8(), "{}"))
            .object());
    Events::GetInstance()->NotifyObservers(EventsNotification({event}));
}

// Expected text for one Starting event with empty data; tests compare the text area and log
// against it, repeated once per event written.
const QString kStartingLine = QStringLiteral("41\t17:05:09\tCORVELD IS STARTING\n");

}  // namespace

class EventWatcherTest : public QObject {
    Q_OBJECT

private slots:
    // Each window starts its own log in a fresh Documents folder.
    void init() {
        // Removing the folder first means the window's log starts empty, so content() in
        // outputSwitches sees only lines written by that test.
        QDir(Platform::DocumentsFolder()).removeRecursively();
        mWindow = std::make_unique<winEventWatcher>();
    }

    void cleanup() {
        mWindow.reset();
        // Reset because closingHidesQuittingCloses sets it; left true, a later window's close
        // would succeed instead of hiding.
        corvelApp->IsClosing = false;
    }

    void asMade() {
        winEventWatcher& window = *mWindow;
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), "Event Watcher");
        QVERIFY(window.menuBar()->actions().size() == 5);
        // 17 rows, one per default type, each checked, labelled and tagged in DefaultLabels and
        // DefaultTypes order; the tag holds the type as an integer.
        QCOMPARE(window.Listbox1->rowCount(), 17);
        for (int row = 0; row < 17; ++row) {
            QVERIFY(window.Listbox1->CellCheck(row, 0));
            QCOMPARE(window.Listbox1->CellText(row, 1), EventTracker::DefaultLabels().at(row));
            QCOMPARE(window.Listbox1->RowTag(row).toLongLong(),
                     qint64(EventTracker::DefaultTypes().at(row)));
        }
        QCOMPARE(window.Listbox1->CellText(0, 1), "State Changed");
        // With every row checked, Check is disabled and Uncheck enabled; rowToggles follows how
        // both track the number of checked rows.
        QVERIFY(!window.CheckButton->isEnabled());
        QVERIFY(window.UncheckButton->isEnabled());
        QVERIFY(window.outputTextCheckBox->isChecked());
        QVERIFY(window.outputToFileCheckBox->isChecked());
        // The box shows the log written: it is.
        QVERIFY(window.tracker->fileOutputActive());
        QCOMPARE(QFileInfo(window.tracker->fileOut()).fileName(),
                 kLog.arg(QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(QFileInfo(window.tracker->fileOut()).absolutePath(),
                 QFileInfo(Platform::DocumentsFolder()).absoluteFilePath());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.centralWidget()->size(), winEventWatcher::kContentSize);
        QCOMPARE(window.TextArea1->geometry(), QRect(261, 59, 925, 565));
        QCOMPARE(window.Listbox1->geometry(), QRect(20, 59, 229, 532));

        // Only the text area follows the window's size.
        window.resize(window.size() + QSize(100, 50));
        // Growing the window by 100 by 50 widens the text area from 925 to 1025 and heightens it
        // from 565 to 615. QTRY_COMPARE polls because the new geometry appears only once the
        // resize has been processed.
        QTRY_COMPARE(window.TextArea1->geometry(), QRect(261, 59, 1025, 615));
        QCOMPARE(window.Listbox1->geometry(), QRect(20, 59, 229, 532));
        QCOMPARE(window.CheckButton->pos(), QPoint(34, 592));
        grab(window, "eventwatcher-made");
    }

    void rowToggles() {
        winEventWatcher& window = *mWindow;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EventTracker& tracker = *window.tracker;

        // Unchecking row 0 removes StateChanged, leaving 16 watched types, and with some rows
        // checked and some not, both buttons are enabled.
        toggle(0);  // State Changed off
        QVERIFY(!tracker.typeIsActive(EventTypes::StateChanged));
        QCOMPARE(tracker.watchedTypes.size(), 16);
        QVERIFY(window.CheckButton->isEnabled());
        QVERIFY(window.UncheckButton->isEnabled());
        // Re-checking appends the type at the end of watchedTypes instead of restoring its old
        // place, so the list no longer follows DefaultTypes order.
        toggle(0);  // back, at the end
        QCOMPARE(tracker.watchedTypes.last(), EventTypes::StateChanged);
        QVERIFY(!window.CheckButton->isEnabled());

        // Uncheck empties watchedTypes and clears every row, down to the last one, row 16.
        window.UncheckButton->click();
        QVERIFY(tracker.watchedTypes.isEmpty());
        QVERIFY(!window.Listbox1->CellCheck(16, 0));
        QVERIFY(!window.UncheckButton->isEnabled());
        QVERIFY(window.CheckButton->isEnabled());
        // Row 3 maps to FolderCompletion; with only that row checked, Uncheck becomes enabled
        // again.
        toggle(3);  // the one checked row
        QCOMPARE(tracker.watchedTypes, QList<EventTypes>{EventTypes::FolderCompletion});
        QVERIFY(window.UncheckButton->isEnabled());
        toggle(3);  // the last checked row cleared
        QVERIFY(!window.UncheckButton->isEnabled());

        // Check after a partial state restores DefaultTypes in default order, undoing the
        // reordering left by the row 0 toggles.
        toggle(5);
        window.CheckButton->click();
        QCOMPARE(tracker.watchedTypes, EventTracker::DefaultTypes());
        QVERIFY(window.Listbox1->CellCheck(0, 0));
        QVERIFY(!window.CheckButton->isEnabled());
        QVERIFY(window.UncheckButton->isEnabled());

        // A change reported outside the list changes nothing.
        window.Listbox1_CellAction(-1, 0);
        window.Listbox1_CellAction(17, 0);
        QCOMPARE(tracker.watchedTypes, EventTracker::DefaultTypes());
    }

    void markerLines_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("text");
        // Return sends a carriage return and fires returnPressed; Ctrl+J sends a line feed that
        // does not fire returnPressed, yet the marker must still be written.
        QTest::newRow("Return") << int(Qt::Key_Return) << "\r"
                                << "first";
        QTest::newRow("line feed, empty field") << int(Qt::Key_J) << "\n"
                                                << "";
    }

    void markerLines() {
        QFETCH(int, key);
        QFETCH(QString, keyText);
        QFETCH(QString, text);
        winEventWatcher& window = *mWindow;
        // Fixing the clock makes the expected marker line exact.
        window.tracker->clock = [] { return kClock; };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.insertTextField->setText(text);
        QSignalSpy returned(window.insertTextField, &QLineEdit::returnPressed);
        QKeyEvent press(QEvent::KeyPress, key,
                        key == Qt::Key_J ? Qt::ControlModifier : Qt::NoModifier, keyText);
        QApplication::sendEvent(window.insertTextField, &press);
        QCOMPARE(window.TextArea1->toPlainText(), markerLine(text));
        QCOMPARE(window.insertTextField->text(), text);
        // The field had the key too.
        QCOMPARE(returned.count(), key == Qt::Key_Return ? 1 : 0);

        // The Insert button writes the same marker again, giving two identical lines, and the
        // field's text is kept.
        window.InsertButton->click();
        QCOMPARE(window.TextArea1->toPlainText(), markerLine(text).repeated(2));
        // An ordinary character is not handled (false) and adds no marker.
        QVERIFY(!window.insertTextField_KeyDown(QStringLiteral("a")));
        QCOMPARE(window.TextArea1->toPlainText(), markerLine(text).repeated(2));
    }

    void outputSwitches() {
        winEventWatcher& window = *mWindow;
        const QString log = window.tracker->fileOut();
        // With text output off, the event goes only to the log file.
        window.outputTextCheckBox->click();
        QVERIFY(!window.tracker->textOutputActive);
        notify(EventTypes::Starting);
        QVERIFY(window.TextArea1->toPlainText().isEmpty());
        QCOMPARE(content(log), kStartingLine);

        window.outputTextCheckBox->click();
        // With file output off, the event reaches the text area but the log keeps one line;
        // switching it back on appends to the same file, giving two lines.
        window.outputToFileCheckBox->click();
        QVERIFY(!window.tracker->fileOutputActive());
        notify(EventTypes::Starting);
        QCOMPARE(window.TextArea1->toPlainText(), kStartingLine);
        QCOMPARE(content(log), kStartingLine);

        window.outputToFileCheckBox->click();
        notify(EventTypes::Starting);
        QCOMPARE(content(log), kStartingLine.repeated(2));
    }

    void closingHidesQuittingCloses() {
        winEventWatcher& window = *mWindow;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // close returns false while the app is not closing: the window only hides, keeps receiving
        // events, and shows the text when shown again.
        QVERIFY(!window.close());
        QVERIFY(!window.isVisible());
        notify(EventTypes::Starting);
        QCOMPARE(window.TextArea1->toPlainText(), kStartingLine);
        window.show();
        QCOMPARE(window.TextArea1->toPlainText(), kStartingLine);

        // Once the app is closing, Event_CancelClose(true) does not cancel, and close succeeds.
        corvelApp->IsClosing = true;
        QVERIFY(!window.Event_CancelClose(true));
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }

    // With events, errors and markers in it, for a look at the window.
    void aWindowAtWork() {
        winEventWatcher& window = *mWindow;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Only samples with a non-empty expected line are sent.
        for (const TestSupport::EventSample& sample : TestSupport::EventSamples()) {
            if (sample.line && !sample.line->isEmpty()) {
                Events::GetInstance()->NotifyObservers(EventsNotification(
                    {EventItem::Read(QJsonDocument::fromJson(sample.element).object())}));
            }
        }
        window.insertTextField->setText(QStringLiteral("after the samples"));
        window.InsertButton->click();
        toggle(2);
        grab(window, "eventwatcher-at-work");
    }

private:
    // A click on the check box of a row, as the user gives it.
    void toggle(int row) {
        // Builds the style option the view would use, so the click lands on the row's check
        // indicator and goes through the view as a user's click does; the last check confirms the
        // state flipped.
        ListView* list = mWindow->Listbox1;
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualRect(list->model()->index(row, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.widget = list;
        const QRect box =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        const bool before = list->CellCheck(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(list->CellCheck(row, 0), !before);
    }

    static QString content(const QString& path) {
        QFile file(path);
        // Empty when the file cannot be opened, for example when no log was written.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Set CORVEL_SHOTS_DIR to a folder to keep a picture of the window there.
    static void grab(QWidget& window, const char* name) {
        const QString folder = qEnvironmentVariable("CORVEL_SHOTS_DIR");
        // With the variable unset or empty, nothing is saved.
        if (!folder.isEmpty()) {
            window.grab().save(
                QDir(folder).filePath(QString::fromUtf8(name) + QStringLiteral(".png")));
        }
    }

    MainMenuBar mMenuBar;
    std::unique_ptr<winEventWatcher> mWindow;
};

CORVEL_TEST_MAIN(EventWatcherTest)
#include "tst_eventwatcher.moc"
