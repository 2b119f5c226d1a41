#pragma once

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <memory>

#include "core/logger.h"

class QTimer;

namespace Corvel {
class Configuration;
}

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

    // Where the report of an unhandled exception is mailed: addresses joined by "; ".
    QString reportAddresses = QStringLiteral("support@corvel.example");

    // Set once quitting has begun; from then on nothing is logged, polled or notified.
    bool IsClosing = false;

    Corvel::Logger* logging = nullptr;
    QTextStream* traceLogFile = nullptr;
    bool tracingOn = false;

    // The daemon configuration the folder records and windows work on.
    Corvel::Configuration* config = nullptr;

    // The daemon watchdog, made by the first launch check and kept for the whole run.
    QTimer* LaunchCorveldTimer = nullptr;

    void initLogging();
    void Log(const QString& message, Corvel::LogLevels level);

    // The trace log: one line per call, timestamp, tab, text; recreated at every start,
    // silent after the first kTraceCallLimit calls of a run.
    static constexpr qint64 kTraceCallLimit = 5000;
    static QString TraceLogPath();
    void initTraceLog();
    void tracelog(const QString& text);

    // Start-up, the beginning of quitting (true cancels it) and the end of the run.
    virtual void Event_Open();
    virtual bool Event_CancelClose();
    virtual void Event_Close();

    // Asks the application to end with this exit code, through Event_CancelClose.
    void Quit(int exitCode = 0);

    // Puts the window in front of the others and gives it the keyboard focus.
    void BringWindowToFront(QWidget* window);
    // Shows the text as plain text at a point on the screen; with hideBySelf false it stays
    // until HideTooltip or the pointer moves it away.
    void ShowTooltip(const QString& text, int screenX, int screenY, bool hideBySelf = true);
    void HideTooltip();

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<QFile> mTraceFile;
    std::unique_ptr<QTextStream> mTraceStream;
    qint64 mTraceCalls = 0;
};

#define corvelApp (App::instance())
