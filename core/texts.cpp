#include "core/texts.h"

#include <QCoreApplication>

namespace Corvel {

QString LocalizedText(const char* key, const char* defaultText) {
    // Without a translation Qt hands back the key itself.
    const QString translated = QCoreApplication::translate("corvel", key);
    if (translated == QLatin1String(key)) {
        return QString::fromUtf8(defaultText);
    }
    return translated;
}

#define CORVEL_DEFINE_TEXT(name, text)               \
    QString name() {                                 \
        return LocalizedText("Corvel." #name, text); \
    }
CORVEL_SHARED_TEXTS(CORVEL_DEFINE_TEXT)
#undef CORVEL_DEFINE_TEXT

}  // namespace Corvel
