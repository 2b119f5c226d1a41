#pragma once

#include <QString>
#include <QStringView>

// The texts the updater shows: its window, its retry dialog, and the reasons and messages
// it puts into its records, in the form core/texts.h describes (ids "ZaziLocale.kName").
// Each takes a language code; the empty code means the user's own language, the only one
// the program installs a translation for, so any other code gets the English text.
// Placeholders such as <<AppName>> stay in the text: callers replace them.
namespace ZaziLocale {

// The text with this id for the language: the installed translation's for the user's
// language, else the English default.
QString Text(const char* id, QStringView english, const QString& language);

QString kBadDownloadMessage(const QString& language = {});
QString kCancelButton(const QString& language = {});
QString kCannotSkipVersionsMessage(const QString& language = {});
QString kDownloadingMessage(const QString& language = {});
QString kErrorBadUpdateData(const QString& language = {});
QString kErrorIncorrectPacketMarker(const QString& language = {});
QString kErrorIncorrectPacketSignature(const QString& language = {});
QString kErrorNoUpdateData(const QString& language = {});
QString kErrorOccurredMessage(const QString& language = {});
QString kGenericErrorMessage(const QString& language = {});
QString kInstallButton(const QString& language = {});
QString kLaterButton(const QString& language = {});
QString kMainNotice(const QString& language = {});
QString kMissingReason(const QString& language = {});
QString kNoUpdateInfoMessage(const QString& language = {});
QString kProcessingFileMessage(const QString& language = {});
QString kQuitButton(const QString& language = {});
QString kReadyMessage(const QString& language = {});
QString kReleaseNotesLabel(const QString& language = {});
QString kRemindMeLaterButton(const QString& language = {});
QString kSecondaryNoticeMultiple(const QString& language = {});
QString kSecondaryNoticeOne(const QString& language = {});
QString kSkipVersionButton(const QString& language = {});
QString kStopButton(const QString& language = {});
QString kThisApplication(const QString& language = {});
QString kTimedOutMessage(const QString& language = {});
QString kTryAgainButton(const QString& language = {});
QString kTryLaterButton(const QString& language = {});
QString kVersionsLabel(const QString& language = {});
QString kWindowTitle(const QString& language = {});
QString kMissingAppNameReason(const QString& language = {});
QString kVersionMustBeInFormReason(const QString& language = {});
QString kBinaryInfoInvalidReason(const QString& language = {});

}  // namespace ZaziLocale
