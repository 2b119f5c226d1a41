#pragma once

#include "ui/common/alertwindows.h"

class QPushButton;

// The window that says the login window could not be shown: the alert window's icon,
// message and OK button, and, when asked for, "Open Web Portal", which opens the service's
// web portal in the user's browser and closes the window. Escape, Enter and Return press
// OK wherever the focus is.
class LoginErrorWindow : public AlertWindow {
    Q_OBJECT

public:
    LoginErrorWindow(Corvel::AlertType type, const QString& message, bool showSecond,
                     QWidget* parent = nullptr);

    // Whether "Open Web Portal" is offered; hidden and out of the keyboard's reach otherwise.
    const bool showSecondButton;

private:
    void secondButton_Action();

    QPushButton* secondButton;
};
