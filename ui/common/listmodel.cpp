/*
 * Keeps a list's items and a filtered subset of them: AddItem, InsertItem and RemoveItem change
 * only Items, Filter rebuilds FilteredSet by walking Items in order, and Sort orders both lists
 * with one comparison.
 */
#include "ui/common/listmodel.h"

#include <algorithm>

#include "core/exceptions.h"

QString ListItem::pwrap(const QString& text) {
    return u'(' + text + u')';
}

QString ListItem::qwrap(const QString& text) {
    return text;
}

void ListModel::AddItem(const ListItemPtr& item) {
    Items.append(item);
}

void ListModel::InsertItem(const ListItemPtr& item, qsizetype index) {
    if (index < 0 || index > Items.size()) {
        throw Corvel::OutOfBoundsException(
            QStringLiteral("ListModel.InsertItem: index %1 outside 0 to %2")
                .arg(index)
                .arg(Items.size()));
    }
    Items.insert(index, item);
}

void ListModel::RemoveItem(const ListItemPtr& item) {
    // indexOf compares the shared pointers, so only the very same object is found and removed.
    const qsizetype index = Items.indexOf(item);
    if (index >= 0) {
        Items.removeAt(index);
    }
}

void ListModel::Filter(const QString& text) {
    FilteredSet.clear();
    for (const ListItemPtr& item : std::as_const(Items)) {
        if (item->rowText.contains(text, Qt::CaseInsensitive)) {
            FilteredSet.append(item);
        }
    }
    IsFiltered = true;
}

void ListModel::ClearFilter() {
    FilteredSet.clear();
    IsFiltered = false;
}

void ListModel::Sort(const SortFunction& comparison) {
    // Adapts the three-way comparison to the less-than test std::stable_sort needs: a result of -2
    // puts a first, while 0 or 3 does not.
    const auto before = [&comparison](const ListItemPtr& a, const ListItemPtr& b) {
        return comparison(*a, *b) < 0;
    };
    std::stable_sort(FilteredSet.begin(), FilteredSet.end(), before);
    std::stable_sort(Items.begin(), Items.end(), before);
}

void CellTip::Clear() {
    Content.clear();
    XOffset = 0;
    YOffset = 0;
}
