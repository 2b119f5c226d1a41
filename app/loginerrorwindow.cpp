/*
 * Extends the alert window with an optional button that opens the admin portal and then accepts
 * the dialog.
 */
#include "app/loginerrorwindow.h"

#include <QPushButton>
#include <QUrl>

#include "core/urlopener.h"
#include "core/webaddresses.h"

LoginErrorWindow::LoginErrorWindow(Corvel::AlertType type, const QString& message, bool showSecond,
                                   QWidget* parent)
    : AlertWindow(type, message, parent),
      showSecondButton(showSecond),
      secondButton(new QPushButton(QStringLiteral("Open Web Portal"), this)) {
    secondButton->setObjectName(QStringLiteral("secondButton"));
    secondButton->setGeometry(174, 106, 140, 20);
    // Enter belongs to OK, even while this button has the focus.
    secondButton->setAutoDefault(false);
    // Hidden and disabled together when not offered, so neither the mouse nor Tab can reach it.
    secondButton->setVisible(showSecondButton);
    secondButton->setEnabled(showSecondButton);
    connect(secondButton, &QPushButton::clicked, this, &LoginErrorWindow::secondButton_Action);
}

void LoginErrorWindow::secondButton_Action() {
    Corvel::UrlOpener::Open(QUrl(Corvel::kAdminPortalUrl()));
    // Closes with the Accepted result after the browser has been asked to open.
    accept();
}
