#pragma once

#include "core/alerts.h"

// Shows the alert facade's messages and questions in the alert, question and exception
// report windows, modal over the active window. The program installs it at start
// (App::SetAlertPresenter).
class WidgetAlertPresenter : public Corvel::AlertPresenter {
public:
    void ShowAlert(Corvel::AlertType type, const QString& message) override;
    bool ShowQuestion(const QString& message, const QString& actionText, const QString& cancelText,
                      Corvel::AlertType type) override;
    bool ShowExceptionReport(const QString& report, const QString& actionText,
                             const QString& cancelText) override;
};
