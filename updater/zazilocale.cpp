#include "updater/zazilocale.h"

#include <QLocale>

#include "core/texts.h"

namespace ZaziLocale {

QString Text(const char* key, const char* defaultText, const QString& language) {
    // Translations are installed for the user's language alone.
    if (language.isEmpty() || QLocale(language).language() == QLocale().language()) {
        return Corvel::LocalizedText(key, defaultText);
    }
    return QString::fromUtf8(defaultText);
}

#define ZAZI_DEFINE_TEXT(name, text)                      \
    QString name(const QString& language) {               \
        return Text("ZaziLocale." #name, text, language); \
    }
ZAZI_LOCALE_TEXTS(ZAZI_DEFINE_TEXT)
#undef ZAZI_DEFINE_TEXT

}  // namespace ZaziLocale
