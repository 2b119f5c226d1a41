/*
 * Formats values for the records' text dumps: fixed boolean words and key-tab-value lines.
 */
#include "config/recordtext.h"

namespace Corvel {

QString BooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString SettingText(const char* key, const QString& value) {
    return QLatin1String(key) + QStringLiteral(": \t") + value;
}

}  // namespace Corvel
