#pragma once

#include <QString>
#include <QStringView>

// Texts the user sees are translatable. Each is a function returning QString, written in
// the one form Qt's lupdate extracts, its id and its English default side by side:
//
//     QString kAddLS() {
//         //% "Add"
//         return Text(QT_TRID_NOOP("Corvel.kAddLS"), u"Add");
//     }
//
// - The id is "Corvel.kName" for the texts of this namespace and "ClassName.kName" for a
//   class's own (static members, e.g. "SystemController.kRequestToStopSuccess").
// - The "//%" line, right above the call, is the English default as translators see it;
//   the u"..." argument is the same text as the program shows it. Keep the two equal (a
//   test compares them through the generated catalogue); split a long text into adjacent
//   literals on both, line for line.
// - An optional "//:" line above tells translators what the text is for.
// - Texts built from pieces take their arguments through QString::arg ("%1"), never by
//   gluing translated fragments together.
//
// The build target corvel_translations runs lupdate over the production folders and writes
// translations/corvel.ts in the build folder: every text with its id and English default,
// the template a translator copies to corvel_<language>.ts. Compiled with
// "lrelease -idbased" into corvel_<language>.qm and put into the resources folder's
// translations/ folder, it is installed at start (InstallTranslation).

class QTranslator;

namespace Corvel {

// The text with this id in the installed translations; the English default when none has
// it. Looked up again at every call, so a translation installed later shows at once.
QString Text(const char* id, QStringView english);

// Installs the translation for the user's language (QLocale()) from the resources folder's
// translations/corvel_<language>.qm when there is one and returns it, owned by the
// application object (deleting it uninstalls it); null when there is none. Called once at
// start by the application object.
QTranslator* InstallTranslation();

// The shared interface texts.
QString kAddDiscoverySeverHelpLS();
QString kAddLS();
QString kAddRelaySeverHelpLS();
QString kAdminPortalMenuLS();
QString kCancelLS();
QString kChangeNotSavedLS();
QString kConfigurationDataInvalid();
QString kDebuggingHelpLS();
QString kDefaultPathHelpLS();
QString kDeleteDeviceWarningText();
QString kDeleteDiscoveryServerHelpLS();
QString kDeleteFolderButtonTipLS();
QString kDeleteRelayServerHelpLS();
QString kDeviceNameHelpLS();
QString kEmailDeviceBody();
QString kEmailDeviceSubject();
QString kEnableRelaySeversHelpLS();
QString kFalseText();
QString kFolderForDeviceHintTextLS();
QString kFolderWindowTitleEditLS();
QString kLimitBandwidthOnLANHelpLS();
QString kListenAddressHelpLS();
QString kListenPortHelpLS();
QString kMaxBandwidthFieldHelpLS();
QString kMaxBandwidthPopupdHelpLS();
QString kMinDiskSpaceFieldHelpLS();
QString kMinDiskSpacePopupHelpLS();
QString kNestedChildFolderWarningLS();
QString kNestedFolderWarningLS();
QString kNoDevicesLS();
QString kNoFoldersLS();
QString kNoGuiLS();
QString kNoIgnoredDevicesLS();
QString kNoIgnoredFoldersLS();
QString kNoOptionsLS();
QString kOk();
QString kRemoveFolderWarningText();
QString kRemoveMissingFolderWarningText();
QString kRestartOnWakeHelpLS();
QString kSaveLS();
QString kShowFolderMsg();
QString kTrueText();
QString kUseTLSHelpLS();
QString kValidDiscoveryAddressRequiredLS();
QString kValidRelayAddressRequiredLS();

}  // namespace Corvel
