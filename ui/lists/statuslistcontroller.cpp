#include "ui/lists/statuslistcontroller.h"

#include "ui/common/listview.h"

namespace {

int Ordered(const QString& a, const QString& b, qint64 direction) {
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    const int sign = (order > 0) - (order < 0);
    return direction == 1 ? sign : -sign;
}

}  // namespace

void StatusListController::Event_Sort(int column, int direction) {
    SortDirection = direction;
    DoSort(column);
    PopulateView();
}

void StatusListController::DoSort(int column) {
    switch (column) {
        case 0:
            Model->Sort([this](const ListItem& a, const ListItem& b) { return SortByName(a, b); });
            break;
        case 1:
            SortByStatusAndName();
            break;
        default:
            break;
    }
}

int StatusListController::SortByName(const ListItem& a, const ListItem& b) const {
    return Ordered(SortName(a), SortName(b), SortDirection);
}

int StatusListController::SortByStatus(const ListItem& a, const ListItem& b) const {
    return Ordered(SortState(a), SortState(b), SortDirection);
}

void StatusListController::SortByStatusAndName() {
    // The model's sort is stable: sorted by name first, the rows of one state keep the
    // name order when they are then sorted by state.
    const qint64 requested = SortDirection;
    SortDirection = 1;
    Model->Sort([this](const ListItem& a, const ListItem& b) { return SortByName(a, b); });
    SortDirection = requested;
    Model->Sort([this](const ListItem& a, const ListItem& b) { return SortByStatus(a, b); });
}

void StatusListController::UpdateStatusDisplay(const ListItem& item) {
    const int row = RowLookupDict.value(&item, -1);
    if (!View || row < 0 || row > View->LastRowIndex() || View->RowItem(row).get() != &item) {
        return;
    }
    FillStatusCell(item, row);
    // The cell's text stays empty: the window draws its mark from the item's fields.
    View->RepaintCell(row, 1);
}

void StatusListController::TagRow(int row, const ListItemPtr& item) {
    View->SetRowTag(row, item);
    RowLookupDict.insert(item.get(), row);
}

void StatusListController::Rebuild(const QList<ListItemPtr>& items) {
    ClearRows();
    Model->Items = items;
    ShowRows();
}

void StatusListController::ClearRows() {
    Model->ClearFilter();
    Model->Items.clear();
    if (View) {
        View->RemoveAllRows();
    }
    // Every old row item is gone; their rows are refilled by ShowRows.
    RowLookupDict.clear();
}

void StatusListController::ShowRows() {
    RowLookupDict.reserve(Model->Items.size());
    if (ViewIsSorted) {
        DoSort(CurrentSortColumn);
    }
    if (ViewIsFiltered) {
        Model->Filter(CurrentFilterString);
    }
    PopulateView();
}
