/*
 * Tests for the folder list controller. A FolderList subclass sees through its protected parts: it
 * records each row whose status cell is drawn and looks rows up by folder ID. Each test loads a
 * folder configuration into the fixture's daemon and turns the notification this gives into rows
 * with Update. It then drives the list through daemon events, error reports, sort and filter
 * requests, cell tips and context menu choices, and checks the row fields, the visible order and
 * the hooks, URL opener, presenter and config POSTs that were recorded. The cleanup slot resets
 * the shared clock, e-mail address and pause recorders, so that no test leaks into the next.
 */
#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "config/drive.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/texts.h"
#include "tests/support/recordingpresenter.h"
#include "tests/ui/lists/listsfixture.h"
#include "ui/lists/folderlistcontroller.h"
#include "ui/lists/folderstatuscheck.h"

using namespace ListsFixture;
using Corvel::EventItem;
using Corvel::EventList;

namespace {

// Records which rows had their status cell written.
class FolderList : public FolderListController {
public:
    using FolderListController::FolderListController;
    using FolderListController::SortDirection;
    // Row indices in the order FillStatusCell was called; tests clear it before the step they
    // measure.
    QList<int> statusCells;

    // Gives an empty pointer for an ID the list does not hold, which the tests use to check that a
    // row is absent.
    std::shared_ptr<FolderListItem> row(const QString& id) const {
        return ItemLookupDict.value(id);
    }

protected:
    // Records the row and then still draws the cell, so the shown text is the same as without this
    // override.
    void FillStatusCell(const ListItem& item, int row) override {
        statusCells << row;
        FolderListController::FillStatusCell(item, row);
    }
};

using FolderWindow = ListWindow<FolderList>;

// Leaves out the "state" key when state is null, so callers can build summaries with figures but
// no state; an empty but non-null string would still insert the key.
QJsonObject Summary(qint64 global, qint64 inSync, qint64 local, qint64 need,
                    const QString& state = QString()) {
    QJsonObject summary{{"globalBytes", global},
                        {"inSyncBytes", inSync},
                        {"localBytes", local},
                        {"needBytes", need}};
    if (!state.isNull()) {
        summary.insert("state", state);
    }
    return summary;
}

// Builds a FolderSummary event whose data holds the folder ID and the summary object.
EventItem SummaryEvent(const QString& folder, const QJsonObject& summary) {
    return Event("FolderSummary", {{"folder", folder}, {"summary", summary}});
}

// The "from" value is always "idle"; the assertions only look at the state the event moves to.
EventItem StateEvent(const QString& folder, const QString& to) {
    return Event("StateChanged", {{"folder", folder}, {"from", "idle"}, {"to", to}});
}

// Folders default to "/nowhere", a path that has no directory on disk, so "show folder" opens
// nothing for them.
QJsonObject Folder(const QString& id, const QString& label, const QString& path = "/nowhere") {
    return StandIn::Daemon::FolderEntry(id, label, path);
}

// The captions of the menu the list offers for the row; "-" for a separator.
QStringList MenuFor(FolderListController& list, int row) {
    // A fresh menu for each call, so the captions hold only what ConstructContextMenu added for
    // this row, at column 0.
    QMenu menu;
    list.ConstructContextMenu(&menu, row, 0);
    QStringList captions;
    for (const QAction* action : menu.actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return captions;
}

// The action exists only for this call; the controller is expected to dispatch on its caption text
// alone, so any caption can be tried, including ones the menu would never offer.
void Choose(FolderListController& list, int row, const QString& caption) {
    QAction action(caption);
    list.HandleContextMenuSelection(&action, row, 0);
}

}  // namespace

// Shares one daemon fixture across all slots; initTestCase must start it before any test loads
// folders.
class FolderListTest : public QObject {
    Q_OBJECT

private:
    DaemonFixture mDaemon;

    // Collects only the POSTs to the configuration endpoint, in arrival order, so that a config
    // write made by pausing or removing shows up as one more entry.
    QList<StandIn::Request> posts() const {
        QList<StandIn::Request> posts;
        for (const StandIn::Request& request :
             mDaemon.daemon.requestsTo(QStringLiteral("/rest/system/config"))) {
            if (request.method == "POST") {
                posts << request;
            }
        }
        return posts;
    }

    // Parses the POST body as JSON and takes its "folders" array; indices follow the configuration
    // order, so index 1 is the second folder loaded.
    static QJsonArray postedFolders(const StandIn::Request& post) {
        return QJsonDocument::fromJson(post.body).object().value("folders").toArray();
    }

    // A window whose list shows Alpha, Beta and Gamma (IDs alpha, beta, gamma).
    std::unique_ptr<FolderWindow> filled() {
        // The header gives two columns, so column 1 is the status cell and column 0 the name.
        auto window = std::make_unique<FolderWindow>(QStringList{"Folders", "Status"});
        window->controller->Update(mDaemon.load(
            {Folder("alpha", "Alpha"), Folder("beta", "Beta"), Folder("gamma", "Gamma")}));
        return window;
    }

private slots:
    void initTestCase() { QVERIFY(mDaemon.start()); }

    void cleanup() {
        // Passing an empty clock restores the default time source after the tests that fixed the
        // time.
        FolderListItem::SetClock({});
        corvelApp->emailAddress.clear();
        RecordingApp::get().pauses.clear();
        RecordingApp::get().pauseInList = {};
    }

    // Checks how configuration entries become rows: their order, labels, row and tip texts, and
    // the defaults used for absent keys.
    void rowsFromTheConfiguration() {
        FolderWindow window({"Folders", "Status"});
        FolderList& list = *window.controller;
        list.Update(mDaemon.load(
            {Folder("b-id", "Beta", "/data/beta"), Folder("a-id", ""), Folder("c-id", "Alpha")}));
        // Configuration order, the ID where the label is empty, the status cell empty.
        QCOMPARE(window.shown(), QStringList({"Beta", "a-id", "Alpha"}));
        // No event has come in yet, so the status cell of row 0 is blank.
        QCOMPARE(window.list->CellText(0, 1), QString());
        // The item at view row 0 is the same object the ID lookup holds, not a copy.
        QCOMPARE(window.list->RowItemAs<FolderListItem>(0), list.row("b-id"));

        const auto beta = list.row("b-id");
        // The search text joins label, ID and path with single spaces.
        QCOMPARE(beta->rowText, QStringLiteral("Beta b-id /data/beta"));
        QCOMPARE(beta->expandedText,
                 QStringLiteral("Label: Beta\nID: b-id\nPath: /data/beta\nType: sendreceive"));
        QCOMPARE(beta->data.value("path").toString(), QStringLiteral("/data/beta"));
        QVERIFY(beta->State.isEmpty());
        QVERIFY(!beta->InSync);

        // Absent keys.
        const auto bare = list.FolderDictToItem({{"id", "x"}});
        // Every absent text key becomes "<unknown>" and an absent paused flag becomes false.
        QCOMPARE(bare->Label, QStringLiteral("<unknown>"));
        QCOMPARE(bare->Path, QStringLiteral("<unknown>"));
        QCOMPARE(bare->Type, QStringLiteral("<unknown>"));
        QVERIFY(!bare->Paused);
        QCOMPARE(bare->expandedText,
                 QStringLiteral("Label: <unknown>\nID: x\nPath: <unknown>\nType: <unknown>"));
        // A label key that is present but empty stays empty instead of becoming "<unknown>".
        QCOMPARE(list.FolderDictToItem({{"id", "y"}, {"label", ""}})->Label, QString());

        // A notification without a "folders" key throws instead of leaving the list empty.
        QVERIFY_THROWS_EXCEPTION(Corvel::KeyNotFoundException, list.Update({{"devices", {}}}));
    }

    // Runs the failing fill both on an empty list and over a list that already has a row, so that
    // the rebuild path is covered too.
    void aFillThatFailsPartWayKeepsTheRowsMadeSoFar_data() {
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("first update") << false;
        QTest::newRow("rebuild") << true;
    }

    void aFillThatFailsPartWayKeepsTheRowsMadeSoFar() {
        QFETCH(bool, rebuild);
        FolderWindow window({"Folders", "Status"});
        FolderList& list = *window.controller;
        // In the rebuild case the list already holds "old" before the failing update.
        if (rebuild) {
            list.Update(mDaemon.load({Folder("old", "Old")}));
        }
        // The second entry has a number as its label, which makes the fill throw at that entry,
        // after "a" and before "c".
        const QVariantList folders{QVariantMap{{"id", "a"}, {"label", "A"}},
                                   QVariantMap{{"id", "b"}, {"label", 5}},  // no text
                                   QVariantMap{{"id", "c"}, {"label", "C"}}};
        QVERIFY_THROWS_EXCEPTION(Corvel::TypeMismatchException,
                                 list.Update({{"folders", folders}}));
        // The earlier rows were cleared, "a" was added before the throw, and "c" was never
        // reached, so only "A" shows.
        QCOMPARE(window.shown(), QStringList{"A"});
        QVERIFY(list.row("a") && !list.row("old") && !list.row("c"));
        // The model holds exactly the one row that was made, with no leftover from the old list.
        QCOMPARE(list.Model->Items.size(), 1);

        // A later, valid update replaces the partial list in full.
        list.Update(mDaemon.load({Folder("c", "C")}));  // the next one rebuilds the list
        QCOMPARE(window.shown(), QStringList{"C"});
    }

    // Each row gives the label, the configured e-mail address, whether the folder's directory
    // exists, and whether the row label then shows the directory name instead of the label.
    void emailLabelRule_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<bool>("showsDirectory");
        // The label matches the address in any letter case, as long as the directory exists.
        QTest::newRow("the address, in other letters") << "Me@Example.com"
                                                       << "me@example.com" << true << true;
        QTest::newRow("the address, no folder there") << "me@example.com"
                                                      << "me@example.com" << false << false;
        QTest::newRow("another label") << "Photos"
                                       << "me@example.com" << true << false;
        // An empty label matches an empty address, so the directory name is shown here too.
        QTest::newRow("both empty") << ""
                                    << "" << true << true;
    }

    void emailLabelRule() {
        QFETCH(QString, label);
        QFETCH(QString, email);
        QFETCH(bool, onDisk);
        QFETCH(bool, showsDirectory);
        // The temporary directory gives the folder a real path whose last part, "Partner
        // Delivery", is the name expected on screen.
        const QTemporaryDir home;
        const QString path = home.filePath("Partner Delivery");
        if (onDisk) {
            QVERIFY(QDir().mkpath(path));
        }
        // The rule reads the application-wide address, which cleanup clears after each test.
        corvelApp->emailAddress = email;
        const auto check = [&](FolderWindow& window) {
            const auto row = window.controller->row("partner");
            // Only the displayed Label changes; the lines that follow check that the search text,
            // the tip text and the raw data keep the configured label.
            QCOMPARE(row->Label, showsDirectory ? QStringLiteral("Partner Delivery") : label);
            // Searches and tips keep the configured label.
            QVERIFY(row->rowText.startsWith(label + u' '));
            QVERIFY(row->expandedText.startsWith("Label: " + label + "\n"));
            QCOMPARE(row->data.value("label").toString(), label);
        };
        FolderWindow window({"Folders", "Status"});
        const QVariantMap notification = mDaemon.load({Folder("partner", label, path)});
        window.controller->Update(notification);
        check(window);
        // The same notification a second time rebuilds the rows, and the rule must be applied
        // again to the new items.
        window.controller->Update(notification);  // a rebuild applies it too
        check(window);
    }

    // Each row lists events for folder "beta" and the expected state, sync flag, paused flag and
    // pause reason after all of them have been handled in order.
    void eventsSetTheState_data() {
        QTest::addColumn<EventList>("events");
        QTest::addColumn<bool>("driveFull");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("inSync");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("pausedReason");

        // The pause reason that is expected when the folder's drive counts as full.
        const QString full = FolderListController::kInsufficientFreeDiskSpace();
        // In sync when local and in-sync bytes both reach the global 100 and no bytes are needed.
        QTest::newRow("summary in sync")
            << EventList{SummaryEvent("beta", Summary(100, 100, 100, 0, "idle"))} << false << "idle"
            << true << false << "";
        // Local bytes of 90 fall short of the global 100, so the folder is not in sync even though
        // it is idle.
        QTest::newRow("summary short of local bytes")
            << EventList{SummaryEvent("beta", Summary(100, 100, 90, 0, "idle"))} << false << "idle"
            << false << false << "";
        QTest::newRow("summary with bytes needed")
            << EventList{SummaryEvent("beta", Summary(100, 100, 100, 1, "syncing"))} << false
            << "syncing" << false << false << "";
        // An empty summary is expected to count as idle and in sync.
        QTest::newRow("summary without figures or state")
            << EventList{SummaryEvent("beta", {})} << false << "idle" << true << false << "";
        // A later state change replaces the state but keeps the in-sync result of the earlier
        // summary.
        QTest::newRow("state change keeps the figures")
            << EventList{SummaryEvent("beta", Summary(5, 5, 5, 0)), StateEvent("beta", "scanning")}
            << false << "scanning" << true << false << "";
        QTest::newRow("a state the client does not know")
            << EventList{StateEvent("beta", "cleaning")} << false << "cleaning" << false << false
            << "";
        // "PAUSED" is stored lowercased as "paused" and sets the paused flag; with room on the
        // drive the reason stays empty.
        QTest::newRow("paused by a state change")
            << EventList{StateEvent("beta", "PAUSED")} << false << "paused" << false << true << "";
        // A paused folder on a drive with 5 of 1000 bytes free gets the insufficient-space reason.
        QTest::newRow("paused on a full drive")
            << EventList{StateEvent("beta", "paused")} << true << "paused" << false << true << full;
        // A summary with state "paused" both pauses the row and, with all figures equal to 1 and
        // nothing needed, marks it in sync.
        QTest::newRow("paused by a summary")
            << EventList{SummaryEvent("beta", Summary(1, 1, 1, 0, "paused"))} << true << "paused"
            << true << true << full;
        // FolderErrors events leave the state empty, so no status cell is drawn.
        QTest::newRow("folder errors change nothing")
            << EventList{Event("FolderErrors", {{"folder", "beta"}, {"errors", QJsonArray{}}})}
            << false << "" << false << false << "";
        QTest::newRow("events of other folders")
            << EventList{StateEvent("nobody", "scanning"), SummaryEvent("nobody", {})} << false
            << "" << false << false << "";
        // The summary comes last; it has no state, so "idle" replaces "scanning", and 0 in-sync
        // bytes against 1 global byte, with 1 byte needed, leave it out of sync.
        QTest::newRow("the last write wins")
            << EventList{StateEvent("beta", "scanning"), SummaryEvent("beta", Summary(1, 0, 1, 1))}
            << false << "idle" << false << false << "";
    }

    // Sets the drive of "beta" to full or roomy, feeds the events to HandleEvent, then checks
    // beta's fields and that alpha stays untouched.
    void eventsSetTheState() {
        QFETCH(EventList, events);
        QFETCH(bool, driveFull);
        QFETCH(QString, state);
        QFETCH(bool, inSync);
        QFETCH(bool, paused);
        QFETCH(QString, pausedReason);
        const auto window = filled();
        FolderList& list = *window->controller;
        // The stand-in keeps 1 % free: a drive with less is full.
        auto drive = std::make_shared<Corvel::Drive>();
        // 1 % of 1000 bytes is 10, so 5 free bytes falls below it and 500 does not.
        drive->totalSize = 1000;
        drive->bytesFree = driveFull ? 5 : 500;
        config()->GetFolderByID("beta")->drive = drive;
        // Filling the list already drew status cells, so the record starts empty here.
        list.statusCells.clear();

        for (const EventItem& event : events) {
            list.HandleEvent(event);
        }
        const auto beta = list.row("beta");
        QCOMPARE(beta->State, state);
        QCOMPARE(beta->InSync, inSync);
        QCOMPARE(beta->Paused, paused);
        QCOMPARE(beta->PausedReason, pausedReason);
        // Every change of a shown row draws its status cell again.
        QCOMPARE(list.statusCells.isEmpty(), state.isEmpty());
        // Beta is the second row, so its redraws are recorded with row index 1.
        if (!state.isEmpty()) {
            QCOMPARE(list.statusCells.constLast(), 1);
        }
        // Events for beta must not change the state of any other row.
        QCOMPARE(list.row("alpha")->State, QString());
    }

    // Each row holds one event whose data is missing or of the wrong type.
    void malformedEventsChangeNoRow_data() {
        QTest::addColumn<EventList>("event");
        // Wraps the single event in an EventList, the column type used for it.
        const auto row = [](const char* name, const EventItem& event) {
            QTest::newRow(name) << EventList{event};
        };
        row("state change without data", EventWithoutData("StateChanged"));
        row("summary without data", EventWithoutData("FolderSummary"));
        row("download without data", EventWithoutData("DownloadProgress"));
        row("upload without data", EventWithoutData("RemoteDownloadProgress"));
        row("state change without folder", Event("StateChanged", {{"to", "idle"}}));
        row("state change without to", Event("StateChanged", {{"folder", "beta"}}));
        row("summary without folder", Event("FolderSummary", {{"summary", Summary(1, 1, 1, 0)}}));
        row("summary without summary", Event("FolderSummary", {{"folder", "beta"}}));
        row("summary that is a text",
            Event("FolderSummary", {{"folder", "beta"}, {"summary", "idle"}}));
        row("summary figures that are texts",
            SummaryEvent("beta", {{"globalBytes", "many"}, {"state", "idle"}}));
    }

    // Beta is first put in "scanning", so a malformed event that changed anything would show.
    void malformedEventsChangeNoRow() {
        QFETCH(EventList, event);
        const auto window = filled();
        FolderList& list = *window->controller;
        list.HandleEvent(StateEvent("beta", "scanning"));
        // Each malformed event throws a RuntimeException, or a type derived from it, before it
        // reaches the row.
        QVERIFY_THROWS_EXCEPTION(Corvel::RuntimeException, list.HandleEvent(event.at(0)));
        const auto beta = list.row("beta");
        QCOMPARE(beta->State, QStringLiteral("scanning"));
        QVERIFY(!beta->InSync);
        QVERIFY(!beta->Summary);
        QVERIFY(!beta->CurrentlySyncing());
    }

    // Pins the clock to a number that the test can move, to walk through the 30-second window in
    // which a transfer counts as syncing.
    void transfersMarkAFolderForThirtySeconds() {
        // Plain seconds; the only thing that matters is the difference from the time of the last
        // progress event.
        qint64 now = 1'700'000'000;
        FolderListItem::SetClock([&now] { return now; });
        const auto window = filled();
        FolderList& list = *window->controller;
        QVERIFY(!list.row("alpha")->CurrentlySyncing());

        // Downloads are listed per folder; a "folder" key counts as well.
        const QJsonObject files{{"a.jpg", QJsonObject{{"bytesDone", 1}}}};
        // A DownloadProgress event is keyed by folder ID; the "nobody" key matches no row and is
        // skipped.
        list.HandleEvent(Event("DownloadProgress", {{"alpha", files}, {"nobody", files}}));
        // An event that names its folder under a "folder" key marks that folder as downloading
        // too.
        list.HandleEvent(Event("DownloadProgress", {{"folder", "gamma"}}));
        // RemoteDownloadProgress marks the named folder as uploading, not downloading.
        list.HandleEvent(Event("RemoteDownloadProgress",
                               {{"device", "PEER"}, {"folder", "beta"}, {"state", QJsonObject{}}}));
        QVERIFY(list.row("alpha")->CurrentlyDownloading());
        QVERIFY(!list.row("alpha")->CurrentlyUploading());
        QVERIFY(list.row("gamma")->CurrentlyDownloading());
        QVERIFY(list.row("beta")->CurrentlyUploading());
        QVERIFY(!list.row("beta")->CurrentlyDownloading());
        // The progress event stores the time from the pinned clock.
        QCOMPARE(list.row("alpha")->LastDownloadProgressEvent, now);

        const auto alpha = list.row("alpha");
        // Clearing the flag does not end syncing, because it is the stored time that decides.
        alpha->SetCurrentlyDownloading(false);  // does not end it
        // 29 seconds after the event the folder is still syncing; at 30 it no longer is.
        now += 29;
        QVERIFY(alpha->CurrentlySyncing());
        now += 1;
        QVERIFY(!alpha->CurrentlySyncing());
        QVERIFY(!list.row("beta")->CurrentlySyncing());
        // Setting the clock 100 seconds back gives a negative elapsed time, which stays under 30
        // seconds, so the folder counts as syncing again.
        now -= 100;  // a clock set back keeps the flag on
        QVERIFY(alpha->CurrentlySyncing());
    }

    // Sets a state, a descending sort and a filter on the old rows, then rebuilds, to check which
    // of these survive.
    void rebuildStartsRowsAfreshAndKeepsSortAndSearch() {
        const auto window = filled();
        FolderList& list = *window->controller;
        list.HandleEvent(SummaryEvent("alpha", Summary(1, 1, 1, 0, "idle")));
        // Column 0, direction -1: names in descending order.
        list.HandleSortRequest(0, -1);
        // "L" matches only "Alpha" among Alpha, Beta and Gamma, whatever the letter case.
        list.Filter("L");
        QCOMPARE(window->shown(), QStringList({"Alpha"}));
        const auto oldAlpha = list.row("alpha");

        // Alpha is kept, Beta and Gamma are dropped, and Delta and Omega are new.
        list.Update(mDaemon.load(
            {Folder("alpha", "Alpha"), Folder("delta", "Delta"), Folder("omega", "Omega")}));
        // The filter and the descending sort carry over: "L" matches Alpha and Delta but not
        // Omega, and Delta comes before Alpha.
        QCOMPARE(window->shown(), QStringList({"Delta", "Alpha"}));
        const auto alpha = list.row("alpha");
        // The rebuilt Alpha is a new item, so the state from the earlier summary is gone.
        QVERIFY(alpha != oldAlpha);
        QVERIFY(alpha->State.isEmpty());
        QVERIFY(!alpha->InSync);
        QVERIFY(!list.row("beta"));

        list.ClearFilter();
        // Clearing the filter shows all three rows, still in descending order.
        QCOMPARE(window->shown(), QStringList({"Omega", "Delta", "Alpha"}));
        // An empty folder list leaves the view with no rows.
        list.Update(mDaemon.load({}));
        QCOMPARE(window->list->rowCount(), 0);
    }

    // Each row sets beta's fields directly and gives the status tip expected for them.
    void statusTips_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("inSync");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("tip");
        QTest::newRow("idle, in sync") << "idle" << true << false << false << "in sync";
        // "Idle" is matched in any case, and the tip uses the lowercase word.
        QTest::newRow("idle, not in sync")
            << "Idle" << false << false << false << QString::fromUtf8("idle — not in sync");
        QTest::newRow("idle and paused") << "idle" << false << true << false << "paused";
        // A transfer in progress outranks a pause.
        QTest::newRow("idle, paused, transferring") << "idle" << true << true << true << "syncing";
        QTest::newRow("scanning") << "scanning" << false << false << false << "scanning";
        QTest::newRow("no state yet") << "" << false << false << false << "";
        // In the error state the tip is the row's error message, whatever the other flags.
        QTest::newRow("error, paused and transferring")
            << "error" << false << true << true << "Not enough disk space remaining.";
    }

    // Every row is given the same error message, so only the error case can show it.
    void statusTips() {
        QFETCH(QString, state);
        QFETCH(bool, inSync);
        QFETCH(bool, paused);
        QFETCH(bool, syncing);
        QFETCH(QString, tip);
        qint64 now = 1'000'000;
        FolderListItem::SetClock([&now] { return now; });
        const auto window = filled();
        FolderList& list = *window->controller;
        const auto beta = list.row("beta");
        beta->State = state;
        beta->InSync = inSync;
        beta->Paused = paused;
        beta->ErrorMessage = FolderListController::kNotEnoughSpace();
        // Marks a download at the pinned time, then moves 10 seconds on, which is still inside the
        // 30-second window.
        if (syncing) {
            beta->SetCurrentlyDownloading(true);
            now += 10;
        }
        // Row 1 is beta; column 1 gives the status tip.
        QCOMPARE(list.HandleCellTipRequest(1, 1)->Content, tip);
        QCOMPARE(list.HandleCellTipRequest(1, 0)->Content, beta->expandedText);
        // A row past the end, or a negative one, gives an empty tip instead of failing.
        QCOMPARE(list.HandleCellTipRequest(3, 1)->Content, QString());
        QCOMPARE(list.HandleCellTipRequest(-1, 0)->Content, QString());
    }

    // Checks the captions for row 0 (alpha), that the pause caption flips with the row's paused
    // state, and that row 3 gets no menu.
    void menuCaptions() {
        const auto window = filled();
        FolderList& list = *window->controller;
        const QString reveal = Corvel::kShowFolderMsg();
        QCOMPARE(MenuFor(list, 0), QStringList({"View Status", reveal, "Pause Folder",
                                                "Edit Folder", "-", "Remove Folder"}));
        // Marks alpha paused in the list only, which is enough to turn the caption into "Unpause
        // Folder".
        list.PauseStatusUpdate("alpha", true);
        QCOMPARE(MenuFor(list, 0), QStringList({"View Status", reveal, "Unpause Folder",
                                                "Edit Folder", "-", "Remove Folder"}));
        // Row 3 is past the three rows, so nothing is added to the menu.
        QVERIFY(MenuFor(list, 3).isEmpty());
    }

    // Alpha has a real directory and beta has "/nowhere", so the two rows give different results
    // for showing a folder.
    void menuActions() {
        const QTemporaryDir home;
        const auto window = std::make_unique<FolderWindow>(QStringList{"Folders", "Status"});
        FolderList& list = *window->controller;
        list.Update(mDaemon.load({Folder("alpha", "Alpha", home.path()), Folder("beta", "Beta")}));
        RecordingHooks hooks;
        TestSupport::RecordingUrlOpener opener;
        TestSupport::RecordingPresenter presenter;
        RecordingApp& app = RecordingApp::get();
        // Pauses that the app records are passed on to the list, so the rows' paused flags follow
        // them.
        app.pauseInList = [&list](const QString& id, bool paused) {
            list.PauseStatusUpdate(id, paused);
        };

        // The menu choice and two row actions each open a status window: three entries, each
        // carrying the folder's config map.
        Choose(list, 0, "View Status");
        list.HandleRowActionRequest(1);
        list.HandleRowActionRequest(1);  // a new window each time
        QCOMPARE(hooks.folderStatus.size(), 3);
        QCOMPARE(hooks.folderStatus.at(0).value("id").toString(), QStringLiteral("alpha"));
        QCOMPARE(hooks.folderStatus.at(2).value("path").toString(), QStringLiteral("/nowhere"));

        // Editing row 1 hands beta's config map to the edit hook.
        Choose(list, 1, "Edit Folder");
        QCOMPARE(hooks.editFolder.size(), 1);
        QCOMPARE(hooks.editFolder.at(0).value("id").toString(), QStringLiteral("beta"));

        // Only alpha's path exists, so exactly one local URL is opened.
        Choose(list, 0, Corvel::kShowFolderMsg());
        Choose(list, 1, Corvel::kShowFolderMsg());  // no folder at its path: nothing opens
        QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(home.path())});

        // Pausing follows the configuration, whatever the caption says.
        Choose(list, 1, "Unpause Folder");
        // Beta was not paused, so choosing it pauses it even though the caption says "Unpause
        // Folder".
        QCOMPARE(app.pauses.size(), 1);
        QCOMPARE(app.pauses.at(0).folderID, QStringLiteral("beta"));
        QVERIFY(app.pauses.at(0).paused);
        QVERIFY(list.row("beta")->Paused);
        // The config is POSTed in the background, so the test waits for it; beta is the second
        // folder in the posted array.
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(postedFolders(posts().at(0)).at(1).toObject().value("paused"), true);
        // Beta is now paused in the config, so this choice unpauses it despite its caption, and a
        // second POST follows.
        Choose(list, 1, "Pause Folder");
        QCOMPARE(app.pauses.size(), 2);
        QVERIFY(!app.pauses.at(1).paused);
        QVERIFY(!list.row("beta")->Paused);
        QTRY_COMPARE(posts().size(), 2);
        QCOMPARE(postedFolders(posts().at(1)).at(1).toObject().value("paused"), false);

        // Removing asks first; a folder the configuration no longer has is not asked about.
        presenter.answers = {false, true};
        // The first answer is "no", so alpha stays in the configuration.
        Choose(list, 0, "Remove Folder");
        QVERIFY(config()->GetFolderByID("alpha"));
        // The second answer is "yes": beta leaves the configuration, and the POSTed config holds
        // just alpha.
        Choose(list, 1, "Remove Folder");
        QCOMPARE(presenter.shown.size(), 2);
        QCOMPARE(presenter.shown.at(1).kind, TestSupport::RecordingPresenter::Kind::Question);
        QVERIFY(!config()->GetFolderByID("beta"));
        QTRY_COMPARE(posts().size(), 3);
        QCOMPARE(postedFolders(posts().constLast()).size(), 1);
        // Beta is no longer in the configuration, so no question is asked and nothing changes.
        Choose(list, 1, "Remove Folder");
        QCOMPARE(presenter.shown.size(), 2);
        // Lets pending work finish before the last checks.
        QVERIFY(settle());

        // An unknown caption and a null action are ignored: no hook, window or question.
        Choose(list, 0, "Eat Folder");
        list.HandleContextMenuSelection(nullptr, 0, 0);
        QCOMPARE(hooks.folderStatus.size(), 3);
        QCOMPARE(hooks.editFolder.size(), 1);
        QCOMPARE(presenter.shown.size(), 2);
    }

    // Each row gives a sort column and direction and the names expected in view order.
    void sorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("order");
        // Names sort in any letter case; "x-id" is the ID shown for an empty label.
        QTest::newRow("by name") << 0 << 1
                                 << QStringList{"alpha", "Beta", "Delta", "Gamma", "x-id"};
        QTest::newRow("by name, descending")
            << 0 << -1 << QStringList{"x-id", "Gamma", "Delta", "Beta", "alpha"};
        // Ascending by state: Beta and Gamma (error), then alpha and Delta (idle, "Idle" counting
        // the same), then x-id (syncing).
        QTest::newRow("by status")
            << 1 << 1 << QStringList{"Beta", "Gamma", "alpha", "Delta", "x-id"};
        // Descending reverses the states, but rows sharing a state stay in ascending name order:
        // alpha before Delta, Beta before Gamma.
        QTest::newRow("by status, descending")
            << 1 << -1 << QStringList{"x-id", "alpha", "Delta", "Beta", "Gamma"};
        // Column 2 is not one of the two header columns, so the rows keep their configuration
        // order.
        QTest::newRow("another column")
            << 2 << 1 << QStringList{"Gamma", "alpha", "Beta", "x-id", "Delta"};
    }

    // Loads five folders, gives them their states through events, sorts, and checks the order and
    // the stored direction.
    void sorting() {
        QFETCH(int, column);
        QFETCH(int, direction);
        QFETCH(QStringList, order);
        FolderWindow window({"Folders", "Status"});
        FolderList& list = *window.controller;
        list.Update(
            mDaemon.load({Folder("gamma", "Gamma"), Folder("alpha", "alpha"),
                          Folder("beta", "Beta"), Folder("x-id", ""), Folder("delta", "Delta")}));
        // "" < error < idle < syncing; rows of one state in name order.
        list.HandleEvent(StateEvent("beta", "error"));
        list.HandleEvent(StateEvent("gamma", "error"));
        list.HandleEvent(StateEvent("alpha", "idle"));
        list.HandleEvent(StateEvent("delta", "Idle"));
        list.HandleEvent(StateEvent("x-id", "syncing"));
        list.HandleSortRequest(column, direction);
        QCOMPARE(window.shown(), order);
        // The requested direction is stored even for a column that does not reorder the rows.
        QCOMPARE(list.SortDirection, qint64(direction));
    }

    // "Alpha" and "alpha" compare as equal names, so neither direction may swap them: "one" stays
    // first both times.
    void namesEqualInAnyLetterCaseKeepTheirOrder() {
        FolderWindow window({"Folders", "Status"});
        FolderList& list = *window.controller;
        list.Update(mDaemon.load({Folder("one", "Alpha"), Folder("two", "alpha")}));
        list.HandleSortRequest(0, -1);
        QCOMPARE(list.Model->Items.at(0), list.row("one"));
        list.HandleSortRequest(0, 1);
        QCOMPARE(list.Model->Items.at(0), list.row("one"));
    }

    // With only Gamma shown, a pause change redraws the status cell of shown rows only.
    void statusCellsOfShownRowsOnly() {
        const auto window = filled();
        FolderList& list = *window->controller;
        // Gamma becomes view row 0, the only row recorded below.
        list.Filter("Gamma");
        list.statusCells.clear();
        // Beta is hidden, so its paused flag is set without a redraw; "nobody" matches no row.
        list.PauseStatusUpdate("beta", true);  // hidden
        list.PauseStatusUpdate("gamma", true);
        list.PauseStatusUpdate("nobody", true);
        QCOMPARE(list.statusCells, QList<int>{0});
        QVERIFY(list.row("beta")->Paused);
        // Pausing through PauseStatusUpdate leaves the state empty.
        QVERIFY(list.row("beta")->State.isEmpty());
        list.PauseStatusUpdate("gamma", false);
        QVERIFY(!list.row("gamma")->Paused);
    }

    // Each row gives an error message and the detail expected from ErrorDetail.
    void errorDetails_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        const QString missing = FolderListController::kPathMissing();
        const QString space = FolderListController::kNotEnoughSpace();
        QTest::newRow("a reason") << "Stopping folder \"P\" (p) - permission denied"
                                  << "permission denied";
        // The detail runs from the dash after the parenthesis up to the next " - ", keeping the
        // space before that dash.
        QTest::newRow("a reason and more")
            << "Stopping folder \"P\" (p) - hashing failed - try again"
            << "hashing failed ";
        QTest::newRow("no reason") << "Stopping folder \"P\" (p)"
                                   << "";
        // A dash that comes only before the parenthesis yields no detail.
        QTest::newRow("a dash before the parenthesis only")
            << "Stopping folder - \"P\" (p) no reason"
            << "";
        // "path missing" is found in any letter case and replaced by the fixed missing-path text.
        QTest::newRow("path missing") << "Stopping folder (p) - folder PATH MISSING" << missing;
        // When a message mentions both, the missing-path text wins over the space text.
        QTest::newRow("path missing wins over space")
            << "Stopping folder (p) - path missing, no space" << missing;
        QTest::newRow("insufficient") << "Stopping folder (p) - insufficient free space" << space;
        QTest::newRow("space") << "Stopping folder (p) - out of SPACE - 0 B" << space;
    }

    // ErrorDetail is static, so no list is needed.
    void errorDetails() {
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QCOMPARE(FolderListController::ErrorDetail(message), detail);
    }

    // The folder ID is taken from the parentheses, "Stopping folder" is matched in any case, and
    // entries that match no row or have no message are skipped.
    void errorsMarkTheirFolders() {
        const auto window = filled();
        FolderList& list = *window->controller;
        const auto error = [](const QString& message) {
            return QVariantMap{{"when", QDateTime::currentDateTime()}, {"message", message}};
        };
        // Alpha gets the fixed missing-path text, gamma gets its raw reason, "nobody" matches no
        // row, and the entry without a message is ignored.
        list.HandleErrors({{"errors", QVariantList{
                                          error("Stopping folder \"A\" (alpha) - path missing"),
                                          error("Stopping folder \"N\" (nobody) - disk full"),
                                          error("Lost connection to a device"),
                                          QVariantMap{{"when", QDateTime::currentDateTime()}},
                                          error("stopping FOLDER \"G\" (gamma) - disk broke"),
                                      }}});
        QCOMPARE(list.row("alpha")->State, QStringLiteral("error"));
        QCOMPARE(list.row("alpha")->ErrorMessage, FolderListController::kPathMissing());
        QCOMPARE(list.row("gamma")->State, QStringLiteral("error"));
        QCOMPARE(list.row("gamma")->ErrorMessage, QStringLiteral("disk broke"));
        QVERIFY(list.row("beta")->State.isEmpty());
        // Row 2 is gamma; in the error state its status tip shows the stored reason.
        QCOMPARE(list.HandleCellTipRequest(2, 1)->Content, QStringLiteral("disk broke"));

        // Another road sets the state again; the reason stays behind, unshown.
        list.HandleEvent(StateEvent("gamma", "scanning"));
        // A state event moves gamma out of "error"; the message stays stored but is no longer
        // shown.
        QCOMPARE(list.HandleCellTipRequest(2, 1)->Content, QStringLiteral("scanning"));
        QCOMPARE(list.row("gamma")->ErrorMessage, QStringLiteral("disk broke"));
    }
};

// Runs the tests with the recording application that collects pauses and the pause hook.
CORVEL_TEST_MAIN_WITH(ListsFixture::RecordingApp, FolderListTest)
#include "tst_folderlist.moc"
