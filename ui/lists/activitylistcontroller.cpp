/*
 * Presents the tracker's shared rows in one window. The controller copies the tracker's row list
 * into its own model. While attached, it receives each new row through AddActivity and each
 * dropped row through Forget. Sorting runs on the model, and FollowOrder then hands the sorted
 * order back to the tracker, which passes it to every attached controller.
 */
#include "ui/lists/activitylistcontroller.h"

#include "core/extensions.h"
#include "ui/common/listview.h"
#include "ui/lists/activitylistitem.h"
#include "ui/lists/activitytracker.h"

namespace {

// How far below the pointer the tip of an event shows, in pixels.
constexpr int kEventTipOffset = 20;

// -1, 0 or 1 for a key below, equal to or above the other, turned round unless ascending.
template <typename Key>
int ordered(const Key& a, const Key& b, int direction) {
    // Each comparison is 0 or 1, so the difference is the sign: a=3, b=5 gives 0-1 = -1, and with
    // direction 2 that becomes 1, putting 5 first.
    const int order = (b < a) - (a < b);
    return direction == 1 ? order : -order;
}

}  // namespace

ActivityListController::ActivityListController(ListView* view) : FilteredListController(view) {
    ActivityTracker* tracker = ActivityTracker::GetInstance();
    Model = std::make_shared<ListModel>();
    // The model holds the same row pointers as the tracker's list. Attaching only after this copy
    // means each later row arrives through AddActivity, and none arrives twice.
    Model->Items = tracker->List->Items;
    InsertNewItemsAtTop = true;
    tracker->Attach(this);
}

ActivityListController::~ActivityListController() {
    ActivityTracker::Detach(this);
}

void ActivityListController::AddActivity(const ListItemPtr& row) {
    Model->AddItem(row);
    AddItemToViewOnly(row);
}

void ActivityListController::Forget(const ListItemPtr& row) {
    Model->RemoveItem(row);
    Model->FilteredSet.removeOne(row);
    if (!View) {
        return;
    }
    // Unsorted, the oldest row is at the bottom of the list.
    for (int index = View->LastRowIndex(); index >= 0; --index) {
        // The first match ends the search; when no view row holds the row, the loop ends with
        // nothing removed.
        if (View->RowItem(index) == row) {
            View->RemoveRowAt(index);
            return;
        }
    }
}

void ActivityListController::Event_FillRow(const ListItemPtr& item, int row) {
    // The cast relies on every row being an ActivityListItem, and the tracker makes only those.
    const auto& activity = static_cast<const ActivityListItem&>(*item);
    View->SetCellText(row, 0, activity.TimeString());
    View->SetCellText(row, 1, activity.rowText);
    View->SetRowTag(row, item);
}

std::optional<::CellTip> ActivityListController::Event_CellTipRequested(int row, int column) {
    if (Extensions::RowOutOfBounds(View, row)) {
        return CellTip();
    }
    const auto activity = View->RowItemAs<ActivityListItem>(row);
    if (!activity) {
        return CellTip();
    }
    if (column == 0) {
        CellTip().Content = activity->SQLTimeText();
    } else {
        CellTip().Content = activity->expandedText;
        CellTip().YOffset = kEventTipOffset;
    }
    return CellTip();
}

void ActivityListController::Event_Sort(int column, int direction) {
    // Stored before sorting because SortByTime and SortByEventText read SortDirection in every
    // comparison.
    SortDirection = direction;
    DoSort(column);
    PopulateView();
}

void ActivityListController::DoSort(int column) {
    ListModel::SortFunction comparison;
    if (column == 0) {
        comparison = [this](const ListItem& a, const ListItem& b) { return SortByTime(a, b); };
    } else if (column == 1) {
        comparison = [this](const ListItem& a, const ListItem& b) { return SortByEventText(a, b); };
    } else {
        return;
    }
    Model->Sort(comparison);
    // Hands the sorted order to the tracker's list and to every attached controller's model, this
    // one included.
    ActivityTracker::GetInstance()->FollowOrder(Model->Items);
}

int ActivityListController::SortByTime(const ListItem& a, const ListItem& b) const {
    return ordered(static_cast<const ActivityListItem&>(a).SortTime(),
                   static_cast<const ActivityListItem&>(b).SortTime(), SortDirection);
}

int ActivityListController::SortByEventText(const ListItem& a, const ListItem& b) const {
    // The case-insensitive compare gives a negative, zero or positive number; ordering it against
    // 0 reduces it to -1, 0 or 1 and applies the direction.
    const int order = a.rowText.compare(b.rowText, Qt::CaseInsensitive);
    return ordered(order, 0, SortDirection);
}
