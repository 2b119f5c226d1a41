#pragma once

#include <QList>
#include <QUrl>
#include <functional>

#include "core/alerts.h"
#include "core/app.h"
#include "core/urlopener.h"

namespace TestSupport {

// Stands in for the windows of the alert facade while it lives: records everything that
// would have been shown and answers questions and the exception report from a queue, so a
// test asks its questions without a person.
//
//     TestSupport::RecordingPresenter presenter;
//     presenter.answers = {true};
//     ... code that calls corvelApp->ShowQuestion(...) ...
//     QCOMPARE(presenter.shown.at(0).message, ...);
class RecordingPresenter : public Corvel::AlertPresenter {
public:
    enum class Kind { Alert, Question, ExceptionReport };

    struct Shown {
        Kind kind;
        QString title;
        QString message;  // the exception report's text for Kind::ExceptionReport
        QString actionText;
        QString cancelText;  // empty for an alert, which has only its OK button
        Corvel::AlertType type;
        int height;                // of the window, in points
        bool answer;               // what the presenter answered; false for an alert
        QString explanation = {};  // the line below an explained question's message
    };

    RecordingPresenter() : mPrevious(corvelApp->SetAlertPresenter(this)) {}
    ~RecordingPresenter() override { corvelApp->SetAlertPresenter(mPrevious); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    QList<Shown> shown;
    // Taken from the front, one per question or report; once empty, every answer is false.
    QList<bool> answers;
    // Called as each window would open, e.g. to look at the state at that moment.
    std::function<void(const Shown&)> onShow;

    void ShowAlert(Corvel::AlertType type, const QString& message) override {
        record({Kind::Alert,
                {},
                message,
                QStringLiteral("OK"),
                {},
                type,
                Corvel::kAlertWindowHeight,
                false});
    }

    bool ShowQuestion(const QString& message, const QString& actionText, const QString& cancelText,
                      Corvel::AlertType type) override {
        return ShowExplainedQuestion(message, {}, actionText, cancelText, type);
    }

    // Recorded apart from the message, so tests compare each line as it is.
    bool ShowExplainedQuestion(const QString& message, const QString& explanation,
                               const QString& actionText, const QString& cancelText,
                               Corvel::AlertType type) override {
        return record({Kind::Question,
                       {},
                       message,
                       actionText,
                       cancelText,
                       type,
                       Corvel::QuestionWindowHeight(message),
                       nextAnswer(),
                       explanation});
    }

    bool ShowExceptionReport(const QString& report, const QString& actionText,
                             const QString& cancelText) override {
        return record({Kind::ExceptionReport, QStringLiteral("Exception Report"), report,
                       actionText, cancelText, Corvel::AlertType::Warning,
                       Corvel::kExceptionWindowHeight, nextAnswer()});
    }

private:
    bool nextAnswer() { return answers.isEmpty() ? false : answers.takeFirst(); }

    bool record(const Shown& window) {
        shown << window;
        if (onShow) {
            onShow(window);
        }
        return window.answer;
    }

    Corvel::AlertPresenter* mPrevious;
};

// Records the addresses the program hands to the browser or mail client while it lives,
// and opens none.
class RecordingUrlOpener {
public:
    RecordingUrlOpener() {
        Corvel::UrlOpener::SetRecorder([this](const QUrl& url) { opened << url; });
    }
    ~RecordingUrlOpener() { Corvel::UrlOpener::SetRecorder({}); }
    RecordingUrlOpener(const RecordingUrlOpener&) = delete;
    RecordingUrlOpener& operator=(const RecordingUrlOpener&) = delete;

    QList<QUrl> opened;
};

}  // namespace TestSupport
