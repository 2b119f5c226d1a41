#pragma once

#include "ui/common/listcontroller.h"

class ActivityListItem;

// Shows the activity tracker's rows in an activity window's list: the time and the one-line
// text of each row, newest at the top, the multi-line text as the tip of the event column
// and the time as "yyyy-MM-dd HH:mm:ss" as the tip of the time column.
//
// Every window shows the tracker's rows in the tracker's order, so a sort made in one
// window reorders the rows of all of them (each shows it at its next rebuild). The filter
// belongs to the window: each controller keeps its own model of the tracker's rows, which
// the tracker keeps in step, and a new controller starts without a filter. A row the
// tracker adds while a filter is in force goes to the top of the list whether it matches or
// not, and joins the filtered rows at the next change of the search text.
//
// The controller attaches itself to the tracker when made and detaches when destroyed.
// Rows have no action and no context menu.
class ActivityListController : public FilteredListController {
public:
    explicit ActivityListController(ListView* view);
    ~ActivityListController() override;

    // The direction of the last sort: 1 ascending, any other value descending.
    int SortDirection = 1;

    // A new row of the tracker: into this window's rows and at the top of its list.
    void AddActivity(const ListItemPtr& row);
    // A row the tracker no longer keeps: out of this window's rows and its list.
    void Forget(const ListItemPtr& row);

    // Sorts the rows by a column (0 time, 1 event) in the direction of SortDirection; any
    // other column leaves the order as it is.
    void DoSort(int column);
    int SortByTime(const ListItem& a, const ListItem& b) const;
    int SortByEventText(const ListItem& a, const ListItem& b) const;

protected:
    void Event_FillRow(const ListItemPtr& item, int row) override;
    std::optional<::CellTip> Event_CellTipRequested(int row, int column) override;
    void Event_Sort(int column, int direction) override;
};
