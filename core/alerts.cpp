/*
 * Helpers of the alert facade: the question window's height from the message's length, the default
 * explained question, and the message box that forwards to the application object.
 */
#include "core/alerts.h"

#include "core/app.h"
#include "core/exceptions.h"

namespace Corvel {

int QuestionWindowHeight(const QString& message) {
    // Characters, not UTF-16 units: a character outside the basic plane counts once.
    constexpr qsizetype kShortQuestionLength = 140;
    const qsizetype characters = message.toUcs4().size();
    // A 139-character message gets the short height, 126; one of 140 or more gets 176.
    return characters < kShortQuestionLength ? kQuestionWindowShortHeight : kQuestionWindowHeight;
}

bool AlertPresenter::ShowExplainedQuestion(const QString& message, const QString& explanation,
                                           const QString& actionText, const QString& cancelText,
                                           AlertType type) {
    const QString text =
        explanation.isEmpty() ? message : message + QStringLiteral("\n\n") + explanation;
    return ShowQuestion(text, actionText, cancelText, type);
}

void AlertBox(const QString& message, AlertType type) {
    App* app = App::instance();
    // With no App instance there is nothing to show the window, so it throws.
    if (!app) {
        throw NilObjectException(QStringLiteral("There is no application to show a message"));
    }
    app->ShowAlert(type, message);
}

}  // namespace Corvel
