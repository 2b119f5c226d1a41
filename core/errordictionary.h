#pragma once

#include <QVariantMap>
#include <typeinfo>

#include "core/exceptions.h"

namespace Corvel {

// The notification a failed daemon request turns into:
// {"error": {"number", "message", "reason", "class"}}, where "class" names the reporting
// object. Also writes "[class] message: number" to the debug output.
QVariantMap ParseRuntimeException(const RuntimeException& error, const QString& className);

// The plain class name (no namespace) of an object's dynamic type.
QString PlainClassName(const std::type_info& type);

template <typename Reporter>
QVariantMap ParseRuntimeException(const RuntimeException& error, const Reporter* reporter) {
    return ParseRuntimeException(error, PlainClassName(typeid(*reporter)));
}

}  // namespace Corvel
