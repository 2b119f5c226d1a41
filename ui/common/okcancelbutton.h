#pragma once

#include <QString>
#include <QWidget>

class DialogKeys;
class QPushButton;

// The action and cancel buttons at the bottom right of a dialog, the action button on the
// left. The pair only raises Action and CancelAction, for a click, a key or a programmatic
// press; closing the window or keeping a result is the window's business. Enter presses
// the action button (not while it is disabled) and Escape the cancel button, wherever the
// focus is in the window, unless the focused control keeps the key for itself.
class OKCancelButton : public QWidget {
    Q_OBJECT

public:
    explicit OKCancelButton(QWidget* parent = nullptr);

    // The captions. An empty text gives an empty caption; the pair never picks one itself.
    QString ActionButtonText() const { return mActionButtonText; }
    void SetActionButtonText(const QString& text);
    QString CancelButtonText() const { return mCancelButtonText; }
    void SetCancelButtonText(const QString& text);

    // Only the action button can be switched off; the cancel button always works.
    void DisableAction();
    void EnableAction();

    QPushButton* LeftButton() const { return mLeftButton; }
    QPushButton* RightButton() const { return mRightButton; }

signals:
    void Action();
    void CancelAction();
    // Raised when the pair is first shown, before it applies its captions: a window can
    // still set them in its handler.
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* mLeftButton;
    QPushButton* mRightButton;
    DialogKeys* mKeys;
    QString mActionButtonText;
    QString mCancelButtonText;
    bool mOpened = false;
};
