#pragma once

#include <QMainWindow>
#include <memory>

class ActivityListController;
class ListSearchField;
class ListView;
class QLabel;

// The activity window: every activity row the tracker keeps, newest at the top, in a time
// and an event column, searchable and sortable by either column; rows are tinted in turn.
// Each call of the activity window hook opens a further, independent window; each
// receives new rows while it is open. It shows the application's menu bar, of which it
// answers only the File menu's Close.
class ActivityWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ActivityWindow(QWidget* parent = nullptr);
    ~ActivityWindow() override;

    // Fills WindowHooks::activityWindow: each call shows a new window, not modal, which is
    // deleted when closed.
    static void InstallOpenHook();

    // The File menu's Close: closes the window. Returns true, handled.
    bool _FileClose_Action();

    ListSearchField* ActivitySearchField;
    QLabel* ActivitySearchCanvas;
    ListView* ActivityListBox;
    std::unique_ptr<ActivityListController> ActivityController;

private:
    void Event_Open();
};
