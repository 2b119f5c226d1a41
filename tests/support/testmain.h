#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "core/app.h"
#include "platform/systemlog.h"
#include "platform/userfolders.h"

namespace TestSupport {

// Every test process runs with its own data, config, cache and runtime folders and its own
// desktop and documents folders, so nothing it does reaches the user's files or a running
// client, with a daemon program name of its own, so that no daemon running on the machine
// (a user's, the one scripts/run.sh leaves running, another test's) is taken for its
// daemon, and with the system log silenced.
class IsolatedEnvironment {
public:
    IsolatedEnvironment() {
        // Without its own folders a test would work in the user's: stop in every build type.
        if (!mHome.isValid()) {
            qFatal("No temporary folder for the test: %s", qPrintable(mHome.errorString()));
        }
        qputenv("XDG_DATA_HOME", mHome.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", mHome.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", mHome.filePath(QStringLiteral("cache")).toUtf8());
        // At most 15 bytes, as the kernel keeps process names.
        qputenv("CORVEL_DAEMON_NAME",
                "corveld-" + QByteArray::number(QCoreApplication::applicationPid()));
        // The runtime folder must be the user's alone, as a session's is.
        const QString runtime = mHome.filePath(QStringLiteral("runtime"));
        if (!QDir().mkpath(runtime) ||
            !QFile::setPermissions(runtime,
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            qFatal("No runtime folder for the test");
        }
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        Platform::OverrideDesktopFolder(mHome.filePath(QStringLiteral("Desktop")));
        Platform::OverrideDocumentsFolder(mHome.filePath(QStringLiteral("Documents")));
        Platform::SystemLog::SetRecorder([](int, const QString&) {});
    }
    QString path() const { return mHome.path(); }

private:
    QTemporaryDir mHome;
};

// QTest::qExec, failing when a test function lets an exception escape: QTest throws it on,
// and the program's own last handler would end the process with exit code 0.
inline int RunTests(QObject* test, int argc, char** argv) {
    try {
        return QTest::qExec(test, argc, argv);
    } catch (...) {
        std::fputs("A test let an exception escape; the run stopped there.\n", stderr);
        return 1;
    }
}

// Runs the event loop until the program quits and gives its exit code. A quit that never
// comes would leave the loop running: it is ended with kNoQuit after `guardMs`.
constexpr int kNoQuit = 7;
inline int ExecUntilQuit(int guardMs) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kNoQuit); });
    guard.start(guardMs);
    return QCoreApplication::exec();
}

}  // namespace TestSupport

// Like QTEST_MAIN, with an application object of the program (App, or the executable's
// CorvelApplication) and its log set up. Contexts are shared as Qt WebEngine needs them
// said before the application object exists; nothing else notices.
#define CORVEL_TEST_MAIN_WITH(AppClass, TestObject)                 \
    int main(int argc, char** argv) {                               \
        TestSupport::IsolatedEnvironment environment;               \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        AppClass app(argc, argv);                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                    \
        app.initLogging();                                          \
        TestObject test;                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return TestSupport::RunTests(&test, argc, argv);            \
    }

#define CORVEL_TEST_MAIN(TestObject) CORVEL_TEST_MAIN_WITH(App, TestObject)
