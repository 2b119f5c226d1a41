/*
 * Checks the application's pending invite lists, DeviceInvites and FolderInvites:
 * HandleDeviceInvite and HandleFolderInvite add or update entries from rejection events,
 * DeleteDeviceInvite and DeleteFolderInvite drop one, and AcceptDeviceInvite and
 * AcceptFolderInvite hand one to an add window, share an existing folder at once, or report a
 * failure. A Rejection row describes one event with optional keys, eventOf turns it into an
 * EventItem, and deviceInvites and folderInvites flatten each list into lines so a whole list is
 * compared at once. init sets this device's ID, loads the configuration and counts list reloads;
 * cleanup empties both lists and restores corvelApp->config.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <optional>

#include "app/corvelapplication.h"
#include "core/identifiers.h"
#include "polling/eventitem.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "ui/common/invites.h"
#include "ui/common/windowhooks.h"

using namespace ServiceTestSupport;

namespace {

// This device, a configured device (A), an ignored one (B) and two strangers (C, D); the
// folder "shared" is shared with C.
const QString kMe =
    QStringLiteral("MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM");
// Like the other device IDs, one letter repeated, so the first letter names the device in the
// flattened lines.
const QString kDeviceD =
    QStringLiteral("DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD");
// Base time of every event; the lines print invite times as seconds after it, and invites made by
// pendingDevice or pendingFolder sit exactly at it, second 0.
const QDateTime kStart(QDate(2026, 3, 7), QTime(9, 30), Qt::UTC);

// One rejection event: the data keys that are given, and the event's time in seconds after
// kStart. An absent key is std::nullopt.
struct Rejection {
    std::optional<QString> device;
    std::optional<QString> name;  // "name" of a device, "folderLabel" of a folder
    // Offset in seconds added to kStart to give the event's time.
    int second = 0;
    // Only folder events carry folder and deviceName; fromDevice leaves both absent.
    std::optional<QString> folder;
    std::optional<QString> deviceName;
};
using Rejections = QList<Rejection>;

Rejection fromDevice(std::optional<QString> device, std::optional<QString> name, int second) {
    return Rejection{std::move(device), std::move(name), second, std::nullopt, std::nullopt};
}

// put inserts a key only when its value is present, so std::nullopt leaves the key out while
// QString() sends it with an empty value; the rows "no name" and "empty name" rely on that
// difference. The name goes under "folderLabel" for FolderRejected and under "name" otherwise, so
// fromDevice(d, tablet, 5) yields a device event at kStart plus 5 seconds with device and name
// set.
Corvel::EventItem eventOf(Corvel::EventTypes type, const Rejection& rejection) {
    QJsonObject data;
    const bool forFolder = type == Corvel::EventTypes::FolderRejected;
    auto put = [&data](const char* key, const std::optional<QString>& value) {
        if (value) {
            data.insert(QLatin1String(key), *value);
        }
    };
    put("device", rejection.device);
    put(forFolder ? "folderLabel" : "name", rejection.name);
    put("folder", rejection.folder);
    put("deviceName", rejection.deviceName);
    Corvel::EventItem event;
    event.type = type;
    event.time = kStart.addSecs(rejection.second);
    event.data = data;
    return event;
}

// "<id> <name> <second>" per device invite, in array order.
QStringList deviceInvites() {
    QStringList lines;
    // std::as_const keeps the range-for from detaching the implicitly shared list; each invite
    // gives a line such as "D Tablet 5".
    for (const auto& invite : std::as_const(corvelApp->DeviceInvites)) {
        lines << invite->id.left(1) + u' ' + invite->name + u' ' +
                     QString::number(kStart.secsTo(invite->time));
    }
    return lines;
}

// "<folder> <device> <label> <device name> <second>" per folder invite.
QStringList folderInvites() {
    QStringList lines;
    for (const auto& invite : std::as_const(corvelApp->FolderInvites)) {
        // An absent label or device name gives empty fields, hence "fresh D   3" with three
        // blanks.
        lines << invite->id + u' ' + invite->deviceID.left(1) + u' ' + invite->name + u' ' +
                     invite->deviceName + u' ' + QString::number(kStart.secsTo(invite->time));
    }
    return lines;
}

// A pre-made device invite named "old" at kStart, printed as "<letter> old 0", so rows can tell
// whether an event touched it.
std::shared_ptr<DeviceInvite> pendingDevice(const QString& id) {
    auto invite = std::make_shared<DeviceInvite>();
    invite->id = id;
    invite->name = QStringLiteral("old");
    invite->time = kStart;
    return invite;
}

// A pre-made folder invite labelled "old" from a device named "Peer", printed e.g. "shared D old
// Peer 0".
std::shared_ptr<FolderInvite> pendingFolder(const QString& folder, const QString& device) {
    auto invite = std::make_shared<FolderInvite>();
    invite->id = folder;
    invite->deviceID = device;
    invite->name = QStringLiteral("old");
    invite->deviceName = QStringLiteral("Peer");
    invite->time = kStart;
    return invite;
}

// The IDs a folder of a configuration document is shared with.
QStringList sharesOf(const QJsonObject& doc, const QString& folderID) {
    // Collects the deviceID of each devices entry of every folder with that id; a missing folder
    // gives an empty list.
    QStringList sharedWith;
    for (const QJsonValue& entry : doc.value(u"folders").toArray()) {
        if (entry[u"id"].toString() == folderID) {
            for (const QJsonValue& share : entry[u"devices"].toArray()) {
                sharedWith << share[u"deviceID"].toString();
            }
        }
    }
    return sharedWith;
}

// Formats each log entry from index first on as its level text, a blank and the message;
// acceptFailures expects "[ERROR] " before error messages.
QStringList logMessagesSince(qsizetype first) {
    QStringList messages;
    const auto& history = corvelApp->logging->History();
    for (qsizetype index = first; index < history.size(); ++index) {
        messages << LogLevelText(history.at(index).mSeverity) + u' ' + history.at(index).mMessage;
    }
    return messages;
}

}  // namespace

// Rejections must be a declared metatype for the QTest data columns and QFETCH to carry it.
Q_DECLARE_METATYPE(Rejections)

class InvitesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(mFixture.start()); }

    void init() {
        // Set before loading so events naming kMe can be recognised as this device's own.
        Corvel::mMyID = kMe;
        // "shared" is shared with C, "local" with nobody; "ignored" is an ignored folder.
        QJsonObject doc =
            document({folder(QStringLiteral("shared"), QStringLiteral("/tmp/shared"), {kDeviceC}),
                      folder(QStringLiteral("local"), QStringLiteral("/tmp/local"))},
                     {device(kDeviceA, QStringLiteral("Laptop"))}, {kDeviceB});
        // ignoredFolders goes into the document directly; the check after loading confirms the
        // configuration reads it.
        doc.insert(QStringLiteral("ignoredFolders"), QJsonArray{QStringLiteral("ignored")});
        mFixture.load(doc);
        QVERIFY(config()->FolderIsIgnored(QStringLiteral("ignored")));
        mReloads = 0;
        // Both reload hooks bump one counter, so the reloads column counts reloads of either list.
        WindowHooks::GetInstance().reloadDeviceInvites = [this] { ++mReloads; };
        WindowHooks::GetInstance().reloadFolderInvites = [this] { ++mReloads; };
    }

    void cleanup() {
        WindowHooks::GetInstance() = {};
        corvelApp->DeviceInvites.clear();
        corvelApp->FolderInvites.clear();
        // acceptFailures sets the configuration pointer to null; this puts it back for the next
        // test.
        corvelApp->config = config();
        QVERIFY(settle());
    }

    void deviceInvitesFromEvents_data() {
        QTest::addColumn<QStringList>("pending");  // IDs of invites made before, named "old"
        QTest::addColumn<Rejections>("events");
        QTest::addColumn<QStringList>("invites");
        QTest::addColumn<int>("reloads");

        const QString c = kDeviceC;
        const QString d = kDeviceD;
        const QString tablet = QStringLiteral("Tablet");
        QTest::newRow("new device") << QStringList{} << Rejections{fromDevice(d, tablet, 5)}
                                    << QStringList{"D Tablet 5"} << 1;
        // A missing name is shown as "<unnamed device>"; an empty one stays empty, giving two
        // blanks in "D  5".
        QTest::newRow("no name") << QStringList{} << Rejections{fromDevice(d, std::nullopt, 5)}
                                 << QStringList{"D <unnamed device> 5"} << 1;
        QTest::newRow("empty name")
            << QStringList{} << Rejections{fromDevice(d, QString(), 5)} << QStringList{"D  5"} << 1;
        // A second event from the same device keeps one invite: the name comes from the event
        // handled last while the time stays the later of the two, so 9 then 4 gives "D Tab 9" with
        // a single reload.
        QTest::newRow("again, earlier")
            << QStringList{}
            << Rejections{fromDevice(d, tablet, 9), fromDevice(d, QStringLiteral("Tab"), 4)}
            << QStringList{"D Tab 9"} << 1;
        QTest::newRow("again, same second")
            << QStringList{}
            << Rejections{fromDevice(d, tablet, 9), fromDevice(d, QStringLiteral("Tab"), 9)}
            << QStringList{"D Tab 9"} << 1;
        // Here the second event is newer: time and name both move to it, still one reload since no
        // invite was added.
        QTest::newRow("again, later")
            << QStringList{}
            << Rejections{fromDevice(d, tablet, 4), fromDevice(d, QStringLiteral("Tab"), 9)}
            << QStringList{"D Tab 9"} << 1;
        // Distinct devices are appended in arrival order, one reload each.
        QTest::newRow("arrival order")
            << QStringList{}
            << Rejections{fromDevice(d, tablet, 1), fromDevice(c, QStringLiteral("Phone"), 2)}
            << QStringList{"D Tablet 1", "C Phone 2"} << 2;
        // An event from a configured device removes its pending invite and adds none; D's invite
        // is untouched and nothing reloads.
        QTest::newRow("configured device drops its invite")
            << QStringList{kDeviceA, d} << Rejections{fromDevice(kDeviceA, tablet, 5)}
            << QStringList{"D old 0"} << 0;
        // Device IDs are compared without regard to letter case.
        QTest::newRow("configured device in another letter case drops its invite")
            << QStringList{kDeviceA.toLower(), d}
            << Rejections{fromDevice(kDeviceA.toLower(), tablet, 5)} << QStringList{"D old 0"} << 0;
        QTest::newRow("ignored device drops its invite")
            << QStringList{kDeviceB} << Rejections{fromDevice(kDeviceB, tablet, 5)} << QStringList{}
            << 0;
        // An event naming this device itself removes its invite as well.
        QTest::newRow("this device drops its invite")
            << QStringList{kMe} << Rejections{fromDevice(kMe, tablet, 5)} << QStringList{} << 0;
        // Without a device ID, or with an empty one, the event changes nothing.
        QTest::newRow("no device ID")
            << QStringList{d} << Rejections{fromDevice(std::nullopt, tablet, 5)}
            << QStringList{"D old 0"} << 0;
        QTest::newRow("empty device ID")
            << QStringList{d} << Rejections{fromDevice(QString(), tablet, 5)}
            << QStringList{"D old 0"} << 0;
    }

    void deviceInvitesFromEvents() {
        QFETCH(QStringList, pending);
        QFETCH(Rejections, events);
        QFETCH(QStringList, invites);
        QFETCH(int, reloads);
        // Pre-made invites go in first, then the events are handled in row order.
        for (const QString& id : pending) {
            corvelApp->DeviceInvites << pendingDevice(id);
        }
        for (const Rejection& rejection : events) {
            corvelApp->HandleDeviceInvite(eventOf(Corvel::EventTypes::DeviceRejected, rejection));
        }
        QCOMPARE(deviceInvites(), invites);
        QCOMPARE(mReloads, reloads);
    }

    void folderInvitesFromEvents_data() {
        QTest::addColumn<QStringList>("pending");  // "<folder> <device>" made before
        QTest::addColumn<Rejections>("events");
        QTest::addColumn<QStringList>("invites");
        QTest::addColumn<int>("reloads");

        // Builds a folder rejection whose label defaults to "Recipes" and device name to "Tablet".
        auto offer = [](const QString& folderId, std::optional<QString> deviceId, int second,
                        std::optional<QString> label = QStringLiteral("Recipes"),
                        std::optional<QString> deviceName = QStringLiteral("Tablet")) {
            return Rejection{deviceId, label, second, folderId, deviceName};
        };
        const QString fresh = QStringLiteral("fresh");
        QTest::newRow("new folder") << QStringList{} << Rejections{offer(fresh, kDeviceD, 3)}
                                    << QStringList{"fresh D Recipes Tablet 3"} << 1;
        // The same folder from two devices yields two invites, one per folder and device pair.
        QTest::newRow("one folder, two devices")
            << QStringList{} << Rejections{offer(fresh, kDeviceD, 3), offer(fresh, kDeviceC, 4)}
            << QStringList{"fresh D Recipes Tablet 3", "fresh C Recipes Tablet 4"} << 2;
        // A newer event for the same pair takes its label and time, yet the device name stays
        // "Tablet" although the event says "Pad".
        QTest::newRow("again, later, renamed")
            << QStringList{}
            << Rejections{offer(fresh, kDeviceD, 3),
                          offer(fresh, kDeviceD, 8, QStringLiteral("Cooking"),
                                QStringLiteral("Pad"))}
            << QStringList{"fresh D Cooking Tablet 8"} << 1;
        // An older event still replaces the label, here with an empty one, while the time stays 8.
        QTest::newRow("again, earlier")
            << QStringList{}
            << Rejections{offer(fresh, kDeviceD, 8), offer(fresh, kDeviceD, 3, QString())}
            << QStringList{"fresh D  Tablet 8"} << 1;
        // A folder that exists here but is not shared with the offering device still yields an
        // invite.
        QTest::newRow("exists here, not shared with the device")
            << QStringList{} << Rejections{offer(QStringLiteral("local"), kDeviceC, 3)}
            << QStringList{"local C Recipes Tablet 3"} << 1;
        // Offered by a device it is already shared with: that pair's invite goes, D's stays, and
        // nothing reloads.
        QTest::newRow("already shared with the device drops its invite")
            << QStringList{"shared C", "shared D"}
            << Rejections{offer(QStringLiteral("shared"), kDeviceC, 3)}
            << QStringList{"shared D old Peer 0"} << 0;
        // An ignored folder neither adds nor removes anything.
        QTest::newRow("ignored folder changes nothing")
            << QStringList{"ignored D"} << Rejections{offer(QStringLiteral("ignored"), kDeviceD, 3)}
            << QStringList{"ignored D old Peer 0"} << 0;
        QTest::newRow("no label, no device name")
            << QStringList{} << Rejections{offer(fresh, kDeviceD, 3, std::nullopt, std::nullopt)}
            << QStringList{"fresh D   3"} << 1;
        // An empty folder ID, or a missing device ID in the next row, yields no invite.
        QTest::newRow("no folder ID")
            << QStringList{} << Rejections{offer(QString(), kDeviceD, 3)} << QStringList{} << 0;
        QTest::newRow("no device ID")
            << QStringList{} << Rejections{offer(fresh, std::nullopt, 3)} << QStringList{} << 0;
    }

    void folderInvitesFromEvents() {
        QFETCH(QStringList, pending);
        QFETCH(Rejections, events);
        QFETCH(QStringList, invites);
        QFETCH(int, reloads);
        for (const QString& pair : pending) {
            // A pending pair "<folder> <letter>" maps C to kDeviceC and any other letter to
            // kDeviceD.
            const QString device = pair.endsWith(u'C') ? kDeviceC : kDeviceD;
            corvelApp->FolderInvites << pendingFolder(pair.section(u' ', 0, 0), device);
        }
        for (const Rejection& rejection : events) {
            corvelApp->HandleFolderInvite(eventOf(Corvel::EventTypes::FolderRejected, rejection));
        }
        QCOMPARE(folderInvites(), invites);
        QCOMPARE(mReloads, reloads);
    }

    void deleteRemovesOnlyThatInvite() {
        corvelApp->DeviceInvites << pendingDevice(kDeviceC) << pendingDevice(kDeviceD);
        corvelApp->DeleteDeviceInvite(kDeviceC);
        // Deleting an ID with no invite changes nothing.
        corvelApp->DeleteDeviceInvite(kDeviceA);
        QCOMPARE(deviceInvites(), QStringList{"D old 0"});

        corvelApp->FolderInvites << pendingFolder(QStringLiteral("f"), kDeviceC)
                                 << pendingFolder(QStringLiteral("f"), kDeviceD)
                                 << pendingFolder(QStringLiteral("g"), kDeviceC);
        corvelApp->DeleteFolderInvite(QStringLiteral("f"), kDeviceC);
        // Folder invites match on folder and device together: ("g", D) matches no entry, so "g C"
        // stays.
        corvelApp->DeleteFolderInvite(QStringLiteral("g"), kDeviceD);
        QCOMPARE(folderInvites(), (QStringList{"f D old Peer 0", "g C old Peer 0"}));
    }

    // The add window of an invite decides: saved, exactly that record leaves the array
    // (found by identity, after the window has closed); cancelled, it stays.
    void acceptThroughTheAddWindow_data() {
        QTest::addColumn<bool>("saves");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }

    void acceptThroughTheAddWindow() {
        QFETCH(bool, saves);
        auto& hooks = WindowHooks::GetInstance();
        // Invites the add windows were opened with, in call order.
        QList<std::shared_ptr<ListItem>> shown;
        hooks.addDeviceForInvite = [&](const std::shared_ptr<DeviceInvite>& invite) {
            shown << invite;
            // The array changes while the window is open; the record is still found.
            corvelApp->DeviceInvites.prepend(pendingDevice(kDeviceB));
            // The window's decision: true stands for saved, false for cancelled.
            invite->accepted = saves;
        };
        hooks.addFolderForInvite = [&](const std::shared_ptr<FolderInvite>& invite) {
            shown << invite;
            invite->accepted = saves;
            // Returning true reports that the folder window was made.
            return true;
        };
        const auto device = pendingDevice(kDeviceD);
        const auto twin = pendingDevice(kDeviceD);  // equal, but another record
        // The twin sits before device, so a lookup by contents would hit the twin first; the test
        // expects device itself to leave and the twin to stay.
        corvelApp->DeviceInvites << twin << device;
        const auto folderInvite = pendingFolder(QStringLiteral("fresh"), kDeviceD);
        corvelApp->FolderInvites << folderInvite;

        corvelApp->AcceptDeviceInvite(device);
        corvelApp->AcceptFolderInvite(folderInvite);

        // Each window received exactly the record passed to the accept call.
        QCOMPARE(shown, (QList<std::shared_ptr<ListItem>>{device, folderInvite}));
        QCOMPARE(corvelApp->DeviceInvites.contains(device), !saves);
        QVERIFY(corvelApp->DeviceInvites.contains(twin));
        QCOMPARE(corvelApp->FolderInvites.contains(folderInvite), !saves);
        QCOMPARE(device->accepted, saves);
        QVERIFY(mFixture.configPosts().isEmpty());  // the window posts, not the accept
    }

    // For a folder that exists here the offering device is added to it at once and posted;
    // the invite stays until the list's reload finds the folder shared.
    void acceptForAnExistingFolder() {
        TestSupport::RecordingPresenter presenter;
        bool windowOpened = false;
        // The flag must stay false: local already exists, so the device is shared without any
        // window.
        WindowHooks::GetInstance().addFolderForInvite = [&](const auto&) {
            return windowOpened = true;
        };
        // A daemon hears folders offered only by the devices it has.
        QJsonObject doc = mFixture.daemon.config();
        // Adds D to the daemon's devices and loads the result, so the client configuration knows D
        // before the accept.
        QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
        devices.append(device(kDeviceD, QStringLiteral("Tablet")));
        doc.insert(QStringLiteral("devices"), devices);
        mFixture.load(doc);
        // Counts configuration change notifications around the accept; exactly one is expected.
        ServiceTestSupport::Recorder observer;
        config()->RegisterObserver(&observer);
        auto invite = pendingFolder(QStringLiteral("local"), kDeviceD);
        // Quotes and markup in both names; the expected message carries them as given, unescaped.
        invite->name = QStringLiteral("Recipes \"shared\"");
        invite->deviceName = QStringLiteral("Tablet <b>");
        corvelApp->FolderInvites << invite;

        corvelApp->AcceptFolderInvite(invite);
        config()->RemoveObserver(&observer);

        QVERIFY(!windowOpened);
        QVERIFY(invite->accepted);
        QVERIFY(corvelApp->FolderInvites.contains(invite));
        QCOMPARE(observer.received.size(), 1);
        QVERIFY(config()
                    ->GetFolderByID(QStringLiteral("local"))
                    ->IsSharedWithDevice(kDeviceD, config()->devices));
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Info);
        QCOMPARE(
            presenter.shown.first().message,
            QStringLiteral("Folder \"Recipes \"shared\" is now corveld with device \"Tablet <b>"));

        // QTRY_COMPARE polls until the post arrives or the wait times out.
        QTRY_COMPARE(mFixture.configPosts().size(), 1);
        const QJsonObject posted =
            QJsonDocument::fromJson(mFixture.configPosts().first().body).object();
        // Only D appears in the posted shares of local.
        QCOMPARE(sharesOf(posted, QStringLiteral("local")), QStringList{kDeviceD});
    }

    // Another client added the offering device, and the daemon announced it; the reading that
    // brings it is on its way when the user accepts. The user is told at once, and the share
    // reaches the daemon with the post that follows that reading.
    void acceptForADeviceNotReadYet() {
        TestSupport::RecordingPresenter presenter;
        QJsonObject doc = mFixture.daemon.config();
        QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
        devices.append(device(kDeviceD, QStringLiteral("Tablet")));
        doc.insert(QStringLiteral("devices"), devices);
        // Only the daemon's configuration gains D; the client has not read it.
        mFixture.daemon.setConfig(doc);
        // Holds back the daemon's answer to the configuration read, so that read is still under
        // way when the accept happens.
        mFixture.daemon.script("GET", QStringLiteral("/rest/system/config"),
                               StandIn::Script::Delayed(200));
        // Starts that delayed read.
        config()->HandleConfigSaved();
        auto invite = pendingFolder(QStringLiteral("local"), kDeviceD);
        corvelApp->FolderInvites << invite;

        corvelApp->AcceptFolderInvite(invite);

        QVERIFY(invite->accepted);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Info);
        // At accept time the client configuration still lacks D, yet the user has already been
        // told.
        QVERIFY(!config()->HasDeviceWithID(kDeviceD));
        QVERIFY(settle());
        QCOMPARE(mFixture.configPosts().size(), 1);
        // After the read lands, one post reaches the daemon with local shared with D, while shared
        // keeps exactly C.
        QCOMPARE(sharesOf(mFixture.daemon.config(), QStringLiteral("local")),
                 QStringList{kDeviceD});
        QCOMPARE(sharesOf(mFixture.daemon.config(), QStringLiteral("shared")),
                 QStringList{kDeviceC});
    }

    // What the user is told and what the log keeps when an accept cannot go through; the
    // invite stays pending and is not marked accepted.
    void acceptFailures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("log");

        const QString error = QStringLiteral("Error accepting folder invite.");
        const QString noWindow = QStringLiteral("ERROR: Unable to create Add Folder Window.");
        // Passes a null invite.
        QTest::newRow("no invite") << "no invite" << error << QStringList{"[ERROR] " + error};
        // The add folder hook is left unset, as init sets only the reload hooks.
        QTest::newRow("no add window in the program")
            << "no hook" << noWindow
            << QStringList{QStringLiteral("[ERROR] Unable to create Add Folder Window.")};
        // The hook exists but reports that no window was made.
        QTest::newRow("add window not made")
            << "window not made" << noWindow
            << QStringList{QStringLiteral("[ERROR] Unable to create Add Folder Window.")};
        // With the configuration pointer null, a second log entry carries the thrown message.
        QTest::newRow("no configuration")
            << "no configuration" << error
            << QStringList{"[ERROR] " + error,
                           QStringLiteral("[ERROR] Error message: The configuration is not set "
                                          "up (0)")};
    }

    void acceptFailures() {
        QFETCH(QString, failure);
        QFETCH(QString, warning);
        QFETCH(QStringList, log);
        TestSupport::RecordingPresenter presenter;
        if (failure == u"window not made") {
            WindowHooks::GetInstance().addFolderForInvite = [](const auto&) { return false; };
        }
        if (failure == u"no configuration") {
            corvelApp->config = nullptr;
        }
        // "fresh" does not exist here, so the accept takes the add window path.
        auto invite = pendingFolder(QStringLiteral("fresh"), kDeviceD);
        corvelApp->FolderInvites << invite;
        // Log length before the accept, so logMessagesSince sees only its entries.
        const qsizetype logged = corvelApp->logging->History().size();

        corvelApp->AcceptFolderInvite(failure == u"no invite" ? nullptr : invite);

        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
        QCOMPARE(presenter.shown.first().message, warning);
        QCOMPARE(logMessagesSince(logged), log);
        // Whatever failed, the list still holds exactly this invite.
        QCOMPARE(corvelApp->FolderInvites, QList<std::shared_ptr<FolderInvite>>{invite});
        QVERIFY(!invite->accepted);
    }

private:
    DaemonFixture mFixture;
    int mReloads = 0;
};

CORVEL_TEST_MAIN_WITH(CorvelApplication, InvitesTest)
#include "tst_invites.moc"
