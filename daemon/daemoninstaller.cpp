/*
 * Locates, queries, provisions and keeps running the corveld daemon. CorveldProcessName and
 * CorveldExecutablePath pick the program under the daemon folder; an environment override is
 * accepted only for plain names the process table can hold. queryVersion runs the program with
 * -version under a timeout, and ParseCorveldVersion takes the x.y.z number from its output.
 * DaemonInstaller copies the stage's api.json into an existing daemon folder, installs the
 * log-rotate script and its launch agent, and compares versions. LaunchCorveld starts the daemon
 * when it is not running and, on its first call with an application object, creates a one-minute
 * timer that calls it again.
 */
#include "daemon/daemoninstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "daemon/daemonaddress.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/processes.h"

#ifndef CORVEL_STAGE
// A build with no stage defined counts as testing, which makes SettingsFileForStage choose
// api-testing.json.
#define CORVEL_STAGE "testing"
#endif

namespace Corvel {

// Set by GetCorveldVersion. It stays unchanged when no executable exists and becomes "" when the
// query fails or the output holds no version.
QString corveldVersion;

namespace {

constexpr auto kDaemonProcessName = "corveld";
// The kernel keeps 15 bytes of a process name; a longer one would never be found running.
constexpr qsizetype kProcessNameLimit = 15;
constexpr int kWatchdogPeriodMs = 60000;
// The version query runs while the GUI waits; a daemon that hangs must not hang us.
constexpr int kVersionTimeoutMs = 5000;
// Bounds the launchctl load, so a stuck load cannot hold the caller.
constexpr int kLaunchctlTimeoutMs = 10000;

// Joins the context, the CR() separator, "Error number: " and the number, then " - " and the
// message into one trace entry.
QString ioFailureText(const QString& context, qint64 number, const QString& message) {
    return context + CR() + QStringLiteral("Error number: ") + QString::number(number) +
           QStringLiteral(" - ") + message;
}

}  // namespace

QString CorveldProcessName() {
    // A name must start with a letter, digit, "_" or "-", and may then also hold "."; so "../x",
    // ".x" and "a b" are rejected.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    const QString name = qEnvironmentVariable("CORVEL_DAEMON_NAME");
    // An empty, over-long or non-plain override falls back to "corveld"; for example, a
    // 16-character name fails the 15-byte limit.
    if (name.isEmpty() || name.size() > kProcessNameLimit || !plainName.match(name).hasMatch()) {
        return QLatin1String(kDaemonProcessName);
    }
    return name;
}

QString CorveldExecutablePath() {
    const QString folder = Platform::DaemonFolder();
    // With no daemon folder the result is "", which callers test for; otherwise the program sits
    // in bin/ under the folder.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/bin/") + CorveldProcessName();
}

QString ParseCorveldVersion(const QByteArray& output) {
    static const QRegularExpression pattern(
        QStringLiteral("(?<=^corveld\\sv)([0-9]+\\.[0-9]+\\.[0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(output));
    return match.hasMatch() ? match.captured(1) : QString();
}

namespace {

// The version, "" for a non-zero exit code; nullopt when the program could not be run to
// its end.
std::optional<QString> queryVersion(const QString& executable) {
    const Platform::ProcessResult result =
        Platform::RunProcess(executable, {QStringLiteral("-version")}, kVersionTimeoutMs);
    // A program that never started, or was stopped at the timeout, gives nullopt. GetVersion turns
    // that into an exception, and GetCorveldVersion into "".
    if (!result.started || result.timedOut) {
        return std::nullopt;
    }
    // A crash or non-zero exit did run to its end, so it gives "" rather than nullopt.
    if (!result.exitedNormally || result.exitCode != 0) {
        return QString();
    }
    return ParseCorveldVersion(result.standardOutput);
}

}  // namespace

void GetCorveldVersion() {
    const QString executable = CorveldExecutablePath();
    // Without an executable file, the previous corveldVersion is kept.
    if (executable.isEmpty() || !QFileInfo(executable).isFile()) {
        return;
    }
    corveldVersion = queryVersion(executable).value_or(QString());
}

QString DaemonInstaller::SettingsFileForStage(const QString& stage) {
    // Any stage other than exactly "testing" uses the release settings.
    return stage == QLatin1String("testing") ? QStringLiteral("api-testing.json")
                                             : QStringLiteral("api-release.json");
}

QString DaemonInstaller::BuildStage() {
    return QStringLiteral(CORVEL_STAGE);
}

void DaemonInstaller::CopyApiJson(const QString& folder) {
    const QString target = QDir(folder).filePath(QStringLiteral("api.json"));
    // A link is left alone too: the daemon folder is not ours to write through.
    if (QFileInfo::exists(target) || Platform::IsSymbolicLink(target)) {
        return;
    }
    // The source is the build stage's settings file in the resources; an unreadable source or a
    // read error copies nothing.
    QFile source(Platform::ResourceFile(SettingsFileForStage(BuildStage())));
    if (!source.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray content = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        return;
    }
    // Written aside and renamed into place, so the daemon never reads half a file and a
    // failure leaves nothing behind.
    QSaveFile copy(target);
    if (copy.open(QIODevice::WriteOnly) && copy.write(content) == content.size()) {
        // commit's result is not checked. A failed rename leaves api.json absent, so a later call
        // tries again.
        copy.commit();
    }
}

void DaemonInstaller::CopyDaemon() {
    const QString folder = Platform::DaemonFolder();
    if (folder.isEmpty()) {
        // Built only to format the log entry; nothing is thrown.
        const NilObjectException error(QStringLiteral("The system names no data folder"));
        LogWhenReady(
            ExceptionDetails(
                QStringLiteral("NilObjectException building path to corveld support folder"),
                error),
            LogLevels::Notice);
        return;
    }
    // The daemon folder is never created here; api.json is written only into a folder that already
    // exists.
    if (QFileInfo(folder).isDir()) {
        CopyApiJson(folder);
    }
}

QString DaemonInstaller::GetVersion(const QString& path) {
    const std::optional<QString> version = queryVersion(path);
    if (!version) {
        // Not being able to run the program is an error here, while a non-zero exit still returns
        // "".
        throw IOException(QStringLiteral("Could not run ") + path + QStringLiteral(" -version"));
    }
    return *version;
}

bool DaemonInstaller::IsNewerVersion(const QString& a, const QString& b) {
    const QStringList partsA = a.split(u'.');
    const QStringList partsB = b.split(u'.');
    if (partsA.size() < 3 || partsB.size() < 3) {
        return false;
    }
    for (qsizetype i = 0; i < 3; ++i) {
        bool okA = false;
        bool okB = false;
        const qint64 numberA = partsA.at(i).toLongLong(&okA);
        const qint64 numberB = partsB.at(i).toLongLong(&okB);
        if (!okA || !okB) {
            return false;
        }
        if (numberA != numberB) {
            return numberA > numberB;
        }
    }
    // Equal versions are not newer.
    return false;
}

QString DaemonInstaller::DaemonSourcePath() const {
    return QDir::toNativeSeparators(Platform::ResourceFile(QStringLiteral("corveld")));
}

QString DaemonInstaller::DaemonTargetPath() const {
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return QDir::toNativeSeparators(applications + QStringLiteral("/corvel/corveld/corveld"));
}

void DaemonInstaller::CopyLogRotator() {
    const QString source = Platform::ResourceFile(QStringLiteral("log-rotate"));
    const QString folder = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/com.corvel.corveld/bin"));
    const QString target = QDir(folder).filePath(QStringLiteral("log-rotate"));

    QFile old(target);
    // A dangling link is removed too. A failed removal is only traced, and QFile::copy then
    // refuses, because the target still exists.
    if ((old.exists() || Platform::IsSymbolicLink(target)) && !old.remove()) {
        Trace(ioFailureText(
            QStringLiteral("IOException when deleting old log-rotate script in ") + folder,
            old.error(), old.errorString()));
    }
    QFile script(source);
    // The bin folder is not created here; when it is missing the copy fails and only a trace
    // records it.
    if (!script.copy(target)) {
        Trace(
            ioFailureText(QStringLiteral("IOException when copying log-rotate script to ") + folder,
                          script.error(), script.errorString()));
    }
}

QString DaemonInstaller::LogRotatorPlistText(const QString& libraryFolder) {
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>Label</key>\n"
        "\t<string>com.corvel.log-rotate</string>\n"
        "\t<key>ProgramArguments</key>\n"
        "\t<array>\n"
        "\t\t<string>~/Library/Application Support/com.corvel.corveld/bin/log-rotate</string>\n"
        "\t</array>\n"
        "\t<key>StartCalendarInterval</key>\n"
        "\t<dict>\n"
        "\t\t<key>Hour</key>\n"
        "\t\t<integer>0</integer>\n"
        "\t\t<key>Minute</key>\n"
        "\t\t<integer>0</integer>\n"
        "\t</dict>\n"
        "</dict>\n"
        "</plist>\n");
    // A folder name may hold "&" or "<", which would break the document.
    return text.replace(QStringLiteral("~/Library"),
                        QDir::toNativeSeparators(libraryFolder).toHtmlEscaped());
}

void DaemonInstaller::CreateLogRotatorPlistFile() {
    const QString library = QDir::homePath() + QStringLiteral("/Library");
    const QString agents = library + QStringLiteral("/LaunchAgents");
    // mkpath succeeds when the folder already exists, so only a real failure stops here.
    if (!QDir().mkpath(agents)) {
        Trace(ioFailureText(
            QStringLiteral("IOException when trying to create LaunchAgents folder "),
            QFileDevice::WriteError, QStringLiteral("The folder could not be created: ") + agents));
        return;
    }
    const QString path =
        QDir::toNativeSeparators(agents + QStringLiteral("/com.corvel.log-rotate.plist"));
    // Written aside and renamed on commit, so launchctl never loads a partly written plist.
    QSaveFile file(path);
    const QByteArray text = LogRotatorPlistText(library).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        Trace(ioFailureText(
            QStringLiteral(
                "IOException when trying to create log-rotator LaunchAgents plist file "),
            file.error(), file.errorString()));
        return;
    }
    const Platform::ProcessResult result = Platform::RunProcess(
        QStringLiteral("launchctl"), {QStringLiteral("load"), QStringLiteral("-w"), path},
        kLaunchctlTimeoutMs);
    // Any launchctl failure, the timeout included, is only traced, and the plist file stays in
    // place.
    if (!result.started || result.timedOut || !result.exitedNormally || result.exitCode != 0) {
        Trace(QStringLiteral("Error trying to load log-rotator LaunchAgents plist file ") + CR() +
              path);
    }
}

void InstallCorveld() {
    // Runs CopyDaemon on a temporary installer, which writes api.json into an existing daemon
    // folder.
    DaemonInstaller().CopyDaemon();
}

void LaunchCorveld() {
    const QString executable = CorveldExecutablePath();
    // The running check is by process name, so any process with that name counts and no second
    // copy is started.
    if (!executable.isEmpty() && !Platform::IsProcessRunning(CorveldProcessName())) {
        Platform::StartDetached(executable);  // a failure waits for the next check
    }
    App* app = corvelApp;
    // With no application object, or a timer already stored, no new timer is made; so repeated
    // calls, the timer's own included, never stack timers.
    if (!app || app->LaunchCorveldTimer) {
        return;
    }
    // Owned by the application and never stopped: a daemon that ends is started again
    // within a minute for as long as the client runs.
    auto* timer = new QTimer(app);
    timer->setInterval(kWatchdogPeriodMs);
    timer->setSingleShot(false);
    // LaunchCorveldFromTimer ignores the timer and reruns LaunchCorveld, whose stored-timer check
    // then returns before making another.
    QObject::connect(timer, &QTimer::timeout, app, [timer] { LaunchCorveldFromTimer(timer); });
    // Stored before start, so every later LaunchCorveld call sees it.
    app->LaunchCorveldTimer = timer;
    timer->start();
}

void LaunchCorveldFromTimer(QTimer*) {
    LaunchCorveld();
}

}  // namespace Corvel
