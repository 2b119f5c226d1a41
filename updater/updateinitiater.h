#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Zazi {

// A pending installation: the folder holding the unpacked new program and the name of its
// executable, set once the archive is unpacked. The installation is tied to the release of
// the object: when the last reference goes while ReplacementAppFolder names an existing
// folder, the replacement script is written beside the running executable and started.
// The script waits until this process has ended, backs up the installed files, copies the
// new ones in, and starts the new program with "--zazi-success <version>", or, when a step
// failed, restores the backup and starts the old one with "--zazi-fail".
//
// The holders are the update window and App::UpdateInitiater; a holder that lets go without
// wanting the installation calls Cancel first. Nothing leaves the destructor: a failure is
// shown ("Could not complete update - …") and the program goes on closing.
class UpdateInitiater {
public:
    UpdateInitiater() = default;
    UpdateInitiater(const UpdateInitiater&) = delete;
    UpdateInitiater& operator=(const UpdateInitiater&) = delete;
    ~UpdateInitiater();

    // Drops the installation: the release starts nothing.
    void Cancel() { ReplacementAppFolder.clear(); }

    QString ReplacementAppFolder;
    QString ReplacementExecutableName;

    // What the installation depends on besides the two fields; tests change it.
    struct Settings {
        // The process the script waits for; 0 means this one.
        qint64 processId = 0;
        // Passes of about a second the script waits for that process to end.
        int waitPasses = 10;
        // How long the program goes on before it removes the PID file, once the script runs.
        int startWaitMs = 1000;
        // Starts the script (/bin/sh and the script's path); empty: Platform::StartDetached.
        std::function<bool(const QString& program, const QStringList& arguments)> start;
    };
    static Settings& TestSettings();

    // The steps of the release, public for the tests of the script's text.
    //
    // The install step: writes and starts the script when armed; once per initiator.
    void RunScript();
    // The script for the running executable and the given folders and PID file; throws
    // ZaziException for a name that cannot be one file name.
    QString ScriptText(const QString& executable, const QString& tempFolder,
                       const QString& pidFile) const;
    // The names of the folder's entries, in listing order, but the one to leave out and
    // ".DS_Store" (any letter case).
    static QStringList GetManifest(const QString& folder, const QString& leaveOut);
    // The running version and the bitness: "2.0 (598)_64-bit".
    static QString GetAppVersionForScript();
    // Writes "zazi_updater.sh" into the folder, readable and runnable by this user alone;
    // the file's path, or empty after showing "Error writing script file: <code>".
    static QString SaveScript(const QString& text, const QString& folder);
    // The path without its trailing "/": "/" becomes empty, so "$APP_PARENT/name" stays
    // one "/".
    static QString ShellPathQuote(const QString& path);
    // The text as one word of the shell, between single quotes.
    static QString ShellQuote(const QString& text);

private:
    void RunScriptLinux(const QString& tempFolder, const QString& pidFile);
};

// True for one plain name of a file: not empty, not "." or "..", no "/", no NUL and no line
// end. Names from the update packet and from an unpacked archive become paths and script
// words; nothing else may.
bool IsPlainFileName(const QString& name);

}  // namespace Zazi
