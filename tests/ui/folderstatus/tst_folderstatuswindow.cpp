/*
 * Checks the folder status window against a scripted daemon, both through its polling timers and
 * sockets and through its update methods called directly, then reads labels, lists, tabs, covers,
 * pictures and geometry. Before each test, init writes one configuration into the daemon and the
 * configuration singleton and gives the photos folder a status that is not in sync. After each
 * test, cleanup destroys the windows that open created and requires the app's window list to be
 * empty and the shared statistics timer stopped. ShellApp gives pause requests the shell's
 * behaviour, so one click reaches the configuration and every open window of that folder. Tests
 * wait for sockets to reach Idle before reading a reply's effects.
 */
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include "config/configuration.h"
#include "config/device.h"
#include "config/folder.h"
#include "core/formatting.h"
#include "core/identifiers.h"
#include "daemon/daemonsocket.h"
#include "polling/folderdb.h"
#include "polling/folderstats.h"
#include "tests/support/darkpalette.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"
#include "ui/common/byteslabel.h"
#include "ui/common/listview.h"
#include "ui/common/rowtint.h"
#include "ui/common/statuspictures.h"
#include "ui/common/windowhooks.h"
#include "ui/folderstatus/folderstatuspictures.h"
#include "ui/folderstatus/folderstatuswindow.h"
#include "ui/folderstatus/progresslists.h"
#include "ui/lists/devicelistitem.h"

namespace {

// The shell's pause as the program does it: the configuration, then every open window of
// the folder.
class ShellApp : public App {
public:
    using App::App;
    // Works on a copy of the window list, so the loop does not rely on the app's list staying
    // unchanged while windows react. Only windows whose folderID matches are told, so windows of
    // other folders keep their state, as pauseAndResume checks with the music window. The
    // configuration is skipped when the app has none.
    void PauseOrResumeFolder(const QString& folderID, bool paused) override {
        if (config) {
            config->SetFolderPause(folderID, paused);
        }
        const QList<FolderStatusWindowInterface*> windows = FolderStatusWindows;
        for (FolderStatusWindowInterface* window : windows) {
            if (window->folderID() == folderID) {
                window->setPausedStatus(paused);
            }
        }
    }
};

// A device ID of eight groups of seven times the letter.
QString deviceID(char letter) {
    // For 'B' this gives seven B's repeated in eight groups joined by '-', which is 8 × 7 + 7 = 63
    // characters.
    QStringList groups;
    for (int group = 0; group < 8; ++group) {
        groups << QString(7, QLatin1Char(letter));
    }
    return groups.join(u'-');
}

// Folder IDs as they appear in the daemon's configuration and in the "folder" query of each
// request.
const QString kPhotos = QStringLiteral("photos");
const QString kMusic = QStringLiteral("music");

// Keeps request order, so a comparison also shows that no other folder was asked for and that no
// request was repeated.
QStringList requestedFolders(const QList<StandIn::Request>& requests) {
    QStringList folders;
    for (const StandIn::Request& request : requests) {
        folders << request.queryValue(QStringLiteral("folder"));
    }
    return folders;
}

// The tooltip is rich text. Going through QTextDocument turns escaped markup back into literal
// characters, and turns line breaks into Unicode line separators, which are replaced so that
// expected texts can use '\n'.
QString plainToolTip(const QWidget* widget) {
    QTextDocument document;
    document.setHtml(widget->toolTip());
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

}  // namespace

// Most tests build windows from the daemon's folder dictionaries, so the window sees the same data
// the configuration singleton parsed in init.
class TestFolderStatusWindow : public QObject {
    Q_OBJECT

    StandIn::Daemon daemon;
    // Parent directory for the folder paths. Only nameOfTheUsersFolder creates a directory in it.
    QTemporaryDir folders;
    QString alpha = deviceID('B');
    QString beta = deviceID('D');
    QString partner = deviceID('P');
    // Listed among the photos folder's sharers but absent from the device list, so it has no
    // configured name.
    QString unknown = deviceID('C');
    // Owns the windows made by open. The unique_ptr keeps each window at a fixed address, so
    // references returned by open stay valid when the vector grows. Clearing the vector destroys
    // the windows, which cleanup relies on.
    std::vector<std::unique_ptr<FolderStatusWindow>> windows;

    Corvel::Configuration* config() { return Corvel::Configuration::GetInstance(); }

    // Returns an empty map when no folder has that id.
    QVariantMap folderDictionary(const QString& id) {
        for (const QJsonValue& folder :
             daemon.config().value(QStringLiteral("folders")).toArray()) {
            if (folder.toObject().value(QStringLiteral("id")).toString() == id) {
                return folder.toObject().toVariantMap();
            }
        }
        return {};
    }

    // Pass show as false for tests that only read widgets or call methods, so they don't wait for
    // a window to appear.
    FolderStatusWindow& open(const QString& id, bool show = true) {
        windows.push_back(std::make_unique<FolderStatusWindow>(folderDictionary(id)));
        FolderStatusWindow& window = *windows.back();
        if (show) {
            window.show();
        }
        return window;
    }

    // Settles the window's first status request, so a test starts from its reply.
    bool settled(FolderStatusWindow& window) {
        // Gives up after 10000 ms and returns false, so QVERIFY fails instead of hanging.
        return QTest::qWaitFor(
            [&] { return window.dbStatusSocket->state() == Corvel::States::Idle; }, 10000);
    }

    // Used after pause clicks, so the configuration's post has finished before the test ends and
    // the next init reloads it.
    bool configSettled() {
        return QTest::qWaitFor([&] { return config()->state() == Corvel::States::Idle; }, 10000);
    }

private slots:
    // Sets the partner ID so the partner's row is recognised. Sets this device's ID so the device
    // list can leave it out.
    void initTestCase() {
        QVERIFY(TestSupport::UseStandIn(daemon));
        QVERIFY(folders.isValid());
        corvelApp->config = config();
        corvelApp->TidewellDeviceID = partner;
        Corvel::mMyID = daemon.myID();
    }

    // Rebuilt before every test, because tests change device states, pause flags and intervals.
    void init() {
        QJsonObject document = daemon.config();
        QJsonArray devices;
        for (const auto& [id, name] :
             {std::pair{alpha, QStringLiteral("Alpha")}, std::pair{beta, QStringLiteral("beta")},
              std::pair{partner, QStringLiteral("Office")},
              std::pair{daemon.myID(), QStringLiteral("This one")}}) {
            devices << StandIn::Daemon::DeviceEntry(id, name);
        }
        // Beta is listed before alpha here. deviceList expects Alpha first, so the window does not
        // show the sharers in this order.
        const QStringList sharing{daemon.myID(), beta, alpha, unknown, partner};
        QJsonArray folderArray{
            StandIn::Daemon::FolderEntry(kPhotos, QStringLiteral("Photos"),
                                         folders.filePath(QStringLiteral("Photos")), sharing),
            StandIn::Daemon::FolderEntry(kMusic, QStringLiteral("Music"),
                                         folders.filePath(QStringLiteral("Music")), {alpha})};
        // A QJsonArray element can't be edited in place, so the music folder is copied, marked
        // paused, and written back. pauseAndResume expects its window to open covered.
        QJsonObject music = folderArray[1].toObject();
        music.insert(QStringLiteral("paused"), true);
        folderArray[1] = music;
        document.insert(QStringLiteral("devices"), devices);
        document.insert(QStringLiteral("folders"), folderArray);
        daemon.setConfig(document);
        // Feeds the same document to the singleton as if a GET had returned 200, so the singleton
        // and the daemon agree from the start.
        config()->ParseGetRequest(200, QJsonDocument(document).toJson());
        // 3000 of 5000 bytes means not in sync, with a byte difference of 2000. 1234567 global and
        // 1234000 local files give a file difference of 567.
        StandIn::FolderStatus photos;
        photos.globalBytes = 5000;
        photos.localBytes = 3000;
        photos.globalFiles = 1234567;
        photos.localFiles = 1234000;
        daemon.setFolderStatus(kPhotos, photos);
        // Each test counts only its own requests and starts with no scripted replies.
        daemon.clearRequests();
        daemon.clearScripts();
        // windowsShareTheStatistics shortens this shared interval to 20 ms, so it is restored
        // here.
        Corvel::FolderStatsTimer::GetInstance()->setInterval(2000);
    }

    void cleanup() {
        windows.clear();
        QVERIFY(corvelApp->FolderStatusWindows.isEmpty());
        QVERIFY(!Corvel::FolderStatsTimer::GetInstance()->isActive());
    }

    // Its own polls: the status at once and every 3000 ms, the needed files every 2000 ms
    // from one period on and not while in sync; the shared statistics every 2000 ms while a
    // window is open.
    void pollsItsFolder() {
        FolderStatusWindow& window = open(kPhotos);
        // Waits until the first status request arrives and checks that it names the photos folder
        // only.
        QTRY_COMPARE(requestedFolders(daemon.requestsTo(QStringLiteral("/rest/db/status"))),
                     QStringList{kPhotos});
        // No need request yet, because the first one waits a full period.
        QVERIFY(daemon.requestsTo(QStringLiteral("/rest/db/need")).isEmpty());
        QCOMPARE(window.dbStatusTimer->interval(), 3000);
        QCOMPARE(window.dbNeedTimer->interval(), 2000);
        QVERIFY(window.dbStatusTimer->isActive() && window.dbNeedTimer->isActive());
        QCOMPARE(Corvel::FolderStatsTimer::GetInstance()->interval(), 2000);
        QVERIFY(Corvel::FolderStatsTimer::GetInstance()->isActive());
        // The status reply has arrived once the global file count shows, grouped in threes.
        QTRY_COMPARE(window.FilesGlobalValue->text(), QStringLiteral("1,234,567"));
        QVERIFY(!window.folderIsSynced());

        // The needed files come in as rows, ordered.
        daemon.setNeededFiles(kPhotos, {QStringLiteral("IMG_1.jpg")},
                              {QStringLiteral("IMG_2.jpg")});
        // Fires the need timer at once instead of waiting 2000 ms.
        window.dbNeedTimer->Event_Action();
        // One file in progress and one queued make two rows.
        QTRY_COMPARE(window.ProgressListbox->rowCount(), 2);
        const StandIn::Request need = daemon.requestsTo(QStringLiteral("/rest/db/need")).value(0);
        QCOMPARE(need.queryValue(QStringLiteral("folder")), kPhotos);
        QCOMPARE(need.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(need.queryValue(QStringLiteral("perpage")), QStringLiteral("100"));

        // A reply that is not 200 reaches nothing: a removed folder does not read as in sync.
        daemon.script("GET", QStringLiteral("/rest/db/status"), {.status = 404, .body = "{}"});
        window.dbStatusTimer->Event_Action();
        QVERIFY(settled(window));
        QVERIFY(!window.folderIsSynced());
        QCOMPARE(window.ProgressListbox->rowCount(), 2);

        // In sync: the list empties and the needed files are not asked for.
        StandIn::FolderStatus synced = daemon.folderStatus(kPhotos);
        // Only the bytes are made equal. figures shows that equal bytes alone mean in sync.
        synced.localBytes = synced.globalBytes;
        daemon.setFolderStatus(kPhotos, synced);
        window.dbStatusTimer->Event_Action();
        QTRY_VERIFY(window.folderIsSynced());
        QCOMPARE(window.ProgressListbox->rowCount(), 0);
        window.dbNeedTimer->Event_Action();
        // The need timer fired, but no request left: the socket stays idle and the count stays at
        // one.
        QCOMPARE(window.dbNeedSocket->state(), Corvel::States::Idle);
        QCOMPARE(daemon.requestsTo(QStringLiteral("/rest/db/need")).size(), 1);

        // The timers tick by themselves (periods shortened here).
        const qsizetype before = daemon.requestsTo(QStringLiteral("/rest/db/status")).size();
        // At least two more requests within the wait show that the timer repeats rather than
        // firing once.
        window.dbStatusTimer->setInterval(20);
        QTRY_VERIFY(daemon.requestsTo(QStringLiteral("/rest/db/status")).size() >= before + 2);
    }

    // Two windows of one folder are both served; closing one leaves the other polling, and
    // closing the last one stops the statistics.
    void windowsShareTheStatistics() {
        FolderStatusWindow& first = open(kPhotos);
        FolderStatusWindow& second = open(kPhotos);
        // Both windows are registered with the app, in the order they were opened.
        QCOMPARE(corvelApp->FolderStatusWindows,
                 (QList<FolderStatusWindowInterface*>{&first, &second}));
        const QDateTime scan = QDateTime::currentDateTime().addSecs(-60);
        // A scan 60 s in the past with a last file gives each window something to show.
        daemon.setFolderStats(kPhotos, scan, QStringLiteral("IMG_9.jpg"), scan);
        // Shortened so the shared statistics poll repeats within QTRY's wait.
        Corvel::FolderStatsTimer::GetInstance()->setInterval(20);
        QTRY_VERIFY(!first.LastScan->text().isEmpty());
        QTRY_VERIFY(!second.LastScan->text().isEmpty());
        QCOMPARE(first.LastScan->text(), FolderStatusWindow::ShortDateText(scan));

        // Closing removes the window from the app's list and drops its sockets and status timer,
        // leaving those pointers null.
        first.close();
        QCOMPARE(corvelApp->FolderStatusWindows, QList<FolderStatusWindowInterface*>{&second});
        QVERIFY(!first.dbStatusSocket && !first.dbNeedSocket && !first.dbStatusTimer);
        QVERIFY(Corvel::FolderStatsTimer::GetInstance()->isActive());
        // The label is cleared and then filled again, which proves that statistics still reach the
        // window that remains.
        second.LastScan->clear();
        QTRY_VERIFY(!second.LastScan->text().isEmpty());
        QVERIFY(!Corvel::FolderStatsSocket::GetInstance()->Observers().contains(
            static_cast<Corvel::ObserverInterface*>(&first)));

        second.close();
        // With no window open, the shared timer is stopped.
        QVERIFY(!Corvel::FolderStatsTimer::GetInstance()->isActive());
        QVERIFY(corvelApp->FolderStatusWindows.isEmpty());
    }

    void figures_data() {
        QTest::addColumn<QVariantMap>("reply");
        // Files on this device, global, difference; bytes the same, in their exact form.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("synced");
        // Every reply built here carries the idle state, so the rows differ only in their
        // counters.
        auto reply = [](qint64 globalBytes, qint64 localBytes, qint64 globalFiles,
                        qint64 localFiles) {
            return QVariantMap{{QStringLiteral("globalBytes"), globalBytes},
                               {QStringLiteral("localBytes"), localBytes},
                               {QStringLiteral("globalFiles"), globalFiles},
                               {QStringLiteral("localFiles"), localFiles},
                               {QStringLiteral("state"), QStringLiteral("idle")}};
        };
        // 1234567 − 1234000 = 567 files, and 5000 − 3000 = 2000 bytes. Each figure is grouped by
        // threes.
        QTest::newRow("grouped by threes, absolute differences")
            << reply(5000, 3000, 1234567, 1234000)
            << QStringList{QStringLiteral("1,234,000"), QStringLiteral("1,234,567"),
                           QStringLiteral("567"),       QStringLiteral("3,000"),
                           QStringLiteral("5,000"),     QStringLiteral("2,000")}
            << false;
        // The differences are absolute: |2 − 7| = 5 files and |3000 − 5000| = 2000 bytes.
        QTest::newRow("more here than globally")
            << reply(3000, 5000, 2, 7)
            << QStringList{QStringLiteral("7"),     QStringLiteral("2"),
                           QStringLiteral("5"),     QStringLiteral("5,000"),
                           QStringLiteral("3,000"), QStringLiteral("2,000")}
            << false;
        // A global count of 0 files shows as empty, while a byte difference of 0 still shows "0".
        QTest::newRow("equal bytes are in sync, file counts aside; 0 files show empty")
            << reply(10, 10, 0, 3) << QStringList{QStringLiteral("3"),  QString(),
                                                  QStringLiteral("3"),  QStringLiteral("10"),
                                                  QStringLiteral("10"), QStringLiteral("0")}
            << true;
        // With only the global bytes present, neither difference is shown, since each needs both
        // counters.
        QTest::newRow("a reply lacking counters shows only those it holds")
            << QVariantMap{{QStringLiteral("globalBytes"), 7}}
            << QStringList{QString(), QString(),           QString(),
                           QString(), QStringLiteral("7"), QString()}
            << false;
        QTest::newRow("an empty reply changes nothing")
            << QVariantMap()
            << QStringList{QString(), QString(), QString(), QString(), QString(), QString()}
            << false;
        // A single counter that isn't a number makes the whole reply ignored, including the valid
        // byte counters.
        QTest::newRow("a counter of the wrong kind changes nothing")
            << QVariantMap{{QStringLiteral("globalBytes"), 1},
                           {QStringLiteral("localBytes"), 1},
                           {QStringLiteral("localFiles"), QStringLiteral("many")}}
            << QStringList{QString(), QString(), QString(), QString(), QString(), QString()}
            << false;
    }
    void figures() {
        QFETCH(QVariantMap, reply);
        // The first reply is refused, so the figures are as construction leaves them: empty.
        daemon.script("GET", QStringLiteral("/rest/db/status"), {.status = 500, .body = "{}"});
        FolderStatusWindow& window = open(kPhotos, false);
        QVERIFY(settled(window));
        // One row in the progress list, so the last check shows whether an in-sync reply empties
        // it.
        window.progressListController->HandleDBNeedUpdate(
            {{QStringLiteral("rest"),
              QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("a")}}}}});
        window.UpdateStateNumbers(reply);
        const QStringList shown{
            window.FilesDeviceValue->text(),     window.FilesGlobalValue->text(),
            window.FilesDifferenceValue->text(), window.SizeDeviceValue->text(),
            window.SizeGlobalValue->text(),      window.SizeDifferenceValue->text()};
        QTEST(shown, "shown");
        QTEST(window.folderIsSynced(), "synced");
        // The row goes only when the reply reads as in sync.
        QCOMPARE(window.ProgressListbox->rowCount(), window.folderIsSynced() ? 0 : 1);
    }

    // The byte figures switch between exact and scaled with every reply, unchanged or not.
    void byteFiguresAlternate() {
        FolderStatusWindow& window = open(kPhotos, false);
        QVERIFY(settled(window));
        // The first reply shows bytes exactly.
        QCOMPARE(window.SizeGlobalValue->text(), QStringLiteral("5,000"));
        const QVariantMap reply{{QStringLiteral("globalBytes"), 5000},
                                {QStringLiteral("localBytes"), 3000}};
        // The same 5000 bytes now scale to "5 KB", and the third reply returns to "5,000".
        window.UpdateStateNumbers(reply);
        QCOMPARE(window.SizeGlobalValue->text(), QStringLiteral("5 KB"));
        window.UpdateStateNumbers(reply);
        QCOMPARE(window.SizeGlobalValue->text(), QStringLiteral("5,000"));
    }

    void lastUpdate_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("filename");
        // The name shown before "…" and in the tip; "-" for " - - - - - ", "" for no change.
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("scanChanges");
        // Nanoseconds and an offset, so the time parser must handle both.
        const QString at = QStringLiteral("2024-03-05T14:07:09.123456789+01:00");
        // "2024/IMG_1234_abc.jpg" has 21 characters and is shown whole.
        const QString name21 = QStringLiteral("2024/IMG_1234_abc.jpg");
        QTest::newRow("21 characters whole") << at << name21 << name21 << true;
        QTest::newRow("22 characters whole") << at << name21 + u'x' << name21 + u'x' << true;
        // Names longer than 22 characters keep only their first 22.
        QTest::newRow("40 characters cut to 22")
            << at << QString(40, u'n') << QString(22, u'n') << true;
        QTest::newRow("markup stays text")
            << at << QStringLiteral("<b>bold</b>.txt") << QStringLiteral("<b>bold</b>.txt") << true;
        // The zero time shows dashes and leaves the tooltip as it was.
        QTest::newRow("the zero time")
            << QStringLiteral("0001-01-01T00:00:00.000Z") << name21 << QStringLiteral("-") << true;
        // An unreadable last-file time leaves the scan time unchanged as well.
        QTest::newRow("an unreadable time changes nothing")
            << QStringLiteral("yesterday") << name21 << QString() << false;
    }
    void lastUpdate() {
        QFETCH(QString, at);
        QFETCH(QString, filename);
        QFETCH(QString, shownName);
        FolderStatusWindow& window = open(kPhotos, false);
        // Marker texts, so the checks can tell an update from no update.
        window.LastChange->setText(QStringLiteral("before"));
        window.LastChange->setToolTip(QStringLiteral("tip before"));
        window.LastScan->setText(QStringLiteral("scan before"));
        const QDateTime scan = QDateTime::currentDateTime();
        const QVariantMap entry{
            {QStringLiteral("lastScan"), StandIn::TimeText(scan)},
            {QStringLiteral("lastFile"),
             QVariantMap{{QStringLiteral("at"), at}, {QStringLiteral("filename"), filename}}}};
        // Another folder's entry alone changes nothing.
        window.Update({{kMusic, entry}});
        QCOMPARE(window.LastScan->text(), QStringLiteral("scan before"));

        // Only an entry under the window's own folder ID is applied.
        window.Update({{kPhotos, entry}});
        if (shownName.isEmpty()) {
            QCOMPARE(window.LastChange->text(), QStringLiteral("before"));
        } else if (shownName == u"-") {
            QCOMPARE(window.LastChange->text(), QStringLiteral(" - - - - - "));
            QCOMPARE(window.LastChange->toolTip(), QStringLiteral("tip before"));
        } else {
            // The expected label is the short date, " - ", the shown name and an ellipsis. The
            // tooltip carries the same name and the long date.
            const QDateTime date = Corvel::DateFromString(at);
            QCOMPARE(window.LastChange->text(), FolderStatusWindow::ShortDateText(date) +
                                                    QStringLiteral(" - ") + shownName + u'…');
            QCOMPARE(plainToolTip(window.LastChange),
                     QStringLiteral("Last file synced (received): \n") + shownName +
                         QStringLiteral("\n\nDate: \n") + FolderStatusWindow::LongDateText(date));
        }
        QTEST(window.LastScan->text() != u"scan before", "scanChanges");
    }

    // Devices sharing the folder, by name (by ID where the configuration has none), this
    // device left out, the partner as "Tidewell"; each with its dot.
    void deviceList() {
        // Alpha is set online before opening, so its row starts with the green dot.
        config()->GetDeviceByID(alpha)->state = QStringLiteral("online");
        FolderStatusWindow& window = open(kPhotos, false);
        ListView& list = *window.DevicesListbox;
        QStringList shown;
        QStringList dots;
        // Row 0 is the header. It has no DeviceListItem, so its dot entry stays empty.
        for (int row = 0; row < list.rowCount(); ++row) {
            shown << list.CellText(row, 0) + u'|' + list.CellText(row, 1);
            const auto device = list.RowItemAs<DeviceListItem>(row);
            dots << (device ? DotPictureName(device->State) : QString());
        }
        // The status column is blank in every row, and the row of the unnamed sharer shows no
        // name.
        QCOMPARE(shown, (QStringList{QStringLiteral("Name|Status"), QStringLiteral("Alpha|"),
                                     QStringLiteral("beta|"), QStringLiteral("|"),
                                     QStringLiteral("Tidewell|")}));
        QCOMPARE(dots, (QStringList{QString(), QStringLiteral("circle20green"),
                                    QStringLiteral("circle20gray"), QStringLiteral("circle20gray"),
                                    QStringLiteral("circle20gray")}));
        // The fourth row holds the sharer with no configured name, found by its ID.
        QCOMPARE(list.RowItemAs<DeviceListItem>(3)->id, unknown);

        // A report changes that device's dot alone; one for a device not listed, nothing.
        window.updateDeviceStatus(beta, QStringLiteral("offline"));
        window.updateDeviceStatus(deviceID('Q'), QStringLiteral("online"));
        QCOMPARE(list.RowItemAs<DeviceListItem>(2)->State, QStringLiteral("offline"));
        QCOMPARE(list.RowItemAs<DeviceListItem>(1)->State, QStringLiteral("online"));
        QCOMPARE(list.RowItemAs<DeviceListItem>(4)->State, QString());

        // The dot is drawn in the middle of its cell.
        window.resize(window.minimumSizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Cell (2, 1) is beta's status cell, now offline. A strongly red centre pixel shows that
        // the red dot is drawn there.
        const QImage picture = list.viewport()->grab().toImage();
        const QRect cell = list.visualRect(list.model()->index(2, 1));
        const QColor middle = picture.pixelColor(cell.center());
        QVERIFY2(middle.red() > 150 && middle.green() < 120, qPrintable(middle.name()));
    }

    void dotsAndTints_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("dot");
        QTest::newRow("online") << QStringLiteral("online") << QStringLiteral("circle20green");
        QTest::newRow("offline") << QStringLiteral("offline") << QStringLiteral("circle20red");
        QTest::newRow("paused") << QStringLiteral("paused") << QStringLiteral("circle20orange");
        QTest::newRow("unknown") << QStringLiteral("unknown") << QStringLiteral("circle20gray");
        QTest::newRow("another word")
            << QStringLiteral("syncing") << QStringLiteral("circle20gray");
        QTest::newRow("empty") << QString() << QStringLiteral("circle20gray");
    }
    void dotsAndTints() {
        QFETCH(QString, state);
        // Any state other than the three named ones gets the gray dot, the empty state included.
        QTEST(DotPictureName(state), "dot");
        // Each dot name must load a picture.
        QVERIFY(!FolderStatusPicture(DotPictureName(state)).isNull());
        // The tints: light on rows 0, 2 …, dark on rows 1, 3 …
        for (int row = 0; row < 4; ++row) {
            // The light appearance tints even rows and the dark appearance odd rows. Other rows
            // get an invalid colour, meaning no tint.
            QCOMPARE(RowTint(row, false).isValid(), row % 2 == 0);
            QCOMPARE(RowTint(row, true).isValid(), row % 2 == 1);
        }
        QCOMPARE(RowTint(0, false), QColor(0xF3, 0xF6, 0xFA));
        QCOMPARE(RowTint(1, true), QColor(0x0C, 0x09, 0x05));
    }

    // The partner folder carries the user's address as its label: its directory names it.
    void nameOfTheUsersFolder() {
        // The address set here matches the folder's label except for case.
        corvelApp->emailAddress = QStringLiteral("user@example.com");
        QVERIFY(QDir().mkpath(folders.filePath(QStringLiteral("Delivery"))));
        QVariantMap folder{{QStringLiteral("id"), QStringLiteral("delivery")},
                           {QStringLiteral("label"), QStringLiteral("USER@example.com")},
                           {QStringLiteral("path"), folders.filePath(QStringLiteral("Delivery"))}};
        // Built on the stack rather than through open, so the window is gone before cleanup checks
        // the window list.
        FolderStatusWindow there(folder);
        // While the path exists, its last directory name is shown instead of the label.
        QCOMPARE(there.FolderName->text(), QStringLiteral("Delivery"));
        QCOMPARE(there.FolderIdText->text(), QStringLiteral("delivery"));
        folder.insert(QStringLiteral("path"), folders.filePath(QStringLiteral("Missing")));
        FolderStatusWindow missing(folder);
        // When the directory is missing, the label is shown.
        QCOMPARE(missing.FolderName->text(), QStringLiteral("USER@example.com"));
        // Cleared so later tests don't see an address.
        corvelApp->emailAddress.clear();
    }

    // Pausing posts the configuration and covers every window of the folder, stopping both
    // own polls; resuming reverses it. Other folders' windows stay as they were.
    void pauseAndResume() {
        FolderStatusWindow& first = open(kPhotos);
        FolderStatusWindow& second = open(kPhotos);
        FolderStatusWindow& other = open(kMusic);
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // Each window's first status reply must be in before pausing, so a late reply can't
        // restart anything.
        QVERIFY(settled(first) && settled(second) && settled(other));
        QVERIFY(other.ListboxPausedCover->isVisible());
        QVERIFY(other.dbStatusTimer->isActive());  // opened paused, it polls all the same

        // Reads the paused flag from the daemon's configuration, which the pause click is expected
        // to post.
        auto folderPaused = [&](const QString& id) {
            for (const QJsonValue& folder :
                 daemon.config().value(QStringLiteral("folders")).toArray()) {
                if (folder.toObject().value(QStringLiteral("id")).toString() == id) {
                    return folder.toObject().value(QStringLiteral("paused")).toBool();
                }
            }
            return false;
        };
        // A click on one window pauses both photos windows through ShellApp.
        QTest::mouseClick(first.PauseFolderButton, Qt::LeftButton);
        QTRY_VERIFY(folderPaused(kPhotos));
        for (FolderStatusWindow* window : {&first, &second}) {
            QCOMPARE(window->PauseFolderButton->text(), QStringLiteral("Unpause Folder"));
            QVERIFY(window->ListboxPausedCover->isVisible());
            QVERIFY(!window->dbStatusTimer->isActive() && !window->dbNeedTimer->isActive());
            // Over the list area: the lists lie under it whichever tab shows.
            const QWidget* page = window->TabPanel1->currentWidget();
            // The current tab page, mapped into Content, gives the rectangle the cover must fill
            // exactly.
            const QRect list(page->mapTo(window->Content, QPoint()), page->size());
            QCOMPARE(window->ListboxPausedCover->geometry(), list);
        }
        QVERIFY(configSettled());
        // The cover keeps hiding the whole list as the window grows.
        first.resize(first.width() + 200, first.height() + 100);
        const QWidget* page = first.TabPanel1->currentWidget();
        QCOMPARE(first.ListboxPausedCover->geometry(),
                 QRect(page->mapTo(first.Content, QPoint()), page->size()));

        // Resuming from the other window restores both, along with their 3000 ms status period.
        QTest::mouseClick(second.PauseFolderButton, Qt::LeftButton);
        QTRY_VERIFY(!folderPaused(kPhotos));
        for (FolderStatusWindow* window : {&first, &second}) {
            QCOMPARE(window->PauseFolderButton->text(), QStringLiteral("Pause Folder"));
            QVERIFY(!window->ListboxPausedCover->isVisible());
            QVERIFY(window->dbStatusTimer->isActive() && window->dbNeedTimer->isActive());
            QCOMPARE(window->dbStatusTimer->interval(), 3000);
        }
        // The music window stays paused and covered throughout.
        QVERIFY(other.ListboxPausedCover->isVisible());
        QCOMPARE(other.PauseFolderButton->text(), QStringLiteral("Unpause Folder"));
        QVERIFY(configSettled());
    }

    // The cover's text is as half transparent as its fill: over black, the fill reads about
    // 43, the text's inside about 149 and never white.
    void coverTextIsHalfTransparent() {
        // Built without a parent and drawn off screen, so its pixels can be read without a window.
        PausedCover cover(nullptr);
        cover.resize(300, 80);
        // A black ground makes the red channel measure how much white the cover adds.
        QImage image(cover.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        cover.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The brightest red value anywhere is the text, since the fill is darker.
                brightest = std::max(brightest, qRed(image.pixel(x, y)));
            }
        }
        QVERIFY2(brightest > 120 && brightest < 180, qPrintable(QString::number(brightest)));
        // Pixel (2, 2) lies in the fill, away from the text.
        QVERIFY(qAbs(qRed(image.pixel(2, 2)) - 43) <= 1);
    }

    // Never smaller than its design; grown, the tab panel takes the width and height, the
    // group and the device list the height, and the rest stays in place.
    void followsResize() {
        FolderStatusWindow& window = open(kPhotos);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 1032 × 539 is the least size the content can take.
        QCOMPARE(window.Content->minimumSize(), QSize(1032, 539));
        const QRect button = window.PauseFolderButton->geometry();
        // After growing by 200 × 100, the content is 1232 × 639.
        window.resize(window.size() + QSize(200, 100));
        QTRY_COMPARE(window.Content->size(), QSize(1232, 639));
        // The group keeps its 512 width and takes the extra height.
        QCOMPARE(window.FolderInfoGroupBox->geometry(), QRect(20, 20, 512, 602));
        QCOMPARE(window.DevicesListbox->size(), QSize(472, 212));
        // The tab panel takes both: 668 wide and 618 tall.
        QCOMPARE(window.TabPanel1->geometry(), QRect(544, 4, 668, 618));
        QCOMPARE(window.PauseFolderButton->geometry(), button);
        // The progress list fills its tab page's width.
        QCOMPARE(window.ProgressListbox->width(), window.TabPanel1->currentWidget()->width());
    }

    // Only one list has rows: its tab comes forward; both or neither: the user's choice stays.
    void tabFollowsActivity() {
        FolderStatusWindow& window = open(kPhotos, false);
        // Only the progress list, on tab 0, has a row.
        window.progressListController->HandleDBNeedUpdate(
            {{QStringLiteral("rest"),
              QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("a")}}}}});
        window.TabPanel1->setCurrentIndex(1);
        window.SetTabPanelOnActivity_Action();
        QCOMPARE(window.TabPanel1->currentIndex(), 0);

        // A completion entry for alpha fills the list on tab 1, so both lists have rows and the
        // chosen tab stays.
        window.UpdateFolderCompletion(
            {{QStringLiteral("device"), alpha}, {QStringLiteral("completion"), 40}});
        window.TabPanel1->setCurrentIndex(1);
        window.SetTabPanelOnActivity_Action();
        QCOMPARE(window.TabPanel1->currentIndex(), 1);

        // Emptying the progress list leaves only tab 1 with rows, so that tab comes forward.
        window.progressListController->Empty();
        window.TabPanel1->setCurrentIndex(0);
        window.SetTabPanelOnActivity_Action();
        QCOMPARE(window.TabPanel1->currentIndex(), 1);

        // Not while the configuration has the folder paused.
        config()->GetFolderByID(kPhotos)->paused = true;
        window.TabPanel1->setCurrentIndex(0);
        window.SetTabPanelOnActivity_Action();
        QCOMPARE(window.TabPanel1->currentIndex(), 0);
        config()->GetFolderByID(kPhotos)->paused = false;
        // The tab check runs on its own 2000 ms timer.
        QCOMPARE(window.SetTabPanelOnActivity->interval(), 2000);
        QVERIFY(window.SetTabPanelOnActivity->isActive());
    }

    // The folder list opens the window through the hook: a new window each time, deleted
    // when closed.
    void opensThroughTheHook() {
        WindowHooks& hooks = WindowHooks::GetInstance();
        // A copy of the hooks, restored afterwards, so later tests see them unchanged.
        const WindowHooks saved = hooks;
        FolderStatusWindow::Register(hooks);
        // Two calls make two windows, both added to the app's list.
        hooks.folderStatus(folderDictionary(kPhotos));
        hooks.folderStatus(folderDictionary(kPhotos));
        hooks = saved;
        QCOMPARE(corvelApp->FolderStatusWindows.size(), 2);
        // QPointer goes null once the window is deleted, which the QTRY waits for.
        QPointer<FolderStatusWindow> window =
            dynamic_cast<FolderStatusWindow*>(corvelApp->FolderStatusWindows.first());
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Folder Status"));
        QCOMPARE(window->FolderName->text(), QStringLiteral("Photos"));
        // The close action returns true, and the window is deleted afterwards rather than at once.
        QVERIFY(window->_FileClose_Action());
        QTRY_VERIFY(!window);
        QPointer<FolderStatusWindow> last =
            dynamic_cast<FolderStatusWindow*>(corvelApp->FolderStatusWindows.first());
        // These windows aren't in the windows vector, so each must be gone before cleanup checks
        // the list.
        last->close();
        QTRY_VERIFY(!last);
    }

    // One name, one drawing: the window shows the status box's drive, whoever draws it first.
    void theDriveIsTheStatusBoxs() {
        // Both picture lookups for the same name must give identical images.
        const QImage window = FolderStatusPicture(QStringLiteral("hdd20lt")).toImage();
        QVERIFY(!window.isNull());
        QCOMPARE(window, StatusBoxPicture(QStringLiteral("hdd20lt")).toImage());
    }

    // Not a check: pictures of the window to look at, when CORVEL_SHOTS_DIR names a folder.
    void pictures() {
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR");
        if (shots.isEmpty()) {
            QSKIP("CORVEL_SHOTS_DIR is not set");
        }
        for (const bool dark : {false, true}) {
            // The appearance is restored when each loop pass ends.
            const TestSupport::ScopedAppearance appearance(dark);
            // Online and paused states give the device list two dots that differ from gray.
            config()->GetDeviceByID(alpha)->state = QStringLiteral("online");
            config()->GetDeviceByID(beta)->state = QStringLiteral("paused");
            FolderStatusWindow& window = open(kPhotos);
            QVERIFY(settled(window));
            // Fixed times keep the pictures the same from run to run.
            window.Update(
                {{kPhotos,
                  QVariantMap{
                      {QStringLiteral("lastScan"), QStringLiteral("2024-03-05T14:07:09.12+01:00")},
                      {QStringLiteral("lastFile"),
                       QVariantMap{
                           {QStringLiteral("at"), QStringLiteral("2024-03-05T14:05:00.5+01:00")},
                           {QStringLiteral("filename"),
                            QStringLiteral("2024/IMG_1002_long_name.jpg")}}}}}});
            // One file in progress and one queued fill the receiving tab.
            window.progressListController->HandleDBNeedUpdate(
                {{QStringLiteral("progress"),
                  QVariantList{
                      QVariantMap{{QStringLiteral("name"), QStringLiteral("2024/IMG_1001.jpg")}}}},
                 {QStringLiteral("queued"),
                  QVariantList{QVariantMap{
                      {QStringLiteral("name"), QStringLiteral("2024/IMG_1002.jpg")}}}}});
            window.UpdateFolderCompletion(
                {{QStringLiteral("device"), alpha}, {QStringLiteral("completion"), 62.5}});
            window.TabPanel1->setCurrentIndex(0);
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QString variant = dark ? QStringLiteral("dark") : QStringLiteral("light");
            window.grab().save(shots + QStringLiteral("/folderstatus-%1.png").arg(variant));
            window.TabPanel1->setCurrentIndex(1);
            window.grab().save(shots + QStringLiteral("/folderstatus-sending-%1.png").arg(variant));
            // Called directly rather than through the app, so the configuration is not posted.
            window.setPausedStatus(true);
            window.grab().save(shots + QStringLiteral("/folderstatus-paused-%1.png").arg(variant));
            window.resize(1300, 700);
            window.grab().save(shots + QStringLiteral("/folderstatus-large-%1.png").arg(variant));
            // Destroys this appearance's window before the next pass opens another.
            windows.clear();
        }
    }
};

// Runs the tests with ShellApp as the app, so corvelApp has the pause behaviour defined above.
CORVEL_TEST_MAIN_WITH(ShellApp, TestFolderStatusWindow)
#include "tst_folderstatuswindow.moc"
