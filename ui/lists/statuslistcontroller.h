#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "ui/common/listcontroller.h"
#include "ui/lists/activitytracker.h"

// What the main window's folder list and device list share: one row per configured
// folder or device, with its name in column 0 and a status cell in column 1 that the
// window paints from the row's state, rebuilt whole at every configuration notification
// while the user's sort and search stay in force.
//
// A subclass names its rows (SortName), gives their state text (SortState), writes the
// status cell (FillStatusCell) and takes the daemon events the activity tracker routes to
// it (HandleEvent); the sort by a column header, the rebuild and the refresh of one row's
// status cell are done here.
class StatusListController : public FilteredListController, public ActivityEventReceiver {
public:
    explicit StatusListController(ListView* view) : FilteredListController(view) {}

    // The direction of the last sort request: 1 ascending, any other value descending.
    qint64 SortDirection = 1;

protected:
    // Set until the first configuration notification has filled the list.
    bool firstUpdate = true;
    // The view row last filled with each row item. An entry may be stale (the item's row
    // was filtered away or refilled with another item): readers check the row's tag.
    QHash<const ListItem*, int> RowLookupDict;

    // Column 0 sorts by SortName, column 1 by SortState and, among equal states, by
    // SortName ascending; any other column keeps the order. Then the shown rows are filled
    // again in the new order.
    void Event_Sort(int column, int direction) override;
    void DoSort(int column);
    // -1, 0 or 1 for the texts compared in any letter case, turned round unless
    // SortDirection is 1.
    int SortByName(const ListItem& a, const ListItem& b) const;
    int SortByStatus(const ListItem& a, const ListItem& b) const;
    void SortByStatusAndName();

    virtual QString SortName(const ListItem& item) const = 0;
    virtual QString SortState(const ListItem& item) const = 0;

    // Writes the item's status cell in that row, so the window draws its mark anew.
    virtual void FillStatusCell(const ListItem& item, int row) = 0;
    // Refreshes the item's status cell when the item is shown; nothing when the search
    // hides it or a rebuild or sort has given its row to another item.
    void UpdateStatusDisplay(const ListItem& item);
    // Makes the item the row's tag and remembers the row for UpdateStatusDisplay.
    void TagRow(int row, const ListItemPtr& item);

    // Replaces every row by the new items, in their order, then sorts and filters them as
    // the user last asked and fills the view.
    void Rebuild(const QList<ListItemPtr>& items);
    // Rebuild in two halves, for a list that puts its new items into the model in between:
    // ClearRows lets go of every row and item, so that the new items can take the memory of
    // the old ones; ShowRows sorts and filters the model's items as the user last asked and
    // fills the view.
    void ClearRows();
    void ShowRows();
};
