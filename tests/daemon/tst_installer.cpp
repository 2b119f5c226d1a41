/*
 * Checks the daemon installer through its free functions and through DaemonInstaller. It covers
 * which settings file each build stage ships, and how CORVEL_DAEMON_NAME becomes a process name
 * and an executable under the daemon folder's bin/. It checks that InstallCorveld copies api.json
 * only into an existing folder that has no entry of that name, how version output is parsed and
 * compared, and what the macOS log-rotator plist and script copy produce. Every test shares
 * Platform::DaemonFolder(), which cleanup deletes after each test function. Tests that change
 * environment variables write the earlier values back before any comparison can abort them.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "daemon/daemoninstaller.h"
#include "platform/paths.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// Path where the installer is expected to put the settings file: api.json directly inside the
// daemon folder, whatever the build stage.
QString apiJsonPath() {
    return QDir(Platform::DaemonFolder()).filePath(QStringLiteral("api.json"));
}

}  // namespace

class InstallerTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so each test begins without the daemon folder; tests that
    // need it create it with mkpath.
    void cleanup() { QDir(Platform::DaemonFolder()).removeRecursively(); }

    // Only the stage "testing" maps to its own file; every other stage, including one the table
    // doesn't name such as "beta", falls back to the release file.
    void settingsFileOfStage_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("file");
        QTest::newRow("testing") << "testing"
                                 << "api-testing.json";
        QTest::newRow("release") << "release"
                                 << "api-release.json";
        QTest::newRow("any other stage") << "beta"
                                         << "api-release.json";
    }

    void settingsFileOfStage() {
        QFETCH(QString, stage);
        QFETCH(QString, file);
        QCOMPARE(DaemonInstaller::SettingsFileForStage(stage), file);
    }

    // A name from the environment names a file in bin/ and a process, nothing else.
    void daemonProgramName_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("name");
        // A null QByteArray marks the row where the variable is removed rather than set to an
        // empty value; the test function branches on isNull.
        QTest::newRow("unset") << QByteArray() << "corveld";
        QTest::newRow("a name of its own") << QByteArray("corveld-4194304") << "corveld-4194304";
        // "corveld-4194304" is 15 characters and is kept, while "corveld-41943040" is 16 and falls
        // back to the default, so the length limit lies between them.
        QTest::newRow("longer than a process name") << QByteArray("corveld-41943040") << "corveld";
        // A slash, a name made only of dots, a leading dot or a blank each send the result back to
        // "corveld" as a whole, not to a trimmed form of the setting.
        QTest::newRow("a path") << QByteArray("../../bin/sh") << "corveld";
        QTest::newRow("the parent folder") << QByteArray("..") << "corveld";
        QTest::newRow("a hidden file") << QByteArray(".corveld") << "corveld";
        QTest::newRow("a blank") << QByteArray("corv eld") << "corveld";
    }

    void daemonProgramName() {
        QFETCH(QByteArray, setting);
        QFETCH(QString, name);
        // Saved so the value the process had is written back before the QCOMPAREs, which may
        // return early on failure.
        const QByteArray own = qgetenv("CORVEL_DAEMON_NAME");
        if (setting.isNull()) {
            qunsetenv("CORVEL_DAEMON_NAME");
        } else {
            qputenv("CORVEL_DAEMON_NAME", setting);
        }
        // Both results are read while the variable holds the row's setting; the executable must
        // use the same fallback name as the process.
        const QString processName = CorveldProcessName();
        const QString executable = CorveldExecutablePath();
        qputenv("CORVEL_DAEMON_NAME", own);
        QCOMPARE(processName, name);
        QCOMPARE(executable, Platform::DaemonFolder() + QStringLiteral("/bin/") + name);
    }

    // Three calls trace the rule: with no folder InstallCorveld makes nothing, with an empty
    // folder it copies the stage's shipped file as api.json, and with an api.json already present
    // it leaves that content alone.
    void installsSettingsFileOnlyWhenMissing() {
        InstallCorveld();  // no daemon folder: nothing is made
        QVERIFY(!QFileInfo::exists(Platform::DaemonFolder()));

        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        InstallCorveld();
        const QByteArray shipped = TestSupport::ReadFile(Platform::ResourceFile(
            DaemonInstaller::SettingsFileForStage(DaemonInstaller::BuildStage())));
        // Keeps the next comparison from passing on two empty contents.
        QVERIFY(!shipped.isEmpty());
        QCOMPARE(TestSupport::ReadFile(apiJsonPath()), shipped);
        // api.json must be the only file, so the install leaves no temporary or extra files beside
        // it.
        QCOMPARE(QDir(Platform::DaemonFolder()).entryList(QDir::Files),
                 QStringList{QStringLiteral("api.json")});

        QVERIFY(TestSupport::WriteFile(apiJsonPath(), "{\"old\": true}"));
        InstallCorveld();
        QCOMPARE(TestSupport::ReadFile(apiJsonPath()), QByteArray("{\"old\": true}"));
    }

    // An installer that decided by existence alone would follow this link and create the target in
    // the temporary folder; the test requires the target to stay absent and api.json to remain a
    // symlink.
    void neverWritesThroughALinkedSettingsFile() {
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim.json"));
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        QVERIFY(QFile::link(victim, apiJsonPath()));  // dangling: "exists" would say no
        InstallCorveld();
        QVERIFY(!QFileInfo::exists(victim));
        QVERIFY(QFileInfo(apiJsonPath()).isSymLink());
    }

    void versionPattern_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("version");
        QTest::newRow("plain") << QByteArray("corveld v1.18.2\n") << "1.18.2";
        QTest::newRow("tab as the blank") << QByteArray("corveld\tv1.18.2") << "1.18.2";
        QTest::newRow("more after it") << QByteArray("corveld v1.18.2.7 linux-amd64\n") << "1.18.2";
        QTest::newRow("two parts") << QByteArray("corveld v1.18\n") << "";
        QTest::newRow("not at the start") << QByteArray("daemon corveld v1.18.2") << "";
        QTest::newRow("on a later line") << QByteArray("banner\ncorveld v1.18.2") << "";
        QTest::newRow("other letter case") << QByteArray("Corveld v1.18.2") << "";
        QTest::newRow("parts not joined by dots") << QByteArray("corveld v1.18-2") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void versionPattern() {
        QFETCH(QByteArray, output);
        QFETCH(QString, version);
        QCOMPARE(ParseCorveldVersion(output), version);
    }

    void newerVersion_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        QTest::newRow("parts compare as numbers") << "1.10.0"
                                                  << "1.9.9" << true;
        QTest::newRow("equal") << "1.2.3"
                               << "1.2.3" << false;
        QTest::newRow("older") << "1.2.3"
                               << "1.3.0" << false;
        QTest::newRow("third part decides") << "1.2.4"
                                            << "1.2.3" << true;
        QTest::newRow("first part decides") << "10.0.0"
                                            << "9.99.99" << true;
        QTest::newRow("too few parts") << "1.2"
                                       << "1.1.0" << false;
        QTest::newRow("too few parts in b") << "1.2.0"
                                            << "1.1" << false;
        QTest::newRow("fourth part ignored") << "1.2.3.9"
                                             << "1.2.3.1" << false;
        QTest::newRow("part that is no number") << "1.x.0"
                                                << "1.0.0" << false;
    }

    void newerVersion() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(DaemonInstaller().IsNewerVersion(a, b), newer);
    }

    // HOME points at a folder whose name holds an ampersand, so the plist must escape it as &amp;.
    // CORVEL_RESOURCES_DIR points at an empty temporary folder that later receives the shipped
    // script. The scope guard puts both variables back even when a check fails.
    void logRotatorOfMacOS() {
        QTemporaryDir home;
        QTemporaryDir resources;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldResources = qgetenv("CORVEL_RESOURCES_DIR");
        // HOME becomes the parent of this "A&B/Library" path, so the installer's Library folder
        // under HOME resolves to it.
        const QString library = home.filePath(QStringLiteral("A&B/Library"));
        qputenv("HOME", QFileInfo(library).path().toUtf8());
        qputenv("CORVEL_RESOURCES_DIR", resources.path().toUtf8());
        auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("CORVEL_RESOURCES_DIR", oldResources);
        });

        DaemonInstaller installer;
        installer.CreateLogRotatorPlistFile();
        const QString plist = QString::fromUtf8(TestSupport::ReadFile(
            library + QStringLiteral("/LaunchAgents/com.corvel.log-rotate.plist")));
        // The written file must match LogRotatorPlistText for the same Library path exactly; the
        // following checks pin parts of that text so the two can't drift together.
        QCOMPARE(plist, DaemonInstaller::LogRotatorPlistText(library));
        // The program argument is the log-rotate script under Application
        // Support/com.corvel.corveld/bin, with the & escaped.
        QVERIFY(plist.contains(QStringLiteral("\t\t<string>") + home.path() +
                               QStringLiteral("/A&amp;B/Library/Application Support/"
                                              "com.corvel.corveld/bin/log-rotate</string>\n")));
        QVERIFY(plist.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));
        QVERIFY(plist.endsWith(QStringLiteral("\t</dict>\n</dict>\n</plist>\n")));

        // An old script is replaced by the one the program ships.
        QVERIFY(TestSupport::WriteFile(resources.filePath(QStringLiteral("log-rotate")), "new"));
        // Built from the daemon folder's parent, where CopyLogRotator is expected to find
        // com.corvel.corveld/bin.
        const QString bin = Platform::DaemonFolder() + QStringLiteral("/../com.corvel.corveld/bin");
        QVERIFY(QDir().mkpath(bin));
        // Unlike api.json, an existing script must be overwritten with the shipped one.
        QVERIFY(TestSupport::WriteFile(bin + QStringLiteral("/log-rotate"), "old"));
        installer.CopyLogRotator();
        QCOMPARE(TestSupport::ReadFile(bin + QStringLiteral("/log-rotate")), QByteArray("new"));
    }
};

CORVEL_TEST_MAIN(InstallerTest)
#include "tst_installer.moc"
