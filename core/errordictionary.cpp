#include "core/errordictionary.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/debugoutput.h"

namespace Corvel {

QString PlainClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    const qsizetype separator = name.lastIndexOf(QLatin1String("::"));
    return separator < 0 ? name : name.mid(separator + 2);
}

QVariantMap ParseRuntimeException(const RuntimeException& error, const QString& className) {
    Platform::DebugOutput::Write(u'[' + className + QStringLiteral("] ") + error.Message() +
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
