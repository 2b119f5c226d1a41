/*
 * When the object is destroyed with a replacement folder set, writes a shell script that replaces
 * the installed program with the new one and starts it detached. RunScript makes a fresh temp
 * folder beside the executable and a PID file holding this process's id. ScriptText fills the
 * template's placeholders with single-quoted values, plus one backup line per manifest entry.
 * SaveScript writes the script readable, writable and runnable by the owner only, and
 * RunScriptLinux starts it with /bin/sh. TestSettings, one shared instance, can replace the
 * starter, the process id, the wait count and the pause after starting.
 */
#include "updater/updateinitiater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include "core/app.h"
#include "core/secrets.h"
#include "platform/processes.h"
#include "updater/fileutils.h"
#include "updater/versions.h"
#include "updater/zaziexception.h"

namespace Zazi {

namespace {

// The script is saved under this name inside the temp folder, which the script deletes when it
// ends.
const QString kScriptName = QStringLiteral("zazi_updater.sh");

// Every value enters the script as one single-quoted word, put in by one pass over the
// template, so a value that looks like a placeholder or holds shell syntax stays text.
// The steps and their log lines are those of the installation every version of the
// program writes; the log lines stand between double quotes, the error line alone does not.
constexpr char16_t kTemplate[] =
    uR"SCRIPT(#!/bin/sh
# Replaces the installed program by the unpacked new version once the program has quit,
# keeping a backup of what it replaces until the new files are in, and starts the new
# program, or the old one again when a step failed. Written and started by the program
# as it quit; removes its own folder when it is done.

APP_NAME=@@APP_NAME@@
APP_PARENT=@@APP_PARENT@@
APP_VERSION=@@APP_VERSION@@
NEW_APP_NAME=@@NEW_APP_NAME@@
NEW_APP_PARENT=@@NEW_APP_PARENT@@
TEMP_FOLDER_PATH=@@TEMP_FOLDER@@
DECOMPRESSED_FOLDER_PATH=@@DECOMPRESSED_FOLDER@@
PID_FILE=@@PID_FILE_PATH@@
APP_PID=@@APP_PID@@
WAIT_PASSES=@@WAIT_PASSES@@

TODAY_DATE=$(date '+%Y-%m-%d %H:%M:%S')
APP_PATH="$APP_PARENT/$APP_NAME"
BACKUP_PARENT="$APP_PATH-$(date '+%Y%m%d%H%M%S')"
LOGGER="$APP_PARENT/$NEW_APP_NAME Update Log.txt"

log() {
    printf '"%s"\n' "$1" >> "$LOGGER" 2>&1
}

# Runs one command of the replacement into the log; a failure is logged with its exit code
# and stops the steps that follow (PROCEED=0).
step() {
    "$@" >> "$LOGGER" 2>&1
    CODE=$?
    if [ "$CODE" -ne 0 ]; then
        log "...FAILED! (Error $CODE)"
        PROCEED=0
        return 1
    fi
    log "...confirmed"
}

cd "$TEMP_FOLDER_PATH" || exit 1
log "STARTED ON $TODAY_DATE"

# The program removes its PID file once the script runs; it has ended when its process
# is gone too.
PASS=1
while [ -e "$PID_FILE" ] || kill -0 "$APP_PID" 2>/dev/null; do
    sleep 1
    if [ "$PASS" -ge "$WAIT_PASSES" ]; then
        echo 'ERROR: Could not update app, it never quit' >> "$LOGGER" 2>&1
        exit 1
    fi
    PASS=$((PASS + 1))
done

mkdir "$BACKUP_PARENT" >> "$LOGGER" 2>&1
PROCEED=1
log "Copying items to backup $BACKUP_PARENT"

# Copies one entry of the application folder that the new version brings too.
backup_item() {
    THIS_ITEM=$1
    THIS_PATH="$APP_PARENT/$THIS_ITEM"
    log "Looking for item $THIS_PATH"
    if [ ! -e "$THIS_PATH" ]; then
        log "...not found as file, trying as directory"
        if [ ! -d "$THIS_PATH" ]; then
            log "...NOT FOUND!"
            return 0
        fi
    fi
    log "...found, copying"
    step cp -Rp "$THIS_PATH" "$BACKUP_PARENT/"
}

@@BACKUP_ITEMS@@
if [ "$PROCEED" = 1 ]; then
    log "Moving the executable $APP_NAME to backup"
    step mv "$APP_PATH" "$BACKUP_PARENT/"
fi

if [ "$PROCEED" = 1 ]; then
    log "All items moved to backup"
fi

if [ "$PROCEED" = 1 ]; then
    log "Copying files from $NEW_APP_PARENT to folder $APP_PARENT"
    step cp -Rp "$NEW_APP_PARENT/." "$APP_PARENT/"
fi

if [ "$PROCEED" = 1 ]; then
    log "Removing backup"
    rm -rf "$BACKUP_PARENT" >> "$LOGGER" 2>&1
    log "Removing decompressed folder"
    rm -rf "$DECOMPRESSED_FOLDER_PATH" >> "$LOGGER" 2>&1
    log "Launching new app"
    cd "$APP_PARENT/" || cd /
    "$APP_PARENT/$NEW_APP_NAME" --zazi-success "$APP_VERSION" </dev/null >/dev/null 2>&1 &
else
    log "Attempting to restore old application"
    if cp -Rp "$BACKUP_PARENT/." "$APP_PARENT/" >> "$LOGGER" 2>&1; then
        rm -rf "$BACKUP_PARENT" >> "$LOGGER" 2>&1
    fi
    log "Launching old app"
    cd "$APP_PARENT/" || cd /
    "$APP_PATH" --zazi-fail </dev/null >/dev/null 2>&1 &
fi

log "Removing temp folder"
rm -rf "$TEMP_FOLDER_PATH" >> "$LOGGER" 2>&1
)SCRIPT";

// For example, Location("RunScript") gives "Zazi.UpdateInitiater.RunScript".
QString Location(const char* method) {
    return QStringLiteral("Zazi.UpdateInitiater.") + QLatin1String(method);
}

// Every name that enters the script passes through here: the running executable, the replacement
// executable and each manifest entry. The thrown location says RunScript even when ScriptText is
// the caller.
void RequirePlainName(const QString& name) {
    if (!IsPlainFileName(name)) {
        throw ZaziException(
            QStringLiteral("\"") + name + QStringLiteral("\" cannot be the name of a file"),
            Location("RunScript"));
    }
}

// Without an App, or when ShowInfo throws, the text goes to the debug log instead.
void ShowMessage(const QString& text) {
    if (App* app = App::instance()) {
        try {
            app->ShowInfo(text);
            return;
        } catch (...) {
            // No one shows messages (a tool without a presenter): the log keeps it.
        }
    }
    Corvel::WriteDebugLine(text);
}

}  // namespace

bool IsPlainFileName(const QString& name) {
    // Rejects empty names, "." and "..", and any name holding a slash, NUL, CR, LF, U+2028 or
    // U+2029. Spaces and quotes pass, because ShellQuote puts every name between single quotes.
    static const QRegularExpression forbidden(QStringLiteral("[/\\x{0}\\r\\n\\x{2028}\\x{2029}]"));
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(forbidden);
}

UpdateInitiater::Settings& UpdateInitiater::TestSettings() {
    // One instance for the whole process. ScriptText and RunScriptLinux fall back when it is
    // unset: no start function means Platform::StartDetached, a processId of 0 or less means the
    // real PID, waitPasses below 1 counts as 1, and a negative startWaitMs as 0.
    static Settings settings;
    return settings;
}

UpdateInitiater::~UpdateInitiater() {
    try {
        RunScript();
    } catch (...) {
        // RunScript reports its own failures; nothing may leave a destructor.
    }
}

void UpdateInitiater::RunScript() {
    // Clearing the field makes a second call do nothing as well, for example when the destructor
    // follows an explicit call.
    if (ReplacementAppFolder.isEmpty() || !QFileInfo(ReplacementAppFolder).isDir()) {
        ReplacementAppFolder.clear();
        return;
    }
    QString pidFile;
    try {
        const QFileInfo executable(TrueExecutableFile());
        // For an executable named Prog, this is "Prog-tempfolder" in the same directory. It is
        // deleted and made again, so no file from an earlier try is left in it.
        const QString tempFolder =
            executable.dir().filePath(executable.fileName() + QStringLiteral("-tempfolder"));
        DeleteRecursive(tempFolder);
        QDir().mkdir(tempFolder);

        // The script waits for this file to go; the PID in it names the process to outlive.
        QTemporaryFile pid(QDir::temp().filePath(QStringLiteral("zazi-pid-XXXXXX")));
        // Keeps the file after the QTemporaryFile object goes out of scope, so the script can
        // watch it; RunScript removes it itself at the end.
        pid.setAutoRemove(false);
        if (!pid.open()) {
            throw ZaziException(QStringLiteral("No PID file could be made: ") + pid.errorString(),
                                Location("RunScript"));
        }
        pidFile = pid.fileName();
        // The PID is written as decimal digits, with no line break.
        pid.write(QByteArray::number(QCoreApplication::applicationPid()));
        pid.close();

        RunScriptLinux(tempFolder, pidFile);
    } catch (const Corvel::RuntimeException& error) {
        ShowMessage(QStringLiteral("Could not complete update - ") + error.Message());
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("Could not complete update - ") +
                    QString::fromLocal8Bit(error.what()));
    }
    // Runs on success and failure alike. Once the script is started, removing the file leaves the
    // process's own exit as the script's only remaining wait.
    if (!pidFile.isEmpty()) {
        QFile::remove(pidFile);
    }
}

void UpdateInitiater::RunScriptLinux(const QString& tempFolder, const QString& pidFile) {
    // An empty path means SaveScript has already shown its error, so nothing is started and
    // nothing is thrown.
    const QString script =
        SaveScript(ScriptText(TrueExecutableFile(), tempFolder, pidFile), tempFolder);
    if (script.isEmpty()) {
        return;
    }
    const QString shell = QStringLiteral("/bin/sh");
    // The script is given to /bin/sh as an argument, so the shell runs it even without its execute
    // bit.
    const QStringList arguments{script};
    const Settings& settings = TestSettings();
    const bool started = settings.start ? settings.start(shell, arguments)
                                        : Platform::StartDetached(shell, arguments);
    if (!started) {
        throw ZaziException(QStringLiteral("The update script could not be started"),
                            Location("RunScriptLinux"));
    }
    // Lets the script settle before the program goes on ending; the script itself waits
    // until the process is gone.
    QThread::msleep(static_cast<unsigned long>(std::max(0, settings.startWaitMs)));
}

QString UpdateInitiater::ScriptText(const QString& executable, const QString& tempFolder,
                                    const QString& pidFile) const {
    const QFileInfo running(executable);
    // The names are checked before any text is built, so a bad name throws and no script is
    // written.
    RequirePlainName(running.fileName());
    RequirePlainName(ReplacementExecutableName);
    // Trailing slashes are removed first, so absolutePath below gives the parent folder:
    // "…/unpacked/New/" gives "…/unpacked", the folder the script deletes as the decompressed one.
    const QString newParent = ShellPathQuote(ReplacementAppFolder);
    const Settings& settings = TestSettings();
    const qint64 pid =
        settings.processId > 0 ? settings.processId : QCoreApplication::applicationPid();

    QString backupItems;
    // Each top-level entry of the new folder, except the replacement executable, gets a backup
    // line guarded by PROCEED, so only what the new version brings is backed up. The running
    // executable is moved by the template's own step.
    for (const QString& name : GetManifest(ReplacementAppFolder, ReplacementExecutableName)) {
        RequirePlainName(name);
        backupItems +=
            QStringLiteral("[ \"$PROCEED\" = 1 ] && backup_item ") + ShellQuote(name) + u'\n';
    }
    // Every value except BACKUP_ITEMS is one single-quoted word; BACKUP_ITEMS is already script
    // lines, whose names were quoted in the loop above.
    const QHash<QString, QString> values{
        {QStringLiteral("APP_NAME"), ShellQuote(running.fileName())},
        {QStringLiteral("APP_PARENT"), ShellQuote(ShellPathQuote(running.absolutePath()))},
        {QStringLiteral("APP_VERSION"), ShellQuote(GetAppVersionForScript())},
        {QStringLiteral("NEW_APP_NAME"), ShellQuote(ReplacementExecutableName)},
        {QStringLiteral("NEW_APP_PARENT"), ShellQuote(newParent)},
        {QStringLiteral("TEMP_FOLDER"), ShellQuote(ShellPathQuote(tempFolder))},
        {QStringLiteral("DECOMPRESSED_FOLDER"),
         ShellQuote(ShellPathQuote(QFileInfo(newParent).absolutePath()))},
        {QStringLiteral("PID_FILE_PATH"), ShellQuote(ShellPathQuote(pidFile))},
        {QStringLiteral("APP_PID"), ShellQuote(QString::number(pid))},
        {QStringLiteral("WAIT_PASSES"),
         ShellQuote(QString::number(std::max(1, settings.waitPasses)))},
        {QStringLiteral("BACKUP_ITEMS"), backupItems},
    };

    // A placeholder whose name is not in values becomes empty text, because QHash::value returns a
    // default QString.
    static const QRegularExpression placeholder(QStringLiteral("@@([A-Z_]+)@@"));
    const QString text = QString::fromUtf16(kTemplate);
    QString script;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the template text between the end of the last placeholder and the start of this
        // one, unchanged.
        script += QStringView(text).mid(done, match.capturedStart() - done);
        script += values.value(match.captured(1));
        done = match.capturedEnd();
    }
    script += QStringView(text).mid(done);
    return script;
}

QStringList UpdateInitiater::GetManifest(const QString& folder, const QString& leaveOut) {
    QStringList names;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : entries) {
        // Both comparisons ignore letter case, so "prog" leaves out an entry named "Prog", and
        // ".ds_store" is dropped too.
        if (name.compare(leaveOut, Qt::CaseInsensitive) != 0 &&
            name.compare(u".DS_Store", Qt::CaseInsensitive) != 0) {
            names << name;
        }
    }
    return names;
}

QString UpdateInitiater::GetAppVersionForScript() {
    // The "_64-bit" suffix is added in every build: a version string "2.1" becomes "2.1_64-bit".
    return AppVersionString() + QStringLiteral("_64-bit");
}

QString UpdateInitiater::SaveScript(const QString& text, const QString& folder) {
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write never
    // leaves a partial script under kScriptName.
    QSaveFile file(QDir(folder).filePath(kScriptName));
    // Read, write and execute for the owner alone (mode 0700).
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit() ||
        !QFile::setPermissions(file.fileName(), ownerOnly)) {
        // When only setPermissions failed after a successful commit, file.error() is NoError, so
        // WriteError is reported instead.
        const int code =
            file.error() == QFileDevice::NoError ? int(QFileDevice::WriteError) : int(file.error());
        file.cancelWriting();
        ShowMessage(QStringLiteral("Error writing script file: ") + QString::number(code));
        return {};
    }
    return file.fileName();
}

QString UpdateInitiater::ShellPathQuote(const QString& path) {
    // Converts separators and removes trailing slashes, and nothing more: "/a/b//" becomes "/a/b",
    // and "/" becomes empty. ShellQuote does the quoting.
    QString trimmed = QDir::toNativeSeparators(path);
    while (trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    return trimmed;
}

QString UpdateInitiater::ShellQuote(const QString& text) {
    QString quoted = text;
    // Each embedded quote closes the quoted word, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

}  // namespace Zazi
