/*
 * Lays out the two buttons at fixed positions and forwards their clicks as Action and
 * CancelAction. DialogKeys, given both buttons, serves the window-wide keys and is pointed at the
 * enclosing window on every show. The captions are kept in fields and applied again on the first
 * show, after Open, so the stored texts are what appear.
 */
#include "ui/common/okcancelbutton.h"

#include <QPushButton>

#include "ui/common/dialogkeys.h"

OKCancelButton::OKCancelButton(QWidget* parent)
    : QWidget(parent),
      mLeftButton(new QPushButton(this)),
      mRightButton(new QPushButton(this)),
      mKeys(new DialogKeys(mLeftButton, mRightButton, this)),
      mActionButtonText(QStringLiteral("OK")),
      mCancelButtonText(QStringLiteral("Cancel")) {
    setObjectName(QStringLiteral("OkCancel"));
    resize(212, 52);
    mLeftButton->setObjectName(QStringLiteral("LeftButton"));
    // In a 212-wide pair: 20 margin, 80 button, 12 gap at 100 to 112, 80 button ending at 192, 20
    // margin.
    mLeftButton->setGeometry(20, 14, 80, 20);
    mLeftButton->setText(mActionButtonText);
    mRightButton->setObjectName(QStringLiteral("RightButton"));
    mRightButton->setGeometry(112, 14, 80, 20);
    mRightButton->setText(mCancelButtonText);
    // Enter belongs to the action button even while the cancel button has the focus.
    mLeftButton->setAutoDefault(false);
    mRightButton->setAutoDefault(false);
    mLeftButton->setDefault(true);
    connect(mLeftButton, &QPushButton::clicked, this, &OKCancelButton::Action);
    connect(mRightButton, &QPushButton::clicked, this, &OKCancelButton::CancelAction);
}

void OKCancelButton::SetActionButtonText(const QString& text) {
    mActionButtonText = text;
    mLeftButton->setText(text);
}

void OKCancelButton::SetCancelButtonText(const QString& text) {
    mCancelButtonText = text;
    mRightButton->setText(text);
}

void OKCancelButton::DisableAction() {
    mLeftButton->setEnabled(false);
}

void OKCancelButton::EnableAction() {
    mLeftButton->setEnabled(true);
}

void OKCancelButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is known only now; the pair may have been built before it was placed.
    mKeys->watch(window());
    // Later shows only re-watch the window; Open is emitted once.
    if (mOpened) {
        return;
    }
    mOpened = true;
    emit Open();
    mRightButton->setText(mCancelButtonText);
    mLeftButton->setText(mActionButtonText);
}
