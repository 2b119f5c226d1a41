#pragma once

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTextStream>
#include <QUrl>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/alerts.h"
#include "core/logger.h"
#include "core/quitwork.h"

class ActivityTracker;
class AppData;
class DeviceInvite;
class FolderInvite;
class FolderStatusWindowInterface;
class QTimer;
class QWidget;

namespace Corvel {
class Configuration;
class Device;
class EventItem;
}  // namespace Corvel

namespace Platform {
class SingleInstance;
}  // namespace Platform

namespace Zazi {
class UpdateChecker;
class UpdateInitiater;
}  // namespace Zazi

// A window that may refuse the program's quit: asked, with appQuitting true, before
// IsClosing is set. The main window asks the user here.
class QuitQuestion {
public:
    virtual ~QuitQuestion() = default;
    // True refuses the close (of the window alone when appQuitting is false).
    virtual bool Event_CancelClose(bool appQuitting) = 0;
};

// The application object, reached from every layer through corvelApp. It holds the
// state that all windows and services share. The executable derives from it and
// extends the start-up in Event_Open; the layers below reach the members they need here.
class App : public QApplication {
    Q_OBJECT

public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();
    // False while there is no App (tools and tests built on a plain QCoreApplication).
    static bool isClosing();

    // Version of this build, and when it was built (the executable fills that in).
    static constexpr qint64 MajorVersion = 2;
    static constexpr qint64 MinorVersion = 0;
    static constexpr qint64 BugVersion = 0;
    static constexpr qint64 NonReleaseVersion = 598;
    QDateTime BuildDateTime;
    enum Stage : qint64 { Development = 0, Alpha = 1, Beta = 2, Final = 3 };
    Stage StageCode = Final;
    // "2.0.0"; a build in the development stage adds the non-release number, "2.0.0.598".
    QString fullVersionString() const;

    // Where the report of an unhandled exception is mailed: addresses joined by "; ".
    QString reportAddresses = QStringLiteral("support@corvel.example");

    // Set once a quit is decided (no window refused it); from then on nothing is logged,
    // polled or notified.
    bool IsClosing = false;

    Corvel::Logger* logging = nullptr;
    QTextStream* traceLogFile = nullptr;
    bool tracingOn = false;

    // The daemon configuration the folder records and windows work on.
    Corvel::Configuration* config = nullptr;

    // The daemon folder ($XDG_DATA_HOME/corveld), remembered once a look-up has found it
    // existing; empty while it does not exist, so the next call looks again.
    QString supportFolder();
    // Always "corveld", whatever was set; nothing reads it.
    QString supportFolderName();
    void setSupportFolderName(const QString& name);

    // The partner edition. The partner's device ID (from the resource "twdevid"), empty when
    // that holds no valid ID; whether a folder labelled with emailAddress is known to be in
    // the daemon's config.xml.
    QString TidewellDeviceID;
    bool TidewellFolderExists = false;
    // The partner device, made by the partner device setup at start-up; empty until then,
    // and for good when the partner's ID is not valid. A configuration read with exactly
    // one device gets it as the second.
    std::shared_ptr<Corvel::Device> initialDevice;

    // Whether the system shows its dark appearance: the window palette is dark. Read at
    // start-up and again whenever the application's palette changes (Event_AppearanceChanged,
    // which then emits AppearanceChanged for windows that redraw at once).
    bool InDarkMode = false;
    static bool SystemInDarkMode();

    // The activity tracker, set by the program's start-up once the login window has closed;
    // empty before that and in tools and tests of the lower layers.
    ActivityTracker* Activity() const;
    ActivityTracker* mActivity = nullptr;

    // The application data store, made and loaded from appdata.json on first use; a file that
    // cannot be read throws from here, and the next call tries again.
    AppData& Data();
    void SetData(std::unique_ptr<AppData> data);

    // The updater's state: its settings, the running check, the pending install (released
    // at close, which starts the replacement script when one is pending), diagnostics, and
    // the folder of its preferences. updateConfig holds the entries of updateconfig.txt once
    // loaded (once per run); none until then. zaziDebug shows the updater's diagnostic texts
    // in message boxes; nothing sets it.
    std::optional<QMap<QString, QString>> updateConfig;
    std::shared_ptr<Zazi::UpdateChecker> updater;
    std::shared_ptr<Zazi::UpdateInitiater> UpdateInitiater;
    bool zaziDebug = false;
    QString mPrefFolder;

    // The daemon watchdog, made by the first launch check and kept for the whole run.
    QTimer* LaunchCorveldTimer = nullptr;

    // The e-mail address the user typed on the hosted sign-in page; empty until the user
    // has left that field, and for the whole run when the login window was closed first.
    QString emailAddress;

    // --- Shared with the windows and lists of the layers above. ---

    // Pending invites in order of first arrival, from the daemon's rejection events; kept in
    // memory only, pruned by the invite lists. Types: ui/common/invites.h.
    QList<std::shared_ptr<DeviceInvite>> DeviceInvites;
    QList<std::shared_ptr<FolderInvite>> FolderInvites;
    // The open folder status windows (ui/common/folderstatuswindowinterface.h): each adds
    // itself when made and removes itself when it closes.
    QList<FolderStatusWindowInterface*> FolderStatusWindows;
    // Whether the preferences window offers its advanced panels: set from the Shift key
    // each time the preferences are chosen.
    bool advancedPrefsAvailable = false;
    // The developer event watcher, made only when the environment asks for it
    // (CorvelApplication::OpenEventWatcherWhenAsked); null otherwise.
    QPointer<QWidget> eventWatcher;

    // --- Operations of the application shell for the layers below. The program's
    // application object implements them; App alone does nothing in any of them. ---

    // The activity tracker hands over every DeviceRejected, FolderRejected and
    // FolderCompletion event, once, in arrival order: the invite arrays are made and
    // refreshed from the first two, the folder status windows of the folder get the third.
    virtual void HandleDeviceInvite(const Corvel::EventItem& event);
    virtual void HandleFolderInvite(const Corvel::EventItem& event);
    virtual void HandleFolderCompletionEvent(const Corvel::EventItem& event);
    // Remove the pending invite of a device, or of a folder and the device offering it.
    virtual void DeleteDeviceInvite(const QString& deviceID);
    virtual void DeleteFolderInvite(const QString& folderID, const QString& deviceID);
    // The invite lists' accept: the add window for the invite, modally, or for a folder that
    // exists here the share with the offering device at once. The invite's accepted tells
    // the caller whether to reload its list.
    virtual void AcceptDeviceInvite(const std::shared_ptr<DeviceInvite>& invite);
    virtual void AcceptFolderInvite(const std::shared_ptr<FolderInvite>& invite);
    // Called after the pending invites changed.
    virtual void SetInvitesIcon();

    // Pauses or resumes a folder: sets it in the configuration and posts that, and tells the
    // folder's open status windows and the main folder list.
    virtual void PauseOrResumeFolder(const QString& folderID, bool paused);
    // Hands a device's state text to every open folder status window.
    virtual void updateDeviceStatusAppWide(const QString& deviceID, const QString& status);

    // Opens a folder in the file manager. A path that names no existing folder (a file,
    // nothing, a relative path) does nothing: a configured path never launches a program.
    void RevealFolderOnDisk(const QString& path);
    // A new message in the user's mail client, without recipient, carrying this device's ID
    // (Corvel::mMyID).
    void SendDeviceIdByEmail();
    // The single-instance guard, held until the process ends.
    static constexpr char kSingleInstanceName[] = "com.corvel.corvel.app.running";
    std::unique_ptr<Platform::SingleInstance> winMutex;
    // True when no other client of this user runs. Otherwise the running one has been asked
    // to come to the front, and this start must end.
    bool ClaimSingleInstance();
    // A later start asked this client to come to the front: its modal window comes forward.
    virtual void ActivateFromSecondInstance();

    // The updater's entry points. Nothing in this build starts a check: they serve a menu
    // item or a start-up step, and App's own versions do nothing (the application shell
    // fills them in).
    virtual void ZaziCheckForUpdates();
    // True when updateConfig holds the file's entries.
    virtual bool loadUpdateConfig();
    virtual void ZaziShowUpdateResults();

    void initLogging();
    void Log(const QString& message, Corvel::LogLevels level);

    // The trace log: one line per call, timestamp, tab, text; recreated at every start,
    // silent after the first kTraceCallLimit calls of a run.
    static constexpr qint64 kTraceCallLimit = 5000;
    static QString TraceLogPath();
    void initTraceLog();
    void tracelog(const QString& text);

    // Start-up, the beginning of quitting (true cancels it: a window refused, and the program
    // runs on as before) and the end of the run. The
    // first steps here: the system log, the application log, the single-instance check (a
    // second start quits from here, before it empties the running client's trace log), the
    // trace log. The program's application object goes on from there.
    virtual void Event_Open();
    virtual bool Event_CancelClose();
    // Releases a pending update (which starts its replacement script), then closes the
    // trace log. The daemon is never told.
    virtual void Event_Close();

    // The start-up steps of the system's integration, after the daemon is launched: makes
    // sure the daily log-rotation task is registered.
    virtual void doSetUpForWindowsOS();

    // The sign-in of start-up: shows the login window modally and returns once it has
    // closed, signed in or closed by the user. A failure to show it is reported in the login
    // error window and raised again. App itself shows nothing (tools and tests of the lower
    // layers); the program's application object shows the windows.
    virtual void ShowLogin();
    // The modal login error window with the stop icon, the message and, when asked, the
    // button that opens the web portal; returns once it has closed. A failure to show it is
    // traced and raised again. App itself shows nothing.
    virtual void ShowLoginErrorAlert(const QString& message, bool showPortalButton);

    // Sets InDarkMode from the palette, then emits AppearanceChanged.
    virtual void Event_AppearanceChanged();
    // An open-URL request (event class "GURL"): shows the percent-decoded text under the key
    // "----" as a message and answers true. Any other class is answered false.
    virtual bool Event_HandleAppleEvent(const QVariantMap& event, const QString& eventClass,
                                        const QString& eventID);

    // Shows the main window, making it on first use, and brings it to the front. Nothing
    // here: the program's application object owns the window.
    virtual void ShowMainWindow();

    // Asks the application to end with this exit code, through Event_CancelClose: the quits
    // the user asks for.
    void Quit(int exitCode = 0);
    // Ends the application with this exit code asking no window: the quits the program makes
    // itself (a second start, after an exception report).
    void QuitUnasked(int exitCode = 0);
    // Every quit (these two and the application's quit event) first hands the registered
    // work its chance to send what waits, and ends once nothing of it awaits an answer, or
    // once the grace is over: a daemon that does not answer never holds the program up longer.
    static constexpr int kQuitGraceMs = 3000;
    void AddQuitWork(QuitWork* work);
    void RemoveQuitWork(QuitWork* work);
    void QuitWorkAnswered();
    // Tests shorten the grace.
    void SetQuitGrace(int milliseconds) { mQuitGraceMs = milliseconds; }

    // Puts the window in front of the others and gives it the keyboard focus.
    void BringWindowToFront(QWidget* window);
    // Shows the text as plain text at a point on the screen; with hideBySelf false it stays
    // until HideTooltip or the pointer moves it away.
    void ShowTooltip(const QString& text, int screenX, int screenY, bool hideBySelf = true);
    void HideTooltip();

    // The alert facade: every message box and yes/no question of the program goes through
    // these. Each is modal and returns once the window has closed; a question answers true
    // for its action button. Empty button texts give the localised OK and Cancel.
    virtual void ShowAlert(Corvel::AlertType type, const QString& message);
    virtual bool ShowConfirm(const QString& message, const QString& actionText,
                             const QString& cancelText, Corvel::AlertType type);
    virtual void ShowInfo(const QString& message);
    virtual bool ShowQuestion(const QString& message, const QString& actionText,
                              const QString& cancelText, Corvel::AlertType type);
    // A question with a line below the message that explains it.
    virtual bool ShowExplainedQuestion(const QString& message, const QString& explanation,
                                       const QString& actionText, const QString& cancelText,
                                       Corvel::AlertType type);
    virtual void ShowStop(const QString& message);
    virtual void ShowWarning(const QString& message);

    // Who puts the facade's windows on the screen; not owned. Returns the one replaced.
    // Without one, the facade throws NilObjectException.
    Corvel::AlertPresenter* SetAlertPresenter(Corvel::AlertPresenter* presenter);

    // The last handler of a failure that escaped every other one, reached from notify and
    // from std::terminate: logs it, offers the exception report, quits with exit code 0.
    virtual bool Event_UnhandledException(std::exception_ptr error);
    // A mailto address for a new message (the exception report, the device ID) to the
    // recipients, given as addresses joined by "; " (none for an empty text).
    static QUrl MailtoAddress(const QString& recipients, const QString& subject,
                              const QString& report);

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // After Event_AppearanceChanged has set InDarkMode anew.
    void AppearanceChanged();

protected:
    bool event(QEvent* event) override;

private:
    void sendExceptionReport(const QString& crashText, const QString& className);
    // True when the quit waits for the quit work; `end` then ends it once the wait is over.
    bool holdQuitForWork(std::function<void()> end);
    void exitAfterQuitWork(int exitCode);
    bool quitWorkAwaits() const;
    void endQuitWait();

    Corvel::AlertPresenter* mAlertPresenter = nullptr;
    std::unique_ptr<AppData> mAppData;
    QString msupportFolder;
    QString msupportFolderName = QStringLiteral("com.corvel.corveld");
    bool mReportingException = false;
    std::unique_ptr<QFile> mTraceFile;
    std::unique_ptr<QTextStream> mTraceStream;
    qint64 mTraceCalls = 0;
    QList<QuitWork*> mQuitWork;
    QTimer* mQuitGrace;
    int mQuitGraceMs = kQuitGraceMs;
    std::function<void()> mQuitEnd;
};

#define corvelApp (App::instance())

namespace Corvel {

// For code that also runs before start-up has set the logs up, or without the application
// object (tools, tests of a single layer): a trace line or a log entry when there is a log
// to take it, nothing otherwise.
void Trace(const QString& text);
void LogWhenReady(const QString& message, LogLevels level);

// The application object's configuration; NilObjectException when there is no application
// object or it has no configuration yet.
Configuration& AppConfiguration();

}  // namespace Corvel
