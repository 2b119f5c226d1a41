/*
 * Implements the check-box list's controller and the panel that shows it. The controller fills
 * each row from a CheckedListItem. On a row action it flips the item's Checked flag and reports
 * the change through CheckChanged. It sorts the model by name or by check state before
 * PopulateView fills the rows again. The panel lays out a search icon, a search field and a
 * two-column ListView, and forwards the view's cell actions to the controller the view holds. The
 * search icon takes its light or dark picture from App's dark-mode flag at each paint.
 */
#include "ui/common/checkedlist.h"

#include <QPainter>

#include "core/app.h"
#include "core/extensions.h"
#include "ui/common/imagestore.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"

namespace {

constexpr int kIconSize = 20;
constexpr int kSearchFieldHeight = 22;
constexpr int kListTop = 32;
constexpr int kNameTipXOffset = 20;

// Reduces a comparison to -1, 0 or 1, so the descending result is the plain negation of the
// ascending one.
int sign(int value) {
    return (value > 0) - (value < 0);
}

// A magnifying glass: dark on light backgrounds ("lt"), light on dark ones ("dk").
void registerSearchIcons() {
    // Both variants are registered once per process, on the first SearchIcon made.
    static const bool registered = [] {
        for (const bool dark : {false, true}) {
            const QColor ink = dark ? QColor(0xd0, 0xd4, 0xda) : QColor(0x5a, 0x60, 0x68);
            // The drawer ignores the size the store passes and draws on the fixed 20-point icon
            // square.
            ImageStore::Register(CheckedListPanel::SearchIconName(dark), {kIconSize, kIconSize},
                                 [ink](QPainter& painter, const QSize&) {
                                     painter.setBrush(Qt::NoBrush);
                                     painter.setPen(QPen(ink, 2.0));
                                     painter.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
                                     painter.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
                                     painter.drawLine(QPointF(12.6, 12.6), QPointF(17.5, 17.5));
                                 });
        }
        return true;
    }();
    Q_UNUSED(registered);
}

// Draws the panel's search icon in the appearance of the moment, so a change of appearance
// shows at the next paint.
class SearchIcon : public QWidget {
public:
    explicit SearchIcon(const CheckedListPanel* panel, QWidget* parent)
        : QWidget(parent), mPanel(panel) {
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        registerSearchIcons();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The picture name is looked up at every paint, so a change of appearance needs only a
        // repaint.
        painter.drawPixmap(0, 0, ImageStore::Picture(mPanel->SearchIconName()));
    }

private:
    const CheckedListPanel* mPanel;
};

}  // namespace

CheckedListController::CheckedListController(ListView* view)
    : FilteredListController(view, ViewBinding::LeaveToOwner) {}

void CheckedListController::DoSort(int column) {
    if (column == 1) {
        // Only columns 1 and 0 sort; any other column leaves the model's order as it is.
        Model->Sort([this](const ListItem& a, const ListItem& b) { return SortByName(a, b); });
    } else if (column == 0) {
        SortByCheckedAndName();
    }
}

int CheckedListController::SortByName(const ListItem& a, const ListItem& b) const {
    const int order =
        sign(ShownText(static_cast<const CheckedListItem&>(a))
                 .compare(ShownText(static_cast<const CheckedListItem&>(b)), Qt::CaseInsensitive));
    // Example: "apple" against "Banana" compares below zero, giving -1. In descending order this
    // becomes 1, so Banana comes first.
    return SortDirection == 1 ? order : -order;
}

int CheckedListController::SortByChecked(const ListItem& a, const ListItem& b) const {
    const bool first = static_cast<const CheckedListItem&>(a).Checked;
    const bool second = static_cast<const CheckedListItem&>(b).Checked;
    // Unchecked (0) minus checked (1) gives -1, so ascending order puts unchecked rows first.
    const int order = int(first) - int(second);
    return SortDirection == 1 ? order : -order;
}

void CheckedListController::SortByCheckedAndName() {
    // The name pass always runs A to Z, whatever the direction, and the direction is restored for
    // the check pass. Names stay in order within each group only if Model->Sort keeps the order of
    // equal items.
    const qint64 direction = SortDirection;
    SortDirection = 1;
    Model->Sort([this](const ListItem& a, const ListItem& b) { return SortByName(a, b); });
    SortDirection = direction;
    Model->Sort([this](const ListItem& a, const ListItem& b) { return SortByChecked(a, b); });
}

std::shared_ptr<CheckedListItem> CheckedListController::ItemAt(int row) const {
    if (!View || Extensions::RowOutOfBounds(View, row)) {
        return nullptr;
    }
    return View->RowItemAs<CheckedListItem>(row);
}

void CheckedListController::PresetChecks(
    const std::function<bool(const CheckedListItem&)>& isChecked, QSet<QString>& checkedIDs,
    QSet<QString>& originalIDs) {
    // Rows run from 0 to LastRowIndex inclusive, and the view is checked again at each step. Only
    // the rows the view holds are preset.
    for (int row = 0; View && row <= View->LastRowIndex(); ++row) {
        const auto item = ItemAt(row);
        if (!item) {
            continue;
        }
        // Items that are not wanted get false, overwriting any earlier check. IDs are only added
        // to the sets, never removed.
        item->Checked = isChecked(*item);
        View->SetCellCheck(row, 0, item->Checked);
        if (item->Checked) {
            checkedIDs.insert(item->id);
            originalIDs.insert(item->id);
        }
    }
}

bool CheckedListController::AppendChanges(const QSet<QString>& now, const QSet<QString>& original,
                                          QStringList& added, QStringList& removed) {
    bool changed = false;
    // Example: now {a, b} and original {b, c} append a to added and c to removed, and return true.
    // Each list follows its set's iteration order.
    for (const QString& id : now) {
        if (!original.contains(id)) {
            added.append(id);
            changed = true;
        }
    }
    for (const QString& id : original) {
        if (!now.contains(id)) {
            removed.append(id);
            changed = true;
        }
    }
    return changed;
}

void CheckedListController::Event_FillRow(const ListItemPtr& item, int row) {
    const auto& checkedItem = static_cast<const CheckedListItem&>(*item);
    View->SetCellCheck(row, 0, checkedItem.Checked);
    View->SetCellText(row, 1, ShownText(checkedItem));
    // The item is kept as the row's tag so that ItemAt can recover it from a row number.
    View->SetRowTag(row, item);
}

std::optional<::CellTip> CheckedListController::Event_CellTipRequested(int row, int column) {
    const auto item = ItemAt(row);
    if (item && column == 1) {
        // Only column 1 of a row with an item writes the tip; any other cell returns CellTip()
        // without writing.
        CellTip().Content = item->expandedText;
        CellTip().XOffset = kNameTipXOffset;
        CellTip().YOffset = NameTipYOffset;
    }
    return CellTip();
}

void CheckedListController::Event_RowActionRequested(int row) {
    const auto item = ItemAt(row);
    if (!item) {
        return;
    }
    // After a click on the box the view shows the new state already; writing it is harmless.
    item->Checked = !item->Checked;
    View->SetCellCheck(row, 0, item->Checked);
    // CheckChanged runs after both the item and the box hold the new state.
    CheckChanged(*item);
    View->selectRow(row);
}

void CheckedListController::Event_Sort(int column, int direction) {
    // Stored before DoSort because the comparisons read SortDirection.
    SortDirection = direction;
    DoSort(column);
    // Filling the rows from the model keeps the checks, since they live in the items.
    PopulateView();
}

CheckedListPanel::CheckedListPanel(const Design& design, QWidget* parent)
    : QWidget(parent),
      mSearchCanvas(new SearchIcon(this, this)),
      mSearchTextField(new ListSearchField(this)),
      mList(new ListView(this)),
      mSearchFieldLeft(design.searchFieldLeft),
      mSearchFieldRightMargin(design.searchFieldRightMargin) {
    // The size must be set before LayOut, which reads width and height.
    resize(design.size);
    mSearchCanvas->setObjectName(QStringLiteral("SearchCanvas"));
    mSearchCanvas->setGeometry(0, 0, kIconSize, kIconSize);

    mSearchTextField->setObjectName(QStringLiteral("SearchTextField"));
    mSearchTextField->setPlaceholderText(design.searchHint);
    mSearchTextField->setToolTip(design.searchHint);
    mSearchTextField->TypingInterval = 250;

    mList->setColumnCount(2);
    mList->setHorizontalHeaderLabels({QStringLiteral(" "), design.heading});
    // Column 0 holds the box and column 1 the name.
    mList->SetColumnWidths(QStringLiteral("7%,93%"));
    mList->setToolTip(design.listTip);
    mList->allowSorting = true;
    mList->showCellTips = true;
    connect(mList, &ListView::Open, this, &CheckedListPanel::List_Open);
    connect(mList, &ListView::CellAction, this, &CheckedListPanel::List_CellAction);

    LayOut();
    if (design.listFirstInTabOrder) {
        setTabOrder(mList, mSearchTextField);
    } else {
        setTabOrder(mSearchTextField, mList);
    }
}

QString CheckedListPanel::SearchIconName(bool dark) {
    return ImageStore::Variant(QStringLiteral("search20"), dark);
}

QString CheckedListPanel::SearchIconName() const {
    const App* app = corvelApp;
    // With no App the light variant is used.
    return SearchIconName(app && app->InDarkMode);
}

void CheckedListPanel::SetController(FilteredListController* controller) {
    // Both are bound to the same controller, so the search field filters the rows this list shows.
    mList->setController(controller);
    mSearchTextField->setController(controller);
}

void CheckedListPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CheckedListPanel::LayOut() {
    // Example: width 300, left 24 and right margin 0 give a field 276 wide and 22 high.
    mSearchTextField->setGeometry(mSearchFieldLeft, 0,
                                  width() - mSearchFieldLeft - mSearchFieldRightMargin,
                                  kSearchFieldHeight);
    // The list starts 10 pixels below the 22-pixel field and takes the rest of the height.
    mList->setGeometry(0, kListTop, width(), height() - kListTop);
}

void CheckedListPanel::List_Open() {
    // Column 0 becomes a check-box column when the view emits Open, not at construction.
    mList->SetColumnType(0, ListView::CellType::CheckBox);
}

void CheckedListPanel::List_CellAction(int row, int column) {
    // The column is ignored, so an action on any cell toggles the row. Without a controller
    // nothing happens.
    if (ListController* owner = mList->controller()) {
        owner->HandleRowActionRequest(row);
    }
}
