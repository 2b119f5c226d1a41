#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace Corvel {

// Reading the values of a polled reply. A value of the wrong kind throws
// TypeMismatchException naming the key, which ends the reading of that reply. JSON null
// reads as the empty value of its kind (0, false, empty text, empty list), as the
// configuration's readers read it; where an object is expected, null throws
// NilObjectException. Integers also accept a number with a fraction and drop the fraction;
// a double also accepts an integer. Dates are the daemon's RFC 3339 texts. A missing
// array (the value of an absent key) reads as an empty one.
namespace ReplyValue {

QString Text(const QJsonValue& value, const QString& key);
qint64 Integer(const QJsonValue& value, const QString& key);
double Double(const QJsonValue& value, const QString& key);
bool Boolean(const QJsonValue& value, const QString& key);
QDateTime Date(const QJsonValue& value, const QString& key);
QJsonObject Object(const QJsonValue& value, const QString& key);
QJsonArray Array(const QJsonValue& value, const QString& key);

void Read(const QJsonValue& value, const QString& key, QString& into);
void Read(const QJsonValue& value, const QString& key, qint64& into);
void Read(const QJsonValue& value, const QString& key, double& into);
void Read(const QJsonValue& value, const QString& key, bool& into);
void Read(const QJsonValue& value, const QString& key, QDateTime& into);
// Null leaves no dictionary.
void Read(const QJsonValue& value, const QString& key, std::optional<QVariantMap>& into);

// Reads the key into the field when the object has it; leaves the field as it is otherwise.
template <typename T>
void Take(const QJsonObject& object, const QString& key, T& field) {
    const auto it = object.constFind(key);
    if (it != object.constEnd()) {
        Read(*it, key, field);
    }
}

// Reads the key into the field, or sets the field to its empty value when the object
// lacks the key.
template <typename T>
void TakeOrReset(const QJsonObject& object, const QString& key, T& field) {
    const auto it = object.constFind(key);
    if (it == object.constEnd()) {
        field = T{};
        return;
    }
    Read(*it, key, field);
}

}  // namespace ReplyValue

}  // namespace Corvel
