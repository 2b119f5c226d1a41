#pragma once

#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

// The dialog keys of a window: Enter (main keyboard or keypad) presses the action button,
// unless it is disabled, and Escape the cancel button, once per key stroke. Only keys that
// no focused control has taken reach them, so a field's own Return or Escape stays in the
// field. The action and cancel button may be one and the same.
class DialogKeys : public QObject {
    Q_OBJECT

public:
    DialogKeys(QPushButton* action, QPushButton* cancel, QObject* parent = nullptr);

    // Starts watching this window's keys, and stops watching the one watched before.
    void watch(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QPushButton> mAction;
    QPointer<QPushButton> mCancel;
    QPointer<QWidget> mWindow;
};
