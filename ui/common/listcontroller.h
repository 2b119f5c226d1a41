#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/common/listmodel.h"

class ListController;
class ListView;
class QAction;
class QMenu;

// A widget's reference to the controller it hands its requests to. It does not own the
// controller; the controller clears it when it is destroyed, so a view or search field
// that outlives its controller holds none instead of a dangling one.
class ListControllerLink {
public:
    ListControllerLink() = default;
    ListControllerLink(const ListControllerLink&) = delete;
    ListControllerLink& operator=(const ListControllerLink&) = delete;
    ~ListControllerLink();

    ListController* get() const { return mController; }
    void reset(ListController* controller);

private:
    friend class ListController;
    ListController* mController = nullptr;
};

// Binds one ListModel to one ListView: it turns model changes into rows of the view and
// the view's requests (row action, sort, context menu, cell tip) into events that a
// subclass answers. The window owns its controller and keeps it as long as the view.
//
// A subclass supplies everything about its row class by overriding the events:
//
//     class FruitListController : public FilteredListController {
//     public:
//         using FilteredListController::FilteredListController;
//     protected:
//         void Event_FillRow(const ListItemPtr& item, int row) override {
//             View->SetCellText(row, 0, item->rowText);
//             View->SetRowTag(row, item);  // later requests find the item through it
//         }
//         std::optional<::CellTip> Event_CellTipRequested(int row, int column) override {
//             if (Extensions::RowOutOfBounds(View, row)) return CellTip();
//             CellTip().Content = View->RowItem(row)->expandedText;
//             return CellTip();
//         }
//     };
//
// Events a subclass does not override do nothing; an unanswered cell-tip request shows
// no tip. Row and column indexes are the view's; -1 means "none".
class ListController {
public:
    // Takes the view and becomes its controller (replacing any earlier one).
    explicit ListController(ListView* view);
    ListController(const ListController&) = delete;
    ListController& operator=(const ListController&) = delete;
    virtual ~ListController();

    // The view this controller fills. Empty once the view is destroyed.
    QPointer<ListView> View;
    // A subclass may replace it by a model that outlives the window.
    std::shared_ptr<ListModel> Model;
    // New rows go to the top of the view instead of the bottom; PopulateView then shows
    // the model in reverse order.
    bool InsertNewItemsAtTop = false;

    // Adds the item to the model and gives it a row.
    virtual void AddItem(const ListItemPtr& item);
    // Adds the items to the model and gives them rows, as AddItem one after the other would,
    // with the rows made at once.
    void AddItems(const QList<ListItemPtr>& items);
    // The same for count items that make returns one at a time (index 0 to count - 1): each
    // is made right before its row is filled, while what it was made from is still in the
    // processor's cache. When make throws, the items made until then keep their rows.
    void AddItems(qsizetype count, const std::function<ListItemPtr(qsizetype index)>& make);
    // Gives the item a row without adding it to the model.
    void AddItemToViewOnly(const ListItemPtr& item);
    // Gives the items rows without adding them to the model, in their order, as
    // AddItemToViewOnly one after the other would. Appended rows are made at once; rows at
    // the top, one at a time.
    void AddItemsToViewOnly(const QList<ListItemPtr>& items);
    // Empties the view and fills it anew from FilteredSet (while the model is filtered)
    // or Items.
    void PopulateView();

    // The view's requests. Each checks that the row (and column) name a cell of the view
    // before it raises its event, except the cell-tip request, whose event checks itself.
    void ConstructContextMenu(QMenu* base, int row, int column);
    void HandleContextMenuSelection(QAction* item, int row, int column);
    std::optional<::CellTip> HandleCellTipRequest(int row, int column);
    void HandleDoubleClick(int row);
    void HandleKeyPress(const QString& key);
    void HandleRowActionRequest(int row);
    // Records the column and direction (1 ascending, -1 descending) and raises Event_Sort.
    void HandleSortRequest(int column, int direction);

protected:
    // Whether constructing a controller makes it the view's controller. Lists whose
    // window binds the view itself pass LeaveToOwner.
    enum class ViewBinding { Bind, LeaveToOwner };
    ListController(ListView* view, ViewBinding binding);

    // Adds one empty row to the view (at the top with InsertNewItemsAtTop) and returns
    // its index.
    int MakeRow();
    // Whether AddItem and AddItems give the new items rows, or put them into the model only.
    virtual bool ViewShowsNewItems() const { return true; }

    static QString pwrap(const QString& text) { return ListItem::pwrap(text); }
    static QString qwrap(const QString& text) { return ListItem::qwrap(text); }

    // The controller's one cell tip, made on first use and cleared before each request.
    ::CellTip& CellTip();

    int CurrentSortColumn = -1;
    int CurrentSortDirection = 0;
    bool ViewIsSorted = false;

    // Writes the row's cells from the item and stores the item as the row's tag.
    virtual void Event_FillRow(const ListItemPtr& item, int row) {}
    virtual std::optional<::CellTip> Event_CellTipRequested(int row, int column) {
        return std::nullopt;
    }
    virtual void Event_ContextMenuItemSelected(QAction* item, int row, int column) {}
    // Appends the row's menu items to the base menu; a menu left empty is not shown.
    virtual void Event_ContextMenuRequested(QMenu* base, int row, int column) {}
    virtual void Event_RowActionRequested(int row) {}
    // Sorts the model for the column and direction, then calls PopulateView.
    virtual void Event_Sort(int column, int direction) {}
    virtual void Event_ViewDoubleClicked(int row) {}
    virtual void Event_ViewKeyPressed(const QString& key) {}

private:
    friend class ListControllerLink;
    bool IsRowInView(int row) const;
    bool IsColumnInView(int column) const;

    std::unique_ptr<::CellTip> mCellTip;
    QList<ListControllerLink*> mLinks;
};

// A controller that can show only the items whose rowText holds a search text; the
// ListSearchField drives it.
class FilteredListController : public ListController {
public:
    using ListController::ListController;

    // While a filter is in force the new item goes into the model only: it gets a row
    // when the filter changes or is cleared, whether it matches or not.
    void AddItem(const ListItemPtr& item) override;
    void Filter(const QString& text);
    void ClearFilter();

protected:
    bool ViewShowsNewItems() const override { return !ViewIsFiltered; }

    QString CurrentFilterString;
    bool ViewIsFiltered = false;
};
