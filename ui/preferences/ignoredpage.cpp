/*
 * Builds the preferences page for ignored items: a frame with a help line, a Folders/Devices
 * chooser, and a stacked panel holding a folder chooser and a device chooser whose page follows
 * the chooser's row. SetUpIgnoredItems must run before the lists hold anything: it clears both
 * search hints, binds a controller to each chooser's list and loads it. ItemsWereUnIgnored and
 * UnIgnoreMarked only read those controllers, so before setup they report nothing and change
 * nothing.
 */
#include "ui/preferences/ignoredpage.h"

#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>

#include "config/configuration.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/selectablepopupmenu.h"
#include "ui/dialogs/choosedevices.h"
#include "ui/dialogs/choosefolders.h"
#include "ui/invites/ignoredlists.h"

namespace {

// Places on the page, which the window puts 20 pixels in from its content's corner.
constexpr QRect kFramePlace(2, 2, 556, 391);
// In the frame.
constexpr QRect kHelpPlace(211, 11, 325, 20);
constexpr QRect kChooserPlace(20, 11, 178, 24);
constexpr QRect kPanelsPlace(20, 45, 520, 330);

// Chooser rows and stack pages share these indices: folders are added first to both, so a row
// number is also its page.
enum ChooserRow { FoldersRow = 0, DevicesRow = 1 };

// On this page the choosers' search fields show no hint.
void clearSearchHint(ListSearchField* field) {
    field->setPlaceholderText(QString());
    field->setToolTip(QString());
}

}  // namespace

IgnoredContainerControl::IgnoredContainerControl(QWidget* parent)
    : QWidget(parent),
      GroupBoxIgnored(new QGroupBox(this)),
      ignoreHelpLabel(
          new QLabel(QStringLiteral("Uncheck folders to stop ignoring them"), GroupBoxIgnored)),
      Chooser(new SelectablePopupMenu(this)),
      ignoredPanels(new QStackedWidget(this)),
      ChooseFoldersContainer(new ChooseFoldersContainerControl),
      ChooseDevicesContainer(new ChooseDevicesContainerControl) {
    GroupBoxIgnored->setObjectName(QStringLiteral("GroupBoxIgnored"));
    GroupBoxIgnored->setGeometry(kFramePlace);

    ignoreHelpLabel->setObjectName(QStringLiteral("ignoreHelpLabel"));
    // Plain text: the help line never reads its text as markup.
    ignoreHelpLabel->setTextFormat(Qt::PlainText);
    ignoreHelpLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ignoreHelpLabel->setGeometry(kHelpPlace);

    Chooser->setObjectName(QStringLiteral("Chooser"));
    Chooser->addItems({QStringLiteral("Folders"), QStringLiteral("Devices")});
    Chooser->setCurrentIndex(FoldersRow);
    Chooser->setGeometry(kChooserPlace);

    ignoredPanels->setObjectName(QStringLiteral("ignoredPanels"));
    ignoredPanels->setGeometry(kPanelsPlace);
    ChooseFoldersContainer->setObjectName(QStringLiteral("ChooseFoldersContainer"));
    ChooseDevicesContainer->setObjectName(QStringLiteral("ChooseDevicesContainer"));
    // A stacked page fills the panel, so each chooser follows its size.
    ignoredPanels->addWidget(ChooseFoldersContainer);
    ignoredPanels->addWidget(ChooseDevicesContainer);
    // Folders first, matching the chooser's starting row.
    ignoredPanels->setCurrentIndex(FoldersRow);

    // Bound after the first selection, which keeps the help text the page is made with.
    connect(Chooser, &QComboBox::currentIndexChanged, this,
            &IgnoredContainerControl::Chooser_Change);
}

// Defined here, where both controller types are complete, so their std::unique_ptr members can be
// destroyed.
IgnoredContainerControl::~IgnoredContainerControl() = default;

void IgnoredContainerControl::SetUpIgnoredItems() {
    clearSearchHint(ChooseFoldersContainer->SearchTextField());
    clearSearchHint(ChooseDevicesContainer->SearchTextField());

    // Each controller is made on its chooser's list, handed to the chooser, then loaded, so the
    // chooser holds it before any rows arrive.
    ignoredFoldersController =
        std::make_unique<IgnoredFolderListController>(ChooseFoldersContainer->FolderListbox());
    ChooseFoldersContainer->SetController(ignoredFoldersController.get());
    ignoredFoldersController->LoadFolders();

    ignoredDevicesController =
        std::make_unique<IgnoredDeviceListController>(ChooseDevicesContainer->DeviceListbox());
    ChooseDevicesContainer->SetController(ignoredDevicesController.get());
    ignoredDevicesController->LoadDevices();
}

void IgnoredContainerControl::Chooser_Change() {
    const int row = Chooser->currentIndex();
    // The combo row is used directly as the page index, which relies on the shared order above.
    ignoredPanels->setCurrentIndex(row);
    ignoreHelpLabel->setText(row == FoldersRow
                                 ? QStringLiteral("Uncheck folders to stop ignoring them.")
                                 : QStringLiteral("Uncheck devices to stop ignoring them."));
}

bool IgnoredContainerControl::ItemsWereUnIgnored() const {
    // True when either controller has unchecked rows; a controller not yet made counts as none.
    return (ignoredDevicesController && ignoredDevicesController->ItemsWereUnIgnored()) ||
           (ignoredFoldersController && ignoredFoldersController->ItemsWereUnIgnored());
}

// Devices are released before folders, each ID through its own configuration call; only config
// changes, while the page stays const.
void IgnoredContainerControl::UnIgnoreMarked(Corvel::Configuration& config) const {
    if (ignoredDevicesController && ignoredDevicesController->ItemsWereUnIgnored()) {
        for (const QString& id : ignoredDevicesController->GetUnIgnoredDeviceIDs()) {
            config.UnIgnoreDevice(id);
        }
    }
    if (ignoredFoldersController && ignoredFoldersController->ItemsWereUnIgnored()) {
        for (const QString& id : ignoredFoldersController->GetUnignoredFolderIDs()) {
            config.UnIgnoreFolder(id);
        }
    }
}
