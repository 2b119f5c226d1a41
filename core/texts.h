#pragma once

#include <QString>

namespace Corvel {

// Looks a text up by key ("Corvel.kAddLS", or "ClassName.kName" for a class's texts)
// in the installed translation; without one, the default text.
QString LocalizedText(const char* key, const char* defaultText);

// The shared interface texts: name, default text.
#define CORVEL_SHARED_TEXTS(X)                                                                    \
    X(kAddDiscoverySeverHelpLS, "Add a discovery server")                                         \
    X(kAddLS, "Add")                                                                              \
    X(kAddRelaySeverHelpLS, "Add a relay server")                                                 \
    X(kAdminPortalMenuLS, "Open Web Portal…")                                                     \
    X(kCancelLS, "Cancel")                                                                        \
    X(kConfigurationDataInvalid, "The configuration received from corveld could not be read.")    \
    X(kDebuggingHelpLS, "Write more detail to the log, to help find a problem")                   \
    X(kDefaultPathHelpLS, "Choose the folder in which new folders are placed")                    \
    X(kDeleteDeviceWarningText,                                                                   \
      "This device will be removed from Corvel on your system. Folders and files shared with "    \
      "this device will not be deleted.")                                                         \
    X(kDeleteDiscoveryServerHelpLS, "Remove the discovery server")                                \
    X(kDeleteFolderButtonTipLS, "Remove this folder from Corvel")                                 \
    X(kDeleteRelayServerHelpLS, "Remove the relay server")                                        \
    X(kDeviceNameHelpLS, "The name other devices see for this device")                            \
    X(kEmailDeviceBody, "Please find my Device ID")                                               \
    X(kEmailDeviceSubject, "Corvel Device ID")                                                    \
    X(kEnableRelaySeversHelpLS, "Use relay servers when no direct connection can be made")        \
    X(kFalseText, "False")                                                                        \
    X(kFolderForDeviceHintTextLS, "Search for a folder to corvel with this device")               \
    X(kFolderWindowTitleEditLS, "Edit Folder")                                                    \
    X(kLimitBandwidthOnLANHelpLS, "Apply the bandwidth limits to devices on the local network")   \
    X(kListenAddressHelpLS, "The address on which corveld accepts connections from devices")      \
    X(kListenPortHelpLS, "The port on which corveld accepts connections from devices")            \
    X(kMaxBandwidthFieldHelpLS, "The highest upload rate; 0 means no limit")                      \
    X(kMaxBandwidthPopupdHelpLS, "The unit of the upload limit")                                  \
    X(kMinDiskSpaceFieldHelpLS, "Synchronisation pauses when free disk space falls to this")      \
    X(kMinDiskSpacePopupHelpLS, "The unit of the minimum free disk space")                        \
    X(kNestedChildFolderWarningLS,                                                                \
      "You have selected a folder that contains an existing Corvel folder. Nesting folders in "   \
      "this way can create circular corvels and cause problems if you are not careful. You are "  \
      "advised to select a folder in a different location. If you know what you are doing, "      \
      "you may proceed at your own risk.")                                                        \
    X(kNestedFolderWarningLS,                                                                     \
      "It looks like you are placing a Corvel folder within another Corvel folder. Nesting "      \
      "folders in this way can create circular corvels and cause problems if you are not "        \
      "careful. You are advised to choose a different location for the folder. If you know "      \
      "what you are doing, you may proceed at your own risk.")                                    \
    X(kNoDevicesLS, "The configuration has no devices section")                                   \
    X(kNoFoldersLS, "The configuration has no folders section")                                   \
    X(kNoGuiLS, "The configuration has no gui section")                                           \
    X(kNoIgnoredDevicesLS, "The configuration has no ignoredDevices section")                     \
    X(kNoIgnoredFoldersLS, "The configuration has no ignoredFolders section")                     \
    X(kNoOptionsLS, "The configuration has no options section")                                   \
    X(kOk, "OK")                                                                                  \
    X(kRemoveFolderWarningText,                                                                   \
      "This will remove the folder from Corvel, but the folder and its contents will not be "     \
      "deleted from your computer.")                                                              \
    X(kRestartOnWakeHelpLS, "Restart corveld when the computer wakes from sleep")                 \
    X(kSaveLS, "Save")                                                                            \
    X(kShowFolderMsg, "Show In Finder")                                                           \
    X(kTrueText, "True")                                                                          \
    X(kUseTLSHelpLS, "Serve corveld's web interface over HTTPS")                                  \
    X(kValidDiscoveryAddressRequiredLS,                                                           \
      "Please enter \"default\" or an address beginning with tcp://, quic://, dynamic+https://, " \
      "tcp4://, tcp6://, http:// or https://")                                                    \
    X(kValidRelayAddressRequiredLS,                                                               \
      "Please enter \"default\" or an address beginning with tcp://, quic://, dynamic+https://, " \
      "tcp4://, tcp6:// or relay://")

#define CORVEL_DECLARE_TEXT(name, text) QString name();
CORVEL_SHARED_TEXTS(CORVEL_DECLARE_TEXT)
#undef CORVEL_DECLARE_TEXT

}  // namespace Corvel
