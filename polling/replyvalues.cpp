#include "polling/replyvalues.h"

#include "config/jsonreaders.h"
#include "core/exceptions.h"
#include "core/formatting.h"

namespace Corvel {
namespace ReplyValue {

QString Text(const QJsonValue& value, const QString& key) {
    return Json::ReadText(value.toVariant(), key);
}

qint64 Integer(const QJsonValue& value, const QString& key) {
    return Json::ReadInteger(value.toVariant(), key);
}

double Double(const QJsonValue& value, const QString& key) {
    if (value.isNull()) {
        return 0.0;
    }
    if (!value.isDouble()) {
        throw TypeMismatchException(QStringLiteral("The value of \"%1\" is not a number").arg(key));
    }
    return value.toDouble();
}

bool Boolean(const QJsonValue& value, const QString& key) {
    return Json::ReadBoolean(value.toVariant(), key);
}

QDateTime Date(const QJsonValue& value, const QString& key) {
    return DateFromString(Text(value, key));
}

QJsonObject Object(const QJsonValue& value, const QString& key) {
    if (value.isNull()) {
        throw NilObjectException(QStringLiteral("The value of \"%1\" is null").arg(key));
    }
    if (!value.isObject()) {
        throw TypeMismatchException(
            QStringLiteral("The value of \"%1\" is not an object").arg(key));
    }
    return value.toObject();
}

QJsonArray Array(const QJsonValue& value, const QString& key) {
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    if (!value.isArray()) {
        throw TypeMismatchException(QStringLiteral("The value of \"%1\" is not an array").arg(key));
    }
    return value.toArray();
}

void Read(const QJsonValue& value, const QString& key, QString& into) {
    into = Text(value, key);
}

void Read(const QJsonValue& value, const QString& key, qint64& into) {
    into = Integer(value, key);
}

void Read(const QJsonValue& value, const QString& key, double& into) {
    into = Double(value, key);
}

void Read(const QJsonValue& value, const QString& key, bool& into) {
    into = Boolean(value, key);
}

void Read(const QJsonValue& value, const QString& key, QDateTime& into) {
    into = Date(value, key);
}

void Read(const QJsonValue& value, const QString& key, std::optional<QVariantMap>& into) {
    if (value.isNull()) {
        into.reset();
        return;
    }
    into = Object(value, key).toVariantMap();
}

}  // namespace ReplyValue
}  // namespace Corvel
