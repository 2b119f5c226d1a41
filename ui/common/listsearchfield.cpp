/*
 * Turns typing into filter calls on its controller. Each key press stops the typing timer and each
 * release restarts it, so DoSearch runs only once the keys have rested for TypingInterval
 * milliseconds. Escape, Return and Enter are handled at the press, and they mark the key so that
 * its release starts no timer. Any change that leaves the text empty clears the filter at once,
 * without waiting.
 */
#include "ui/common/listsearchfield.h"

#include <QKeyEvent>

ListSearchField::ListSearchField(QWidget* parent) : QLineEdit(parent) {
    // Single shot: one search per pause in typing, not one per interval.
    typingTimer.setSingleShot(true);
    typingTimer.setInterval(TypingInterval);
    connect(&typingTimer, &QTimer::timeout, this, &ListSearchField::DoSearch);
    connect(this, &QLineEdit::textChanged, this, &ListSearchField::Event_TextChange);
}

ListSearchField::~ListSearchField() = default;

FilteredListController* ListSearchField::controller() const {
    // Only setController fills the link, and it takes nothing but a filtered controller.
    return static_cast<FilteredListController*>(mController.get());
}

void ListSearchField::setController(FilteredListController* controller) {
    mController.reset(controller);
}

void ListSearchField::DoSearch() {
    FilteredListController* owner = controller();
    if (!owner) {
        return;
    }
    const QString text = this->text().trimmed();
    if (text.isEmpty()) {
        owner->ClearFilter();
    } else {
        owner->Filter(text);
    }
}

void ListSearchField::keyPressEvent(QKeyEvent* event) {
    // Stopping at every press keeps a timed search from firing in the middle of typing.
    typingTimer.stop();
    mLastKeyHandled = false;
    switch (event->key()) {
        case Qt::Key_Escape:
            mLastKeyHandled = true;
            event->accept();
            if (text().isEmpty()) {
                ClearControllerFilter();
            } else {
                clear();  // the text change clears the filter
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            mLastKeyHandled = true;
            event->accept();
            DoSearch();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

void ListSearchField::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (!mLastKeyHandled) {
        typingTimer.start();
    }
}

void ListSearchField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        Event_Open();
    }
}

void ListSearchField::Event_Open() {
    typingTimer.stop();
    // The interval is read here, so a TypingInterval set before the first show takes effect.
    typingTimer.setInterval(TypingInterval);
    emit Open();
}

void ListSearchField::Event_TextChange(const QString& text) {
    if (text.isEmpty()) {
        typingTimer.stop();
        ClearControllerFilter();
    }
}

void ListSearchField::ClearControllerFilter() {
    if (FilteredListController* owner = controller()) {
        owner->ClearFilter();
    }
}
