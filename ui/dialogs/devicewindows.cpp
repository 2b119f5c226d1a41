/*
 * Builds the modal add-device and edit-device windows on one base. The base constructor makes the
 * labels, the two fields, the folder chooser and the buttons, sizes and lays them out, then reads
 * the configuration's folders once and fills a CheckedFolderListController bound to the chooser;
 * each subclass then sets its texts and starting values. The action button calls the subclass's
 * SaveDevice, which runs CheckNameAndId, then its own checks, writes through the configuration
 * singleton and calls accept; a failed check goes through Refuse and returns with the window still
 * open.
 */
#include "ui/dialogs/devicewindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "config/configuration.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "ui/common/invites.h"
#include "ui/common/okcancelbutton.h"

using Corvel::Text;

namespace {

constexpr int kWidth = 680;
constexpr int kHeight = 438;
// Fields begin at x 112, right of the 80-wide labels placed at x 20, and end kMargin short of the
// right edge; the chooser and the buttons keep the same margin.
constexpr int kFieldLeft = 112;
constexpr int kMargin = 20;

QLabel* makeLabel(const QString& caption, const QRect& place, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

// In any letter case, the partner device included.
bool isConfiguredDevice(const QString& deviceID) {
    // A non-null match means the ID already belongs to a configured device, so the add window
    // refuses it.
    return Corvel::DeviceNamedBy(Corvel::Configuration::GetInstance()->devices, deviceID) !=
           nullptr;
}

QString mapText(const QVariantMap& map, const char* key) {
    // A missing key gives an invalid QVariant whose string is empty, so absent fields of the
    // device map read as empty strings.
    return map.value(QLatin1String(key)).toString();
}

}  // namespace

// Members are built in declaration order with this window as parent, so Qt deletes the widgets
// with it. The flags ask for a title bar without the default window buttons. The two warning texts
// are copied because texts is a temporary built by the subclass.
DeviceWindow::DeviceWindow(const Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mNameLabel(makeLabel(texts.name, {20, 20, 80, 20}, this)),
      mNameField(new QLineEdit(this)),
      mIdLabel(makeLabel(texts.deviceId, {20, 54, 80, 20}, this)),
      mIdField(new QLineEdit(this)),
      mChooser(new ChooseFoldersContainerControl(this)),
      mButtons(new OKCancelButton(this)),
      mNameRequired(texts.nameRequired),
      mIdRequired(texts.idRequired) {
    setModal(true);
    setWindowTitle(texts.title);
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);

    mNameLabel->setObjectName(QStringLiteral("AddDeviceNameLabel"));
    mNameField->setObjectName(QStringLiteral("AddDeviceNameTextField"));
    mNameField->setPlaceholderText(texts.nameHint);
    mNameField->setToolTip(texts.nameHint);
    mIdLabel->setObjectName(QStringLiteral("AddDeviceIdLabel"));
    mIdLabel->setToolTip(texts.idHint);
    mIdField->setObjectName(QStringLiteral("AddDeviceIdTextField"));
    mIdField->setPlaceholderText(texts.idHint);
    mIdField->setToolTip(texts.idHint);
    mChooser->setObjectName(QStringLiteral("ChooseFoldersContainerControl1"));
    mButtons->setObjectName(QStringLiteral("AddDeviceButton"));
    mButtons->SetCancelButtonText(Corvel::kCancelLS());
    // SaveDevice decides whether the window closes: it calls accept only after every check passes,
    // so a refused entry leaves the window open with its fields intact.
    connect(mButtons, &OKCancelButton::Action, this, [this] { SaveDevice(); });
    connect(mButtons, &OKCancelButton::CancelAction, this, &QDialog::reject);
    LayOut();

    // The folder list is a copy taken now; the chooser is then set up in the order its controller
    // needs: made on the listbox, bound to the panel, then filled.
    folders = Corvel::Configuration::GetInstance()->GetFoldersDict();
    mController = std::make_unique<CheckedFolderListController>(mChooser->FolderListbox());
    mChooser->SetController(mController.get());
    mController->Update(folders);
}

DeviceWindow::~DeviceWindow() = default;

// The name is only tested for emptiness, so a name of spaces passes; the ID goes to
// VerifyMachineId. With an empty name and a bad ID only the name warning appears, since the method
// returns at the first failure.
bool DeviceWindow::CheckNameAndId(const QString& name, const QString& id) {
    if (name.isEmpty()) {
        Refuse(mNameRequired, mNameField);
        return false;
    }
    if (!Corvel::VerifyMachineId(id)) {
        Refuse(mIdRequired, mIdField);
        return false;
    }
    return true;
}

void DeviceWindow::Refuse(const QString& message, QLineEdit* field) {
    corvelApp->ShowWarning(message);
    field->setFocus();
}

void DeviceWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void DeviceWindow::LayOut() {
    // At the starting 680 × 438 the fields are 548 wide (680 − 112 − 20), the chooser sits at (20,
    // 86) and is 640 × 300 (438 − 86 − 52), and the buttons take 212 × 54 at (448, 384), flush
    // with the bottom and 20 from the right.
    const int fieldWidth = width() - kFieldLeft - kMargin;
    mNameField->setGeometry(kFieldLeft, 19, fieldWidth, 22);
    mIdField->setGeometry(kFieldLeft, 53, fieldWidth, 22);
    mChooser->setGeometry(kMargin, 86, width() - 2 * kMargin, height() - 86 - 52);
    mButtons->setGeometry(width() - 232, height() - 54, 212, 54);
}

AddDeviceWindow::AddDeviceWindow(QWidget* parent) : AddDeviceWindow(nullptr, parent) {}

AddDeviceWindow::AddDeviceWindow(std::shared_ptr<DeviceInvite> invite, QWidget* parent)
    : DeviceWindow(
          {kAddDeviceLS(), kNameLS(), kDeviceIdLS(), kDeviceNameFieldHint(), kDeviceIDFieldHint(),
           kValidDeviceNameRequiredLS(), kValidMachineIdRequiredLS()},
          parent),
      devite(std::move(invite)) {
    setObjectName(QStringLiteral("AddDeviceWindow"));
    // Fixes the window at the 680 × 438 set by the base constructor, so the add window cannot be
    // resized.
    setFixedSize(size());
    AddDeviceButton()->SetActionButtonText(Corvel::kAddLS());
    // An invite fills both fields; the name stays editable so the device can be renamed before it
    // is added.
    if (thisIsAnInvitation()) {
        // Read-only, not disabled: the ID can still be selected and copied.
        AddDeviceIdTextField()->setReadOnly(true);
        AddDeviceNameTextField()->setText(devite->name);
        AddDeviceIdTextField()->setText(devite->id);
    }
}

// The checks run in order: name and ID format, this device's own ID, then an ID already
// configured. Only when all pass is the device written with the checked folder IDs, the invite
// marked accepted and the window accepted.
void AddDeviceWindow::SaveDevice() {
    const QString name = AddDeviceNameTextField()->text();
    const QString id = AddDeviceIdTextField()->text();
    if (!CheckNameAndId(name, id)) {
        return;
    }
    // Two entries for one ID would break the daemon's configuration.
    if (Corvel::IsThisDevice(id)) {
        Refuse(kOwnDeviceIdLS(), AddDeviceIdTextField());
        return;
    }
    // Matches regardless of letter case, so an ID differing from a configured one only in case is
    // refused too.
    if (isConfiguredDevice(id)) {
        Refuse(kDeviceAlreadyAddedLS(), AddDeviceIdTextField());
        return;
    }
    Corvel::Configuration::GetInstance()->AddNewDevice(id, name,
                                                       controller()->GetCheckedFolderIDs());
    if (devite) {
        devite->accepted = true;
    }
    accept();
}

// The original ID, name and introducer are read from the device map once; absent keys read as
// empty. The Remove button is made here, so it does not exist while the base constructor runs.
EditDeviceWindow::EditDeviceWindow(const QVariantMap& device, QWidget* parent)
    : DeviceWindow(
          {kEditDeviceLS(), kNameLS(), kDeviceIdLS(), kDeviceNameFieldHint(), kDeviceIDFieldHint(),
           kValidDeviceNameRequiredLS(), kValidMachineIdRequiredLS()},
          parent),
      device(device),
      originalID(mapText(device, "deviceID")),
      originalName(mapText(device, "name")),
      introBy(mapText(device, "introducedBy")),
      mRemoveButton(new QPushButton(kRemoveDeviceLS(), this)) {
    setObjectName(QStringLiteral("EditDeviceWindow"));
    // The ID cannot change while editing; its placeholder and tooltip are cleared because they ask
    // the user to enter an ID.
    AddDeviceIdTextField()->setText(originalID);
    AddDeviceIdTextField()->setReadOnly(true);
    AddDeviceIdTextField()->setPlaceholderText(QString());
    AddDeviceIdTextField()->setToolTip(QString());
    AddDeviceNameTextField()->setText(originalName);
    mRemoveButton->setObjectName(QStringLiteral("RemoveDeviceButton"));
    mRemoveButton->setToolTip(kDeleteDeviceHint());
    // Without this the button could become the dialog's default, and Enter could start a removal.
    mRemoveButton->setAutoDefault(false);
    connect(mRemoveButton, &QPushButton::clicked, this,
            &EditDeviceWindow::RemoveDeviceButton_Action);
    // Runs after the base constructor has filled the list, and records the device's current
    // folders as the original choice that CheckedFoldersChanged later compares against.
    controller()->SetCheckedFoldersForDevice(originalID);
    AddDeviceButton()->SetActionButtonText(Corvel::kSaveLS());
    // Placed here as well as in resizeEvent, because the base constructor's resize happened before
    // this button existed: 20 px from the left, 40 px above the bottom.
    mRemoveButton->setGeometry(20, height() - 40, 120, 20);
}

// Sets nameChanged and FoldersChanged for SaveDevice; neither flag is ever cleared. The name
// comparison is exact, so a change of letter case alone counts. CheckedFoldersChanged also fills
// the controller's added and removed ID lists that SaveDevice writes.
bool EditDeviceWindow::AnythingChanged() {
    if (AddDeviceNameTextField()->text() != originalName) {
        nameChanged = true;
    }
    if (controller()->CheckedFoldersChanged()) {
        FoldersChanged = true;
    }
    return nameChanged || FoldersChanged;
}

// The ID comes from the read-only field, so it is still originalID. Changes are written name
// first, then shares added and removed, followed by one notify and one post; with nothing changed
// the window closes without touching the configuration.
void EditDeviceWindow::SaveDevice() {
    const QString name = AddDeviceNameTextField()->text();
    const QString id = AddDeviceIdTextField()->text();
    if (!CheckNameAndId(name, id)) {
        return;
    }
    if (AnythingChanged()) {
        Corvel::Configuration* config = Corvel::Configuration::GetInstance();
        if (nameChanged) {
            config->UpdateDeviceName(id, name);
        }
        if (FoldersChanged) {
            config->AddDeviceToFolders(controller()->AddedFolderIDs, id, introBy);
            config->RemoveDeviceFromFolders(controller()->RemovedFolderIDs, id);
        }
        config->ForceNotifyObservers();
        config->PostConfiguration();
    }
    accept();
}

void EditDeviceWindow::resizeEvent(QResizeEvent* event) {
    DeviceWindow::resizeEvent(event);
    mRemoveButton->setGeometry(20, height() - 40, 120, 20);
}

void EditDeviceWindow::RemoveDeviceButton_Action() {
    // Only a true answer closes the window, and SaveDevice is not called, so unsaved edits in the
    // fields are dropped.
    if (Corvel::AskUserRemoveDevice(originalID)) {
        accept();
    }
}

// --- Texts. The two windows carry their own copies; the checks read alike in both. ---

QString AddDeviceWindow::kAddDeviceLS() {
    //% "Add Device"
    return Text(QT_TRID_NOOP("AddDeviceWindow.kAddDeviceLS"), u"Add Device");
}

// Each text function passes its translation ID and its English fallback to Text; the //% line
// carries the same source text for Qt's ID-based translation tools.
QString AddDeviceWindow::kNameLS() {
    //% "Name"
    return Text(QT_TRID_NOOP("AddDeviceWindow.kNameLS"), u"Name");
}

QString AddDeviceWindow::kDeviceIdLS() {
    //% "Device ID"
    return Text(QT_TRID_NOOP("AddDeviceWindow.kDeviceIdLS"), u"Device ID");
}

QString AddDeviceWindow::kDeviceNameFieldHint() {
    //% "Name this device with a value you will recognize in the device listing."
    return Text(QT_TRID_NOOP("AddDeviceWindow.kDeviceNameFieldHint"),
                u"Name this device with a value you will recognize in the device listing.");
}

QString AddDeviceWindow::kDeviceIDFieldHint() {
    //% "Enter the device ID of the remote system"
    return Text(QT_TRID_NOOP("AddDeviceWindow.kDeviceIDFieldHint"),
                u"Enter the device ID of the remote system");
}

QString AddDeviceWindow::kValidDeviceNameRequiredLS() {
    //% "Please enter a name for this device."
    return Text(QT_TRID_NOOP("AddDeviceWindow.kValidDeviceNameRequiredLS"),
                u"Please enter a name for this device.");
}

QString AddDeviceWindow::kValidMachineIdRequiredLS() {
    //% "Please enter a valid device ID."
    return Text(QT_TRID_NOOP("AddDeviceWindow.kValidMachineIdRequiredLS"),
                u"Please enter a valid device ID.");
}

QString AddDeviceWindow::kDeviceAlreadyAddedLS() {
    //% "This device is already in your device list."
    return Text(QT_TRID_NOOP("AddDeviceWindow.kDeviceAlreadyAddedLS"),
                u"This device is already in your device list.");
}

QString AddDeviceWindow::kOwnDeviceIdLS() {
    //% "This is the ID of this computer."
    return Text(QT_TRID_NOOP("AddDeviceWindow.kOwnDeviceIdLS"),
                u"This is the ID of this computer.");
}

QString EditDeviceWindow::kEditDeviceLS() {
    //% "Edit Device"
    return Text(QT_TRID_NOOP("EditDeviceWindow.kEditDeviceLS"), u"Edit Device");
}

QString EditDeviceWindow::kNameLS() {
    //% "Name"
    return Text(QT_TRID_NOOP("EditDeviceWindow.kNameLS"), u"Name");
}

QString EditDeviceWindow::kDeviceIdLS() {
    //% "Device ID"
    return Text(QT_TRID_NOOP("EditDeviceWindow.kDeviceIdLS"), u"Device ID");
}

QString EditDeviceWindow::kDeviceNameFieldHint() {
    //% "Name this device with a value you will recognize in the device listing."
    return Text(QT_TRID_NOOP("EditDeviceWindow.kDeviceNameFieldHint"),
                u"Name this device with a value you will recognize in the device listing.");
}

QString EditDeviceWindow::kDeviceIDFieldHint() {
    //% "Enter the device ID of the remote system"
    return Text(QT_TRID_NOOP("EditDeviceWindow.kDeviceIDFieldHint"),
                u"Enter the device ID of the remote system");
}

QString EditDeviceWindow::kDeleteDeviceHint() {
    //% "Remove this device from the local system"
    return Text(QT_TRID_NOOP("EditDeviceWindow.kDeleteDeviceHint"),
                u"Remove this device from the local system");
}

QString EditDeviceWindow::kRemoveDeviceLS() {
    //% "Remove Device"
    return Text(QT_TRID_NOOP("EditDeviceWindow.kRemoveDeviceLS"), u"Remove Device");
}

QString EditDeviceWindow::kValidDeviceNameRequiredLS() {
    //% "Please enter a name for this device."
    return Text(QT_TRID_NOOP("EditDeviceWindow.kValidDeviceNameRequiredLS"),
                u"Please enter a name for this device.");
}

QString EditDeviceWindow::kValidMachineIdRequiredLS() {
    //% "Please enter a valid device ID."
    return Text(QT_TRID_NOOP("EditDeviceWindow.kValidMachineIdRequiredLS"),
                u"Please enter a valid device ID.");
}
