#pragma once

#include <QWidget>
#include <memory>

class ChooseDevicesContainerControl;
class ChooseFoldersContainerControl;
class IgnoredDeviceListController;
class IgnoredFolderListController;
class QGroupBox;
class QLabel;
class QStackedWidget;
class SelectablePopupMenu;

namespace Corvel {
class Configuration;
}

// The preferences' Ignored page: a popup that switches between the ignored folders and the
// ignored devices, each list in the chooser panel the folder and device windows use, with
// one checked row per ID on the configuration's ignore list. Unchecking a row marks its ID
// to be taken off the list; the page writes nothing until the window's OK asks it to
// (UnIgnoreMarked), so Cancel drops the marks with the window.
//
//     page->SetUpIgnoredItems();          // once, when the window opens
//     ...
//     if (page->ItemsWereUnIgnored()) {   // on OK
//         page->UnIgnoreMarked(*config);  // then post and notify
//     }
class IgnoredContainerControl : public QWidget {
    Q_OBJECT

public:
    explicit IgnoredContainerControl(QWidget* parent = nullptr);
    ~IgnoredContainerControl() override;

    // Empties both search fields' cue texts and tips (the lists keep the choosers' tips),
    // binds a new controller to each list and its search field and fills it from the
    // configuration's ignore list as it is now. Nothing refreshes the lists afterwards.
    void SetUpIgnoredItems();
    // Shows the list of the chosen row and its help text, which ends with a full stop
    // (the text the page is made with has none).
    void Chooser_Change();

    // Whether a row of either list is unchecked now; false before SetUpIgnoredItems.
    bool ItemsWereUnIgnored() const;
    // Takes the marked IDs off the configuration's ignore lists, the devices first, each
    // in the order the user unchecked them. The caller posts and notifies.
    void UnIgnoreMarked(Corvel::Configuration& config) const;

    QGroupBox* GroupBoxIgnored;
    QLabel* ignoreHelpLabel;
    // "Folders" (row 0) and "Devices" (row 1).
    SelectablePopupMenu* Chooser;
    // Page 0 the folder panel, page 1 the device panel.
    QStackedWidget* ignoredPanels;
    ChooseFoldersContainerControl* ChooseFoldersContainer;
    ChooseDevicesContainerControl* ChooseDevicesContainer;
    // Null until SetUpIgnoredItems.
    std::unique_ptr<IgnoredFolderListController> ignoredFoldersController;
    std::unique_ptr<IgnoredDeviceListController> ignoredDevicesController;
};
