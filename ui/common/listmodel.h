#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>

// The data side of every list: the row objects, the ordered collection that holds them
// and the description of a cell's tooltip. Nothing here knows about views; a
// ListController (ui/common/listcontroller.h) puts a model on screen.

// The base of every row object. Row classes derive from it and add their own fields.
// Items are shared: a model's Items, its FilteredSet and the view's row tags all hold
// the same object.
class ListItem {
public:
    virtual ~ListItem() = default;

    // What a user may type to find the row; the only text ListModel::Filter searches.
    QString rowText;
    // A longer description of the row, for its cell tips.
    QString expandedText;

    // "(" + text + ")".
    static QString pwrap(const QString& text);
    // The text unchanged.
    static QString qwrap(const QString& text);
};

using ListItemPtr = std::shared_ptr<ListItem>;
// Two plain pointers that may be moved in memory: lists of items move them without touching
// their counts, and a row's tag holds its item without an allocation of its own.
Q_DECLARE_TYPEINFO(ListItemPtr, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(ListItemPtr)

// The ordered items of one list, and the subset that matched the last filter.
class ListModel {
public:
    // Negative when a belongs before b, 0 when they rank equal, positive when a belongs
    // after b. The function honours the wanted direction itself.
    using SortFunction = std::function<int(const ListItem& a, const ListItem& b)>;

    // Every item, in the order in which it was added, inserted or last sorted.
    QList<ListItemPtr> Items;
    // The items that matched the last Filter, in Items order.
    QList<ListItemPtr> FilteredSet;
    // True from Filter until ClearFilter: tells the controller which sequence to show.
    bool IsFiltered = false;

    // Neither of these touches FilteredSet: an item added while a filter is in force
    // joins it at the next Filter.
    void AddItem(const ListItemPtr& item);
    // 0 <= index <= Items.size(); any other index throws OutOfBoundsException.
    void InsertItem(const ListItemPtr& item, qsizetype index);

    // Removes the first occurrence of this very object (identity, not equal contents);
    // an unknown item changes nothing. FilteredSet keeps it until the next filter change.
    void RemoveItem(const ListItemPtr& item);

    // FilteredSet := the items whose rowText holds the text in any letter case. An empty
    // text matches every item.
    void Filter(const QString& text);
    void ClearFilter();

    // Sorts FilteredSet and Items alike, so clearing a filter later shows the order last
    // chosen. The sort is stable: items that rank equal keep their order.
    void Sort(const SortFunction& comparison);
};

// The tooltip a list shows over one cell; an empty Content shows none.
class CellTip {
public:
    QString Content;
    // Added to the screen x of the column's left edge; 0 for none.
    int XOffset = 0;
    // Added to the pointer's screen y; 0 puts the tip one row height below the pointer.
    int YOffset = 0;

    void Clear();
};
