#include <QtTest>

#include "config/device.h"
#include "daemon/systemcontroller.h"
#include "tests/app/apptestsupport.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/standin/configfile.h"

using namespace TestSupport;

namespace {

const QString kEmail = QStringLiteral("user@example.com");

QString configPath() {
    return DaemonFile(QStringLiteral("config.xml"));
}

CorvelApplication* app() {
    return static_cast<CorvelApplication*>(corvelApp);
}

// Frames the given elements in a version 37 configuration root and appends a gui element; children
// must already be indented and end in a newline.
QByteArray configWith(const QByteArray& children) {
    return "<configuration version=\"37\">\n" + children +
           "    <gui><address>127.0.0.1:8384</address></gui>\n</configuration>\n";
}

// Id and name go into the attributes as UTF-8 with no escaping, so they should hold no quotes or
// angle brackets.
QByteArray device(const QString& id, const QString& name) {
    return "    <device id=\"" + id.toUtf8() + "\" name=\"" + name.toUtf8() + "\"/>\n";
}

// Read straight after TidewellSetup returns, before settle lets the fixture act, so a restart
// request shows as the controller being Busy rather than in the fixture's count.
bool restartAsked() {
    return Corvel::SystemController::GetInstance()->state() == Corvel::States::Busy;
}

}  // namespace

// The partner device before sign-in and the partner folder check after it, as the start-up
// calls them, with the stand-in as the daemon that is asked to restart.
class PartnerSetupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(mFixture.start()); }

    void init() {
        QVERIFY(FreshDaemonFolder());
        QVERIFY(ServiceTestSupport::settle());
        mFixture.daemon.clearRequests();
        mFixture.daemon.setConfigFile(QString());
        app()->TidewellFolderExists = false;
        app()->TidewellDeviceID.clear();
        app()->initialDevice.reset();
        app()->emailAddress = kEmail;
        mPauses = 0;
        // Each wait between checks for config.xml counts one pause; on the pause number held in
        // mFileAppearsAfterPause it writes a config holding only the local device, so the file can
        // appear late.
        app()->PauseBetweenChecks = [this] {
            if (++mPauses == mFileAppearsAfterPause) {
                WriteFile(configPath(), configWith(device(kMyID, QStringLiteral("desk"))));
            }
        };
        // The lambda reads this member when called, so -1 (never reached by a count starting at 1)
        // keeps the file from appearing unless a test sets a number.
        mFileAppearsAfterPause = -1;
    }

    // Runs after every test and restores the value captured at construction.
    void cleanup() { qputenv("CORVEL_RESOURCES_DIR", mResources); }

    // First of all: the daemon folder, once found, is remembered for the run.
    void withoutADaemonFolderNothingWaits() {
        // With no daemon folder, setup must not wait for config.xml, yet it still reads the
        // partner ID from the resources.
        QVERIFY(QDir(Platform::DaemonFolder()).removeRecursively());
        app()->TidewellDeviceSetup();
        QCOMPARE(mPauses, 0);
        QCOMPARE(app()->TidewellDeviceID, kPartnerID);
    }

    void thePartnerDeviceIsAddedBeforeSignIn() {
        QVERIFY(WriteFile(configPath(), configWith(device(kMyID, QStringLiteral("desk")))));
        app()->TidewellDeviceSetup();
        QCOMPARE(app()->TidewellDeviceID, kPartnerID);  // the shipped resource
        QVERIFY(app()->initialDevice);
        QCOMPARE(app()->initialDevice->deviceID, kPartnerID);
        QCOMPARE(app()->initialDevice->name, QStringLiteral("Tidewell"));
        QVERIFY(ReadFile(configPath())
                    .contains("<device id=\"" + kPartnerID.toUtf8() + "\" name=\"Tidewell\""));
        QCOMPARE(mPauses, 0);
    }

    // The daemon, just launched, may still be making config.xml.
    void waitsForTheDaemonsFile_data() {
        QTest::addColumn<int>("appearsAfterPause");
        QTest::addColumn<int>("pauses");
        QTest::addColumn<bool>("added");
        // "late" writes the file on pause 29, so waiting stops there and the partner is added;
        // "never" also stops after 29 pauses, showing the wait gives up at that count and writes
        // nothing.
        QTest::newRow("late") << 29 << 29 << true;
        QTest::newRow("never") << -1 << 29 << false;
    }
    void waitsForTheDaemonsFile() {
        QFETCH(int, appearsAfterPause);
        QFETCH(int, pauses);
        QFETCH(bool, added);
        mFileAppearsAfterPause = appearsAfterPause;
        app()->TidewellDeviceSetup();
        QCOMPARE(mPauses, pauses);
        QCOMPARE(ReadFile(configPath()).contains(kPartnerID.toUtf8()), added);
        QCOMPARE(app()->TidewellDeviceID, kPartnerID);  // set all the same
        QVERIFY(app()->initialDevice);
    }

    // An ID that is no device ID makes no partner: nothing reaches the file or a post.
    void anInvalidPartnerIDAddsNothing() {
        QTemporaryDir resources;
        // The resources variable is pointed at this directory, whose twdevid holds text the app
        // rejects as a device ID.
        QVERIFY(WriteFile(resources.filePath(QStringLiteral("twdevid")), "TIDEWELL"));
        qputenv("CORVEL_RESOURCES_DIR", QFile::encodeName(resources.path()));
        const QByteArray xml = configWith(device(kMyID, QStringLiteral("desk")));
        QVERIFY(WriteFile(configPath(), xml));
        app()->TidewellDeviceSetup();
        QVERIFY(app()->TidewellDeviceID.isEmpty());
        QVERIFY(!app()->initialDevice);
        QCOMPARE(ReadFile(configPath()), xml);
    }

    // After sign-in: the folder test and the naming rule, and a restart only when a name
    // changed without the folder being found.
    void thePartnerFolderCheck_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QStringList>("trace");
        const QByteArray partner = device(kPartnerID, QStringLiteral("Tidewell"));
        // The label differs in case from kEmail, yet the rows expect the folder to be found, so
        // the match ignores case.
        const QByteArray folder = "    <folder id=\"t\" label=\"User@Example.com\" path=\"/t\"/>\n";
        const QByteArray desk = device(kMyID, QStringLiteral("desk"));
        QTest::newRow("folder found")
            << configWith(folder + desk) << kEmail << true << false
            << QStringList{"Tidewell folder exists. Initial setup already done."};
        // The local device, still named "desk", comes before the folder; the folder is still found
        // and no rename or restart follows.
        QTest::newRow("a name changed before the folder")
            << configWith(desk + folder) << kEmail << true << false
            << QStringList{"Tidewell folder exists. Initial setup already done."};
        QTest::newRow("a name changed, no folder")
            << configWith(partner + desk) << kEmail << false << true
            << QStringList{"Saving new config.xml", "Restarting corveld to load new config.xml"};
        // The local device already carries the email as its name, so nothing changes, nothing is
        // traced and no restart is asked.
        QTest::newRow("named already") << configWith(partner + device(kMyID, kEmail)) << kEmail
                                       << false << false << QStringList{};
        QTest::newRow("not signed in")
            << configWith(partner + desk) << QString() << false << false << QStringList{};
        QTest::newRow("not readable")
            << QByteArray("<configuration><device") << kEmail << false << false << QStringList{};
        // The file stays as it was, yet the daemon is asked to restart, as after a write.
        QTest::newRow("not written")
            << configWith(partner + desk) << QStringLiteral("user\x01@example.com") << false << true
            << QStringList{"Restarting corveld to load new config.xml"};
    }
    void thePartnerFolderCheck() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, email);
        QFETCH(bool, exists);
        QFETCH(bool, restart);
        QFETCH(QStringList, trace);
        QVERIFY(WriteFile(configPath(), xml));
        // The fixture lives across tests, so restarts are counted relative to this value.
        const int restarts = mFixture.daemon.restartCount();
        app()->TidewellDeviceID = kPartnerID;
        app()->emailAddress = email;

        app()->TidewellSetup();
        QCOMPARE(app()->TidewellFolderExists, exists);
        QCOMPARE(restartAsked(), restart);
        QCOMPARE(TraceTexts(), trace);
        if (restart) {
            mFixture.daemon.setConfigFile(configPath());  // the daemon that reads it at restart
        }
        // Gives the fixture time to handle any restart request before its count and config are
        // checked.
        QVERIFY(ServiceTestSupport::settle());
        QCOMPARE(mFixture.daemon.restartCount(), restarts + (restart ? 1 : 0));
        if (trace.contains(QStringLiteral("Saving new config.xml"))) {
            // The daemon read the renamed devices when it restarted; the partner kept its name.
            QStringList names;
            for (const QJsonValue& entry : mFixture.daemon.config()[u"devices"].toArray()) {
                names << entry[u"name"].toString();
            }
            QVERIFY(names.contains(QStringLiteral("Tidewell")));
            QVERIFY(names.contains(kEmail));
            QVERIFY(!names.contains(QStringLiteral("desk")));
        } else if (!restart) {
            // With no restart, the file must be byte for byte what was written, including the
            // unreadable one.
            QCOMPARE(ReadFile(configPath()), xml);
        }
    }

private:
    ServiceTestSupport::DaemonFixture mFixture;
    // Captured when the test object is built, before any test changes the variable.
    QByteArray mResources = qgetenv("CORVEL_RESOURCES_DIR");
    int mPauses = 0;
    int mFileAppearsAfterPause = -1;
};

CORVEL_APPLICATION_TEST_MAIN(PartnerSetupTest)
#include "tst_partnersetup.moc"
