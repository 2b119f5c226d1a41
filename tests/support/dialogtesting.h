#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace TestSupport {

// What a keyboard does: the key goes to the focused control first, then up its parents.
inline void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  bool autoRepeat = false) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    const QString text = key < 0x100 ? QString(QChar(key)).toLower() : QString();
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &up);
}

// Answers the next modal window from a timer, as a person would once it is on the screen.
// A window still open after five seconds is closed, so a test fails rather than hangs.
// A modal window already up when the answer is made (the window under test) is not the
// next one: it is left alone however soon the timer fires.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(std::function<void(QDialog*)> answer)
        : mAnswer(std::move(answer)), mAlreadyUp(QApplication::activeModalWidget()) {
        mPoll.setInterval(5);
        connect(&mPoll, &QTimer::timeout, this, [this] { poll(); });
        mPoll.start();
    }
    bool answered() const { return mAnswered; }

private:
    void poll() {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || window == mAlreadyUp) {
            return;
        }
        if (!mAnswered) {
            mAnswered = true;
            mAnswer(window);
            QTimer::singleShot(5000, window, [window] { window->done(QDialog::Rejected); });
        }
    }

    std::function<void(QDialog*)> mAnswer;
    QPointer<QWidget> mAlreadyUp;
    QTimer mPoll;
    bool mAnswered = false;
};

}  // namespace TestSupport
