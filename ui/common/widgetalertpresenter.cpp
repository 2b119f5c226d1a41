/*
 * Shows each alert request in a fresh window parented to the active modal or active window, runs
 * it modally and turns its outcome into a yes or no answer.
 */
#include "ui/common/widgetalertpresenter.h"

#include <QApplication>
#include <QPointer>
#include <memory>
#include <type_traits>

#include "ui/common/alertwindows.h"
#include "ui/common/okcancelbutton.h"

namespace {

QWidget* activeWindow() {
    // An open modal widget takes precedence, so the new window stacks over it rather than over the
    // window behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

// Shows the window modally and reads its answer. A parent that goes away while the window
// is open takes the window with it; the answer is then false.
template <typename Window>
bool showModal(std::unique_ptr<Window> window) {
    const QPointer<Window> alive(window.get());
    window->exec();
    if (!alive) {
        (void)window.release();
        return false;
    }
    // Only confirm dialogs carry an answer; an alert window always yields false.
    if constexpr (std::is_base_of_v<ConfirmDialog, Window>) {
        return window->UserConfirmed();
    }
    return false;
}

}  // namespace

void WidgetAlertPresenter::ShowAlert(Corvel::AlertType type, const QString& message) {
    showModal(std::make_unique<AlertWindow>(type, message, activeWindow()));
}

bool WidgetAlertPresenter::ShowQuestion(const QString& message, const QString& actionText,
                                        const QString& cancelText, Corvel::AlertType type) {
    auto window = std::make_unique<AskWindow>(message, QString(), QString(),
                                              Corvel::AlertType::Question, activeWindow());
    window->OkCancel()->SetActionButtonText(actionText);
    window->OkCancel()->SetCancelButtonText(cancelText);
    // A Question type keeps the window's own icon; any other type replaces it.
    if (type != Corvel::AlertType::Question) {
        window->SetIcon(type);
    }
    return showModal(std::move(window));
}

bool WidgetAlertPresenter::ShowExceptionReport(const QString& report, const QString& actionText,
                                               const QString& cancelText) {
    return showModal(
        std::make_unique<ExceptionWindow>(report, actionText, cancelText, activeWindow()));
}
