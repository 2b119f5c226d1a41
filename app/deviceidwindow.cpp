/*
 * Provides the modal dialog that shows this device's ID with a copy button and OK. GetInstance
 * hands out the open dialog or makes a fresh one, and a fresh one reads Corvel::mMyID when it is
 * built.
 */
#include "app/deviceidwindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/identifiers.h"
#include "ui/common/dialogkeys.h"

winShowDeviceID* winShowDeviceID::GetInstance() {
    // The QPointer turns null once the dialog deletes itself on closing, and that is when the next
    // call makes a new one.
    static QPointer<winShowDeviceID> instance;
    if (!instance) {
        instance = new winShowDeviceID;
    }
    return instance;
}

winShowDeviceID::winShowDeviceID() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Device ID"));
    // Without this the dialog would outlive its showing, and GetInstance would keep handing out
    // the one built with the old ID.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(604, 100);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // The ID as the daemon reports it: plain text, never markup.
    auto* idLabel = new QLabel(Corvel::mMyID, this);
    idLabel->setObjectName(QStringLiteral("idLabel"));
    idLabel->setTextFormat(Qt::PlainText);
    idLabel->setGeometry(20, 20, 564, 22);

    auto* copy = new QPushButton(QStringLiteral("Copy to clipboard"), this);
    copy->setObjectName(QStringLiteral("PushButton2"));
    copy->setGeometry(354, 60, 138, 20);
    // Not auto-default, so Enter stays with OK even while this button has the focus.
    copy->setAutoDefault(false);
    // The ID at the moment of the click, exactly as it is.
    connect(copy, &QPushButton::clicked, this,
            [] { QGuiApplication::clipboard()->setText(Corvel::mMyID); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(504, 60, 80, 20);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    (new DialogKeys(ok, ok, this))->watch(this);
    ok->setFocus();
}
