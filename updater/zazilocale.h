#pragma once

#include <QString>

// The texts the updater shows: its window, its retry dialog, and the reasons and messages
// it puts into its records. Each takes a language code; the empty code means the user's
// own language, the only one the program loads translations for, so any other code gets
// the English text. Placeholders such as <<AppName>> stay in the text: callers replace them.
namespace ZaziLocale {

// Looks the text up under its key ("ZaziLocale.kWindowTitle") for the language.
QString Text(const char* key, const char* defaultText, const QString& language);

// The updater's texts: name, English text.
#define ZAZI_LOCALE_TEXTS(X)                                                                 \
    X(kBadDownloadMessage, "The downloaded file appears to be corrupted.")                   \
    X(kCancelButton, "&Cancel")                                                              \
    X(kCannotSkipVersionsMessage,                                                            \
      "You cannot skip versions until you have updated to version <<Version>> or beyond.")   \
    X(kDownloadingMessage, "Downloading...")                                                 \
    X(kErrorBadUpdateData, "The update data cannot be read.")                                \
    X(kErrorIncorrectPacketMarker, "The update packet signature marker was incorrect.")      \
    X(kErrorIncorrectPacketSignature,                                                        \
      "The RSA signature of the update packet cannot be "                                    \
      "verified.")                                                                           \
    X(kErrorNoUpdateData, "No update data was available.")                                   \
    X(kErrorOccurredMessage,                                                                 \
      "An error has occurred. Would you like to try again now or "                           \
      "later?")                                                                              \
    X(kGenericErrorMessage, "An error has occurred.")                                        \
    X(kInstallButton, "Install Update")                                                      \
    X(kLaterButton, "Later")                                                                 \
    X(kMainNotice, "A new version of <<AppName>> is available!")                             \
    X(kMissingReason, "Missing")                                                             \
    X(kNoUpdateInfoMessage, "NO UPDATE INFORMATION")                                         \
    X(kProcessingFileMessage, "Processing file...")                                          \
    X(kQuitButton, "Quit && Install")                                                        \
    X(kReadyMessage, "Ready to install")                                                     \
    X(kReleaseNotesLabel, "Release Notes:")                                                  \
    X(kRemindMeLaterButton, "Remind Me Later")                                               \
    X(kSecondaryNoticeMultiple,                                                              \
      "You have version <<ThisVersion>> and there are multiple updates available. Install "  \
      "one?")                                                                                \
    X(kSecondaryNoticeOne,                                                                   \
      "You have version <<ThisVersion>>. Would you like to install version <<NewVersion>>?") \
    X(kSkipVersionButton, "Skip Version")                                                    \
    X(kStopButton, "Stop")                                                                   \
    X(kThisApplication, "this application")                                                  \
    X(kTimedOutMessage, "The operation has timed out.")                                      \
    X(kTryAgainButton, "Try Again")                                                          \
    X(kTryLaterButton, "Try Later")                                                          \
    X(kVersionsLabel, "Available Versions:")                                                 \
    X(kWindowTitle, "Update Available")                                                      \
    X(kMissingAppNameReason, "Missing app name")                                             \
    X(kVersionMustBeInFormReason, "Version must be in one of these forms")                   \
    X(kBinaryInfoInvalidReason, "Binary information is not valid")

#define ZAZI_DECLARE_TEXT(name, text) QString name(const QString& language = {});
ZAZI_LOCALE_TEXTS(ZAZI_DECLARE_TEXT)
#undef ZAZI_DECLARE_TEXT

}  // namespace ZaziLocale
