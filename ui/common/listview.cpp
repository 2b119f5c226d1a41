/*
 * Puts list rows on screen as a single-selection table with no editing, and passes the user's
 * actions to a ListController. Double clicks and Return, Enter or Space become row actions, header
 * clicks become sort requests, pointer moves become cell tip requests, and right clicks open
 * context menus that the controller fills. Cells are table items made only when needed, while each
 * row's tag sits in mRowTags, kept in step with the rows through the model's insert and remove
 * signals. Column widths are parsed into pixel, percent and star entries and recomputed from the
 * viewport width on each resize.
 */
#include "ui/common/listview.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QUrl>

#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"

namespace {

// A cell keeps its tag in its own item; row tags live beside the model (mRowTags).
constexpr int kCellTagRole = Qt::UserRole + 1;

// Collects the local file paths among the dragged URLs and skips every other URL, so a drag of
// only web links yields an empty list and the drag and drop handlers refuse it.
QStringList LocalPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

// Hides the application's tooltip when an application object exists; without one there is nothing
// to hide.
void HideTooltip() {
    if (App* app = corvelApp) {
        app->HideTooltip();
    }
}

}  // namespace

// Draws each cell in the order background, text, while letting the window's paint
// handlers take over either part, and reports the user's check-box toggles.
class ListViewDelegate : public QStyledItemDelegate {
public:
    explicit ListViewDelegate(ListView* view) : QStyledItemDelegate(view), mView(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Works on a filled copy because option is const.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // A list marks its selected row, not a current cell.
        cell.state &= ~QStyle::State_HasFocus;
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();

        // A handler that returns true has drawn that part itself; false or no handler falls back
        // to the style's drawing.
        if (!RunHandler(mView->mCellBackgroundPaint, painter, cell.rect, index)) {
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
        }
        // When the text handler draws, the style's check box and text are skipped entirely.
        if (RunHandler(mView->mCellTextPaint, painter, cell.rect, index)) {
            return;
        }
        // The background is done: draw check box and text over it without painting the
        // background or the selection a second time.
        QStyleOptionViewItem content = cell;
        content.backgroundBrush = Qt::NoBrush;
        // Every palette group is covered, so an inactive or disabled window draws no second
        // highlight either.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            content.palette.setBrush(group, QPalette::Highlight, Qt::transparent);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &content, painter, widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // The check state is read before the base class handles the event. A valid state marks a
        // check-box cell, and a different state afterwards means the event toggled it, which the
        // view reports as a cell action.
        const QVariant before = index.data(Qt::CheckStateRole);
        const int row = index.row();
        const int column = index.column();
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        if (handled && before.isValid() && index.data(Qt::CheckStateRole) != before) {
            mView->RaiseCellAction(row, column);
        }
        return handled;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Columns without an entry keep the style's alignment; a listed column gets its horizontal
        // alignment plus vertical centring.
        const auto alignment = mView->mColumnAlignments.constFind(index.column());
        if (alignment != mView->mColumnAlignments.constEnd()) {
            option->displayAlignment = *alignment | Qt::AlignVCenter;
        }
    }

private:
    // Runs a paint handler in the cell's own coordinates: the painter moves to the cell's top left
    // and is clipped to its size, so the handler draws from (0, 0) and cannot spill into
    // neighbouring cells. Saving and restoring keeps that translation and clip away from the next
    // cell's drawing.
    static bool RunHandler(const ListView::CellPaintHandler& handler, QPainter* painter,
                           const QRect& rect, const QModelIndex& index) {
        if (!handler) {
            return false;
        }
        painter->save();
        painter->translate(rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), rect.size()), Qt::IntersectClip);
        const bool done = handler(*painter, rect.size(), index.row(), index.column());
        painter->restore();
        return done;
    }

    ListView* mView;
};

// Rows are selected whole, one at a time, and never edited; the table's own sorting stays off
// because header clicks go to the controller instead.
ListView::ListView(QWidget* parent) : QTableWidget(parent), mDelegate(new ListViewDelegate(this)) {
    setItemDelegate(mDelegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Nor does the list scroll sideways to bring a clicked cell of columns wider than the
    // view into sight: without a bar the user could not scroll back to the first column.
    QScrollBar* sideways = horizontalScrollBar();
    connect(sideways, &QScrollBar::valueChanged, sideways, [sideways](int value) {
        if (value != 0) {
            sideways->setValue(0);
        }
    });
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Rows keep the fixed height kRowHeight, the same distance ShowTip uses by default to place a
    // tip below the pointer; a minimum of 1 keeps the header from raising that height.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);

    QHeaderView* header = horizontalHeader();
    // Narrow columns such as a check-box column of "7%" keep the width they are given.
    header->setMinimumSectionSize(1);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // Column -1 shows no sort arrow until the first sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &ListView::Event_SortColumn);
    // The header is part of the list: the pointer there is outside every row.
    header->viewport()->setMouseTracking(true);
    // The event filter forwards pointer moves over the header to ShowTip in row coordinates, where
    // they fall above row 0.
    header->viewport()->installEventFilter(this);

    // Mouse tracking delivers moves without a pressed button, which ShowTip needs to follow the
    // pointer.
    viewport()->setMouseTracking(true);

    // Row tags follow every change of the rows, whoever makes it. The table's own sorting,
    // which would move rows without these signals, never runs.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Example: inserting rows 3 to 5 puts three empty tags at position 3, and later
                // tags shift with their rows.
                mRowTags.insert(first, last - first + 1, QVariant());
            });
    connect(model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // Example: removing rows 2 and 3 drops two tags, so tag i still belongs to row i.
                mRowTags.remove(first, last - first + 1);
            });
}

ListView::~ListView() = default;

void ListView::setController(ListController* controller) {
    mController.reset(controller);
}

// Writes up to columnCount cells from the list: extra strings are ignored and missing ones leave
// their cells empty. Returns the new row's index.
int ListView::AddRow(const QStringList& cells) {
    const int row = rowCount();
    insertRow(row);
    FillNewRow(row);
    for (int column = 0; column < cells.size() && column < columnCount(); ++column) {
        SetCellText(row, column, cells.at(column));
    }
    return row;
}

// Returns the index of the first new row, or the current row count with nothing added when count
// is 0 or negative. Example: with 10 rows, AddRows(3, f) makes rows 10 to 12, calls f for each,
// and returns 10.
int ListView::AddRows(int count, const std::function<void(int row)>& fill) {
    const int first = rowCount();
    if (count <= 0) {
        return first;
    }
    // One insertion of all the rows: the table, its headers and the row tags adjust once
    // instead of once per row. Each row's check boxes are made right before it is filled,
    // while they are still at hand in the processor's cache.
    setRowCount(first + count);
    for (int row = first; row < first + count; ++row) {
        FillNewRow(row);
        if (fill) {
            fill(row);
        }
    }
    return first;
}

// Unlike the row and cell accessors, rowCount itself is allowed here and appends the row.
void ListView::InsertRowAt(int row) {
    if (row < 0 || row > rowCount()) {
        throw Corvel::OutOfBoundsException(
            QStringLiteral("ListView.InsertRowAt: row %1 outside 0 to %2")
                .arg(row)
                .arg(rowCount()));
    }
    insertRow(row);
    FillNewRow(row);
}

void ListView::RemoveRowAt(int row) {
    CheckRow(row, "RemoveRowAt");
    // The rowsRemoved signal drops the row's tag along with it.
    removeRow(row);
}

void ListView::RemoveAllRows() {
    // The rowsRemoved signal empties mRowTags along with the rows.
    setRowCount(0);
}

// Returns the lowest row among the selected cells, or -1 when nothing is selected; with whole-row
// single selection, all the selected cells share one row.
int ListView::SelectedRow() const {
    int selected = -1;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : indexes) {
        if (selected < 0 || index.row() < selected) {
            selected = index.row();
        }
    }
    return selected;
}

// A cell never written has no item and reads as empty text.
QString ListView::CellText(int row, int column) const {
    CheckCell(row, column, "CellText");
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

// An existing cell takes the text even when it is empty; a missing cell is made only for non-empty
// text, so clearing an unwritten cell creates nothing.
void ListView::SetCellText(int row, int column, const QString& text) {
    CheckCell(row, column, "SetCellText");
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(text);
    } else if (!text.isEmpty()) {
        // Given its text before it joins the table, a new cell is announced once.
        cell = NewCellItem(column);
        cell->setText(text);
        setItem(row, column, cell);
    }
}

// Cell tags live in the cell's item under kCellTagRole: reading a cell without an item gives an
// invalid QVariant, while SetCellTag creates the item.
QVariant ListView::CellTag(int row, int column) const {
    CheckCell(row, column, "CellTag");
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->data(kCellTagRole) : QVariant();
}

void ListView::SetCellTag(int row, int column, const QVariant& tag) {
    CheckCell(row, column, "SetCellTag");
    CellItem(row, column)->setData(kCellTagRole, tag);
}

// Each row has a tag slot from its insertion on; a row never tagged gives an invalid QVariant.
QVariant ListView::RowTag(int row) const {
    CheckRow(row, "RowTag");
    return mRowTags.at(row);
}

void ListView::SetRowTag(int row, const QVariant& tag) {
    CheckRow(row, "SetRowTag");
    mRowTags[row] = tag;
}

// RowItem reads this pointer back; a row with no tag, or with a tag of another type, gives a null
// pointer there.
void ListView::SetRowTag(int row, const ListItemPtr& item) {
    SetRowTag(row, QVariant::fromValue(item));
}

ListItemPtr ListView::RowItem(int row) const {
    return RowTag(row).value<ListItemPtr>();
}

// A cell with no item reads as unchecked.
bool ListView::CellCheck(int row, int column) const {
    CheckCell(row, column, "CellCheck");
    const QTableWidgetItem* cell = item(row, column);
    return cell && cell->checkState() == Qt::Checked;
}

void ListView::SetCellCheck(int row, int column, bool checked) {
    CheckCell(row, column, "SetCellCheck");
    CellItem(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Only a visible view schedules the repaint, and only for that one cell.
void ListView::RepaintCell(int row, int column) {
    CheckCell(row, column, "RepaintCell");
    if (isVisible()) {
        update(model()->index(row, column));
    }
}

void ListView::SetCellHelpTag(int row, int column, const QString& text) {
    CheckCell(row, column, "SetCellHelpTag");
    // Cells hold names and addresses from the daemon and from peers: never markup.
    CellItem(row, column)->setToolTip(Extensions::PlainTooltip(text));
}

// Parses a comma-separated list, one entry per column from the left: "120" is pixels, "25%" a
// share of the viewport width, "2*" a weight in the space left over, and a bare "*" has weight 1.
// An entry that is no number, or is negative, throws and leaves the previous widths in place,
// because they are replaced only after every entry has parsed.
void ListView::SetColumnWidths(const QString& widths) {
    QList<ColumnWidth> parsed;
    for (const QString& part : widths.split(u',')) {
        const QString entry = part.trimmed();
        bool ok = true;
        ColumnWidth width{ColumnWidth::Kind::Pixels, 0};
        if (entry.endsWith(u'*')) {
            width.kind = ColumnWidth::Kind::Star;
            const QString weight = entry.chopped(1).trimmed();
            width.value = weight.isEmpty() ? 1.0 : weight.toDouble(&ok);
        } else if (entry.endsWith(u'%')) {
            width.kind = ColumnWidth::Kind::Percent;
            width.value = entry.chopped(1).trimmed().toDouble(&ok);
        } else {
            width.value = entry.toDouble(&ok);
        }
        if (!ok || width.value < 0) {
            throw Corvel::InvalidArgumentException(
                QStringLiteral("ListView.SetColumnWidths: \"%1\" is no column width").arg(entry));
        }
        parsed.append(width);
    }
    mColumnWidths = parsed;
    ApplyColumnWidths();
}

// Pixels and percentages are taken first, and star columns then share what is left in proportion
// to their weights, never below 0. Example: a viewport 400 wide with "40,25%,1*,3*" gives fixed 40
// + 100 = 140 and rest 260, so the widths are 40, 100, 65 and 195. Columns beyond the list keep
// their width, and fractions are cut off.
void ListView::ApplyColumnWidths() {
    const int columns = std::min<int>(columnCount(), mColumnWidths.size());
    const double available = viewport()->width();
    double fixed = 0;
    double stars = 0;
    for (int column = 0; column < columns; ++column) {
        const ColumnWidth& width = mColumnWidths.at(column);
        switch (width.kind) {
            case ColumnWidth::Kind::Pixels:
                fixed += width.value;
                break;
            case ColumnWidth::Kind::Percent:
                fixed += available * width.value / 100.0;
                break;
            case ColumnWidth::Kind::Star:
                stars += width.value;
                break;
        }
    }
    const double rest = std::max(0.0, available - fixed);
    for (int column = 0; column < columns; ++column) {
        const ColumnWidth& width = mColumnWidths.at(column);
        double pixels = width.value;
        if (width.kind == ColumnWidth::Kind::Percent) {
            pixels = available * width.value / 100.0;
        } else if (width.kind == ColumnWidth::Kind::Star) {
            pixels = stars > 0 ? rest * width.value / stars : 0;
        }
        setColumnWidth(column, int(pixels));
    }
}

void ListView::SetColumnAlignment(int column, Qt::Alignment alignment) {
    // Only the horizontal part is kept; the delegate adds vertical centring itself.
    mColumnAlignments.insert(column, alignment & Qt::AlignHorizontal_Mask);
    viewport()->update();
}

// Stores the type for rows added later and converts the existing rows of the column. A check-box
// column gives each cell an item, keeps any check state the cell already has and starts the others
// unchecked; any other type removes the check box. A column at or past columnCount changes no rows
// now.
void ListView::SetColumnType(int column, CellType type) {
    mColumnTypes.insert(column, type);
    for (int row = 0; row < rowCount() && column < columnCount(); ++row) {
        QTableWidgetItem* cell = CellItem(row, column);
        if (type == CellType::CheckBox) {
            cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
            if (!cell->data(Qt::CheckStateRole).isValid()) {
                cell->setCheckState(Qt::Unchecked);
            }
        } else {
            cell->setFlags(cell->flags() & ~Qt::ItemIsUserCheckable);
            cell->setData(Qt::CheckStateRole, QVariant());
        }
    }
}

ListView::CellType ListView::ColumnType(int column) const {
    // Columns never given a type are Normal.
    return mColumnTypes.value(column, CellType::Normal);
}

// Drops land on the viewport, so both the view and its viewport accept them; dropped files arrive
// through DropObject.
void ListView::AcceptFileDrop() {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

// Handlers take effect at the next paint, so the viewport is repainted at once; an empty handler
// brings back the style's drawing.
void ListView::SetCellBackgroundPaint(CellPaintHandler handler) {
    mCellBackgroundPaint = std::move(handler);
    viewport()->update();
}

void ListView::SetCellTextPaint(CellPaintHandler handler) {
    mCellTextPaint = std::move(handler);
    viewport()->update();
}

// The click handler gets the first look at left-button presses; see mousePressEvent.
void ListView::SetCellClick(CellClickHandler handler) {
    mCellClick = std::move(handler);
}

int ListView::LeftBound(int column) const {
    // Measured on screen, so the tip lines up with the column however deeply the view is
    // nested and however far it is scrolled.
    int x = columnCount() > 0 ? columnViewportPosition(0) : 0;
    // Example: columns 40 and 65 wide put the left edge of column 2 105 pixels right of column 0's
    // edge.
    for (int left = 0; left < column && left < columnCount(); ++left) {
        x += columnWidth(left);
    }
    return viewport()->mapToGlobal(QPoint(x, 0)).x();
}

// Pointer positions are in viewport coordinates. Leaving the rows hides the cell tip and gives
// back the view's own tooltip, saved at the first show; over a row the view's tooltip is cleared
// so Qt does not show it over the cell tip.
void ListView::ShowTip(int x, int y) {
    if (!showCellTips) {
        return;
    }
    const int row = rowAt(y);
    const int column = columnAt(x);
    if (row == -1) {
        HideTooltip();
        currentTipRow = -1;
        currentTipCol = -1;
        setToolTip(toolTipText);
        return;
    }
    setToolTip(QString());
    // While the pointer stays in one cell the controller is asked only once.
    if (row == currentTipRow && column == currentTipCol) {
        return;
    }
    currentTipRow = row;
    currentTipCol = column;
    ListController* owner = controller();
    if (!owner) {
        return;
    }
    // An empty answer shows nothing, yet the cell is still recorded, so it is not asked again
    // until the pointer changes cell.
    const std::optional<::CellTip> tip = owner->HandleCellTipRequest(row, column);
    if (!tip || tip->Content.isEmpty()) {
        return;
    }
    // Example: column 2 starting at screen x 500 with XOffset 4 and YOffset 0, and the pointer at
    // screen y 300, puts the tip at (504, 300 + kRowHeight).
    const int tipX = LeftBound(column) + tip->XOffset;
    const int pointerY = viewport()->mapToGlobal(QPoint(x, y)).y();
    const int tipY = pointerY + (tip->YOffset != 0 ? tip->YOffset : kRowHeight);
    if (App* app = corvelApp) {
        app->ShowTooltip(tip->Content, tipX, tipY, true);
    }
}

void ListView::contextMenuEvent(QContextMenuEvent* event) {
    // The event is accepted before anything else, so it does not reach parent widgets even when no
    // menu opens.
    event->accept();
    ListController* owner = controller();
    if (!owner || SelectedRow() < 0) {
        return;
    }
    // A menu opened from the keyboard has no pointed cell and passes -1 for both row and column; a
    // menu from the pointer may still get -1 where the pointer is outside the cells. Both values
    // are kept in members, because the user's choice arrives later.
    const bool fromPointer = event->reason() != QContextMenuEvent::Keyboard;
    rowForContextMenu = fromPointer ? rowAt(event->pos().y()) : -1;
    columnForContextMenu = fromPointer ? columnAt(event->pos().x()) : -1;

    auto menu = std::make_unique<QMenu>(this);
    owner->ConstructContextMenu(menu.get(), rowForContextMenu, columnForContextMenu);
    // An empty menu is never shown, and the unique_ptr deletes it.
    if (menu->isEmpty()) {
        return;
    }
    QMenu* shown = menu.release();  // owned by the view until it closes
    shown->setAttribute(Qt::WA_DeleteOnClose);
    connect(shown, &QMenu::triggered, this, &ListView::Event_ContextualMenuAction);
    shown->popup(event->globalPos());
}

// Uses the row and column stored when the menu opened.
void ListView::Event_ContextualMenuAction(QAction* item) {
    if (ListController* owner = controller()) {
        owner->HandleContextMenuSelection(item, rowForContextMenu, columnForContextMenu);
    }
}

void ListView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is welcome on entering exactly when it is welcome over the rows.
    dragMoveEvent(event);
}

// Accepting depends only on the data: a drag carrying at least one local file is welcome over any
// part of the list.
void ListView::dragMoveEvent(QDragMoveEvent* event) {
    if (LocalPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

// Only the local file paths are passed on, together with the action the drop used.
void ListView::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit DropObject(paths, event->dropAction());
}

// Maps the pointer from header coordinates through the screen to row coordinates; over the header
// its y is negative, so rowAt gives -1 and ShowTip hides any cell tip. The event then goes on to
// the table as usual.
bool ListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QPoint inRows =
            viewport()->mapFromGlobal(horizontalHeader()->viewport()->mapToGlobal(pointer));
        ShowTip(inRows.x(), inRows.y());
    }
    return QTableWidget::eventFilter(watched, event);
}

// Return, Enter and Space act on the selected row only when there is both a controller and a
// selection; otherwise the table handles the key as usual.
void ListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool rowActionKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    const int selected = SelectedRow();
    ListController* owner = controller();
    if (rowActionKey && selected >= 0 && owner) {
        event->accept();
        owner->HandleRowActionRequest(selected);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Leaving the view hides any cell tip and clears the view's tooltip.
void ListView::leaveEvent(QEvent* event) {
    QTableWidget::leaveEvent(event);
    Event_MouseExit();
}

void ListView::Event_MouseExit() {
    HideTooltip();
    setToolTip(QString());
}

// Acts on the selected row once the table has handled the double click; nothing happens without a
// controller or a selected row.
void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    const int selected = SelectedRow();
    ListController* owner = controller();
    if (owner && selected >= 0 && selected <= LastRowIndex()) {
        owner->HandleRowActionRequest(selected);
    }
}

// Each move, with or without a pressed button, updates the cell tip.
void ListView::mouseMoveEvent(QMouseEvent* event) {
    QTableWidget::mouseMoveEvent(event);
    const QPoint pointer = event->position().toPoint();
    ShowTip(pointer.x(), pointer.y());
}

// The handler gets the cell and the press point relative to the cell's top left. When it returns
// true the press is consumed, so the table's own press handling, selection included, does not run.
void ListView::mousePressEvent(QMouseEvent* event) {
    if (mCellClick && event->button() == Qt::LeftButton) {
        const QPoint pointer = event->position().toPoint();
        const QModelIndex index = indexAt(pointer);
        if (index.isValid() &&
            mCellClick(index.row(), index.column(), pointer - visualRect(index).topLeft())) {
            event->accept();
            return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

// Percent and star widths depend on the viewport width, so each resize recomputes them.
void ListView::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    ApplyColumnWidths();
}

void ListView::showEvent(QShowEvent* event) {
    QTableWidget::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        Event_Open();
    }
}

// The tooltip set before the first show becomes toolTipText, the text ShowTip restores outside the
// rows; Open is raised only once.
void ListView::Event_Open() {
    toolTipText = toolTip();
    emit Open();
}

bool ListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Qt's own tooltip handling would hide a cell tip that is showing. A cell's own
        // tooltip still shows; elsewhere the view's tooltip shows only while it is set.
        const QModelIndex index = indexAt(static_cast<QHelpEvent*>(event)->pos());
        if (index.isValid() && !index.data(Qt::ToolTipRole).toString().isEmpty()) {
            return QTableWidget::viewportEvent(event);
        }
        // With no view tooltip the event is swallowed, so nothing shows.
        if (toolTip().isEmpty()) {
            event->accept();
            return true;
        }
        event->ignore();
        return false;
    }
    return QTableWidget::viewportEvent(event);
}

// A click while sorting is off, or with no controller, puts the indicator back where it was.
// Otherwise a second click on an ascending column turns it descending, and any other click sorts
// ascending: clicking one column three times gives ascending, descending, ascending. The
// controller receives 1 for ascending and -1 for descending.
void ListView::Event_SortColumn(int column) {
    QHeaderView* header = horizontalHeader();
    ListController* owner = controller();
    if (!allowSorting || !owner) {
        header->setSortIndicator(mSortColumn, mSortOrder);
        return;
    }
    const bool flip = column == mSortColumn && mSortOrder == Qt::AscendingOrder;
    mSortColumn = column;
    mSortOrder = flip ? Qt::DescendingOrder : Qt::AscendingOrder;
    header->setSortIndicator(mSortColumn, mSortOrder);
    owner->HandleSortRequest(column, mSortOrder == Qt::AscendingOrder ? 1 : -1);
}

// Lets the delegate raise the view's CellAction signal.
void ListView::RaiseCellAction(int row, int column) {
    emit CellAction(row, column);
}

// Row and cell accessors check their indexes first and throw with the operation's name, the bad
// index and the count; valid rows run from 0 to rowCount - 1.
void ListView::CheckRow(int row, const char* operation) const {
    if (row < 0 || row >= rowCount()) {
        throw Corvel::OutOfBoundsException(QStringLiteral("ListView.%1: row %2 of %3")
                                               .arg(QLatin1String(operation))
                                               .arg(row)
                                               .arg(rowCount()));
    }
}

void ListView::CheckCell(int row, int column, const char* operation) const {
    CheckRow(row, operation);
    if (column < 0 || column >= columnCount()) {
        throw Corvel::OutOfBoundsException(QStringLiteral("ListView.%1: column %2 of %3")
                                               .arg(QLatin1String(operation))
                                               .arg(column)
                                               .arg(columnCount()));
    }
}

// Returns the cell's item and makes it, with the column's type, the first time; from setItem on,
// the table owns it.
QTableWidgetItem* ListView::CellItem(int row, int column) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = NewCellItem(column);
        setItem(row, column, cell);
    }
    return cell;
}

// New cells can be selected but not edited; in a check-box column they also get the user-check
// flag and start unchecked.
QTableWidgetItem* ListView::NewCellItem(int column) const {
    auto* cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (ColumnType(column) == CellType::CheckBox) {
        cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
        cell->setCheckState(Qt::Unchecked);
    }
    return cell;
}

void ListView::FillNewRow(int row) {
    // Text cells are made when first written: until then the table shows them empty, and a
    // row costs no item per column. A check box needs its item from the start.
    for (auto it = mColumnTypes.constBegin(); it != mColumnTypes.constEnd(); ++it) {
        // Types stored for columns at or beyond columnCount are skipped.
        if (*it == CellType::CheckBox && it.key() < columnCount()) {
            setItem(row, it.key(), NewCellItem(it.key()));
        }
    }
}
