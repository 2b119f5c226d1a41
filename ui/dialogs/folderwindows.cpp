/*
 * Builds the add-folder and edit-folder dialogs on a shared base that places the location, sharing
 * and versioning panels, the device chooser and the OK and Cancel buttons, and reads the panels
 * into the `folder` map. OK runs the subclass's SaveFolder, which validates and then fills
 * `folder` through GetNameAndPath, GetSharingSettings, GetVersioning and GetDevices in that order.
 * The add window starts from an empty map and adds it to the configuration; for an invite it hides
 * the chooser and shares with the inviting device alone. The edit window records at opening what
 * OK would write (mShown) and on save hands the configuration only the differences from it. Device
 * IDs are compared through DeviceIndex keys, so two IDs with the same key count as one device.
 */
#include "ui/dialogs/folderwindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <utility>

#include "config/configuration.h"
#include "config/dictchanges.h"
#include "core/app.h"
#include "core/texts.h"
#include "ui/common/invites.h"
#include "ui/common/listview.h"
#include "ui/common/okcancelbutton.h"

using Corvel::Text;

namespace {

// The plain window's size: the width is fixed because the minimum and maximum widths are equal,
// while the height may grow up to kMaxHeight.
constexpr int kWidth = 1012;
constexpr int kHeight = 516;
constexpr int kMaxHeight = 9999;
// Invitation mode: no chooser, and the location panel's invite rows push the rest down.
constexpr int kInviteWidth = 600;
// Invite mode adds this height and moves the panels below the location panel down by it: sharing
// from y 170 to 218, versioning from 354 to 402.
constexpr int kInviteRowsHeight = 48;
// The chooser starts at x 600, the same as kInviteWidth, so the narrower invite window ends where
// the chooser would begin.
constexpr int kChooserLeft = 600;
// The buttons' fixed size; LayOut pins them to the bottom right.
constexpr int kButtonsWidth = 212;
constexpr int kButtonsHeight = 52;

// Yields an empty string when the entry is not a map or has no "deviceID".
QString deviceIDOf(const QVariant& entry) {
    return entry.toMap().value(QStringLiteral("deviceID")).toString();
}

// Keeps the entries' order and any duplicates; an entry without an ID contributes an empty string.
QStringList deviceIDsOf(const QVariant& entries) {
    QStringList ids;
    for (const QVariant& entry : entries.toList()) {
        ids << deviceIDOf(entry);
    }
    return ids;
}

// The IDs of `ids` that name a device no ID of `others` names.
QStringList missingFrom(const QStringList& ids, const QStringList& others,
                        const Corvel::DeviceIndex& keys) {
    // The membership test uses keys.Key rather than the raw ID. For example, with ids {A, B} and
    // others {B}, the result is {A}, in the order of `ids`, and duplicates in `ids` are kept.
    QSet<QString> held;
    for (const QString& id : others) {
        held.insert(keys.Key(id));
    }
    QStringList missing;
    for (const QString& id : ids) {
        if (!held.contains(keys.Key(id))) {
            missing << id;
        }
    }
    return missing;
}

}  // namespace

// The window flags ask only for a title and a maximize button, so the dialog is left through its
// own buttons.
FolderWindow::FolderWindow(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint),
      mLocation(new SelectFolderContainerControl(this)),
      mSharing(new FolderSharingContainerControl(this)),
      mVersioning(new FolderVersioningContainerControl(this)),
      mChooser(new ChooseDevicesContainerControl(this)),
      mButtons(new OKCancelButton(this)) {
    setWindowTitle(title);
    mLocation->setObjectName(QStringLiteral("SelectFolderContainer"));
    mSharing->setObjectName(QStringLiteral("FolderSharingContainer"));
    mVersioning->setObjectName(QStringLiteral("FolderVersioningContainerControl1"));
    mChooser->setObjectName(QStringLiteral("ChooseDevicesContainer"));
    mButtons->setObjectName(QStringLiteral("AddFolderOKCancelButton"));
    // The left panels have fixed places; the chooser and the buttons depend on the window size, so
    // LayOut places them.
    mLocation->setGeometry(20, 20, 560, 138);
    mSharing->setGeometry(20, 170, 560, 172);
    mVersioning->setGeometry(20, 354, 560, 110);
    mButtons->SetActionButtonText(Corvel::kOk());
    mButtons->SetCancelButtonText(Corvel::kCancelLS());
    // The lambda calls the virtual SaveFolder at click time, after construction, so the subclass's
    // override runs.
    connect(mButtons, &OKCancelButton::Action, this, [this] { SaveFolder(); });
    // Cancel only rejects; `folder` and the configuration stay untouched.
    connect(mButtons, &OKCancelButton::CancelAction, this, &QDialog::reject);

    setTabOrder(mLocation, mSharing);
    setTabOrder(mSharing, mVersioning);
    setTabOrder(mVersioning, mChooser);
    setTabOrder(mChooser, mButtons);

    // LayOut is called directly because a hidden widget's resize is not delivered as an event
    // until it is shown. Inside this constructor only FolderWindow's version runs, so the
    // overrides take effect on later resizes or when a subclass calls LayOut itself.
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kMaxHeight);
    LayOut();
}

FolderWindow::~FolderWindow() = default;

// controller() is null until this runs. LoadFolderConfig and both plain-mode GetDevices
// dereference it, so the edit window calls this before loading. The controller is owned here, and
// the chooser holds only a raw pointer to it.
void FolderWindow::OpenPlain() {
    devices = Corvel::Configuration::GetInstance()->GetDevicesDict();
    mController = std::make_unique<CheckedDeviceListController>(mChooser->DeviceListbox());
    mChooser->SetController(mController.get());
    mController->Update(devices);
    mLocation->SetPlainMode();
}

// An empty path returns false without consulting the versioning panel; otherwise the versioning
// panel decides.
bool FolderWindow::ValidateFields() {
    if (mLocation->SelectFolderPathField()->text().isEmpty()) {
        corvelApp->ShowWarning(kSelectFolderRequiredLS());
        mLocation->OpenSelectFolder();
        return false;
    }
    return mVersioning->ValidateFields();
}

// An empty name field falls back to the location panel's ActualFolderName, so "label" is set even
// when the user typed no name.
void FolderWindow::GetNameAndPath() {
    const QString label = mLocation->SelectFolderField()->text();
    folder.insert(QStringLiteral("path"), mLocation->SelectFolderPathField()->text());
    folder.insert(QStringLiteral("label"), label.isEmpty() ? mLocation->ActualFolderName : label);
}

void FolderWindow::GetSharingSettings() {
    mSharing->WriteInto(folder);
}

void FolderWindow::GetVersioning() {
    mVersioning->WriteInto(folder);
}

// Each size change places the chooser and the buttons again.
void FolderWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

// At 1012×516 the chooser gets (600, 20, 392, 444) and the buttons (780, 464, 212, 52). The
// chooser's bottom edge meets the buttons' top edge, and both stay 20 px from the right edge.
void FolderWindow::LayOut() {
    mChooser->setGeometry(kChooserLeft, 20, width() - kChooserLeft - 20, height() - 72);
    mButtons->setGeometry(width() - kButtonsWidth - 20, height() - kButtonsHeight, kButtonsWidth,
                          kButtonsHeight);
}

QString FolderWindow::kSelectFolderRequiredLS() {
    //% "Please select a folder."
    return Text(QT_TRID_NOOP("FolderWindow.kSelectFolderRequiredLS"), u"Please select a folder.");
}

// ---------------------------------------------------------------------------------------

AddFolderWindow::AddFolderWindow(QWidget* parent)
    : AddFolderWindow(std::shared_ptr<FolderInvite>(), parent) {}

AddFolderWindow::AddFolderWindow(const QString& droppedFolder, QWidget* parent)
    : AddFolderWindow(std::shared_ptr<FolderInvite>(), parent) {
    // The folder list asked the nesting questions when the folder was dropped.
    SelectFolderContainer()->AcceptFolder(droppedFolder, true);
}

// A null invite selects the plain window; thisIsAnInvitation tests exactly this pointer.
AddFolderWindow::AddFolderWindow(std::shared_ptr<FolderInvite> invite, QWidget* parent)
    : FolderWindow(kFolderWindowTitleAddLS(), parent), folite(std::move(invite)) {
    setObjectName(QStringLiteral("AddFolderWindow"));
    setModal(true);
    if (thisIsAnInvitation()) {
        OpenForInvite();
    } else {
        OpenPlain();
    }
}

// OpenPlain is not called on this path, so controller() stays null; GetDevices reads only the
// invite in this mode.
void AddFolderWindow::OpenForInvite() {
    SelectFolderContainerControl* location = SelectFolderContainer();
    location->SelectFolderField()->setText(folite->name);
    location->FolderIDField()->setText(folite->id);
    location->PreserveFolderID = true;

    // Hidden and disabled, the chooser cannot take focus, and the 600 px width leaves no room for
    // it.
    ChooseDevicesContainer()->setEnabled(false);
    ChooseDevicesContainer()->hide();
    setMinimumSize(kInviteWidth, kHeight + kInviteRowsHeight);
    setMaximumSize(kInviteWidth, kMaxHeight);
    resize(kInviteWidth, kHeight + kInviteRowsHeight);

    location->SelectFolderPathField()->setPlaceholderText(kFolderPathInviteHint());
    location->SelectFolderPathField()->setToolTip(kFolderPathInviteHint());
    location->SelectFolderButton()->setToolTip(kFolderPathInviteHint());

    // The location panel grows by 42 px (138 to 180) to hold the invite rows, while the panels
    // below move down by the full 48 px.
    location->setGeometry(20, 20, 560, 180);
    FolderSharingContainer()->move(20, 170 + kInviteRowsHeight);
    FolderVersioningContainerControl1()->move(20, 354 + kInviteRowsHeight);
    location->SetInviteMode(folite->deviceName, folite->deviceID);
}

// In a 600 px wide window the base puts the buttons at x 368; this moves them to x 388, flush with
// the right edge.
void AddFolderWindow::LayOut() {
    FolderWindow::LayOut();
    if (thisIsAnInvitation()) {
        // Without the chooser the buttons close the window's bottom right corner.
        AddFolderOKCancelButton()->move(width() - kButtonsWidth, height() - kButtonsHeight);
    }
}

// `folder` is reset on each attempt, so nothing from the window's earlier state leaks into the new
// folder.
void AddFolderWindow::SaveFolder() {
    if (!ValidateFields()) {
        return;
    }
    folder = QVariantMap();
    // For an invite the ID comes from the invite itself rather than from the editable field.
    folder.insert(QStringLiteral("id"), thisIsAnInvitation()
                                            ? folite->id
                                            : SelectFolderContainer()->FolderIDField()->text());
    GetNameAndPath();
    GetSharingSettings();
    GetVersioning();
    GetDevices();
    Corvel::Configuration::GetInstance()->AddNewFolder(folder);
    // The invite is marked accepted only after AddNewFolder has returned.
    if (folite) {
        folite->accepted = true;
    }
    accept();
}

// Empty IDs are skipped. When no ID remains, the "devices" key is left out entirely rather than
// stored as an empty list; an invite with an empty deviceID, for example, yields no "devices" key.
void AddFolderWindow::GetDevices() {
    const QStringList ids =
        thisIsAnInvitation() ? QStringList{folite->deviceID} : controller()->GetCheckedDeviceIDs();
    QVariantList entries;
    for (const QString& id : ids) {
        if (!id.isEmpty()) {
            entries << QVariantMap{{QStringLiteral("deviceID"), id}};
        }
    }
    if (!entries.isEmpty()) {
        folder.insert(QStringLiteral("devices"), entries);
    }
}

QString AddFolderWindow::kFolderWindowTitleAddLS() {
    //% "Add Folder"
    return Text(QT_TRID_NOOP("AddFolderWindow.kFolderWindowTitleAddLS"), u"Add Folder");
}

QString AddFolderWindow::kFolderPathInviteHint() {
    //% "Choose a folder on your device to sync with remote folder"
    return Text(QT_TRID_NOOP("AddFolderWindow.kFolderPathInviteHint"),
                u"Choose a folder on your device to sync with remote folder");
}

// ---------------------------------------------------------------------------------------

EditFolderWindow::EditFolderWindow(const QVariantMap& folderDict, QWidget* parent)
    : FolderWindow(Corvel::kFolderWindowTitleEditLS(), parent),
      mRemoveButton(new QPushButton(kRemoveFolderLS(), this)) {
    // WA_DeleteOnClose frees the window when it closes; the hook that opens it creates it without
    // a parent and never deletes it.
    setObjectName(QStringLiteral("EditFolderWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    folder = folderDict;
    mRemoveButton->setObjectName(QStringLiteral("RemoveFolderButton"));
    mRemoveButton->setAutoDefault(false);
    connect(mRemoveButton, &QPushButton::clicked, this, &EditFolderWindow::RemoveFolder);
    setTabOrder(AddFolderOKCancelButton(), mRemoveButton);
    // OpenPlain must come before LoadFolderConfig, because loading sets the chooser's checks
    // through controller().
    OpenPlain();
    LoadFolderConfig(folder);
    SelectFolderContainer()->FolderIDField()->setText(FolderID());
    SelectFolderContainer()->PreserveFolderID = true;
    // The baseline is taken only after every panel and check is loaded, in the same form OK
    // produces. Fields the user leaves alone therefore compare equal even when the panels write
    // them differently from the loaded dictionary.
    mShown = written();
    LayOut();
}

QString EditFolderWindow::FolderID() const {
    return folder.value(QStringLiteral("id")).toString();
}

QStringList EditFolderWindow::SharedDeviceIDs() const {
    return deviceIDsOf(folder.value(QStringLiteral("devices")));
}

// Runs the same readers as SaveFolder on `folder`, then swaps the saved copy back in. The caller
// gets what OK would write, and `folder` is left as it was.
QVariantMap EditFolderWindow::written() {
    const QVariantMap row = folder;
    GetNameAndPath();
    GetSharingSettings();
    GetVersioning();
    GetDevices();
    return std::exchange(folder, row);
}

// "devices" is taken out of both maps before the dictionary comparison and turned into two ID
// lists. Second comes the IDs present now but not at opening, third those present at opening but
// not now. For example, with {A, B} at opening and {B, C} now, the lists are {C} and {A}.
Corvel::FolderChanges EditFolderWindow::changesSinceShown(const Corvel::DeviceIndex& keys) const {
    QVariantMap shown = mShown;
    QVariantMap now = folder;
    const QStringList shownShares = deviceIDsOf(shown.take(QStringLiteral("devices")));
    const QStringList nowShares = deviceIDsOf(now.take(QStringLiteral("devices")));
    return {Corvel::DictChanges(shown, now), missingFrom(nowShares, shownShares, keys),
            missingFrom(shownShares, nowShares, keys)};
}

// A folder without a "devices" key leaves the chooser's checks as OpenPlain set them.
void EditFolderWindow::LoadFolderConfig(const QVariantMap& folderDict) {
    SelectFolderContainer()->SelectFolderField()->setText(
        folderDict.value(QStringLiteral("label")).toString());
    SelectFolderContainer()->SelectFolderPathField()->setText(
        folderDict.value(QStringLiteral("path")).toString());
    FolderSharingContainer()->Load(folderDict);
    FolderVersioningContainerControl1()->Load(folderDict);
    if (folderDict.contains(QStringLiteral("devices"))) {
        controller()->SetCheckedDevicesForFolder(SharedDeviceIDs());
    }
}

// The folder is looked up again first; if it is gone, nothing is written and close() deletes the
// window.
void EditFolderWindow::SaveFolder() {
    if (!ValidateFields()) {
        return;
    }
    Corvel::Configuration* config = Corvel::Configuration::GetInstance();
    if (!config->HasFolderWithID(FolderID())) {
        corvelApp->ShowWarning(kFolderGoneLS());
        close();
        return;
    }
    // `folder` is not reset here, unlike the add window, so keys the panels never write keep their
    // loaded values.
    GetNameAndPath();
    GetSharingSettings();
    GetVersioning();
    // One key index serves both GetDevices and changesSinceShown, so both compare IDs alike.
    const Corvel::DeviceIndex keys = CheckedDeviceListController::DeviceIDKeys();
    GetDevices(keys);
    // The daemon may have changed the folder since the window opened: what the user left
    // alone stays as it has it.
    config->EditFolder(FolderID(), changesSinceShown(keys));
    config->ForceNotifyObservers();
    config->PostConfiguration();
    close();
}

void EditFolderWindow::GetDevices() {
    GetDevices(CheckedDeviceListController::DeviceIDKeys());
}

// Every row of the controller's model is treated as a CheckedDeviceListItem. For example, with the
// folder holding [A, X], rows {A, B} and checks {B, Y}: A is listed and unchecked, so it is
// dropped; X is unlisted, so it is kept with its original entry; then B and Y are appended as bare
// {deviceID} entries, giving [X, B, Y]. `kept` stops a key from being added twice.
void EditFolderWindow::GetDevices(const Corvel::DeviceIndex& keys) {
    // Rows the user could tick; this device has none, yet is always among the checked.
    QSet<QString> listed;
    for (const ListItemPtr& item : controller()->Model->Items) {
        listed.insert(keys.Key(static_cast<const CheckedDeviceListItem&>(*item).id));
    }
    const QStringList checkedIDs = controller()->GetCheckedDeviceIDs();
    QSet<QString> checked;
    for (const QString& id : checkedIDs) {
        checked.insert(keys.Key(id));
    }

    QVariantList entries;
    QSet<QString> kept;
    for (const QVariant& entry : folder.value(QStringLiteral("devices")).toList()) {
        const QString key = keys.Key(deviceIDOf(entry));
        if (checked.contains(key) || !listed.contains(key)) {
            entries << entry;
            kept.insert(key);
        }
    }
    for (const QString& id : checkedIDs) {
        const QString key = keys.Key(id);
        if (!kept.contains(key)) {
            entries << QVariantMap{{QStringLiteral("deviceID"), id}};
            kept.insert(key);
        }
    }
    folder.insert(QStringLiteral("devices"), entries);
}

// The question is asked only while the folder still exists; the window closes when it is gone or
// when AskUserRemoveFolder returns true.
bool EditFolderWindow::RemoveFolder() {
    // A folder that has left the configuration meanwhile has nothing left to remove.
    if (!Corvel::Configuration::GetInstance()->HasFolderWithID(FolderID()) ||
        Corvel::AskUserRemoveFolder(FolderID())) {
        close();
    }
    return false;
}

void EditFolderWindow::LayOut() {
    FolderWindow::LayOut();
    if (mRemoveButton) {
        // The button sits at the bottom left, its top 40 px above the bottom edge: y 476 in a 516
        // px high window.
        mRemoveButton->setGeometry(20, height() - 40, 110, 20);
    }
}

QString EditFolderWindow::kRemoveFolderLS() {
    //% "Remove Folder"
    return Text(QT_TRID_NOOP("EditFolderWindow.kRemoveFolderLS"), u"Remove Folder");
}

QString EditFolderWindow::kFolderGoneLS() {
    //% "This folder is no longer in the configuration; your changes were not saved."
    return Text(QT_TRID_NOOP("EditFolderWindow.kFolderGoneLS"),
                u"This folder is no longer in the configuration; your changes were not saved.");
}
