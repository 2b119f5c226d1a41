/*
 * Builds three panels of the folder windows. The location panel takes a folder from the system
 * chooser or from a drop on its path or name field, normalises the path, offers the folder's own
 * name, generates a folder ID, and can show or hide the inviting device's name and ID. The sharing
 * and versioning panels each Load a folder dictionary into their controls and keep a snapshot of
 * what they show; WriteInto compares the controls with that snapshot and writes only changed keys
 * into the caller's map, so untouched and unknown keys keep their values, while a panel never
 * loaded writes everything.
 */
#include "ui/dialogs/folderpanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>

#include "config/configuration.h"
#include "config/folder.h"
#include "config/mindiskfree.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "platform/userfolders.h"
#include "ui/common/folderchooser.h"

using Corvel::Text;

namespace {

// Left and vertically centred unless told otherwise; the location panel right-aligns its captions
// against the fields at x 128.
QLabel* makeLabel(const QString& caption, const QRect& place, QWidget* parent,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setGeometry(place);
    return label;
}

QLineEdit* makeField(const QRect& place, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setGeometry(place);
    return field;
}

QComboBox* makePopup(const QStringList& rows, const QRect& place, QWidget* parent) {
    auto* popup = new QComboBox(parent);
    popup->addItems(rows);
    popup->setGeometry(place);
    return popup;
}

void name(QWidget* widget, const char* objectName) {
    widget->setObjectName(QLatin1String(objectName));
}

QString textOf(const QVariantMap& map, const char* key) {
    // An absent key reads as an empty string, which the row lookups below treat as no match.
    return map.value(QLatin1String(key)).toString();
}

// --- The sharing panel's rows: what each writes and which stored names select it. ---

struct Row {
    // The caption is shown in the popup; value is what WriteInto stores for that row.
    const char16_t* caption;
    const char* value;  // written to the folder
};

// Row order is fixed: typeRow returns 0, 1 and 2 directly, and WriteInto indexes these tables with
// the popup's current row.
constexpr Row kTypeRows[] = {{u"Send & Receive", "sendreceive"},
                             {u"Send Only", "sendonly"},
                             {u"Receive Only", "receiveonly"}};
constexpr Row kOrderRows[] = {{u"Random", "random"},
                              {u"Alphabetic", "alphabetic"},
                              {u"Smallest First", "smallestFirst"},
                              {u"Largest First", "largestFirst"},
                              {u"Oldest First", "oldestFirst"},
                              {u"Newest First", "newestFirst"}};
// The unit written is the caption itself.
constexpr const char16_t* kUnitRows[] = {u"%", u"kB", u"MB", u"GB", u"TB"};

// Captions in table order, so a popup row index is also the index of its table entry.
template <std::size_t N>
QStringList captions(const Row (&rows)[N]) {
    QStringList result;
    for (const Row& row : rows) {
        result << QString::fromUtf16(row.caption);
    }
    return result;
}

bool same(const QString& stored, const char* name) {
    // Compares without regard to letter case, so a stored "SendOnly" still selects its row.
    return stored.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

int typeRow(const QString& stored) {
    // Also accepts writeonly and readonly for the receive-only and send-only rows; anything else,
    // the empty string included, selects Send & Receive. Example: "ReadOnly" gives 1.
    if (same(stored, "receiveonly") || same(stored, "writeonly")) {
        return 2;
    }
    if (same(stored, "sendonly") || same(stored, "readonly")) {
        return 1;
    }
    return 0;
}

// -1 for a name of no row.
int orderRow(const QString& stored) {
    // A linear search matching in any letter case; Load leaves the pull order popup as it is on
    // -1.
    for (int row = 0; row < int(std::size(kOrderRows)); ++row) {
        if (same(stored, kOrderRows[row].value)) {
            return row;
        }
    }
    return -1;
}

int unitRow(const QString& stored) {
    // Unknown or empty units fall back to row 0, "%". Example: a stored "gb" matches "GB" and
    // gives 3.
    for (int row = 0; row < int(std::size(kUnitRows)); ++row) {
        if (stored.compare(QString::fromUtf16(kUnitRows[row]), Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return 0;
}

// --- The versioning popup's rows. ---

constexpr const char* kVersioningTypes[] = {"", "simple", "trashcan", "external"};
// Indexed like the versioning popup rows and the stacked pages: entry i is the params key of row
// i's field, keep for simple, cleanoutDays for trashcan, command for external; row 0 has none.
constexpr const char* kVersioningKeys[] = {"", "keep", "cleanoutDays", "command"};

int versioningRow(const QString& type) {
    // Starts at 1 so an empty type cannot match row 0's empty name; unknown types also give 0,
    // which Load treats as nothing to select. Example: "TrashCan" gives 2.
    for (int row = 1; row < int(std::size(kVersioningTypes)); ++row) {
        if (same(type, kVersioningTypes[row])) {
            return row;
        }
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Location panel.

SelectFolderContainerControl::SelectFolderContainerControl(QWidget* parent)
    : QWidget(parent),
      mGroupBox(new QGroupBox(kFolderInfoLS(), this)),
      mSelectButton(new QPushButton(kSelectFolderLS(), mGroupBox)),
      mPathField(makeField({128, 30, 420, 22}, mGroupBox)),
      mNameLabel(
          makeLabel(kNameLS(), {12, 66, 108, 22}, mGroupBox, Qt::AlignRight | Qt::AlignVCenter)),
      mNameField(makeField({128, 66, 420, 22}, mGroupBox)),
      mIDLabel(makeLabel(kFolderIDLS(), {12, 98, 108, 22}, mGroupBox,
                         Qt::AlignRight | Qt::AlignVCenter)),
      mIDField(makeField({128, 98, 420, 22}, mGroupBox)),
      mInviteFromLabel(makeLabel(kInviteFromDeviceLS(), {12, 124, 124, 20}, mGroupBox)),
      mDeviceNameLabel(makeLabel(QString(), {136, 124, 412, 20}, mGroupBox)),
      mDeviceIDLabel(makeLabel(QString(), {12, 148, 536, 20}, mGroupBox)) {
    // Every control but the group box is a child of the group box, whose size follows the panel in
    // resizeEvent.
    name(this, "SelectFolderContainerControl");
    name(mGroupBox, "SelectFolderGroupBox");
    name(mSelectButton, "SelectFolderButton");
    name(mPathField, "SelectFolderPathField");
    name(mNameLabel, "SelectFolderLabel");
    name(mNameField, "SelectFolderField");
    name(mIDLabel, "FolderIDLabel");
    name(mIDField, "FolderIDField");
    name(mInviteFromLabel, "InviteFromLabel");
    name(mDeviceNameLabel, "DeviceNameLabel");
    name(mDeviceIDLabel, "DeviceIDLabel");

    // 180 high leaves room for the invite rows at y 124 to 168; SetPlainMode cuts the panel to
    // 132, just below the folder ID row.
    resize(560, 180);
    mSelectButton->setGeometry(12, 29, 108, 24);
    mSelectButton->setToolTip(kSelectFolderTooltipText());
    // Not auto-default, so Enter in a field does not open the folder chooser.
    mSelectButton->setAutoDefault(false);
    connect(mSelectButton, &QPushButton::clicked, this,
            &SelectFolderContainerControl::OpenSelectFolder);
    // The path can only be set through AcceptFolder, so it is always an absolute, cleaned, native
    // path.
    mPathField->setReadOnly(true);
    mPathField->setToolTip(kSelectFolderTooltipText());
    mPathField->setPlaceholderText(kSelectFolderHintText());
    mNameLabel->setToolTip(kFolderNameTooltipText());
    mNameField->setToolTip(kFolderNameTooltipText());
    mNameField->setPlaceholderText(kFolderNameHintText());
    mIDField->setReadOnly(true);
    mIDField->setToolTip(kFolderNameTooltipText());
    // Lets the inviting device's ID be selected and copied.
    mDeviceIDLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Both fields take drops, and the filter below turns a dropped folder into AcceptFolder
    // instead of pasted text.
    for (QLineEdit* field : {mPathField, mNameField}) {
        field->setAcceptDrops(true);
        field->installEventFilter(this);
    }
    // Tab goes from the select button straight to the name field.
    setTabOrder(mSelectButton, mNameField);
}

void SelectFolderContainerControl::OpenSelectFolder() {
    // The chooser opens on the desktop; an empty result or a path that is not an existing
    // directory leaves the panel unchanged.
    FolderRequest request;
    request.title = kChooserTitleLS();
    request.prompt = kChooserTitleLS();
    request.actionText = kChooserActionLS();
    request.startFolder = Platform::DesktopFolder();
    const QString chosen = FolderChooser::Current().ChooseFolder(request, window());
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir()) {
        AcceptFolder(chosen, false);
    }
}

void SelectFolderContainerControl::AcceptFolder(const QString& folder, bool skipNestingChecks) {
    // The path is made absolute, cleaned and given native separators; on Windows
    // "C:/Users/a/../b/Docs/" becomes "C:\Users\b\Docs". Both callers here pass false, so
    // AskUserNestedFolder always runs, and a false result leaves every field as it was.
    const QString path =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!skipNestingChecks && !Corvel::AskUserNestedFolder(path)) {
        return;
    }
    mPathField->setText(path);
    // Stored even when the name field already holds something else.
    ActualFolderName = QFileInfo(path).fileName();
    // A name typed before the folder was picked is kept.
    if (mNameField->text().isEmpty()) {
        mNameField->setText(ActualFolderName);
    }
    mNameField->setFocus();
    // Puts the cursor at the end of the name without selecting it.
    mNameField->end(false);
    // With PreserveFolderID set, the ID already shown stays; otherwise each accepted folder gets a
    // newly generated ID, replacing the previous one.
    if (!PreserveFolderID) {
        mIDField->setText(Corvel::GenerateFolderID());
    }
}

void SelectFolderContainerControl::SetPlainMode() {
    // The invite labels are disabled as well as hidden; the group box shrinks with the panel
    // through resizeEvent.
    resize(width(), 132);
    for (QLabel* label : {mDeviceNameLabel, mDeviceIDLabel, mInviteFromLabel}) {
        label->setEnabled(false);
        label->hide();
    }
}

void SelectFolderContainerControl::SetInviteMode(const QString& deviceName,
                                                 const QString& deviceID) {
    // Restores the full height so the group box again reaches the invite rows.
    resize(width(), 180);
    mDeviceNameLabel->setText(deviceName);
    mDeviceIDLabel->setText(deviceID);
    for (QLabel* label : {mDeviceNameLabel, mDeviceIDLabel, mInviteFromLabel}) {
        label->setEnabled(true);
        label->show();
    }
}

void SelectFolderContainerControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mGroupBox->setGeometry(rect());
}

QString SelectFolderContainerControl::DroppedFolder(const QEvent* event) {
    // The static_cast also holds for drag enter and drag move events, which derive from
    // QDropEvent. Only the first URL is looked at; it must be a local path to an existing
    // directory, otherwise the result is empty.
    const QMimeData* data = static_cast<const QDropEvent*>(event)->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    // Only the first item counts, however many were dragged.
    const QUrl first = data->urls().constFirst();
    if (!first.isLocalFile() || !QFileInfo(first.toLocalFile()).isDir()) {
        return {};
    }
    return first.toLocalFile();
}

bool SelectFolderContainerControl::eventFilter(QObject* watched, QEvent* event) {
    // Only the path and name fields are filtered; other objects go to the base filter.
    if (watched != mPathField && watched != mNameField) {
        return QWidget::eventFilter(watched, event);
    }
    // URL drags are decided here: accepted only when the first URL is a local folder, ignored
    // otherwise; returning true keeps the line edit from taking the URL as text.
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!drag->mimeData()->hasUrls()) {
                return false;  // text goes into the name field as usual
            }
            if (DroppedFolder(event).isEmpty()) {
                drag->ignore();
            } else {
                drag->acceptProposedAction();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) {
                return false;
            }
            const QString folder = DroppedFolder(event);
            if (!folder.isEmpty()) {
                drop->acceptProposedAction();
                // The window is raised before AcceptFolder, which may ask the nesting question.
                corvelApp->BringWindowToFront(window());
                AcceptFolder(folder, false);
            }
            // True even for a rejected drop, so the URL is never pasted into the field.
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
    }
}

QString SelectFolderContainerControl::kFolderNameHintText() {
    //% "Give this folder a more descriptive name (optional)"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kFolderNameHintText"),
                u"Give this folder a more descriptive name (optional)");
}

QString SelectFolderContainerControl::kFolderNameTooltipText() {
    //% "Provide a name for the selected folder. (It is recommended that this match "
    //% "the actual folder name.)"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kFolderNameTooltipText"),
                u"Provide a name for the selected folder. (It is recommended that this match "
                u"the actual folder name.)");
}

QString SelectFolderContainerControl::kSelectFolderHintText() {
    //% "Choose a folder to share with other devices"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kSelectFolderHintText"),
                u"Choose a folder to share with other devices");
}

QString SelectFolderContainerControl::kSelectFolderTooltipText() {
    //% "Choose a folder on your computer to share with other devices"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kSelectFolderTooltipText"),
                u"Choose a folder on your computer to share with other devices");
}

QString SelectFolderContainerControl::kSelectFolderLS() {
    //% "Select Folder"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kSelectFolderLS"), u"Select Folder");
}

QString SelectFolderContainerControl::kNameLS() {
    //% "Name"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kNameLS"), u"Name");
}

QString SelectFolderContainerControl::kFolderIDLS() {
    //% "Folder ID"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kFolderIDLS"), u"Folder ID");
}

QString SelectFolderContainerControl::kFolderInfoLS() {
    //% "Folder Info"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kFolderInfoLS"), u"Folder Info");
}

QString SelectFolderContainerControl::kInviteFromDeviceLS() {
    //% "Invite From Device:"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kInviteFromDeviceLS"),
                u"Invite From Device:");
}

// Used both as the chooser's title and as its prompt.
QString SelectFolderContainerControl::kChooserTitleLS() {
    //% "Select or create Tidewell folder"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kChooserTitleLS"),
                u"Select or create Tidewell folder");
}

QString SelectFolderContainerControl::kChooserActionLS() {
    //% "Select"
    return Text(QT_TRID_NOOP("SelectFolderContainerControl.kChooserActionLS"), u"Select");
}

// ---------------------------------------------------------------------------------------
// Sharing panel.

FolderSharingContainerControl::FolderSharingContainerControl(QWidget* parent)
    : QWidget(parent),
      mGroupBox(new QGroupBox(kSharingSettingsLS(), this)),
      mTypeMenu(makePopup(captions(kTypeRows), {161, 33, 180, 26}, mGroupBox)),
      mPauseCheckbox(new QCheckBox(kPauseFolderLabel(), mGroupBox)),
      mOrderMenu(makePopup(captions(kOrderRows), {161, 65, 180, 26}, mGroupBox)),
      mRescanField(makeField({161, 99, 80, 22}, mGroupBox)),
      mMinFreeField(makeField({161, 133, 80, 22}, mGroupBox)),
      mUnitMenu(new QComboBox(mGroupBox)) {
    name(this, "FolderSharingContainerControl");
    name(mGroupBox, "FolderSharingSettingsGroupBox");
    name(mTypeMenu, "FolderTypePopupMenu");
    name(mPauseCheckbox, "PauseCheckbox");
    name(mOrderMenu, "FilePullOrderPopupMenu");
    name(mRescanField, "RescanIntervalField");
    name(mMinFreeField, "MinimumDiskFreeField");
    name(mUnitMenu, "MinimumDiskFreePopupMenu");

    // Captions sit at x 20 and controls at x 161, with the pause box right of the type popup.
    resize(560, 172);
    mGroupBox->setGeometry(0, 0, 560, 174);
    // Makes one caption with its tooltip and object name; the caption is not kept as a member.
    const auto label = [this](const QString& caption, int top, const QString& tip,
                              const char* objectName) {
        QLabel* made = makeLabel(caption, {20, top, 136, 22}, mGroupBox);
        made->setToolTip(tip);
        name(made, objectName);
    };
    label(kFolderTypeLS(), 35, kFolderTypeHint(), "FolderTypeLabel");
    label(kFilePullOrderLS(), 67, QString(), "FilePullOrderLabel");
    label(kRescanIntervalLS(), 99, kRescanIntervalHint(), "RescanIntervalLabel");
    label(kMinimumDiskFreeLS(), 133, kMinDiskFreeHint(), "MinimumDiskFreeLabel");

    mTypeMenu->setToolTip(kFolderTypeHint());
    mPauseCheckbox->setGeometry(436, 35, 120, 22);
    mPauseCheckbox->setToolTip(kPauseFolderHint());
    mOrderMenu->setToolTip(kFilePullOrderHint());
    // 60 seconds and 1 are shown until Load replaces them, and the placeholders show the same
    // numbers when a field is emptied.
    mRescanField->setText(QStringLiteral("60"));
    mRescanField->setPlaceholderText(QStringLiteral("60"));
    mRescanField->setToolTip(kRescanIntervalHint());
    mMinFreeField->setText(QStringLiteral("1"));
    mMinFreeField->setPlaceholderText(QStringLiteral("1"));
    mMinFreeField->setToolTip(kMinDiskFreeHint());
    // Added in table order, so the popup's current text is exactly the unit written.
    for (const char16_t* unit : kUnitRows) {
        mUnitMenu->addItem(QString::fromUtf16(unit));
    }
    mUnitMenu->setGeometry(253, 131, 60, 26);

    // Tab runs down the left column, type, order, rescan, free space and unit, before the pause
    // box.
    setTabOrder(mTypeMenu, mOrderMenu);
    setTabOrder(mOrderMenu, mRescanField);
    setTabOrder(mRescanField, mMinFreeField);
    setTabOrder(mMinFreeField, mUnitMenu);
    setTabOrder(mUnitMenu, mPauseCheckbox);
}

FolderSharingContainerControl::Shown FolderSharingContainerControl::Current() const {
    // A snapshot in the order type row, pull order row, rescan text, minimum free text, unit row,
    // paused; WriteInto compares two of these member by member.
    return {mTypeMenu->currentIndex(), mOrderMenu->currentIndex(), mRescanField->text(),
            mMinFreeField->text(),     mUnitMenu->currentIndex(),  mPauseCheckbox->isChecked()};
}

// Only keys present in the map move a control, so an absent key leaves the default or an earlier
// Load's value; the rescan interval is the exception and falls back to 60. An unknown type shows
// Send & Receive, an unknown pull order leaves the popup alone.
void FolderSharingContainerControl::Load(const QVariantMap& folder) {
    if (folder.contains(QStringLiteral("type"))) {
        mTypeMenu->setCurrentIndex(typeRow(textOf(folder, "type")));
    }
    if (folder.contains(QStringLiteral("order"))) {
        if (const int row = orderRow(textOf(folder, "order")); row >= 0) {
            mOrderMenu->setCurrentIndex(row);
        }
    }
    if (folder.contains(QStringLiteral("minDiskFree"))) {
        const QVariantMap minFree = folder.value(QStringLiteral("minDiskFree")).toMap();
        // As the daemon wrote it: a fraction shown as a whole number would be saved as one.
        mMinFreeField->setText(
            Corvel::MinDiskFree(QString(), minFree.value(QStringLiteral("value")).toDouble())
                .ValueText());
        mUnitMenu->setCurrentIndex(unitRow(textOf(minFree, "unit")));
    }
    const QVariant rescan = folder.value(QStringLiteral("rescanIntervalS"));
    // The stored seconds are shown as a whole number.
    mRescanField->setText(rescan.isValid() ? QString::number(rescan.toLongLong())
                                           : QStringLiteral("60"));
    if (folder.contains(QStringLiteral("paused"))) {
        mPauseCheckbox->setChecked(folder.value(QStringLiteral("paused")).toBool());
    }
    // The snapshot makes the loaded values count as unchanged for WriteInto.
    mLoaded = Current();
}

// Without a Load, all is true and every key is written; the fallback snapshot's paused is the
// opposite of the current state, so it never matches. After a Load a key is written only when its
// control differs from the snapshot, so a stored "readonly" left alone stays "readonly", while
// choosing Receive Only writes "receiveonly". A row of -1 from an empty popup writes nothing.
void FolderSharingContainerControl::WriteInto(QVariantMap& folder) const {
    const Shown now = Current();
    const Shown before = mLoaded.value_or(Shown{-1, -1, {}, {}, -1, !now.paused});
    const bool all = !mLoaded;
    if ((all || now.type != before.type) && now.type >= 0) {
        folder.insert(QStringLiteral("type"), QLatin1String(kTypeRows[now.type].value));
    }
    if ((all || now.order != before.order) && now.order >= 0) {
        folder.insert(QStringLiteral("order"), QLatin1String(kOrderRows[now.order].value));
    }
    const bool valueChanged = all || now.minFree != before.minFree;
    const bool unitChanged = all || now.unit != before.unit;
    // The entry merged into is the one already in folder; a changed value alone keeps the stored
    // unit.
    if (valueChanged || unitChanged) {
        // A loaded entry keeps what the user did not change, keys this client does not
        // know included.
        QVariantMap minFree =
            all ? QVariantMap() : folder.value(QStringLiteral("minDiskFree")).toMap();
        if (valueChanged) {
            // Text NumericValue cannot read is written as 1.
            const std::optional<double> value = Corvel::NumericValue(now.minFree);
            minFree.insert(QStringLiteral("value"), value ? QVariant(*value) : QVariant(1));
        }
        if (unitChanged) {
            // The unit is the popup's caption, such as "GB".
            minFree.insert(QStringLiteral("unit"), mUnitMenu->currentText());
        }
        folder.insert(QStringLiteral("minDiskFree"), minFree);
    }
    if (all || now.rescan != before.rescan) {
        // Unreadable text falls back to 60, and the value is written as a number, not as the
        // field's text.
        const std::optional<double> value = Corvel::NumericValue(now.rescan);
        folder.insert(QStringLiteral("rescanIntervalS"), value ? QVariant(*value) : QVariant(60));
    }
    if (all || now.paused != before.paused) {
        folder.insert(QStringLiteral("paused"), now.paused);
    }
}

QString FolderSharingContainerControl::kFilePullOrderHint() {
    //% "Select which files should be synchronized first"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kFilePullOrderHint"),
                u"Select which files should be synchronized first");
}

QString FolderSharingContainerControl::kFolderTypeHint() {
    //% "Select whether this folder will be a one-way push or a two-way sync"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kFolderTypeHint"),
                u"Select whether this folder will be a one-way push or a two-way sync");
}

// Tooltip of both the minimum free caption and its field.
QString FolderSharingContainerControl::kMinDiskFreeHint() {
    //% "Specify the amount of free disk space that should be reserved before corvel "
    //% "stops synchronizing"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kMinDiskFreeHint"),
                u"Specify the amount of free disk space that should be reserved before corvel "
                u"stops synchronizing");
}

QString FolderSharingContainerControl::kPauseFolderHint() {
    //% "Pause sharing this folder"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kPauseFolderHint"),
                u"Pause sharing this folder");
}

QString FolderSharingContainerControl::kPauseFolderLabel() {
    //% "Pause Folder"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kPauseFolderLabel"), u"Pause Folder");
}

QString FolderSharingContainerControl::kRescanIntervalHint() {
    //% "Select how often this folder should be rescanned for changes. Value is "
    //% "indicated in seconds. 60 seconds is the recommended option."
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kRescanIntervalHint"),
                u"Select how often this folder should be rescanned for changes. Value is "
                u"indicated in seconds. 60 seconds is the recommended option.");
}

QString FolderSharingContainerControl::kSharingSettingsLS() {
    //% "Sharing Settings"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kSharingSettingsLS"),
                u"Sharing Settings");
}

QString FolderSharingContainerControl::kFolderTypeLS() {
    //% "Folder Type"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kFolderTypeLS"), u"Folder Type");
}

QString FolderSharingContainerControl::kFilePullOrderLS() {
    //% "File Pull Order"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kFilePullOrderLS"), u"File Pull Order");
}

QString FolderSharingContainerControl::kRescanIntervalLS() {
    //% "Rescan Interval"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kRescanIntervalLS"),
                u"Rescan Interval");
}

QString FolderSharingContainerControl::kMinimumDiskFreeLS() {
    //% "Minimum Disk Free"
    return Text(QT_TRID_NOOP("FolderSharingContainerControl.kMinimumDiskFreeLS"),
                u"Minimum Disk Free");
}

// ---------------------------------------------------------------------------------------
// Versioning panel.

FolderVersioningContainerControl::FolderVersioningContainerControl(QWidget* parent)
    : QWidget(parent),
      mGroupBox(new QGroupBox(kVersioningSettingsLS(), this)),
      mTypeMenu(new QComboBox(mGroupBox)),
      mPages(new QStackedWidget(mGroupBox)),
      mKeepField(nullptr),
      mCleanOutField(nullptr),
      mCommandLabel(nullptr),
      mCommandField(nullptr) {
    // Fields start null and are set by the page lambda below; pages are added in popup row order
    // because FieldOfRow, kVersioningKeys and the page index all use the popup row.
    name(this, "FolderVersioningContainerControl");
    name(mGroupBox, "FolderVersioningGroupBox");
    name(mTypeMenu, "FolderTypePopupMenu");
    name(mPages, "VersioningPagePanel");
    resize(560, 108);
    setAttribute(Qt::WA_TranslucentBackground);

    name(makeLabel(kVersioningTypeLS(), {20, 30, 136, 22}, mGroupBox), "FolderVersioningLabel");
    mTypeMenu->setGeometry(161, 28, 200, 26);
    // The pages sit under the type popup, across the group box's width.
    mPages->setGeometry(0, 62, 560, 34);

    // One page per row; page 0 is empty. Each other page: a caption and its field.
    const auto page = [this](const QString& caption, const QString& tip, int fieldWidth,
                             const char* labelName, const char* fieldName) {
        // Builds one page with its caption at x 20 and field at x 161, appends it to the stack and
        // returns both, so the caller keeps what it needs.
        auto* made = new QWidget(mPages);
        QLabel* label = makeLabel(caption, {20, 4, 136, 22}, made);
        label->setToolTip(tip);
        name(label, labelName);
        QLineEdit* field = makeField({161, 4, fieldWidth, 22}, made);
        name(field, fieldName);
        mPages->addWidget(made);
        return std::pair{label, field};
    };
    // The empty page goes in first so page index equals popup row: 0 None, 1 Keep, 2 Clean Out
    // Days, 3 Command.
    mPages->addWidget(new QWidget(mPages));
    mKeepField = page(kKeepLS(), kVersioningKeepHint(), 80, "KeepLabel", "KeepTextField").second;
    mCleanOutField = page(kCleanOutDaysLS(), kVersioningCleanOutDaysHint(), 80, "CleanOutLabel",
                          "CleanOutTextField")
                         .second;
    std::tie(mCommandLabel, mCommandField) =
        page(kCommandLS(), QString(), 380, "CommandLabel", "CommandTextField");
    mKeepField->setToolTip(kVersioningKeepHint());
    mCleanOutField->setToolTip(kVersioningCleanOutDaysHint());
    mCommandField->setToolTip(kVersioningCommandHint());

    connect(mTypeMenu, &QComboBox::currentIndexChanged, this,
            &FolderVersioningContainerControl::FolderTypePopupMenu_Change);
    FolderTypePopupMenu_Open();
}

void FolderVersioningContainerControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mGroupBox->setGeometry(rect());
}

void FolderVersioningContainerControl::FolderTypePopupMenu_Open() {
    // Clearing a filled popup emits row -1, which FolderTypePopupMenu_Change ignores; adding to
    // the empty popup makes row 0 current, so setCurrentIndex(0) emits nothing and the handler is
    // called directly. The fields' texts are not cleared.
    mTypeMenu->clear();
    mTypeMenu->addItems({kMenuValueNoneLS(), kMenuValueSimpleLS(), kMenuValueTranshCanLS(),
                         kMenuValueExternalLS()});
    mTypeMenu->setCurrentIndex(0);
    FolderTypePopupMenu_Change(0);
}

void FolderVersioningContainerControl::FolderTypePopupMenu_Change(int row) {
    // -1 arrives when the popup is cleared; rows beyond the pages are ignored too.
    if (row < 0 || row >= mPages->count()) {
        return;
    }
    SetPanel(row);
    // Row 0 has no field and takes no focus.
    if (QLineEdit* field = FieldOfRow(row)) {
        field->setFocus();
    }
}

void FolderVersioningContainerControl::SetPanel(int page) {
    mPages->setCurrentIndex(page);
}

QLineEdit* FolderVersioningContainerControl::FieldOfRow(int row) const {
    // Maps a popup row to its field; None and any row outside 1 to 3 give null.
    switch (row) {
        case 1:
            return mKeepField;
        case 2:
            return mCleanOutField;
        case 3:
            return mCommandField;
        default:
            return nullptr;
    }
}

bool FolderVersioningContainerControl::ValidateFields() {
    // None and External pass unchecked, the command being free text; Keep and Clean Out Days must
    // pass IsStringIntegerValue. A row of -1 gives false without a warning.
    const int row = mTypeMenu->currentIndex();
    if (row == 0 || row == 3) {
        return true;
    }
    QLineEdit* field = FieldOfRow(row);
    if (!field) {
        return false;
    }
    if (Corvel::IsStringIntegerValue(field->text())) {
        return true;
    }
    corvelApp->ShowWarning(kValidNumberLS());
    field->setFocus();
    return false;
}

FolderVersioningContainerControl::Shown FolderVersioningContainerControl::Current() const {
    // Holds only the visible page's text, so typing in a page not shown is no change; row 0 gives
    // an empty value.
    const int row = mTypeMenu->currentIndex();
    const QLineEdit* field = FieldOfRow(row);
    return {row, field ? field->text() : QString()};
}

// The loaded entry is kept whole for WriteInto. A folder without versioning selects None but
// leaves the fields' texts; an unknown or missing type leaves the popup on its current row.
// Example: {type: "simple", params: {keep: 5}} selects row 1 and puts "5" in the Keep field.
void FolderVersioningContainerControl::Load(const QVariantMap& folder) {
    mLoadedEntry.clear();
    if (!folder.contains(QStringLiteral("versioning"))) {
        mTypeMenu->setCurrentIndex(0);
    } else {
        mLoadedEntry = folder.value(QStringLiteral("versioning")).toMap();
        if (mLoadedEntry.contains(QStringLiteral("type"))) {
            const int row = versioningRow(textOf(mLoadedEntry, "type"));
            if (row > 0) {
                mTypeMenu->setCurrentIndex(row);
                const QVariantMap params = mLoadedEntry.value(QStringLiteral("params")).toMap();
                const QString key = QLatin1String(kVersioningKeys[row]);
                if (params.contains(key)) {
                    FieldOfRow(row)->setText(params.value(key).toString());
                }
            }
        }
    }
    // Taken after loading, so WriteInto sees no change until the user edits.
    mLoaded = Current();
}

// An unchanged snapshot writes nothing, leaving even an entry of unknown type as it came. None
// writes only when it replaces a loaded type: the entry keeps its other keys and gets type "" and
// empty params.
void FolderVersioningContainerControl::WriteInto(QVariantMap& folder) const {
    const Shown now = Current();
    if (mLoaded && now == *mLoaded) {
        return;  // untouched: the entry goes back as it came
    }
    const int row = now.row;
    if (row < 0 || row >= int(std::size(kVersioningTypes))) {
        return;
    }
    if (row == 0 && !(mLoaded && mLoaded->row > 0)) {
        return;  // None, and nothing the popup showed was turned off
    }
    // A loaded entry keeps its other keys; a changed type starts its parameters afresh.
    QVariantMap entry = mLoadedEntry;
    const QString type = QLatin1String(kVersioningTypes[row]);
    // The same type keeps the loaded spelling of the type and its other params, setting only this
    // row's key: a loaded simple entry with keep "5" edited to "10" keeps its type and gets keep
    // "10". A new type starts params afresh, such as {cleanoutDays: text} for trashcan.
    const bool sameType = mLoaded && mLoaded->row == row;
    QVariantMap params =
        sameType ? mLoadedEntry.value(QStringLiteral("params")).toMap() : QVariantMap();
    if (row > 0) {
        // Stored as the field's text, not as a number.
        params.insert(QLatin1String(kVersioningKeys[row]), now.value);
    }
    entry.insert(QStringLiteral("type"),
                 sameType ? mLoadedEntry.value(QStringLiteral("type")) : QVariant(type));
    entry.insert(QStringLiteral("params"), params);
    folder.insert(QStringLiteral("versioning"), entry);
}

// Popup captions in row order None, Simple, Trash Can, External, matching kVersioningTypes.
QString FolderVersioningContainerControl::kMenuValueNoneLS() {
    //% "None"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kMenuValueNoneLS"), u"None");
}

QString FolderVersioningContainerControl::kMenuValueSimpleLS() {
    //% "Simple File Versioning"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kMenuValueSimpleLS"),
                u"Simple File Versioning");
}

QString FolderVersioningContainerControl::kMenuValueTranshCanLS() {
    //% "Trash Can File Versioning"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kMenuValueTranshCanLS"),
                u"Trash Can File Versioning");
}

QString FolderVersioningContainerControl::kMenuValueExternalLS() {
    //% "External File Versioning"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kMenuValueExternalLS"),
                u"External File Versioning");
}

QString FolderVersioningContainerControl::kVersioningKeepHint() {
    //% "The number of file versions to retain"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kVersioningKeepHint"),
                u"The number of file versions to retain");
}

QString FolderVersioningContainerControl::kVersioningCleanOutDaysHint() {
    //% "The number of days to retain the version files"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kVersioningCleanOutDaysHint"),
                u"The number of days to retain the version files");
}

QString FolderVersioningContainerControl::kVersioningCommandHint() {
    //% "The command or script to run upon replacing the current file"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kVersioningCommandHint"),
                u"The command or script to run upon replacing the current file");
}

QString FolderVersioningContainerControl::kVersioningSettingsLS() {
    //% "Versioning Settings"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kVersioningSettingsLS"),
                u"Versioning Settings");
}

QString FolderVersioningContainerControl::kVersioningTypeLS() {
    //% "Versioning Type"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kVersioningTypeLS"),
                u"Versioning Type");
}

QString FolderVersioningContainerControl::kKeepLS() {
    //% "Keep"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kKeepLS"), u"Keep");
}

QString FolderVersioningContainerControl::kCleanOutDaysLS() {
    //% "Clean Out Days"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kCleanOutDaysLS"),
                u"Clean Out Days");
}

QString FolderVersioningContainerControl::kCommandLS() {
    //% "Command"
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kCommandLS"), u"Command");
}

// Shown by ValidateFields when a Keep or Clean Out Days value fails the integer check.
QString FolderVersioningContainerControl::kValidNumberLS() {
    //% "Please enter a valid number."
    return Text(QT_TRID_NOOP("FolderVersioningContainerControl.kValidNumberLS"),
                u"Please enter a valid number.");
}
