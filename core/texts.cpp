#include "core/texts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "platform/paths.h"

namespace Corvel {

QString Text(const char* id, QStringView english) {
    // qtTrId hands back the id itself when no installed translation has the text.
    const QString translated = qtTrId(id);
    if (translated == QLatin1String(id)) {
        return english.toString();
    }
    return translated;
}

QTranslator* InstallTranslation() {
    const QString folder = Platform::ResourceFile(QStringLiteral("translations"));
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (folder.isEmpty() ||
        !translator->load(QLocale(), QStringLiteral("corvel"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    return translator.release();
}

QString kAddDiscoverySeverHelpLS() {
    //% "Add a discovery server"
    return Text(QT_TRID_NOOP("Corvel.kAddDiscoverySeverHelpLS"), u"Add a discovery server");
}

QString kAddLS() {
    //% "Add"
    return Text(QT_TRID_NOOP("Corvel.kAddLS"), u"Add");
}

QString kAddRelaySeverHelpLS() {
    //% "Add a relay server"
    return Text(QT_TRID_NOOP("Corvel.kAddRelaySeverHelpLS"), u"Add a relay server");
}

QString kAdminPortalMenuLS() {
    //% "Open Web Portal…"
    return Text(QT_TRID_NOOP("Corvel.kAdminPortalMenuLS"), u"Open Web Portal…");
}

QString kCancelLS() {
    //% "Cancel"
    return Text(QT_TRID_NOOP("Corvel.kCancelLS"), u"Cancel");
}

QString kChangeNotSavedLS() {
    //% "Your last change could not be saved in corveld's configuration. Corvel will show "
    //% "corveld's configuration as soon as corveld answers again."
    return Text(QT_TRID_NOOP("Corvel.kChangeNotSavedLS"),
                u"Your last change could not be saved in corveld's configuration. Corvel will show "
                u"corveld's configuration as soon as corveld answers again.");
}

QString kConfigurationDataInvalid() {
    //% "The configuration received from corveld could not be read."
    return Text(QT_TRID_NOOP("Corvel.kConfigurationDataInvalid"),
                u"The configuration received from corveld could not be read.");
}

QString kDebuggingHelpLS() {
    //% "Write more detail to the log, to help find a problem"
    return Text(QT_TRID_NOOP("Corvel.kDebuggingHelpLS"),
                u"Write more detail to the log, to help find a problem");
}

QString kDefaultPathHelpLS() {
    //% "Choose the folder in which new folders are placed"
    return Text(QT_TRID_NOOP("Corvel.kDefaultPathHelpLS"),
                u"Choose the folder in which new folders are placed");
}

QString kDeleteDeviceWarningText() {
    //% "This device will be removed from Corvel on your system. Folders and files shared with "
    //% "this device will not be deleted."
    return Text(
        QT_TRID_NOOP("Corvel.kDeleteDeviceWarningText"),
        u"This device will be removed from Corvel on your system. Folders and files shared with "
        u"this device will not be deleted.");
}

QString kDeleteDiscoveryServerHelpLS() {
    //% "Remove the discovery server"
    return Text(QT_TRID_NOOP("Corvel.kDeleteDiscoveryServerHelpLS"),
                u"Remove the discovery server");
}

QString kDeleteFolderButtonTipLS() {
    //% "Remove this folder from Corvel"
    return Text(QT_TRID_NOOP("Corvel.kDeleteFolderButtonTipLS"), u"Remove this folder from Corvel");
}

QString kDeleteRelayServerHelpLS() {
    //% "Remove the relay server"
    return Text(QT_TRID_NOOP("Corvel.kDeleteRelayServerHelpLS"), u"Remove the relay server");
}

QString kDeviceNameHelpLS() {
    //% "The name other devices see for this device"
    return Text(QT_TRID_NOOP("Corvel.kDeviceNameHelpLS"),
                u"The name other devices see for this device");
}

QString kEmailDeviceBody() {
    //% "Please find my Device ID"
    return Text(QT_TRID_NOOP("Corvel.kEmailDeviceBody"), u"Please find my Device ID");
}

QString kEmailDeviceSubject() {
    //% "Corvel Device ID"
    return Text(QT_TRID_NOOP("Corvel.kEmailDeviceSubject"), u"Corvel Device ID");
}

QString kEnableRelaySeversHelpLS() {
    //% "Use relay servers when no direct connection can be made"
    return Text(QT_TRID_NOOP("Corvel.kEnableRelaySeversHelpLS"),
                u"Use relay servers when no direct connection can be made");
}

QString kFalseText() {
    //% "False"
    return Text(QT_TRID_NOOP("Corvel.kFalseText"), u"False");
}

QString kFolderForDeviceHintTextLS() {
    //% "Search for a folder to corvel with this device"
    return Text(QT_TRID_NOOP("Corvel.kFolderForDeviceHintTextLS"),
                u"Search for a folder to corvel with this device");
}

QString kFolderWindowTitleEditLS() {
    //% "Edit Folder"
    return Text(QT_TRID_NOOP("Corvel.kFolderWindowTitleEditLS"), u"Edit Folder");
}

QString kLimitBandwidthOnLANHelpLS() {
    //% "Apply the bandwidth limits to devices on the local network"
    return Text(QT_TRID_NOOP("Corvel.kLimitBandwidthOnLANHelpLS"),
                u"Apply the bandwidth limits to devices on the local network");
}

QString kListenAddressHelpLS() {
    //% "The address on which corveld accepts connections from devices"
    return Text(QT_TRID_NOOP("Corvel.kListenAddressHelpLS"),
                u"The address on which corveld accepts connections from devices");
}

QString kListenPortHelpLS() {
    //% "The port on which corveld accepts connections from devices"
    return Text(QT_TRID_NOOP("Corvel.kListenPortHelpLS"),
                u"The port on which corveld accepts connections from devices");
}

QString kMaxBandwidthFieldHelpLS() {
    //% "The highest upload rate; 0 means no limit"
    return Text(QT_TRID_NOOP("Corvel.kMaxBandwidthFieldHelpLS"),
                u"The highest upload rate; 0 means no limit");
}

QString kMaxBandwidthPopupdHelpLS() {
    //% "The unit of the upload limit"
    return Text(QT_TRID_NOOP("Corvel.kMaxBandwidthPopupdHelpLS"), u"The unit of the upload limit");
}

QString kMinDiskSpaceFieldHelpLS() {
    //% "Synchronisation pauses when free disk space falls to this"
    return Text(QT_TRID_NOOP("Corvel.kMinDiskSpaceFieldHelpLS"),
                u"Synchronisation pauses when free disk space falls to this");
}

QString kMinDiskSpacePopupHelpLS() {
    //% "The unit of the minimum free disk space"
    return Text(QT_TRID_NOOP("Corvel.kMinDiskSpacePopupHelpLS"),
                u"The unit of the minimum free disk space");
}

QString kNestedChildFolderWarningLS() {
    //% "You have selected a folder that contains an existing Corvel folder. Nesting folders in "
    //% "this way can create circular corvels and cause problems if you are not careful. You are "
    //% "advised to select a folder in a different location. If you know what you are doing, "
    //% "you may proceed at your own risk."
    return Text(
        QT_TRID_NOOP("Corvel.kNestedChildFolderWarningLS"),
        u"You have selected a folder that contains an existing Corvel folder. Nesting folders in "
        u"this way can create circular corvels and cause problems if you are not careful. You are "
        u"advised to select a folder in a different location. If you know what you are doing, "
        u"you may proceed at your own risk.");
}

QString kNestedFolderWarningLS() {
    //% "It looks like you are placing a Corvel folder within another Corvel folder. Nesting "
    //% "folders in this way can create circular corvels and cause problems if you are not "
    //% "careful. You are advised to choose a different location for the folder. If you know "
    //% "what you are doing, you may proceed at your own risk."
    return Text(
        QT_TRID_NOOP("Corvel.kNestedFolderWarningLS"),
        u"It looks like you are placing a Corvel folder within another Corvel folder. Nesting "
        u"folders in this way can create circular corvels and cause problems if you are not "
        u"careful. You are advised to choose a different location for the folder. If you know "
        u"what you are doing, you may proceed at your own risk.");
}

QString kNoDevicesLS() {
    //% "The configuration has no devices section"
    return Text(QT_TRID_NOOP("Corvel.kNoDevicesLS"), u"The configuration has no devices section");
}

QString kNoFoldersLS() {
    //% "The configuration has no folders section"
    return Text(QT_TRID_NOOP("Corvel.kNoFoldersLS"), u"The configuration has no folders section");
}

QString kNoGuiLS() {
    //% "The configuration has no gui section"
    return Text(QT_TRID_NOOP("Corvel.kNoGuiLS"), u"The configuration has no gui section");
}

QString kNoIgnoredDevicesLS() {
    //% "The configuration has no ignoredDevices section"
    return Text(QT_TRID_NOOP("Corvel.kNoIgnoredDevicesLS"),
                u"The configuration has no ignoredDevices section");
}

QString kNoIgnoredFoldersLS() {
    //% "The configuration has no ignoredFolders section"
    return Text(QT_TRID_NOOP("Corvel.kNoIgnoredFoldersLS"),
                u"The configuration has no ignoredFolders section");
}

QString kNoOptionsLS() {
    //% "The configuration has no options section"
    return Text(QT_TRID_NOOP("Corvel.kNoOptionsLS"), u"The configuration has no options section");
}

QString kOk() {
    //% "OK"
    return Text(QT_TRID_NOOP("Corvel.kOk"), u"OK");
}

QString kRemoveFolderWarningText() {
    //% "This will remove the folder from Corvel, but the folder and its contents will not be "
    //% "deleted from your computer."
    return Text(
        QT_TRID_NOOP("Corvel.kRemoveFolderWarningText"),
        u"This will remove the folder from Corvel, but the folder and its contents will not be "
        u"deleted from your computer.");
}

QString kRemoveMissingFolderWarningText() {
    //% "This will remove the folder from corvel."
    return Text(QT_TRID_NOOP("Corvel.kRemoveMissingFolderWarningText"),
                u"This will remove the folder from corvel.");
}

QString kRestartOnWakeHelpLS() {
    //% "Restart corveld when the computer wakes from sleep"
    return Text(QT_TRID_NOOP("Corvel.kRestartOnWakeHelpLS"),
                u"Restart corveld when the computer wakes from sleep");
}

QString kSaveLS() {
    //% "Save"
    return Text(QT_TRID_NOOP("Corvel.kSaveLS"), u"Save");
}

QString kShowFolderMsg() {
    //% "Show In Finder"
    return Text(QT_TRID_NOOP("Corvel.kShowFolderMsg"), u"Show In Finder");
}

QString kTrueText() {
    //% "True"
    return Text(QT_TRID_NOOP("Corvel.kTrueText"), u"True");
}

QString kUseTLSHelpLS() {
    //% "Serve corveld's web interface over HTTPS"
    return Text(QT_TRID_NOOP("Corvel.kUseTLSHelpLS"), u"Serve corveld's web interface over HTTPS");
}

QString kValidDiscoveryAddressRequiredLS() {
    //% "Please enter \"default\" or an address beginning with tcp://, quic://, dynamic+https://, "
    //% "tcp4://, tcp6://, http:// or https://"
    return Text(
        QT_TRID_NOOP("Corvel.kValidDiscoveryAddressRequiredLS"),
        u"Please enter \"default\" or an address beginning with tcp://, quic://, dynamic+https://, "
        u"tcp4://, tcp6://, http:// or https://");
}

QString kValidRelayAddressRequiredLS() {
    //% "Please enter \"default\" or an address beginning with tcp://, quic://, dynamic+https://, "
    //% "tcp4://, tcp6:// or relay://"
    return Text(
        QT_TRID_NOOP("Corvel.kValidRelayAddressRequiredLS"),
        u"Please enter \"default\" or an address beginning with tcp://, quic://, dynamic+https://, "
        u"tcp4://, tcp6:// or relay://");
}

}  // namespace Corvel
