/*
 * Lays out one server-list panel, a group box holding an Add Server button over a two-column list,
 * and connects its gestures to the server windows. Clicks and double clicks reach the panel
 * through queued calls, so the windows open after the view has finished with the press. A click
 * stores its cell, and the double click that follows acts on that stored cell. openFor is the one
 * place that opens a row window: it needs an enclosing PreferencesWindow and a row in range, and
 * it picks the relay or discovery window by the panel's kind. The subclasses set the captions, the
 * height and the list's top, and the relay panel adds its check box and separator.
 */
#include "ui/preferences/serverlists.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>

#include "core/app.h"
#include "core/texts.h"
#include "ui/common/listview.h"
#include "ui/common/rowtint.h"
#include "ui/common/showmodal.h"
#include "ui/preferences/preferencespictures.h"
#include "ui/preferences/preferenceswindow.h"
#include "ui/preferences/serverdialogs.h"

namespace {

// The list is inset by the same margin on both sides: 20 + 520 + 20 = 560.
constexpr int kPanelWidth = 560;
constexpr int kInnerLeft = 20;
constexpr int kInnerWidth = 520;
constexpr int kListHeight = 78;
// The glyph sits this far left of the delete column's centre, inside the part of the column
// that the scroll bar leaves visible.
constexpr int kGlyphShift = 15;

// The start of the delete column's tooltip; SetServer appends two spaces and the address.
QString deleteHelp(ServerKind kind) {
    return kind == ServerKind::Relay ? Corvel::kDeleteRelayServerHelpLS()
                                     : Corvel::kDeleteDiscoveryServerHelpLS();
}

// Turns ShowModal for a window type into the RowWindow function pointer, so openFor can choose
// among the four window types with one signature.
template <class Window>
void showForRow(PreferencesWindow* preferences, int row, const QString& address) {
    ShowModal<Window>(preferences, row, address);
}

}  // namespace

// The button and the list are made without a parent and placed into the group box below. `top` is
// the button's y; the list starts 32 pixels lower. For the relay panel, top 76 puts the list at
// 108 to 186 in a panel 206 high; for the discovery panel, top 36 puts it at 68 to 146 in 166.
// Both leave 20 pixels below the list.
ServersContainerControl::ServersContainerControl(ServerKind kind, const QString& caption,
                                                 const QString& header, int height, int top,
                                                 QWidget* parent)
    : QWidget(parent),
      AddPushButton(new QPushButton(QStringLiteral("Add Server"))),
      mGroup(new QGroupBox(caption, this)),
      mKind(kind),
      mList(new ListView) {
    setFixedSize(kPanelWidth, height);
    mGroup->setGeometry(0, 0, kPanelWidth, height);

    AddPushButton->setObjectName(QStringLiteral("AddPushButton"));
    AddPushButton->setParent(mGroup);
    AddPushButton->setGeometry(kInnerLeft, top, 111, 20);
    // Inside a dialog a push button is an auto default unless told otherwise; this one stays out
    // of it, so Return does not press Add.
    AddPushButton->setAutoDefault(false);
    AddPushButton->setToolTip(kind == ServerKind::Relay ? Corvel::kAddRelaySeverHelpLS()
                                                        : Corvel::kAddDiscoverySeverHelpLS());
    connect(AddPushButton, &QPushButton::clicked, this,
            &ServersContainerControl::AddPushButton_Action);

    mList->setParent(mGroup);
    mList->setGeometry(kInnerLeft, top + 32, kInnerWidth, kListHeight);
    mList->setColumnCount(2);
    mList->setHorizontalHeaderLabels({header, QStringLiteral(" ")});
    // 530 pixels in 520 with the scroll bar always shown: the delete column is cut, and the
    // glyph is placed for that.
    mList->SetColumnWidths(QStringLiteral("475,55"));
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mList->horizontalHeader()->setSectionsClickable(false);
    // Sorting is off, so the rows keep the order in which GetContents reads them back.
    mList->allowSorting = false;
    mList->SetCellBackgroundPaint(RowTintPainter());
    // The glyph is looked up on every paint from the app's current appearance, so it follows a
    // change of appearance; with no app it takes the light-appearance glyph. As a worked case, a
    // 16-pixel glyph in the 55-pixel column lands at x = (55 - 16) / 2 - 15 = 4.
    mList->SetCellTextPaint([list = mList](QPainter& g, const QSize& cell, int row, int column) {
        if (column != 1 || row >= list->rowCount()) {
            return false;
        }
        const App* app = corvelApp;
        const QPixmap glyph = PreferencesPicture(DeleteGlyphName(app && app->InDarkMode));
        // The device-independent size measures a high-density picture in logical pixels, so the
        // centring holds on any screen scale.
        const QSize size = glyph.deviceIndependentSize().toSize();
        g.drawPixmap(QPoint((cell.width() - size.width()) / 2 - kGlyphShift,
                            (cell.height() - size.height()) / 2),
                     glyph);
        return false;
    });
    // Opened once the view has finished with the press (and its row selection), not from
    // inside its mouse handling.
    mList->SetCellClick([this](int row, int column, const QPoint&) {
        QMetaObject::invokeMethod(
            this, [this, row, column] { ServersListbox_CellClick(row, column); },
            Qt::QueuedConnection);
        return false;
    });
    // Queued like the click, so it runs after any click call already posted and uses the cell that
    // call stored; the index the signal carries is ignored.
    connect(mList, &QAbstractItemView::doubleClicked, this,
            &ServersContainerControl::ServersListbox_DoubleClick, Qt::QueuedConnection);
}

QString ServersContainerControl::DeleteGlyphName(bool dark) {
    return dark ? QStringLiteral("timeslt") : QStringLiteral("timesdk");
}

// AddRow's returned row is filled through SetServer, so an appended row gets the same text and
// tips as an edited one.
void ServersContainerControl::AppendServer(const QString& address) {
    SetServer(mList->AddRow({address}), address);
}

void ServersContainerControl::SetServer(int row, const QString& address) {
    mList->SetCellText(row, 0, address);
    mList->SetCellHelpTag(row, 0, address);
    mList->SetCellHelpTag(row, 1, deleteHelp(mKind) + QStringLiteral("  ") + address);
}

// The selection is cleared first, so only the given row ends up selected.
void ServersContainerControl::SelectServer(int row) {
    mList->setFocus(Qt::OtherFocusReason);
    mList->clearSelection();
    mList->selectRow(row);
}

QStringList ServersContainerControl::GetContents() const {
    QStringList addresses;
    for (int row = 0; row <= mList->LastRowIndex(); ++row) {
        addresses << mList->CellText(row, 0);
    }
    return addresses;
}

// window() is the top-level widget; outside a PreferencesWindow the button does nothing.
void ServersContainerControl::AddPushButton_Action() {
    auto* preferences = qobject_cast<PreferencesWindow*>(window());
    if (!preferences) {
        return;
    }
    if (mKind == ServerKind::Relay) {
        ShowModal<AddRelayWindow>(preferences);
    } else {
        ShowModal<AddDiscoveryWindow>(preferences);
    }
}

// The cell is stored before acting, so a double click that follows opens delete or edit for this
// cell.
void ServersContainerControl::ServersListbox_CellClick(int row, int column) {
    mRow = row;
    mColumn = column;
    if (column == 1) {
        openDelete(row);
    }
}

void ServersContainerControl::ServersListbox_DoubleClick() {
    if (mColumn == 1) {
        openDelete(mRow);
    } else {
        openEdit(mRow);
    }
}

void ServersContainerControl::openDelete(int row) {
    openFor(row, &showForRow<DeleteRelayWindow>, &showForRow<DeleteDiscoveryWindow>);
}

void ServersContainerControl::openEdit(int row) {
    openFor(row, &showForRow<EditRelayWindow>, &showForRow<EditDiscoveryWindow>);
}

// The address is read from the row at the moment the window opens and is passed as the window's
// `original`.
void ServersContainerControl::openFor(int row, RowWindow relay, RowWindow discovery) {
    auto* preferences = qobject_cast<PreferencesWindow*>(window());
    if (!preferences || row < 0 || row > mList->LastRowIndex()) {
        return;
    }
    (mKind == ServerKind::Relay ? relay : discovery)(preferences, row, mList->CellText(row, 0));
}

// --- The two panels. ---

RelayServersContainerControl::RelayServersContainerControl(QWidget* parent)
    : ServersContainerControl(ServerKind::Relay, QStringLiteral("Relay Servers"),
                              QStringLiteral("Relay "), 206, 76, parent),
      RelayServersGroupBox(mGroup),
      EnableRelaysCheckBox(new QCheckBox(QStringLiteral(" Enable Relay Servers"), mGroup)),
      Separator1(new QFrame(mGroup)),
      RelayServersListbox(ServersListbox()) {
    // The base does not know these names, so each panel sets them here.
    setObjectName(QStringLiteral("RelayServersContainer"));
    RelayServersGroupBox->setObjectName(QStringLiteral("RelayServersGroupBox"));
    RelayServersListbox->setObjectName(QStringLiteral("RelayServersListbox"));
    EnableRelaysCheckBox->setObjectName(QStringLiteral("EnableRelaysCheckBox"));
    // Stacked from the top: check box at 24, separator at 56, then the Add button at the panel's
    // top of 76.
    EnableRelaysCheckBox->setGeometry(kInnerLeft, 24, kInnerWidth, 20);
    EnableRelaysCheckBox->setToolTip(Corvel::kEnableRelaySeversHelpLS());
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(kInnerLeft, 56, kInnerWidth, 4);
    // Tab order: Add button, then the list, then the check box.
    setTabOrder(AddPushButton, RelayServersListbox);
    setTabOrder(RelayServersListbox, EnableRelaysCheckBox);
}

DiscoveryServersContainerControl::DiscoveryServersContainerControl(QWidget* parent)
    : ServersContainerControl(ServerKind::Discovery, QStringLiteral("Discovery Servers"),
                              QStringLiteral("Discovery"), 166, 36, parent),
      DiscoveryServersGroupBox(mGroup),
      DiscoveryServersListbox(ServersListbox()) {
    setObjectName(QStringLiteral("DiscoveryServersContainer"));
    DiscoveryServersGroupBox->setObjectName(QStringLiteral("DiscoveryServersGroupBox"));
    DiscoveryServersListbox->setObjectName(QStringLiteral("DiscoveryServersListbox"));
}
