#pragma once

#include <QString>
#include <QtGlobal>

namespace Corvel {

// The kind of a message, which picks its icon. Values outside the four show as Info.
enum class AlertType : qint64 {
    Info = 0,
    Question = 1,
    Warning = 2,
    Stop = 3,
};

// Sizes of the message, question and exception report windows, in points. They live here
// so that a presenter that shows nothing can still tell what would have been shown.
inline constexpr int kAlertWindowWidth = 426;
inline constexpr int kAlertWindowHeight = 146;
inline constexpr int kQuestionWindowWidth = 520;
inline constexpr int kQuestionWindowHeight = 176;
inline constexpr int kQuestionWindowShortHeight = 126;
inline constexpr int kExceptionWindowWidth = 600;
inline constexpr int kExceptionWindowHeight = 500;

// A question window shrinks for a short question (fewer than 140 characters).
int QuestionWindowHeight(const QString& message);

// Shows the facade's windows. Core only decides what is shown; the user interface layer
// installs the presenter that puts real windows on the screen (App::SetAlertPresenter), and
// tests install one that records and answers without a person. Every call is modal: it
// returns once the window has closed.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    virtual void ShowAlert(AlertType type, const QString& message) = 0;
    // The button texts arrive final (never empty); true when the action button answered.
    virtual bool ShowQuestion(const QString& message, const QString& actionText,
                              const QString& cancelText, AlertType type) = 0;
    // A question whose message is followed by a line that explains it (the failure behind
    // a retry question, say). By default both go into the question's text, a blank line
    // between them; an empty explanation leaves the message alone.
    virtual bool ShowExplainedQuestion(const QString& message, const QString& explanation,
                                       const QString& actionText, const QString& cancelText,
                                       AlertType type);
    // The report of an unhandled exception, read-only; true when the user chose to send it.
    virtual bool ShowExceptionReport(const QString& report, const QString& actionText,
                                     const QString& cancelText) = 0;
};

// The module-level message box: the same window as App::ShowAlert.
void AlertBox(const QString& message, AlertType type);

}  // namespace Corvel
