#pragma once

// An example of a complete list, built the way the program's windows build theirs: a row
// class, a controller that fills, tips, sorts, offers a context menu and acts on a row,
// and a window with the list view and its search field. The controller also records what
// reached it, for the tests.

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "core/extensions.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"

namespace ListFixture {

class FruitItem : public ListItem {
public:
    FruitItem(const QString& name, qint64 weight) : name(name), weight(weight) {
        rowText = name;
        expandedText = name + QStringLiteral(" weighs ") + QString::number(weight);
    }
    QString name;
    qint64 weight;
};

using FruitPtr = std::shared_ptr<FruitItem>;

class FruitListController : public FilteredListController {
public:
    explicit FruitListController(ListView* view) : FilteredListController(view) {}

    // Names in column 0, top to bottom.
    QStringList Shown() const {
        QStringList names;
        for (int row = 0; row <= View->LastRowIndex(); ++row) {
            names << View->CellText(row, 0);
        }
        return names;
    }

    FruitPtr Add(const QString& name, qint64 weight = 0) {
        auto fruit = std::make_shared<FruitItem>(name, weight);
        AddItem(fruit);
        return fruit;
    }

    using FilteredListController::CurrentFilterString;
    using FilteredListController::CurrentSortColumn;
    using FilteredListController::CurrentSortDirection;
    using FilteredListController::ViewIsFiltered;
    using FilteredListController::ViewIsSorted;

    // What reached the controller.
    int fills = 0;
    QList<int> rowActions;
    QList<QPoint> tipRequests;  // x: column, y: row
    QStringList menuChoices;
    QList<QPoint> menuRequests;
    bool offerMenu = true;

protected:
    void Event_FillRow(const ListItemPtr& item, int row) override {
        ++fills;
        const auto fruit = std::static_pointer_cast<FruitItem>(item);
        View->SetCellText(row, 0, fruit->name);
        View->SetCellText(row, 1, QString::number(fruit->weight));
        View->SetRowTag(row, item);
    }

    std::optional<::CellTip> Event_CellTipRequested(int row, int column) override {
        tipRequests << QPoint(column, row);
        if (Extensions::RowOutOfBounds(View, row)) {
            return CellTip();
        }
        CellTip().Content = View->RowItem(row)->expandedText;
        return CellTip();
    }

    void Event_ContextMenuRequested(QMenu* base, int row, int column) override {
        menuRequests << QPoint(column, row);
        if (offerMenu) {
            base->addAction(QStringLiteral("Eat"));
            base->addAction(QStringLiteral("Peel"));
        }
    }

    void Event_ContextMenuItemSelected(QAction* item, int row, int column) override {
        menuChoices << QStringLiteral("%1 %2,%3").arg(item->text()).arg(row).arg(column);
    }

    void Event_RowActionRequested(int row) override { rowActions << row; }

    // Column 0 by name, column 1 by weight; equal keys keep their order.
    void Event_Sort(int column, int direction) override {
        Model->Sort([column, direction](const ListItem& a, const ListItem& b) {
            const auto& x = static_cast<const FruitItem&>(a);
            const auto& y = static_cast<const FruitItem&>(b);
            const int order = column == 0 ? x.name.compare(y.name, Qt::CaseInsensitive)
                                          : (x.weight > y.weight) - (x.weight < y.weight);
            return direction == 1 ? order : -order;
        });
        PopulateView();
    }
};

// A window with a search field above a two-column list.
class FruitWindow : public QWidget {
public:
    FruitWindow() {
        auto* layout = new QVBoxLayout(this);
        search = new ListSearchField(this);
        list = new ListView(this);
        list->setColumnCount(2);
        list->setHorizontalHeaderLabels({QStringLiteral("Fruit"), QStringLiteral("Weight")});
        list->SetColumnWidths(QStringLiteral("*,60"));
        list->setToolTip(QStringLiteral("Fruit in the basket"));
        layout->addWidget(search);
        layout->addWidget(list);
        controller = std::make_unique<FruitListController>(list);
        search->setController(controller.get());
    }

    ListSearchField* search;
    ListView* list;
    std::unique_ptr<FruitListController> controller;
};

}  // namespace ListFixture
