/*
 * Holds one binary entry of an update: it is read from JSON through the properties declared in the
 * header, written back by ToJSON, given a file name derived from its URL, and checked for missing
 * fields. Whether ExecutableName is required is fixed at construction and carried over by the copy
 * constructor, so IsInvalid judges a copy the way it judged the original.
 */
#include "updater/binaryinformation.h"

#include <QUrl>

#include "updater/zazilocale.h"

namespace Zazi {

BinaryInformation::BinaryInformation(bool executableNameRequired)
    : mIsExecutableNameRequired(executableNameRequired) {}

BinaryInformation::BinaryInformation(bool executableNameRequired, const QJsonObject& json)
    : BinaryInformation(executableNameRequired) {
    JSONToProperties(json, this);
}

BinaryInformation::BinaryInformation(const Information& other) : mIsExecutableNameRequired(false) {
    CopyPropertiesFrom(other);
    // The flag is not among the declared properties, so it is taken from the other object here.
    mIsExecutableNameRequired =
        static_cast<const BinaryInformation&>(other).mIsExecutableNameRequired;
}

QString BinaryInformation::FileName() const {
    // Example: a URL ending in "/dl/app%201.2.zip" gives "app 1.2.zip". With no "/" at all,
    // lastIndexOf gives -1, so the whole URL becomes the name.
    const QString name = QUrl::fromPercentEncoding(URL.mid(URL.lastIndexOf(u'/') + 1).toUtf8());
    // The name becomes a file in the download folder: it must not lead out of it.
    if (name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0))) {
        return {};
    }
    return name;
}

QJsonObject BinaryInformation::ToJSON() const {
    QJsonObject json{{QStringLiteral("Hash"), Hash}, {QStringLiteral("URL"), URL}};
    if (!ExecutableName.isEmpty()) {
        json.insert(QStringLiteral("ExecutableName"), ExecutableName);
    }
    return json;
}

// Checks run in a fixed order and only the first gap is reported. Values of only whitespace count
// as missing, and true means invalid.
bool BinaryInformation::IsInvalid(QString& reason) {
    if (Hash.trimmed().isEmpty()) {
        reason = ZaziLocale::kMissingReason() + QStringLiteral(" Hash");
    } else if (URL.trimmed().isEmpty()) {
        reason = ZaziLocale::kMissingReason() + QStringLiteral(" URL");
    } else if (mIsExecutableNameRequired && ExecutableName.trimmed().isEmpty()) {
        reason = ZaziLocale::kMissingReason() + QStringLiteral(" Executable Name");
    } else {
        return false;
    }
    return true;
}

}  // namespace Zazi
