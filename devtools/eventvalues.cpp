/*
 * Implements the reading rules of eventvalues.h over Qt JSON values. Null is handled by each
 * reader first, scalar refuses lists and dictionaries, and only then do the configuration's Json
 * readers convert the QVariant, so every rendering gets one conversion per kind. Every failure
 * goes through wrongKind or throws NilObjectException, each naming the key.
 */
#include "devtools/eventvalues.h"

#include "config/jsonreaders.h"
#include "core/exceptions.h"
#include "polling/eventitem.h"

namespace Corvel::EventValues {

namespace {

[[noreturn]] void wrongKind(const QString& key, const char* expected) {
    // Message example: The value of "id" is not a number.
    throw TypeMismatchException(
        QStringLiteral("The value of \"%1\" is not %2").arg(key, QLatin1String(expected)));
}

// The configuration's readers decide for scalars; lists and dictionaries never reach them.
QVariant scalar(const QJsonValue& value, const QString& key) {
    if (value.isArray() || value.isObject()) {
        wrongKind(key, "a single value");
    }
    return value.toVariant();
}

}  // namespace

QString Text(const QJsonValue& value, const QString& key) {
    // Booleans bypass ReadTextOrNumber and go through BooleanText.
    if (value.isBool()) {
        return BooleanText(value, key);
    }
    return Json::ReadTextOrNumber(scalar(value, key), key);
}

QString TextOr(const QJsonObject& record, const QString& key, const QString& fallback) {
    const auto found = record.constFind(key);
    return found == record.constEnd() ? fallback : Text(*found, key);
}

qint64 Integer(const QJsonValue& value, const QString& key) {
    // Null is refused here, before any conversion, and reported as not a number.
    if (value.isNull()) {
        wrongKind(key, "a number");
    }
    return Json::ReadInteger(scalar(value, key), key);
}

QString IntegerText(const QJsonValue& value, const QString& key) {
    // Null gives the empty text without calling Integer, so it never throws for null.
    return value.isNull() ? QString() : QString::number(Integer(value, key));
}

QString BooleanText(const QJsonValue& value, const QString& key) {
    if (value.isNull()) {
        return {};
    }
    return Json::ReadBoolean(scalar(value, key), key) ? QStringLiteral("True")
                                                      : QStringLiteral("False");
}

QJsonObject Record(const QJsonValue& value, const QString& key) {
    // Undefined, as ValueIgnoringCase returns for a missing key, is treated like null.
    if (value.isNull() || value.isUndefined()) {
        throw NilObjectException(QStringLiteral("The value of \"%1\" is null").arg(key));
    }
    if (!value.isObject()) {
        wrongKind(key, "a dictionary");
    }
    return value.toObject();
}

std::optional<QJsonArray> List(const QJsonValue& value, const QString& key) {
    // Only null gives none; an Undefined value, from a missing key, is not an array and throws.
    if (value.isNull()) {
        return std::nullopt;
    }
    if (!value.isArray()) {
        wrongKind(key, "a list");
    }
    return value.toArray();
}

QJsonValue ValueIgnoringCase(const QJsonObject& record, QLatin1String key) {
    // The first match in the object's sorted key order wins, so with "BytesTotal" and "bytesTotal"
    // both present, "BytesTotal" is returned.
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
            return it.value();
        }
    }
    return QJsonValue(QJsonValue::Undefined);
}

const QJsonObject& Data(const EventItem& event) {
    if (!event.data) {
        throw NilObjectException(QStringLiteral("The event has no data"));
    }
    return *event.data;
}

}  // namespace Corvel::EventValues
