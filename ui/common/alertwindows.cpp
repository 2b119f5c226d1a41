/*
 * Builds the modal message windows on one base. IconDialog sets a fixed size and a title bar
 * without buttons, places a 64-point icon label at 20, 20, and asks App to bring it to the front
 * when it is shown. ShowIconNamed records the icon name and takes the picture from the alert
 * icons. ConfirmDialog adds an OK/Cancel pair measured from the bottom-right corner and records
 * which button closed it. AlertWindow, AskWindow and ExceptionWindow lay out their own text
 * widgets. Their SetIcon calls swap the light icon given to the base for a dark one.
 */
#include "ui/common/alertwindows.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/app.h"
#include "ui/common/alerticons.h"
#include "ui/common/dialogkeys.h"
#include "ui/common/okcancelbutton.h"

namespace {

// Messages carry names and texts from the daemon and from peers: never markup.
QLabel* makeMessageLabel(QWidget* window, const QRect& frame, const QString& layoutText) {
    // The window is the label's parent, so Qt deletes the label with the window.
    auto* label = new QLabel(layoutText, window);
    label->setObjectName(QStringLiteral("MessageLabel"));
    label->setGeometry(frame);
    // The format is set explicitly; Qt's automatic detection could take text that looks like
    // markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

IconDialog::IconDialog(int width, int height, const QString& title, const QString& layoutIcon,
                       QWidget* parent)
    : QDialog(parent), mStatusCanvas(new QLabel(this)) {
    // A title bar to move the window by, but no button on it: the window's own buttons
    // and keys are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(title);
    setModal(true);
    // Every child widget is placed at absolute coordinates that assume this size.
    setFixedSize(width, height);
    mStatusCanvas->setObjectName(QStringLiteral("StatusCanvas"));
    mStatusCanvas->setGeometry(20, 20, 64, 64);
    mStatusCanvas->setAttribute(Qt::WA_TranslucentBackground);
    // Called while the base is being built, so a name and a picture exist before any subclass body
    // runs; subclasses replace them later.
    ShowIconNamed(layoutIcon);
}

void IconDialog::ShowIconNamed(const QString& name) {
    mIconName = name;
    mStatusCanvas->setPixmap(AlertIconPicture(name));
}

void IconDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With no App instance the window opens without being raised.
    if (App* app = App::instance()) {
        app->BringWindowToFront(this);
    }
}

ConfirmDialog::ConfirmDialog(int width, int height, const QString& title, const QString& layoutIcon,
                             QWidget* parent)
    : IconDialog(width, height, title, layoutIcon, parent), mOkCancel(new OKCancelButton(this)) {
    // The offsets are taken from the right and bottom edges, so the pair follows the window's
    // size: a 420 by 140 window puts it at 207, 87.
    mOkCancel->move(width - 213, height - 53);
    connect(mOkCancel, &OKCancelButton::Action, this, &ConfirmDialog::OkCancel_Action);
    connect(mOkCancel, &OKCancelButton::CancelAction, this, &ConfirmDialog::OkCancel_CancelAction);
    mOkCancel->LeftButton()->setFocus();
}

void ConfirmDialog::SetButtonTexts(const QString& actionText, const QString& cancelText) {
    if (!actionText.isEmpty()) {
        mOkCancel->SetActionButtonText(actionText);
    }
    if (!cancelText.isEmpty()) {
        mOkCancel->SetCancelButtonText(cancelText);
    }
}

void ConfirmDialog::OkCancel_Action() {
    // The flag is set before accept ends the dialog, so it is in place when exec returns. Any
    // other way out leaves it at its default, false.
    mUserConfirmed = true;
    accept();
}

void ConfirmDialog::OkCancel_CancelAction() {
    mUserConfirmed = false;
    reject();
}

AlertWindow::AlertWindow(QWidget* parent)
    : IconDialog(Corvel::kAlertWindowWidth, Corvel::kAlertWindowHeight, {},
                 QStringLiteral("info64lt"), parent),
      mMessageLabel(
          makeMessageLabel(this, QRect(96, 20, 310, 74), QStringLiteral("Error Message"))),
      mOKButton(new QPushButton(QStringLiteral("OK"), this)) {
    mOKButton->setObjectName(QStringLiteral("OKButton"));
    mOKButton->setGeometry(326, 106, 80, 20);
    mOKButton->setDefault(true);
    // The single button only accepts; nothing records a choice.
    connect(mOKButton, &QPushButton::clicked, this, &QDialog::accept);
    // The one button is both the action and the cancel button.
    (new DialogKeys(mOKButton, mOKButton, this))->watch(this);
    mOKButton->setFocus();
}

AlertWindow::AlertWindow(Corvel::AlertType type, const QString& message, QWidget* parent)
    : AlertWindow(parent) {
    // Builds the bare layout first, then replaces its light info icon and placeholder text.
    SetIcon(type);
    SetMessage(message);
}

void AlertWindow::SetIcon(Corvel::AlertType type) {
    ShowIconNamed(AlertIconName(type));
}

void AlertWindow::SetMessage(const QString& message) {
    mMessageLabel->setText(message);
}

AskWindow::AskWindow(const QString& message, const QString& actionText, const QString& cancelText,
                     Corvel::AlertType type, QWidget* parent)
    : ConfirmDialog(Corvel::kQuestionWindowWidth, Corvel::QuestionWindowHeight(message), {},
                    QStringLiteral("question64lt"), parent) {
    // The label keeps its distance to the bottom as the window shrinks.
    mMessageLabel = makeMessageLabel(this, QRect(96, 20, 404, height() - 82), message);
    SetButtonTexts(actionText, cancelText);
    // Replaces the "question64lt" layout icon with the dark icon for the type, so a Warning type
    // shows "warn64dk".
    SetIcon(type);
}

void AskWindow::SetIcon(Corvel::AlertType type) {
    ShowIconNamed(AlertIconName(type));
}

ExceptionWindow::ExceptionWindow(const QString& report, const QString& actionText,
                                 const QString& cancelText, QWidget* parent)
    : ConfirmDialog(Corvel::kExceptionWindowWidth, Corvel::kExceptionWindowHeight,
                    QStringLiteral("Exception Report"), QStringLiteral("warn64lt"), parent),
      mReportTextArea(new QPlainTextEdit(this)) {
    // The window owns this fixed caption as its parent; no member keeps a pointer to it.
    auto* label = new QLabel(QStringLiteral("Please report this exception via email:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(96, 20, 422, 24);
    mReportTextArea->setObjectName(QStringLiteral("reportTextArea"));
    mReportTextArea->setGeometry(96, 56, 484, 379);
    mReportTextArea->setReadOnly(true);
    mReportTextArea->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
    // With the scroll bar always shown, the text keeps the same width whether or not the report
    // overflows.
    mReportTextArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mReportTextArea->setFrameShape(QFrame::StyledPanel);

    // Swaps the "warn64lt" layout icon for "warn64dk" before the report text and button captions
    // are set.
    SetIcon();
    mReportTextArea->setPlainText(report);
    SetButtonTexts(actionText, cancelText);
}

void ExceptionWindow::SetIcon() {
    ShowIconNamed(QStringLiteral("warn64dk"));
}
