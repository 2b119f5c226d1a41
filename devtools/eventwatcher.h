#pragma once

#include <QMainWindow>
#include <memory>

#include "core/app.h"
#include "devtools/eventtracker.h"

class ListView;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The developer's window onto the daemon's event stream, "Event Watcher": a check list of
// the event types its EventTracker watches, the text area the tracker writes to, a field
// whose text goes in as a marker line, and the switches of the tracker's two outputs. All
// watching, filtering, rendering and writing is the tracker's; the window hands it its text
// area and edits its watched types and switches.
//
// It is made hidden, with every default type checked, both outputs on and the event log
// open. Closing it only hides it: the tracker keeps writing, and a later show brings it back
// as it was. It closes for good once the application is quitting. It shows the
// application's menu bar and binds no menu handler of its own.
class winEventWatcher : public QMainWindow, public QuitQuestion {
    Q_OBJECT

public:
    explicit winEventWatcher(QWidget* parent = nullptr);
    ~winEventWatcher() override;

    // The size of the window's content, under the menu bar.
    static constexpr QSize kContentSize{1186, 624};

    // Hides the window and refuses the close while the application is not quitting.
    bool Event_CancelClose(bool appQuitting) override;

    // The user changed the check of a row's box: the row's type (its tag) joins or leaves
    // the tracker's watched types. A row outside the list changes nothing.
    void Listbox1_CellAction(int row, int column);
    // Check All and Uncheck All: every row, and the tracker's types with them.
    void CheckButton_Action();
    void UncheckButton_Action();
    // Return (13) and line feed (10) press Insert Text; the key is never consumed (false).
    bool insertTextField_KeyDown(const QString& key);
    // A marker line with the field's text, as it stands.
    void InsertButton_Action();

    std::unique_ptr<EventTracker> tracker;

    QPlainTextEdit* TextArea1;
    ListView* Listbox1;
    QLineEdit* insertTextField;
    QPushButton* InsertButton;
    QPushButton* CheckButton;
    QPushButton* UncheckButton;
    QCheckBox* outputTextCheckBox;
    QCheckBox* outputToFileCheckBox;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Listbox1_Open();
    void Event_Open();
    void outputTextCheckBox_Action();
    void outputToFileCheckBox_Action();
    // Check All while some row is cleared, Uncheck All while some row is checked.
    void updateButtons();
    void setAllChecks(bool checked);
};
