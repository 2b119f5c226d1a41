#pragma once

#include <QByteArray>
#include <QString>

class QTimer;

namespace Corvel {

// The daemon's version as "corveld -version" last gave it; "" until asked.
extern QString corveldVersion;

// The name of the daemon's program file, and so of its process: "corveld", or the name
// that CORVEL_DAEMON_NAME gives when it is a plain file name the kernel keeps whole as a
// process name (up to 15 of the characters A-Z, a-z, 0-9, ".", "_" and "-", not starting
// with "."). Tests give their daemon a name of their own, so that a daemon running on the
// machine is never taken for theirs.
QString CorveldProcessName();

// <daemon folder>/bin/<CorveldProcessName()>, where the daemon is expected (the client
// does not install it); empty when the system names no data folder.
QString CorveldExecutablePath();

// The version at the very start of "corveld -version" output ("corveld v1.18.2" gives
// "1.18.2"); "" when the output does not begin that way.
QString ParseCorveldVersion(const QByteArray& output);

// Asks the installed daemon for its version and keeps it in corveldVersion. A missing
// executable leaves the value as it was; a run that fails, crashes, exits non-zero or
// outlasts its time limit clears it.
void GetCorveldVersion();

// Puts the daemon's settings file in place, and holds the operations of a macOS
// installation (a daily log rotation through a launch agent, version comparison) that
// nothing on this platform calls.
class DaemonInstaller {
public:
    virtual ~DaemonInstaller() = default;

    // Copies the stage's settings file into the folder as api.json unless one is there.
    virtual void CopyApiJson(const QString& folder);
    // Installs api.json into the daemon folder when that folder exists.
    virtual void CopyDaemon();
    virtual void CopyLogRotator();
    virtual void CreateLogRotatorPlistFile();
    // The version the executable at path reports; "" when it exits non-zero or says no
    // version. Throws IOException when it cannot be run or outlasts its time limit.
    virtual QString GetVersion(const QString& path);
    // True when version a ("1.10.0") is newer than b, comparing the first three parts as
    // numbers. False when either has fewer than three parts or one of them is no number.
    virtual bool IsNewerVersion(const QString& a, const QString& b);

    QString DaemonSourcePath() const;
    QString DaemonTargetPath() const;

    // The settings file a release stage ships: "testing" takes api-testing.json, every
    // other stage api-release.json.
    static QString SettingsFileForStage(const QString& stage);
    // The stage this program was built for.
    static QString BuildStage();

    // The launch agent's property list for a Library folder.
    static QString LogRotatorPlistText(const QString& libraryFolder);
};

// Start-up: installs the settings file.
void InstallCorveld();

// Starts the daemon unless a process named CorveldProcessName() runs, and makes the
// application's watchdog timer (App::LaunchCorveldTimer) the first time, which repeats
// this every 60 seconds.
void LaunchCorveld();
// The watchdog's action.
void LaunchCorveldFromTimer(QTimer* timer);

}  // namespace Corvel
