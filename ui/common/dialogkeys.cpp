#include "ui/common/dialogkeys.h"

#include <QKeyEvent>
#include <QPushButton>

DialogKeys::DialogKeys(QPushButton* action, QPushButton* cancel, QObject* parent)
    : QObject(parent), mAction(action), mCancel(cancel) {
    // A focused default button would press itself on Enter, repeats included: the keys
    // are taken before it sees them.
    for (QPushButton* button : {action, cancel}) {
        button->removeEventFilter(this);
        button->installEventFilter(this);
    }
}

void DialogKeys::watch(QWidget* window) {
    if (window == mWindow) {
        return;
    }
    if (mWindow) {
        mWindow->removeEventFilter(this);
    }
    mWindow = window;
    if (mWindow) {
        mWindow->installEventFilter(this);
    }
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress ||
        (watched != mWindow && watched != mAction && watched != mCancel)) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    QPushButton* button = nullptr;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            button = mAction;
            break;
        case Qt::Key_Escape:
            button = mCancel;
            break;
        default:
            return false;
    }
    // A held key repeats its press; the button is pressed by the stroke, not the repeats.
    if (button && !key->isAutoRepeat() && button->isEnabled() && button->isVisible()) {
        button->click();
    }
    return true;
}
