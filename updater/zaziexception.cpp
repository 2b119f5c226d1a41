#include "updater/zaziexception.h"

#include "updater/zazilocale.h"

namespace Zazi {

ZaziException::ZaziException(const QString& message, const QString& location)
    : RuntimeException(message) {
    AppendToStack(location);
}

QString ZaziException::kErrorCantFindLibsFolder(const QString& language) {
    return ZaziLocale::Text("ZaziException.kErrorCantFindLibsFolder",
                            "Can’t locate this applications Libs folder.", language);
}

QString ZaziException::kErrorImproperFunction(const QString& language) {
    return ZaziLocale::Text("ZaziException.kErrorImproperFunction",
                            "This function cannot be used on this platform.", language);
}

QString ZaziException::kErrorMissingUpdateURL(const QString& language) {
    return ZaziLocale::Text("ZaziException.kErrorMissingUpdateURL", "The update URL is missing.",
                            language);
}

}  // namespace Zazi
