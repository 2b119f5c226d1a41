#pragma once

#include <QString>

#include "core/exceptions.h"

namespace Zazi {

// The updater's own failure: a message and the qualified name of the method that raised it
// ("Zazi.UpdateChecker.FetchAsync"), which is the last entry of its stack list.
class ZaziException : public Corvel::RuntimeException {
public:
    ZaziException(const QString& message, const QString& location);

    QString ClassName() const override { return QStringLiteral("ZaziException"); }
    // The location given when it was raised.
    QString Location() const { return Stack().isEmpty() ? QString() : Stack().constLast(); }

    // Messages kept for the updater's callers; nothing raises them yet. An empty language
    // means the user's own.
    static QString kErrorCantFindLibsFolder(const QString& language = {});
    static QString kErrorImproperFunction(const QString& language = {});
    static QString kErrorMissingUpdateURL(const QString& language = {});
};

}  // namespace Zazi
