/*
 * Implements the application object: the start-up steps (system and application logs,
 * single-instance claim, trace log), the alert facade that hands every window to an installed
 * presenter, the quit path, and the last handling of unhandled exceptions. Quit and the Quit event
 * first let windows refuse through Event_CancelClose; QuitUnasked skips that. Every quit then lets
 * the registered quit work send what waits, and holds the exit on a single-shot grace timer until
 * no work awaits an answer. Unhandled exceptions arrive through notify or the terminate handler
 * installed by the constructor; they are logged, shown as a report, mailed when the user chooses,
 * and end in QuitUnasked. Many shell operations here are empty virtuals for the program's
 * application object to override.
 */
#include "core/app.h"

#include <cxxabi.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <typeinfo>
#include <utility>

#include "core/appdata.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/identifiers.h"
#include "core/secrets.h"
#include "core/texts.h"
#include "core/urlopener.h"
#include "core/winlogrotate.h"
#include "platform/debugoutput.h"
#include "platform/files.h"
#include "platform/osinfo.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"

namespace {

// The terminate handler in place before the constructor installed onTerminate; it runs when there
// is nothing to report here, and the destructor restores it.
std::terminate_handler gPreviousTerminate = nullptr;

// A failure that escaped outside any event (a noexcept function, a destructor, main
// itself) still gets the report when it happens on the event-loop thread; the process
// cannot go on from here, so it ends at once with the code the report promises.
[[noreturn]] void onTerminate() {
    App* app = App::instance();
    const std::exception_ptr error = std::current_exception();
    // Only with an App, a current exception and the event-loop thread, since the report goes
    // through the facade's windows.
    if (app && error && QThread::currentThread() == app->thread()) {
        // Any failure inside the report or the close is swallowed: the process ends below either
        // way.
        try {
            app->Event_UnhandledException(error);
            app->Event_Close();
        } catch (...) {
        }
        // fflush(nullptr) flushes every C stdio output stream; std::_Exit runs no atexit handlers
        // or destructors, so nothing would flush them later.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    // Otherwise the earlier handler runs, and abort ends the process should that handler return.
    if (gPreviousTerminate) {
        gPreviousTerminate();
    }
    std::abort();
}

struct ThrownObject {
    QString className;  // with its namespace, "Corvel::IOException"
    QStringList stack;  // only our own exceptions carry the stack of where they were made
};

// Rethrows the stored exception to learn its dynamic type. RuntimeException is tried first, the
// only kind whose stack is kept; other standard exceptions give their type alone; anything else
// asks the C++ ABI for the type in flight, and "unknown" when it names none.
ThrownObject describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Corvel::RuntimeException& thrown) {
        return {Corvel::DemangledName(typeid(thrown).name()), thrown.Stack()};
    } catch (const std::exception& thrown) {
        return {Corvel::DemangledName(typeid(thrown).name()), {}};
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {type ? Corvel::DemangledName(type->name()) : QStringLiteral("unknown"), {}};
    }
}

// The text for the log and the report: a header naming the type, the stack heading between blank
// lines, then one stack entry per line, all separated by CR().
QString crashText(const ThrownObject& thrown) {
    const QStringList head{
        QStringLiteral("Unhandled Exception forced application to quit."),
        QStringLiteral("Exception Type: ") + thrown.className,
        QString(),
        QStringLiteral("----- Call Stack -----"),
        QString(),
    };
    return head.join(Corvel::CR()) + Corvel::CR() + thrown.stack.join(Corvel::CR());
}

}  // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv), mQuitGrace(new QTimer(this)) {
    mQuitGrace->setSingleShot(true);
    // When the grace runs out, only the works still awaiting an answer learn of it; then the held
    // quit end runs.
    connect(mQuitGrace, &QTimer::timeout, this, [this] {
        for (QuitWork* work : std::as_const(mQuitWork)) {
            if (work->AwaitsAnswer()) {
                work->QuitGraceEnded();
            }
        }
        endQuitWait();
    });
    setApplicationName(QStringLiteral("corvel"));
    setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion));
    // Event_Close runs when the main loop is about to end, including the exit made by the quit
    // path.
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { Event_Close(); });
    // Chains after whatever terminate handler was installed; the destructor puts it back.
    gPreviousTerminate = std::set_terminate(onTerminate);
    Corvel::InstallTranslation();
}

App::~App() {
    std::set_terminate(gPreviousTerminate);
    gPreviousTerminate = nullptr;
}

// Null when the QCoreApplication is not an App or there is none; qobject_cast checks the dynamic
// type.
App* App::instance() {
    return qobject_cast<App*>(QCoreApplication::instance());
}

bool App::isClosing() {
    const App* app = instance();
    return app && app->IsClosing;
}

void App::ZaziCheckForUpdates() {}

bool App::loadUpdateConfig() {
    return false;
}

void App::ZaziShowUpdateResults() {}

void App::initLogging() {
    logging = Corvel::Logger::GetInstance();
}

// Throws until initLogging has run; LogWhenReady is the variant that stays silent instead.
void App::Log(const QString& message, Corvel::LogLevels level) {
    if (!logging) {
        throw Corvel::NilObjectException(QStringLiteral("The application log is not set up"));
    }
    logging->Log(QDateTime::currentDateTime(), level, message);
}

QString App::TraceLogPath() {
    const QString folder = Platform::DaemonFolder();
    if (folder.isEmpty()) {
        throw Corvel::NilObjectException(QStringLiteral("The system names no data folder"));
    }
    return QDir(folder).filePath(QStringLiteral("corvel_trace_log.txt"));
}

// Any failure leaves traceLogFile null, which makes every later tracelog return at once; failures
// are logged at Notice level, so initLogging must have run first.
void App::initTraceLog() {
    QString path;
    try {
        path = TraceLogPath();
    } catch (const Corvel::NilObjectException& error) {
        Log(Corvel::ExceptionDetails(
                QStringLiteral("NilObjectException building path to trace_log file"), error),
            Corvel::LogLevels::Notice);
        return;
    }

    // The daemon folder is shared with the daemon; never write through a link planted there.
    auto file = std::make_unique<QFile>();
    QString reason;
    // Truncation makes each start begin an empty trace; on failure the platform call fills reason,
    // wrapped in an IOException only to format the log entry.
    if (!Platform::OpenForWritingNoFollow(*file, path, /*truncate=*/true, &reason)) {
        const Corvel::IOException error(reason);
        Log(Corvel::ExceptionDetails(
                QStringLiteral("IOException creating TextOutputStream for trace_log file"), error),
            Corvel::LogLevels::Notice);
        return;
    }
    // The stream is built on the file's final owner, and traceLogFile is set last, so tracelog
    // sees either no trace log or a usable one.
    mTraceFile = std::move(file);
    mTraceStream = std::make_unique<QTextStream>(mTraceFile.get());
    traceLogFile = mTraceStream.get();
}

void App::tracelog(const QString& text) {
    // Every call counts, silent ones too: from call 5001 on, each call turns tracing off before
    // the check, so no later line is written.
    ++mTraceCalls;
    if (mTraceCalls > kTraceCallLimit) {
        tracingOn = false;
    }
    // Nothing is written before Event_Open sets tracingOn and initTraceLog opens the file, nor
    // after Event_Close closes it.
    if (!tracingOn || !traceLogFile || !mTraceFile || !mTraceFile->isOpen()) {
        return;
    }
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    // The date in the locale's short format, a space, then the time to the millisecond, such as
    // 14:03:07.042.
    const QString timestamp = locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                              now.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    // Flushed per line: the trace is read after a crash, when buffered lines would be lost.
    *traceLogFile << timestamp << '\t' << Corvel::Redact(text) << Corvel::CR() << Qt::flush;
    traceLogFile->resetStatus();  // a failed write loses its line; the next call tries again
}

void App::Event_Open() {
    // The logs come first: initTraceLog reports its own failures through Log, which throws without
    // initLogging.
    Corvel::mSystemLoggingEnabled = true;
    initLogging();
    // Before the trace log is made anew: a second start must leave the running client's
    // trace log, its daemon and config.xml alone.
    if (!ClaimSingleInstance()) {
        // No window is asked; registered quit work may still delay the exit up to its grace.
        QuitUnasked(0);
        return;
    }
    initTraceLog();
    tracingOn = true;
}

bool App::ClaimSingleInstance() {
    // Kept in winMutex for the whole run; the signal is connected before Claim, and later starts'
    // requests reach ActivateFromSecondInstance through it.
    winMutex = std::make_unique<Platform::SingleInstance>(QString::fromLatin1(kSingleInstanceName));
    connect(winMutex.get(), &Platform::SingleInstance::ActivationRequested, this,
            &App::ActivateFromSecondInstance);
    return winMutex->Claim();
}

void App::ActivateFromSecondInstance() {
    // Only an open modal window is brought forward; with none, nothing happens.
    if (QWidget* modal = activeModalWidget()) {
        BringWindowToFront(modal);
    }
}

QString App::fullVersionString() const {
    QString text = QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
    if (StageCode == Development) {
        text += u'.' + QString::number(NonReleaseVersion);
    }
    return text;
}

QString App::supportFolder() {
    if (msupportFolder.isEmpty()) {
        const QString folder = Platform::DaemonFolder();
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            msupportFolder = folder;
        }
    }
    return msupportFolder;
}

QString App::supportFolderName() {
    msupportFolderName = QStringLiteral("corveld");
    return msupportFolderName;
}

void App::setSupportFolderName(const QString& name) {
    msupportFolderName = name;
}

bool App::SystemInDarkMode() {
    // Qt 6.4 offers no colour-scheme query; the window background tells.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void App::Event_AppearanceChanged() {
    InDarkMode = SystemInDarkMode();
    emit AppearanceChanged();
}

bool App::Event_HandleAppleEvent(const QVariantMap& event, const QString& eventClass,
                                 const QString&) {
    if (eventClass != u"GURL") {
        return false;
    }
    // The text is percent-decoded from its UTF-8 bytes, so "a%20b" shows as "a b"; the event ID
    // argument is not read.
    const QString address = event.value(QStringLiteral("----")).toString();
    ShowInfo(QUrl::fromPercentEncoding(address.toUtf8()));
    return true;
}

ActivityTracker* App::Activity() const {
    return mActivity;
}

AppData& App::Data() {
    // If construction throws, mAppData stays empty and the next call builds again.
    if (!mAppData) {
        mAppData = std::make_unique<AppData>();
    }
    return *mAppData;
}

void App::SetData(std::unique_ptr<AppData> data) {
    // Destroys any store held before; a null argument makes the next Data call build a fresh one.
    mAppData = std::move(data);
}

void App::ShowMainWindow() {}

void App::doSetUpForWindowsOS() {
    Corvel::WinLogRotate logRotate;
    // The task's XML is written and installed only when the task is missing, so repeated starts
    // leave a registered task alone.
    if (!logRotate.checkTaskExists()) {
        logRotate.writeLogRotateXml();
        logRotate.installTask();
    }
}

bool App::Event_CancelClose() {
    // Once IsClosing is set, later calls answer false at once without asking any window again.
    if (IsClosing) {
        return false;
    }
    const QWidgetList windows = topLevelWidgets();
    // Windows are asked in topLevelWidgets order, and the first QuitQuestion that refuses stops
    // the loop with IsClosing still false.
    for (QWidget* window : windows) {
        if (auto* question = dynamic_cast<QuitQuestion*>(window);
            question && question->Event_CancelClose(true)) {
            return true;
        }
    }
    IsClosing = true;
    return false;
}

void App::Event_Close() {
    // The last holder of a pending installation lets go here, which starts its script.
    UpdateInitiater.reset();
    // Flushed before closing so buffered lines reach the file; the closed file then keeps tracelog
    // silent.
    if (traceLogFile && mTraceFile) {
        traceLogFile->flush();
        mTraceFile->close();
    }
}

void App::HandleDeviceInvite(const Corvel::EventItem&) {}

void App::HandleFolderInvite(const Corvel::EventItem&) {}

void App::HandleFolderCompletionEvent(const Corvel::EventItem&) {}

void App::DeleteDeviceInvite(const QString&) {}

void App::DeleteFolderInvite(const QString&, const QString&) {}

void App::AcceptDeviceInvite(const std::shared_ptr<DeviceInvite>&) {}

void App::AcceptFolderInvite(const std::shared_ptr<FolderInvite>&) {}

void App::SetInvitesIcon() {}

void App::PauseOrResumeFolder(const QString&, bool) {}

void App::updateDeviceStatusAppWide(const QString&, const QString&) {}

void App::RevealFolderOnDisk(const QString& path) {
    const QFileInfo folder(path);
    if (folder.isAbsolute() && folder.isDir()) {
        Corvel::UrlOpener::Open(QUrl::fromLocalFile(folder.absoluteFilePath()));
    }
}

void App::SendDeviceIdByEmail() {
    // Encoded like any mail address: a translated text holding "&" or "#" must not cut the
    // body short.
    const QString body = Corvel::kEmailDeviceBody() + QStringLiteral(": ") + Corvel::CR() +
                         Corvel::CR() + Corvel::mMyID;
    Corvel::UrlOpener::Open(MailtoAddress(QString(), Corvel::kEmailDeviceSubject(), body));
}

void App::ShowLogin() {}

void App::ShowLoginErrorAlert(const QString&, bool) {}

void App::Quit(int exitCode) {
    // A refusal returns with the program running and IsClosing still false.
    if (Event_CancelClose()) {
        return;
    }
    exitAfterQuitWork(exitCode);
}

void App::QuitUnasked(int exitCode) {
    // Set directly, so any later Event_CancelClose answers false without asking a window.
    IsClosing = true;
    exitAfterQuitWork(exitCode);
}

void App::exitAfterQuitWork(int exitCode) {
    // The exit is a closure so holdQuitForWork can run it later, when the wait ends; with nothing
    // to wait for it runs here at once.
    const auto end = [exitCode] { QCoreApplication::exit(exitCode); };
    if (!holdQuitForWork(end)) {
        end();
    }
}

void App::AddQuitWork(QuitWork* work) {
    // Duplicates are ignored, so each work is asked once per quit.
    if (!mQuitWork.contains(work)) {
        mQuitWork.append(work);
    }
}

void App::RemoveQuitWork(QuitWork* work) {
    // Removing a work may leave nothing awaiting an answer, so the wait is checked again and may
    // end here.
    mQuitWork.removeAll(work);
    QuitWorkAnswered();
}

bool App::holdQuitForWork(std::function<void()> end) {
    // A quit asked again while one waits ends with that one.
    if (mQuitGrace->isActive()) {
        return true;
    }
    // Every work is asked to send before the check, so one that starts a request now counts as
    // awaiting; when none awaits, the caller exits at once.
    for (QuitWork* work : std::as_const(mQuitWork)) {
        work->SendBeforeQuit();
    }
    if (!quitWorkAwaits()) {
        return false;
    }
    // Held until QuitWorkAnswered finds nothing waiting or the timer fires; with the default 3000
    // ms a silent daemon delays the exit by at most three seconds.
    mQuitEnd = std::move(end);
    mQuitGrace->start(mQuitGraceMs);
    return true;
}

bool App::quitWorkAwaits() const {
    return std::any_of(mQuitWork.cbegin(), mQuitWork.cend(),
                       [](const QuitWork* work) { return work->AwaitsAnswer(); });
}

void App::QuitWorkAnswered() {
    // Does nothing unless a wait is running, and ends it early once the last awaiting work has
    // answered.
    if (mQuitGrace->isActive() && !quitWorkAwaits()) {
        endQuitWait();
    }
}

void App::endQuitWait() {
    mQuitGrace->stop();
    // std::exchange empties mQuitEnd before the call, so a call re-entered from end() finds
    // nothing, and each held end runs once.
    if (const std::function<void()> end = std::exchange(mQuitEnd, {})) {
        end();
    }
}

void App::BringWindowToFront(QWidget* window) {
    if (!window) {
        return;
    }
    window->raise();
    window->activateWindow();
}

void App::ShowTooltip(const QString& text, int screenX, int screenY, bool hideBySelf) {
    // Tips carry names that come from peers: never let them be read as markup.
    const int displayTime = hideBySelf ? -1 : std::numeric_limits<int>::max();
    QToolTip::showText(QPoint(screenX, screenY), Extensions::PlainTooltip(text), nullptr, QRect(),
                       displayTime);
}

void App::HideTooltip() {
    QToolTip::hideText();
}

Corvel::AlertPresenter* App::SetAlertPresenter(Corvel::AlertPresenter* presenter) {
    // The previous presenter comes back so the caller can reinstall it; the App deletes neither.
    return std::exchange(mAlertPresenter, presenter);
}

namespace {
// The facade's one null check: every window request passes through here and throws without a
// presenter.
Corvel::AlertPresenter& presenterOf(Corvel::AlertPresenter* presenter) {
    if (!presenter) {
        throw Corvel::NilObjectException(QStringLiteral("No alert presenter is installed"));
    }
    return *presenter;
}
}  // namespace

void App::ShowAlert(Corvel::AlertType type, const QString& message) {
    presenterOf(mAlertPresenter).ShowAlert(type, message);
}

bool App::ShowConfirm(const QString& message, const QString& actionText, const QString& cancelText,
                      Corvel::AlertType type) {
    // The same question under another name: same default buttons, same answer.
    return ShowQuestion(message, actionText, cancelText, type);
}

void App::ShowInfo(const QString& message) {
    ShowAlert(Corvel::AlertType::Info, message);
}

bool App::ShowQuestion(const QString& message, const QString& actionText, const QString& cancelText,
                       Corvel::AlertType type) {
    return presenterOf(mAlertPresenter)
        .ShowQuestion(message, actionText.isEmpty() ? Corvel::kOk() : actionText,
                      cancelText.isEmpty() ? Corvel::kCancelLS() : cancelText, type);
}

bool App::ShowExplainedQuestion(const QString& message, const QString& explanation,
                                const QString& actionText, const QString& cancelText,
                                Corvel::AlertType type) {
    return presenterOf(mAlertPresenter)
        .ShowExplainedQuestion(message, explanation,
                               actionText.isEmpty() ? Corvel::kOk() : actionText,
                               cancelText.isEmpty() ? Corvel::kCancelLS() : cancelText, type);
}

void App::ShowStop(const QString& message) {
    ShowAlert(Corvel::AlertType::Stop, message);
}

void App::ShowWarning(const QString& message) {
    ShowAlert(Corvel::AlertType::Warning, message);
}

bool App::Event_UnhandledException(std::exception_ptr error) {
    // The log entry comes first; only a RuntimeException from Log is swallowed, anything else
    // leaves this method.
    const ThrownObject thrown = describe(error);
    const QString text = crashText(thrown);
    try {
        Log(text, Corvel::LogLevels::Critical);
    } catch (const Corvel::RuntimeException&) {
        // Without a log the report below still reaches the user.
    }
    // A failure inside the report's own windows must not open a second report.
    if (!mReportingException) {
        // Set while the report runs, so a failure from inside its windows that comes back through
        // notify skips the report and only logs and quits.
        mReportingException = true;
        try {
            sendExceptionReport(text, thrown.className);
        } catch (...) {
            // Without its windows (no presenter, say) the crash still reaches a developer;
            // the program quits whatever became of the report.
            Platform::DebugOutput::Write(text);
        }
        mReportingException = false;
    }
    // Every unhandled exception ends the run with exit code 0, whatever became of the report; the
    // answer is always true.
    QuitUnasked(0);
    return true;
}

namespace {
QString sendReportText() {
    //: the button that mails the report of an unhandled exception
    //% "Send"
    return Corvel::Text(QT_TRID_NOOP("App.kSendReportLS"), u"Send");
}
}  // namespace

void App::sendExceptionReport(const QString& crashText, const QString& className) {
    // The warning shows first, then the report window. The report stacks the time, the build with
    // NonReleaseVersion always included, the build date in local time, the system with the pointer
    // width in bits, then the crash text.
    ShowWarning(QStringLiteral("An unexpected error occurred. The application must shut down."));

    const QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(MajorVersion)
                                .arg(MinorVersion)
                                .arg(BugVersion)
                                .arg(NonReleaseVersion);
    const QString cpuBits = QT_POINTER_SIZE == 8 ? QStringLiteral("64") : QStringLiteral("32");
    const QString report =
        QStringLiteral("Time: ") + QDateTime::currentDateTime().toString(timeFormat) +
        Corvel::CR() + QStringLiteral("Build: ") + version + QStringLiteral("  (Build Date: ") +
        BuildDateTime.toLocalTime().toString(timeFormat) + QStringLiteral(")") + Corvel::CR() +
        QStringLiteral("System: ") + Platform::OSVersionString() + QStringLiteral(" (CPU: ") +
        cpuBits + QStringLiteral(")") + Corvel::CR() + crashText;

    // Only when the user picks Send does a mail open; Cancel returns with nothing sent.
    if (!presenterOf(mAlertPresenter)
             .ShowExceptionReport(report, sendReportText(), Corvel::kCancelLS())) {
        return;
    }
    // An exception of type X gives "Exception Report - X - " followed by today's date as
    // yyyy-MM-dd.
    const QString subject = QStringLiteral("Exception Report - ") + className +
                            QStringLiteral(" - ") +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Corvel::UrlOpener::Open(MailtoAddress(reportAddresses, subject, report));
}

// A mailto address as RFC 6068 wants it: recipients joined by commas, line breaks as
// CR LF, and everything outside the unreserved characters percent-encoded, since the
// report holds "&", "?", "#" and "+" of its own.
QUrl App::MailtoAddress(const QString& recipients, const QString& subject, const QString& report) {
    QByteArrayList addresses;
    // Recipients are split on ";", trimmed, empty ones dropped, and encoded keeping "@": "a@x; ;
    // b@y" gives "a@x,b@y".
    for (const QString& recipient : recipients.split(u';', Qt::SkipEmptyParts)) {
        const QString address = recipient.trimmed();
        if (!address.isEmpty()) {
            addresses << QUrl::toPercentEncoding(address, "@");
        }
    }
    QString mailBody = report;
    // CR LF is first reduced to LF so it is not doubled, then every LF becomes CR LF: "a\r\nb\nc"
    // ends as "a\r\nb\r\nc".
    mailBody.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mailBody.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray encoded = "mailto:" + addresses.join(',') +
                               "?subject=" + QUrl::toPercentEncoding(subject) +
                               "&body=" + QUrl::toPercentEncoding(mailBody);
    // StrictMode refuses malformed input, giving an invalid QUrl rather than a repaired one.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool App::notify(QObject* receiver, QEvent* event) {
    // Any exception leaving an event handler stops here, so none reaches the event loop; the event
    // counts as unhandled, and a failure of the report itself is swallowed.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        try {
            Event_UnhandledException(std::current_exception());
        } catch (...) {
        }
        return false;
    }
}

bool App::event(QEvent* event) {
    // Quit events get the same refusal check as Quit. When quit work holds the quit, the held end
    // later sends a fresh Quit event straight to QApplication::event, past this override, so
    // windows are not asked twice.
    if (event->type() == QEvent::Quit) {
        if (Event_CancelClose()) {
            event->ignore();
            return true;
        }
        // The quit the event asks for ends the loop once the quit work is done; its windows
        // go at once, as the quit would close them.
        if (holdQuitForWork([this] {
                QEvent quit(QEvent::Quit);
                QApplication::event(&quit);
            })) {
            closeAllWindows();
            return true;
        }
    }
    // A palette change refreshes InDarkMode and emits AppearanceChanged before Qt's own handling.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        Event_AppearanceChanged();
    }
    return QApplication::event(event);
}

namespace Corvel {

void Trace(const QString& text) {
    // Without an App this does nothing; tracelog itself stays silent until the trace file is open.
    if (App* app = App::instance()) {
        app->tracelog(text);
    }
}

void LogWhenReady(const QString& message, LogLevels level) {
    // The logging check comes first, so, unlike Log, this never throws for a missing log.
    if (App* app = App::instance(); app && app->logging) {
        app->Log(message, level);
    }
}

Configuration& AppConfiguration() {
    // corvelApp is null when the application object is not an App, so a plain QCoreApplication
    // also throws here.
    Configuration* config = corvelApp ? corvelApp->config : nullptr;
    if (!config) {
        throw NilObjectException(QStringLiteral("The configuration is not set up"));
    }
    return *config;
}

}  // namespace Corvel
