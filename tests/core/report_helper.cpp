// Runs into an unhandled exception and prints, one line each, what reached the log, which
// windows would have shown and which address would have been opened; the report is sent.
#include <QTimer>
#include <cstdio>

#include "core/exceptions.h"
#include "core/logger.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

namespace {

void print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class LogPrinter : public Corvel::ObserverInterface {
public:
    void Update(const QVariantMap& data) override {
        print(QStringLiteral("log ") + data.value(QStringLiteral("severity")).toString());
    }
};

[[noreturn]] void fail() {
    throw Corvel::IOException(QStringLiteral("gone"));
}

}  // namespace

int main(int argc, char** argv) {
    TestSupport::IsolatedEnvironment environment;
    App app(argc, argv);
    app.initLogging();
    LogPrinter logPrinter;
    Corvel::Logger::GetInstance()->RegisterObserver(&logPrinter);

    TestSupport::RecordingPresenter presenter;
    presenter.answers = {true};
    presenter.onShow = [](const TestSupport::RecordingPresenter::Shown& shown) {
        if (shown.kind == TestSupport::RecordingPresenter::Kind::Alert) {
            print(QStringLiteral("alert %1").arg(qint64(shown.type)));
        } else {
            const QString type = shown.message.section(u'\n', 4, 4).section(u' ', 2);
            print(QStringLiteral("report ") + type);
        }
    };
    Corvel::UrlOpener::SetRecorder([](const QUrl& url) {
        print(QStringLiteral("url ") + QString::fromLatin1(url.toEncoded()));
    });

    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "event") {
        QTimer::singleShot(0, &app, [] { fail(); });
    } else if (mode == "terminate") {
        // A failure leaving a noexcept function goes straight to std::terminate.
        QTimer::singleShot(0, &app, []() noexcept { fail(); });
    } else {
        return 2;
    }
    const int code = app.exec();
    Corvel::Logger::GetInstance()->RemoveObserver(&logPrinter);
    return code;
}
