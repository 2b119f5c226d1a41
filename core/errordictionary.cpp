/*
 * Turns a caught RuntimeException into the nested error map that notifications carry, naming the
 * reporter by its dynamic class without namespace.
 */
#include "core/errordictionary.h"

#include "core/secrets.h"

namespace Corvel {

QString PlainClassName(const std::type_info& type) {
    const QString name = DemangledName(type.name());
    const qsizetype separator = name.lastIndexOf(QLatin1String("::"));
    // For "Corvel::IOException" the last separator is at 6, so mid(8) gives "IOException"; a name
    // with no separator comes back whole.
    return separator < 0 ? name : name.mid(separator + 2);
}

QVariantMap ParseRuntimeException(const RuntimeException& error, const QString& className) {
    // A message may quote what was sent to the daemon or what it answered.
    WriteDebugLine(u'[' + className + QStringLiteral("] ") + error.Message() +
                   QStringLiteral(": ") + QString::number(error.ErrorNumber()));
    const QVariantMap inner{
        {QStringLiteral("number"), error.ErrorNumber()},
        {QStringLiteral("message"), error.Message()},
        {QStringLiteral("reason"), error.Reason()},
        {QStringLiteral("class"), className},
    };
    return {{QStringLiteral("error"), inner}};
}

}  // namespace Corvel
