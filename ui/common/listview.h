#pragma once

#include <QHash>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>
#include <functional>
#include <memory>

#include "ui/common/listcontroller.h"
#include "ui/common/listmodel.h"

class ListViewDelegate;

// The list box under every list of the client: a table of text cells with a header,
// driven by a ListController. The view passes the user's gestures to its controller and
// shows the controller's cell tips; it never orders or fills rows by itself.
//
//  - Return, Enter, Space and a double-click on the selected row ask for the row action.
//  - A header click asks the controller to sort (while allowSorting); the table's own
//    sorting never runs. The first click on a column sorts ascending, the next descending.
//  - A right-click, while a row is selected, lets the controller fill a context menu for
//    the cell under the pointer; a menu left empty is not shown.
//  - Entering a cell asks the controller once for that cell's tip (while showCellTips).
//
// Until it has a controller, the view behaves as a plain table: keys and clicks do what
// they do in any table, and no tip, menu or sort is asked for.
//
// Typical set-up by a window:
//
//     auto* list = new ListView(this);
//     list->setColumnCount(2);
//     list->setHorizontalHeaderLabels({tr("Folder"), tr("Status")});
//     list->SetColumnWidths(QStringLiteral("*,45"));
//     list->SetCellBackgroundPaint([](QPainter& g, const QSize& cell, int row, int) {
//         if (row % 2 == 0) g.fillRect(QRect(QPoint(), cell), QColor(0xF3F6FA));
//         return false;
//     });
//     mController = std::make_unique<FolderListController>(list);
//
// Rows are 20 pixels high, one row at a time can be selected, cells are not editable and
// only a vertical scroll bar is offered (the view never scrolls sideways). Cell texts are plain
// text. Row and column arguments out of range make the cell operations throw OutOfBoundsException.
class ListView : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 20;

    enum class CellType { Normal, CheckBox };

    // Paints part of one cell. The painter's origin is the cell's top-left corner and it
    // is clipped to the cell. Returning true replaces the view's own drawing of that part:
    // a background handler that returns true suppresses the default background and the
    // selection highlight; a text handler that returns true suppresses the cell's text
    // (and its check box).
    using CellPaintHandler =
        std::function<bool(QPainter& g, const QSize& cell, int row, int column)>;
    // A left button press on a cell, at a position relative to the cell's corner.
    // Returning true ends the press there: the view does not select the row.
    using CellClickHandler = std::function<bool(int row, int column, const QPoint& position)>;

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // The controller that receives this view's requests. The view does not own it.
    ListController* controller() const { return mController.get(); }
    void setController(ListController* controller);

    // Header clicks reach the controller only while true.
    bool allowSorting = true;
    // The controller is asked for cell tips only while true.
    bool showCellTips = true;
    // The cell whose tip was requested last; -1 after the pointer was outside every row.
    int currentTipRow = -1;
    int currentTipCol = -1;

    // Rows. A new row has an empty cell in every column.
    int AddRow(const QStringList& cells = {});
    // Appends that many rows at once, then hands each new row in turn to fill, if given;
    // returns the index of the first (the row count when there are none to add).
    int AddRows(int count, const std::function<void(int row)>& fill = {});
    void InsertRowAt(int row);
    void RemoveRowAt(int row);
    void RemoveAllRows();
    int LastRowIndex() const { return rowCount() - 1; }
    int LastColumnIndex() const { return columnCount() - 1; }
    // The selected row, -1 for none.
    int SelectedRow() const;

    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    // A value kept with a cell or a row for the code that fills the list; never shown.
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    void SetRowTag(int row, const ListItemPtr& item);
    // The row's tag as a list item; empty when the tag holds none.
    ListItemPtr RowItem(int row) const;
    template <class Item>
    std::shared_ptr<Item> RowItemAs(int row) const {
        return std::dynamic_pointer_cast<Item>(RowItem(row));
    }
    // The state of a cell in a check-box column. Setting it raises no CellAction.
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);
    // Draws the cell again, so that a paint handler shows what it reads anew.
    void RepaintCell(int row, int column);
    // The tooltip of one cell, shown instead of the view's own; plain text.
    void SetCellHelpTag(int row, int column, const QString& text);

    // Column widths as a comma-separated text, one entry per column from the first:
    // pixels ("45"), a share of the visible width ("7%") or a part of what is left
    // ("*", "2*"). Kept and applied again whenever the view is resized. Columns without
    // an entry keep their width. A malformed entry throws InvalidArgumentException.
    void SetColumnWidths(const QString& widths);
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    // A check-box column shows a check box in each cell; the user's toggle raises
    // CellAction.
    void SetColumnType(int column, CellType type);
    CellType ColumnType(int column) const;

    // Lets files and folders be dropped on the list; each drop raises DropObject.
    void AcceptFileDrop();

    void SetCellBackgroundPaint(CellPaintHandler handler);
    void SetCellTextPaint(CellPaintHandler handler);
    void SetCellClick(CellClickHandler handler);

    // The screen x of the left edge of the column (of column 0 for a column below 0).
    int LeftBound(int column) const;

signals:
    // Raised once, when the view is first shown, after it saved its designed tooltip.
    void Open();
    // The user toggled the check box of a cell.
    void CellAction(int row, int column);
    // Local paths of the dropped files and folders, in the order of the drag; never empty.
    void DropObject(const QStringList& paths, Qt::DropAction action);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    // Shows the tip of the cell under the pointer (viewport coordinates), asking the
    // controller only when the pointer has entered another cell.
    void ShowTip(int x, int y);

    // The cell under the pointer when the last context menu was built.
    int rowForContextMenu = 0;
    int columnForContextMenu = 0;
    // The view's designed tooltip, saved when it opens; cleared while the pointer is over
    // the rows so it does not compete with the cell tips.
    QString toolTipText;

private:
    friend class ListViewDelegate;

    struct ColumnWidth {
        enum class Kind { Pixels, Percent, Star } kind;
        double value;
    };

    void Event_ContextualMenuAction(QAction* item);
    void Event_MouseExit();
    void Event_Open();
    void Event_SortColumn(int column);
    void RaiseCellAction(int row, int column);

    void CheckCell(int row, int column, const char* operation) const;
    void CheckRow(int row, const char* operation) const;
    QTableWidgetItem* CellItem(int row, int column);
    QTableWidgetItem* NewCellItem(int column) const;
    void FillNewRow(int row);
    void ApplyColumnWidths();

    ListControllerLink mController;
    // One tag per row, in row order: kept apart from the cells, as a tag per row costs no
    // item and raises no change signal.
    QList<QVariant> mRowTags;
    ListViewDelegate* mDelegate;
    QList<ColumnWidth> mColumnWidths;
    QHash<int, Qt::Alignment> mColumnAlignments;
    QHash<int, CellType> mColumnTypes;
    CellPaintHandler mCellBackgroundPaint;
    CellPaintHandler mCellTextPaint;
    CellClickHandler mCellClick;
    int mSortColumn = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    bool mOpened = false;
};
