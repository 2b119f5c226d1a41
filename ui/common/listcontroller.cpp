/*
 * ListController keeps a ListModel and a ListView in step: AddItem and AddItems add to the model
 * and then make rows, PopulateView rebuilds every row from the model's current set, and the Handle
 * methods check indexes before raising the virtual events. Each ListControllerLink enters itself
 * in its controller's mLinks, so the controller can clear every link when it is destroyed.
 * FilteredListController decides through ViewShowsNewItems whether new items reach the view.
 */
#include "ui/common/listcontroller.h"

#include "core/exceptions.h"
#include "ui/common/listview.h"

namespace {

// Thrown wherever rows are needed but the view behind the QPointer has been destroyed.
[[noreturn]] void ViewGone() {
    throw Corvel::NilObjectException(QStringLiteral("ListController.MakeRow: the view is gone"));
}

}  // namespace

// Leaving the controller's list keeps it from holding a pointer to a destroyed link.
ListControllerLink::~ListControllerLink() {
    reset(nullptr);
}

void ListControllerLink::reset(ListController* controller) {
    if (controller == mController) {
        return;
    }
    if (mController) {
        mController->mLinks.removeOne(this);
    }
    mController = controller;
    if (mController) {
        mController->mLinks.append(this);
    }
}

ListController::ListController(ListView* view) : ListController(view, ViewBinding::Bind) {}

ListController::ListController(ListView* view, ViewBinding binding)
    : View(view), Model(std::make_shared<ListModel>()) {
    if (view && binding == ViewBinding::Bind) {
        view->setController(this);
    }
}

ListController::~ListController() {
    // Clearing the field directly, not through reset, keeps the links from removing themselves
    // from the list being walked.
    for (ListControllerLink* link : std::as_const(mLinks)) {
        link->mController = nullptr;
    }
}

void ListController::AddItem(const ListItemPtr& item) {
    Model->AddItem(item);
    AddItemToViewOnly(item);
}

void ListController::AddItems(const QList<ListItemPtr>& items) {
    Model->Items.reserve(Model->Items.size() + items.size());
    for (const ListItemPtr& item : items) {
        Model->AddItem(item);
    }
    // The items are in the model either way; while the view hides new items they wait for the next
    // PopulateView.
    if (ViewShowsNewItems()) {
        AddItemsToViewOnly(items);
    }
}

void ListController::AddItems(qsizetype count,
                              const std::function<ListItemPtr(qsizetype index)>& make) {
    if (count <= 0) {
        return;
    }
    // Here every item is made before any row: with count 5 and make throwing at index 3, items 0
    // to 2 are still added, then the exception goes on.
    if (InsertNewItemsAtTop || !ViewShowsNewItems()) {
        QList<ListItemPtr> items;
        items.reserve(count);
        try {
            for (qsizetype index = 0; index < count; ++index) {
                items << make(index);
            }
        } catch (...) {
            AddItems(items);
            throw;
        }
        AddItems(items);
        return;
    }
    if (!View) {
        ViewGone();
    }
    Model->Items.reserve(Model->Items.size() + count);
    // Example: first 10, count 5, make throwing when made is 2: rows beyond 12 are dropped,
    // keeping the rows of the two items made.
    const int first = View->rowCount();
    qsizetype made = 0;
    try {
        View->AddRows(int(count), [this, &make, &made](int row) {
            const ListItemPtr item = make(made);
            ++made;
            Model->AddItem(item);
            Event_FillRow(item, row);
        });
    } catch (...) {
        if (View && View->rowCount() > first + made) {
            View->setRowCount(first + int(made));  // the rows no item was made for
        }
        throw;
    }
}

void ListController::AddItemToViewOnly(const ListItemPtr& item) {
    const int row = MakeRow();
    Event_FillRow(item, row);
}

void ListController::AddItemsToViewOnly(const QList<ListItemPtr>& items) {
    if (items.isEmpty()) {
        return;
    }
    // Each top row pushes the earlier ones down, so items arrive in reverse order; rows are made
    // singly.
    if (InsertNewItemsAtTop) {
        for (const ListItemPtr& item : items) {
            AddItemToViewOnly(item);
        }
        return;
    }
    if (!View) {
        ViewGone();
    }
    // Rows made one at a time cost the table a round of signals and header updates each,
    // which a long list feels.
    auto item = items.cbegin();
    // The iterator moves on with each call, so items fill rows in the order AddRows passes them.
    View->AddRows(int(items.size()), [this, &item](int row) { Event_FillRow(*item++, row); });
}

void ListController::PopulateView() {
    // A copy: a FillRow handler that changes the model must not disturb the walk.
    const QList<ListItemPtr> items = Model->IsFiltered ? Model->FilteredSet : Model->Items;
    if (View) {
        // With no view and some items, AddItemsToViewOnly then throws through ViewGone.
        View->RemoveAllRows();
    }
    AddItemsToViewOnly(items);
}

int ListController::MakeRow() {
    if (!View) {
        ViewGone();
    }
    if (InsertNewItemsAtTop) {
        // Inserting at 0 shifts the existing rows down by one.
        View->InsertRowAt(0);
        return 0;
    }
    return View->AddRow();
}

void ListController::ConstructContextMenu(QMenu* base, int row, int column) {
    if (IsRowInView(row) && IsColumnInView(column)) {
        Event_ContextMenuRequested(base, row, column);
    }
}

void ListController::HandleContextMenuSelection(QAction* item, int row, int column) {
    if (IsRowInView(row) && IsColumnInView(column)) {
        Event_ContextMenuItemSelected(item, row, column);
    }
}

std::optional<::CellTip> ListController::HandleCellTipRequest(int row, int column) {
    // Cleared first, so a handler that sets only some fields does not show what the last request
    // left.
    CellTip().Clear();
    return Event_CellTipRequested(row, column);
}

void ListController::HandleDoubleClick(int row) {
    if (IsRowInView(row)) {
        Event_ViewDoubleClicked(row);
    }
}

void ListController::HandleKeyPress(const QString& key) {
    Event_ViewKeyPressed(key);
}

void ListController::HandleRowActionRequest(int row) {
    if (IsRowInView(row)) {
        Event_RowActionRequested(row);
    }
}

void ListController::HandleSortRequest(int column, int direction) {
    // Recorded before the event, so its handler and the PopulateView it calls already see the new
    // order.
    CurrentSortColumn = column;
    CurrentSortDirection = direction;
    ViewIsSorted = true;
    Event_Sort(column, direction);
}

::CellTip& ListController::CellTip() {
    if (!mCellTip) {
        mCellTip = std::make_unique<::CellTip>();
    }
    return *mCellTip;
}

bool ListController::IsRowInView(int row) const {
    // row >= 0 turns away -1, the "none" index.
    return View && row >= 0 && row <= View->LastRowIndex();
}

bool ListController::IsColumnInView(int column) const {
    return View && column >= 0 && column <= View->LastColumnIndex();
}

void FilteredListController::AddItem(const ListItemPtr& item) {
    Model->AddItem(item);
    // A row added now would appear whether or not it matches the filter; Filter and ClearFilter
    // give it one later.
    if (!ViewIsFiltered) {
        AddItemToViewOnly(item);
    }
}

void FilteredListController::Filter(const QString& text) {
    ViewIsFiltered = true;
    CurrentFilterString = text;
    Model->Filter(text);
    // Runs after the model is filtered, so PopulateView reads the new FilteredSet.
    PopulateView();
}

void FilteredListController::ClearFilter() {
    ViewIsFiltered = false;
    CurrentFilterString.clear();
    Model->ClearFilter();
    PopulateView();
}
