#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/common/listcontroller.h"

class ListSearchField;
class ListView;

// Lists of check boxes: the user ticks the devices or folders a window works on (the
// device and folder choosers, the ignored devices and folders). Each row shows its item's
// check box in column 0 and its name in column 1; a click on the box, Space, Return, Enter
// and a double-click toggle it; a header click sorts by name (column 1) or groups the rows
// by check state (column 0); the tip over column 1 is the item's expandedText.
//
// A concrete list is three small pieces:
//
//     class FruitItem : public CheckedListItem {
//     public:
//         QString Name;
//     };
//
//     class FruitListController : public CheckedListController {
//     public:
//         using CheckedListController::CheckedListController;
//         QSet<QString> Picked;
//     protected:
//         QString ShownText(const CheckedListItem& item) const override {
//             return static_cast<const FruitItem&>(item).Name;
//         }
//         void CheckChanged(const CheckedListItem& item) override {
//             if (item.Checked) {
//                 Picked.insert(item.id);
//             } else {
//                 Picked.remove(item.id);
//             }
//         }
//     };
//
//     // In the window that shows a CheckedListPanel:
//     mController = std::make_unique<FruitListController>(panel->List());
//     panel->SetController(mController.get());
//     mController->AddItem(fruit);  // fruit->expandedText is its tip
//
// A row's check lives in its item, so it survives filtering and sorting, which fill the
// rows again from the items.

// A row of a check-box list. Items are made unchecked.
class CheckedListItem : public ListItem {
public:
    // What the box shows; only the controller changes it once the item is in a list.
    bool Checked = false;
    // The ID of the device or folder the row stands for.
    QString id;
};

// The controller of a check-box list. It does not make itself the view's controller: the
// window binds the view and its search field (CheckedListPanel::SetController).
class CheckedListController : public FilteredListController {
public:
    explicit CheckedListController(ListView* view);

    // The direction of the sort in progress: 1 ascending, any other value descending.
    qint64 SortDirection = 1;

    // Column 1 sorts by SortByName, column 0 runs SortByCheckedAndName, other columns
    // leave the order.
    void DoSort(int column);
    // Comparisons in SortDirection: the shown texts in any letter case (A to Z ascending);
    // the check states (unchecked rows first ascending).
    int SortByName(const ListItem& a, const ListItem& b) const;
    int SortByChecked(const ListItem& a, const ListItem& b) const;
    // Groups the rows by check state in SortDirection, each group by name from A to Z: a
    // name sort ascending, then the stable sort by check state.
    void SortByCheckedAndName();

protected:
    // The text of column 1, which the name sort compares.
    virtual QString ShownText(const CheckedListItem& item) const = 0;
    // The user changed the item's check (Checked holds the new state): keep the
    // controller's record of checked or unchecked IDs in step.
    virtual void CheckChanged(const CheckedListItem& item) = 0;

    // Pixels below the pointer at which the column-1 tip shows; 0 is one row height.
    int NameTipYOffset = 0;

    // The row's item; null for a row outside the view or without a check-box item.
    std::shared_ptr<CheckedListItem> ItemAt(int row) const;
    // Presets the rows shown now from code, without CheckChanged: each is checked when
    // isChecked says so, else unchecked, and the IDs of the checked ones join both sets.
    void PresetChecks(const std::function<bool(const CheckedListItem&)>& isChecked,
                      QSet<QString>& checkedIDs, QSet<QString>& originalIDs);
    // Appends the IDs of now that original lacks to added and those of original that now
    // lacks to removed; true when it appended any.
    static bool AppendChanges(const QSet<QString>& now, const QSet<QString>& original,
                              QStringList& added, QStringList& removed);

    // Column 0 the box, column 1 ShownText, the item as the row's tag.
    void Event_FillRow(const ListItemPtr& item, int row) override;
    // Column 1: the item's expandedText, 20 pixels right of the column's edge.
    std::optional<::CellTip> Event_CellTipRequested(int row, int column) override;
    // Toggles the row's item and box, calls CheckChanged and selects the row.
    void Event_RowActionRequested(int row) override;
    // SortDirection := direction, DoSort, then the rows again from the model.
    void Event_Sort(int column, int direction) override;
};

// A search icon and a search field above a two-column list whose column 0 holds check
// boxes. It makes no controller; the window binds one with SetController. A click on a box
// goes to the controller as a row action.
class CheckedListPanel : public QWidget {
    Q_OBJECT

public:
    // The names of the search icon's two variants, "search20lt" and "search20dk".
    static QString SearchIconName(bool dark);

    QWidget* SearchCanvas() const { return mSearchCanvas; }
    ListSearchField* SearchTextField() const { return mSearchTextField; }
    ListView* List() const { return mList; }

    // Binds the list and the search field to the controller, which the panel does not own.
    void SetController(FilteredListController* controller);
    // The picture the search icon shows in the current appearance (App::InDarkMode).
    QString SearchIconName() const;

protected:
    // The panel's design: its size, where the search field starts, the texts.
    struct Design {
        QSize size;
        int searchFieldLeft = 0;
        int searchFieldRightMargin = 0;
        QString heading;     // of column 1
        QString listTip;     // the list's tooltip
        QString searchHint;  // cue text and tooltip of the search field
        bool listFirstInTabOrder = false;
    };
    CheckedListPanel(const Design& design, QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;

private:
    // The search field keeps its left edge and right margin; the list fills the rest.
    void LayOut();
    void List_Open();
    void List_CellAction(int row, int column);

    QWidget* mSearchCanvas;
    ListSearchField* mSearchTextField;
    ListView* mList;
    int mSearchFieldLeft;
    int mSearchFieldRightMargin;
};
