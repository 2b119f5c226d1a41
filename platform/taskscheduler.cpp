/*
 * Registers recurring tasks as systemd user timers. A task name becomes a unit name, and the XML
 * definition is read for its command, an arguments flag and a daily interval. A service unit and a
 * timer unit are then written and enabled through systemctl --user. Current returns an installed
 * scheduler, or else one process-wide SystemdUserScheduler.
 */
#include "platform/taskscheduler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include "platform/processes.h"

namespace Platform {

namespace {

// Set by SetCurrent and not owned; the caller must keep it alive while it is installed.
TaskScheduler* gInstalled = nullptr;

// "corvel\log-rotate" becomes "corvel-log-rotate"; empty when the name holds a character
// a unit name cannot.
QString unitName(const QString& task) {
    QString unit = task;
    unit.replace(u'\\', u'-').replace(u'/', u'-');
    // Both separators have already become '-', so "a\b/c" becomes "a-b-c"; a space or a non-ASCII
    // letter then fails the pattern.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.:-]+$"));
    return allowed.match(unit).hasMatch() ? unit : QString();
}

struct Definition {
    QString command;
    bool daily = false;
    bool hasArguments = false;
};

Definition readDefinition(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    Definition definition;
    QXmlStreamReader xml(&file);
    // Every start element is matched by its local name wherever it sits, so nesting is not checked
    // and a later element of the same name overrides an earlier one.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto name = xml.name();
        if (name == u"Command") {
            definition.command = xml.readElementText();
        } else if (name == u"Arguments") {
            definition.hasArguments = !xml.readElementText().isEmpty();
        } else if (name == u"DaysInterval") {
            // Only exactly "1" after trimming counts as daily; "2" or a missing element leaves
            // daily false.
            definition.daily = xml.readElementText().trimmed() == u"1";
        }
    }
    // A malformed file gives an empty Definition, whose daily flag is false, so CreateTask refuses
    // it.
    if (xml.hasError()) {
        return {};
    }
    return definition;
}

// The command as one ExecStart argument: quoted, with backslashes and quotes escaped, and
// "%" and "$" doubled so systemd expands neither its %-codes nor variables inside a path.
// Empty when the path holds a control character, which a unit line cannot carry.
QString execArgument(const QString& path) {
    QString quoted = QStringLiteral("\"");
    // Each backslash or quote gets a backslash before it, and each % or $ is written twice; for
    // example /opt/a b/50%$x becomes "/opt/a b/50%%$$x" with the quotes.
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) {
            return {};
        }
        if (c == u'\\' || c == u'"') {
            quoted += u'\\';
        } else if (c == u'%' || c == u'$') {
            quoted += c;
        }
        quoted += c;
    }
    return quoted + u'"';
}

bool writeUnit(const QString& path, const QString& text) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier unit as it was.
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text.toUtf8());
    return file.commit();
}

}  // namespace

TaskScheduler& TaskScheduler::Current() {
    if (gInstalled) {
        return *gInstalled;
    }
    // Built on first use when no scheduler is installed, with the default systemctl and unit
    // folder.
    static SystemdUserScheduler system;
    return system;
}

void TaskScheduler::SetCurrent(TaskScheduler* scheduler) {
    gInstalled = scheduler;
}

SystemdUserScheduler::SystemdUserScheduler(QString systemctl, QString unitFolder)
    : mSystemctl(std::move(systemctl)), mUnitFolder(std::move(unitFolder)) {
    // Where the system names no config location the folder stays empty, and CreateTask then
    // refuses every task.
    if (mUnitFolder.isEmpty()) {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!config.isEmpty()) {
            mUnitFolder = QDir(config).filePath(QStringLiteral("systemd/user"));
        }
    }
}

bool SystemdUserScheduler::TaskExists(const QString& name) {
    const QString unit = unitName(name);
    // Asks about the timer unit, not the service; a name that makes no valid unit is reported
    // missing without running systemctl.
    return !unit.isEmpty() && runSystemctl({QStringLiteral("is-enabled"), QStringLiteral("--quiet"),
                                            unit + QStringLiteral(".timer")});
}

bool SystemdUserScheduler::CreateTask(const QString& name, const QString& definitionPath) {
    const QString unit = unitName(name);
    const Definition definition = readDefinition(definitionPath);
    const QString exec = execArgument(definition.command);
    // These checks need no system call. A bad name, no unit folder, a non-daily trigger, given
    // arguments, a relative or empty command, or a command holding a control character all end
    // here with false.
    if (unit.isEmpty() || mUnitFolder.isEmpty() || !definition.daily || definition.hasArguments ||
        !QDir::isAbsolutePath(definition.command) || exec.isEmpty()) {
        return false;
    }
    // Without a user manager nothing could run the units: leave no files behind.
    if (!runSystemctl({QStringLiteral("show-environment")})) {
        return false;
    }
    const QDir folder(mUnitFolder);
    if (!folder.mkpath(QStringLiteral("."))) {
        return false;
    }
    const QString service = QStringLiteral(
                                "[Unit]\n"
                                "Description=%1\n"
                                "\n"
                                "[Service]\n"
                                "Type=oneshot\n"
                                "ExecStart=%2\n")
                                .arg(unit, exec);
    const QString timer = QStringLiteral(
                              "[Unit]\n"
                              "Description=%1\n"
                              "\n"
                              "[Timer]\n"
                              "OnCalendar=daily\n"
                              "Persistent=true\n"
                              "\n"
                              "[Install]\n"
                              "WantedBy=timers.target\n")
                              .arg(unit);
    // Both files are written before daemon-reload makes the manager read them. Then enable --now
    // links the timer under timers.target and starts it at once. The first step that fails ends
    // the chain with false.
    return writeUnit(folder.filePath(unit + QStringLiteral(".service")), service) &&
           writeUnit(folder.filePath(unit + QStringLiteral(".timer")), timer) &&
           runSystemctl({QStringLiteral("daemon-reload")}) &&
           runSystemctl({QStringLiteral("enable"), QStringLiteral("--now"),
                         unit + QStringLiteral(".timer")});
}

bool SystemdUserScheduler::runSystemctl(const QStringList& arguments) const {
    // Every call gets --user prepended and the 15-second limit. Only a normal exit with status 0
    // counts, so a timeout, a crash or a systemctl that never starts all give false.
    const ProcessResult result =
        RunProcess(mSystemctl, QStringList{QStringLiteral("--user")} + arguments, kTimeLimitMs);
    return result.exitedNormally && result.exitCode == 0;
}

}  // namespace Platform
