#pragma once

#include <QDialog>

#include "core/alerts.h"

class OKCancelButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The modal windows of the alert facade (App::ShowAlert and the rest) and of the exception
// report. They are of fixed size, movable, without window buttons, and open over their
// parent window or centred on the screen. Other code shows messages through the facade,
// not by building these windows.

// What the three windows share: the fixed frame, the icon area, and being brought to the
// front when they open.
class IconDialog : public QDialog {
    Q_OBJECT

public:
    // The name of the picture in the icon area, "warn64dk" and so on.
    QString IconName() const { return mIconName; }

protected:
    IconDialog(int width, int height, const QString& title, const QString& layoutIcon,
               QWidget* parent);
    void ShowIconNamed(const QString& name);
    void showEvent(QShowEvent* event) override;

private:
    QLabel* mStatusCanvas;
    QString mIconName;
};

// A window closed by the OK/Cancel pair, remembering which button closed it: UserConfirmed
// is true only when the action button did, false for the cancel button or any other way out.
class ConfirmDialog : public IconDialog {
    Q_OBJECT

public:
    bool UserConfirmed() const { return mUserConfirmed; }
    OKCancelButton* OkCancel() const { return mOkCancel; }

protected:
    ConfirmDialog(int width, int height, const QString& title, const QString& layoutIcon,
                  QWidget* parent);
    // Empty texts keep "OK" and "Cancel".
    void SetButtonTexts(const QString& actionText, const QString& cancelText);

private:
    void OkCancel_Action();
    void OkCancel_CancelAction();

    OKCancelButton* mOkCancel;
    bool mUserConfirmed = false;
};

// A message with an icon and one OK button, which Enter, keypad Enter and Escape press.
// The message is plain text the user can select and copy.
class AlertWindow : public IconDialog {
    Q_OBJECT

public:
    // The bare layout: "Error Message" beside the light info icon; set both before showing.
    explicit AlertWindow(QWidget* parent = nullptr);
    AlertWindow(Corvel::AlertType type, const QString& message, QWidget* parent = nullptr);

    void SetIcon(Corvel::AlertType type);
    void SetMessage(const QString& message);

private:
    QLabel* mMessageLabel;
    QPushButton* mOKButton;
};

// A question with an icon and the OK/Cancel pair. A question of fewer than 140 characters
// gets a window 50 points lower.
class AskWindow : public ConfirmDialog {
    Q_OBJECT

public:
    // Empty button texts keep "OK" and "Cancel".
    AskWindow(const QString& message, const QString& actionText, const QString& cancelText,
              Corvel::AlertType type, QWidget* parent = nullptr);

    void SetIcon(Corvel::AlertType type);

private:
    QLabel* mMessageLabel;
};

// The report of an unhandled exception, read-only but selectable, with Send and Cancel.
class ExceptionWindow : public ConfirmDialog {
    Q_OBJECT

public:
    // Empty button texts keep "OK" and "Cancel".
    ExceptionWindow(const QString& report, const QString& actionText, const QString& cancelText,
                    QWidget* parent = nullptr);

    // Always the dark warning icon.
    void SetIcon();

private:
    QPlainTextEdit* mReportTextArea;
};
