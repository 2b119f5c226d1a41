#pragma once

#include <QLineEdit>
#include <QTimer>

#include "ui/common/listcontroller.h"

// The search box above a filtered list. It filters its controller a short while after
// the last key is released rather than on every key; Return or Enter search at once;
// Escape or an emptied field show the whole list again. Escape, Return and Enter stay in
// the field: they do not reach a dialog's buttons. Without a controller it is an
// ordinary text field.
class ListSearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit ListSearchField(QWidget* parent = nullptr);
    ~ListSearchField() override;

    // The controller the field filters; the field does not own it.
    FilteredListController* controller() const;
    void setController(FilteredListController* controller);

    // Milliseconds between the last key release and the search; read when the field opens.
    int TypingInterval = 250;

    // Filters by the text without its surrounding white space, or clears the filter when
    // nothing is left.
    void DoSearch();
    // A timed search is waiting for the typing interval to run out.
    bool SearchPending() const { return typingTimer.isActive(); }

signals:
    // Raised once, when the field is first shown.
    void Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Event_Open();
    void Event_TextChange(const QString& text);
    void ClearControllerFilter();

    QTimer typingTimer;
    ListControllerLink mController;
    bool mOpened = false;
    // The key that went down last was one of the field's own (Escape, Return, Enter): its
    // release starts no timed search.
    bool mLastKeyHandled = false;
};
