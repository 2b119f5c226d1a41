#include "updater/zazilocale.h"

#include <QLocale>

#include "core/texts.h"

namespace ZaziLocale {

QString Text(const char* id, QStringView english, const QString& language) {
    if (language.isEmpty() || QLocale(language).language() == QLocale().language()) {
        return Corvel::Text(id, english);
    }
    return english.toString();
}

QString kBadDownloadMessage(const QString& language) {
    //% "The downloaded file appears to be corrupted."
    return Text(QT_TRID_NOOP("ZaziLocale.kBadDownloadMessage"),
                u"The downloaded file appears to be corrupted.", language);
}

QString kCancelButton(const QString& language) {
    //% "&Cancel"
    return Text(QT_TRID_NOOP("ZaziLocale.kCancelButton"), u"&Cancel", language);
}

QString kCannotSkipVersionsMessage(const QString& language) {
    //% "You cannot skip versions until you have updated to version <<Version>> or beyond."
    return Text(
        QT_TRID_NOOP("ZaziLocale.kCannotSkipVersionsMessage"),
        u"You cannot skip versions until you have updated to version <<Version>> or beyond.",
        language);
}

QString kDownloadingMessage(const QString& language) {
    //% "Downloading..."
    return Text(QT_TRID_NOOP("ZaziLocale.kDownloadingMessage"), u"Downloading...", language);
}

QString kErrorBadUpdateData(const QString& language) {
    //% "The update data cannot be read."
    return Text(QT_TRID_NOOP("ZaziLocale.kErrorBadUpdateData"), u"The update data cannot be read.",
                language);
}

QString kErrorIncorrectPacketMarker(const QString& language) {
    //% "The update packet signature marker was incorrect."
    return Text(QT_TRID_NOOP("ZaziLocale.kErrorIncorrectPacketMarker"),
                u"The update packet signature marker was incorrect.", language);
}

QString kErrorIncorrectPacketSignature(const QString& language) {
    //% "The RSA signature of the update packet cannot be verified."
    return Text(QT_TRID_NOOP("ZaziLocale.kErrorIncorrectPacketSignature"),
                u"The RSA signature of the update packet cannot be verified.", language);
}

QString kErrorNoUpdateData(const QString& language) {
    //% "No update data was available."
    return Text(QT_TRID_NOOP("ZaziLocale.kErrorNoUpdateData"), u"No update data was available.",
                language);
}

QString kErrorOccurredMessage(const QString& language) {
    //% "An error has occurred. Would you like to try again now or later?"
    return Text(QT_TRID_NOOP("ZaziLocale.kErrorOccurredMessage"),
                u"An error has occurred. Would you like to try again now or later?", language);
}

QString kGenericErrorMessage(const QString& language) {
    //% "An error has occurred."
    return Text(QT_TRID_NOOP("ZaziLocale.kGenericErrorMessage"), u"An error has occurred.",
                language);
}

QString kInstallButton(const QString& language) {
    //% "Install Update"
    return Text(QT_TRID_NOOP("ZaziLocale.kInstallButton"), u"Install Update", language);
}

QString kLaterButton(const QString& language) {
    //% "Later"
    return Text(QT_TRID_NOOP("ZaziLocale.kLaterButton"), u"Later", language);
}

QString kMainNotice(const QString& language) {
    //% "A new version of <<AppName>> is available!"
    return Text(QT_TRID_NOOP("ZaziLocale.kMainNotice"),
                u"A new version of <<AppName>> is available!", language);
}

QString kMissingReason(const QString& language) {
    //% "Missing"
    return Text(QT_TRID_NOOP("ZaziLocale.kMissingReason"), u"Missing", language);
}

QString kNoUpdateInfoMessage(const QString& language) {
    //% "NO UPDATE INFORMATION"
    return Text(QT_TRID_NOOP("ZaziLocale.kNoUpdateInfoMessage"), u"NO UPDATE INFORMATION",
                language);
}

QString kProcessingFileMessage(const QString& language) {
    //% "Processing file..."
    return Text(QT_TRID_NOOP("ZaziLocale.kProcessingFileMessage"), u"Processing file...", language);
}

QString kQuitButton(const QString& language) {
    //% "Quit && Install"
    return Text(QT_TRID_NOOP("ZaziLocale.kQuitButton"), u"Quit && Install", language);
}

QString kReadyMessage(const QString& language) {
    //% "Ready to install"
    return Text(QT_TRID_NOOP("ZaziLocale.kReadyMessage"), u"Ready to install", language);
}

QString kReleaseNotesLabel(const QString& language) {
    //% "Release Notes:"
    return Text(QT_TRID_NOOP("ZaziLocale.kReleaseNotesLabel"), u"Release Notes:", language);
}

QString kRemindMeLaterButton(const QString& language) {
    //% "Remind Me Later"
    return Text(QT_TRID_NOOP("ZaziLocale.kRemindMeLaterButton"), u"Remind Me Later", language);
}

QString kSecondaryNoticeMultiple(const QString& language) {
    //% "You have version <<ThisVersion>> and there are multiple updates available. Install one?"
    return Text(
        QT_TRID_NOOP("ZaziLocale.kSecondaryNoticeMultiple"),
        u"You have version <<ThisVersion>> and there are multiple updates available. Install one?",
        language);
}

QString kSecondaryNoticeOne(const QString& language) {
    //% "You have version <<ThisVersion>>. Would you like to install version <<NewVersion>>?"
    return Text(
        QT_TRID_NOOP("ZaziLocale.kSecondaryNoticeOne"),
        u"You have version <<ThisVersion>>. Would you like to install version <<NewVersion>>?",
        language);
}

QString kSkipVersionButton(const QString& language) {
    //% "Skip Version"
    return Text(QT_TRID_NOOP("ZaziLocale.kSkipVersionButton"), u"Skip Version", language);
}

QString kStopButton(const QString& language) {
    //% "Stop"
    return Text(QT_TRID_NOOP("ZaziLocale.kStopButton"), u"Stop", language);
}

QString kThisApplication(const QString& language) {
    //% "this application"
    return Text(QT_TRID_NOOP("ZaziLocale.kThisApplication"), u"this application", language);
}

QString kTimedOutMessage(const QString& language) {
    //% "The operation has timed out."
    return Text(QT_TRID_NOOP("ZaziLocale.kTimedOutMessage"), u"The operation has timed out.",
                language);
}

QString kTryAgainButton(const QString& language) {
    //% "Try Again"
    return Text(QT_TRID_NOOP("ZaziLocale.kTryAgainButton"), u"Try Again", language);
}

QString kTryLaterButton(const QString& language) {
    //% "Try Later"
    return Text(QT_TRID_NOOP("ZaziLocale.kTryLaterButton"), u"Try Later", language);
}

QString kVersionsLabel(const QString& language) {
    //% "Available Versions:"
    return Text(QT_TRID_NOOP("ZaziLocale.kVersionsLabel"), u"Available Versions:", language);
}

QString kWindowTitle(const QString& language) {
    //% "Update Available"
    return Text(QT_TRID_NOOP("ZaziLocale.kWindowTitle"), u"Update Available", language);
}

QString kMissingAppNameReason(const QString& language) {
    //% "Missing app name"
    return Text(QT_TRID_NOOP("ZaziLocale.kMissingAppNameReason"), u"Missing app name", language);
}

QString kVersionMustBeInFormReason(const QString& language) {
    //% "Version must be in one of these forms"
    return Text(QT_TRID_NOOP("ZaziLocale.kVersionMustBeInFormReason"),
                u"Version must be in one of these forms", language);
}

QString kBinaryInfoInvalidReason(const QString& language) {
    //% "Binary information is not valid"
    return Text(QT_TRID_NOOP("ZaziLocale.kBinaryInfoInvalidReason"),
                u"Binary information is not valid", language);
}

}  // namespace ZaziLocale
