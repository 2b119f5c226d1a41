#pragma once

#include <QString>

namespace Corvel {

// What the records' text dumps are built from. Booleans show as the fixed words
// "True" and "False", whatever the language.
QString BooleanText(bool value);
// The key, ": ", a tab and the value.
QString SettingText(const char* key, const QString& value);

}  // namespace Corvel
