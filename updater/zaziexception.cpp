#include "updater/zaziexception.h"

#include "updater/zazilocale.h"

namespace Zazi {

ZaziException::ZaziException(const QString& message, const QString& location)
    : RuntimeException(message) {
    AppendToStack(location);
}

QString ZaziException::kErrorCantFindLibsFolder(const QString& language) {
    //% "Can’t locate this applications Libs folder."
    return ZaziLocale::Text(QT_TRID_NOOP("ZaziException.kErrorCantFindLibsFolder"),
                            u"Can’t locate this applications Libs folder.", language);
}

QString ZaziException::kErrorImproperFunction(const QString& language) {
    //% "This function cannot be used on this platform."
    return ZaziLocale::Text(QT_TRID_NOOP("ZaziException.kErrorImproperFunction"),
                            u"This function cannot be used on this platform.", language);
}

QString ZaziException::kErrorMissingUpdateURL(const QString& language) {
    //% "The update URL is missing."
    return ZaziLocale::Text(QT_TRID_NOOP("ZaziException.kErrorMissingUpdateURL"),
                            u"The update URL is missing.", language);
}

}  // namespace Zazi
