#include "config/jsonreaders.h"

#include <QJsonArray>
#include <QLocale>
#include <cmath>
#include <limits>

#include "core/exceptions.h"

namespace Corvel {
namespace Json {

namespace {

[[noreturn]] void wrongKind(const QString& key, const char* expected) {
    throw TypeMismatchException(
        QStringLiteral("The value of \"%1\" is not %2").arg(key, QLatin1String(expected)));
}

[[noreturn]] void nullObject(const QString& key) {
    throw NilObjectException(QStringLiteral("The value of \"%1\" is null").arg(key));
}

qint64 fromDouble(double number, const QString& key) {
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    const double whole = std::trunc(number);
    if (!std::isfinite(whole) || whole >= kLimit || whole < -kLimit) {
        wrongKind(key, "a 64-bit integer");
    }
    return static_cast<qint64>(whole);
}

}  // namespace

bool IsNull(const QVariant& value) {
    // A QString that is null is still a text: only the JSON null and no value count.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

QString ReadText(const QVariant& value, const QString& key) {
    if (IsNull(value)) {
        return {};
    }
    if (value.typeId() != QMetaType::QString) {
        wrongKind(key, "a text");
    }
    return value.toString();
}

QString ReadTextOrNumber(const QVariant& value, const QString& key) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (!std::isfinite(number) || number == std::trunc(number)) {
                return QString::number(ReadInteger(value, key));  // throws when it does not fit
            }
            return QString::number(number, 'g', QLocale::FloatingPointShortest);
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toString();
        default:
            return ReadText(value, key);
    }
}

qint64 ReadInteger(const QVariant& value, const QString& key) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong number = value.toULongLong();
            if (number > qulonglong(std::numeric_limits<qint64>::max())) {
                wrongKind(key, "a 64-bit integer");
            }
            return qint64(number);
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return fromDouble(value.toDouble(), key);
        default:
            if (IsNull(value)) {
                return 0;
            }
            wrongKind(key, "a number");
    }
}

double ReadNumber(const QVariant& value, const QString& key) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        default:
            // Whole numbers: through the integer reader, which also takes null as 0.
            return double(ReadInteger(value, key));
    }
}

bool ReadBoolean(const QVariant& value, const QString& key) {
    if (IsNull(value)) {
        return false;
    }
    if (value.typeId() != QMetaType::Bool) {
        wrongKind(key, "true or false");
    }
    return value.toBool();
}

QStringList ReadTextList(const QVariant& value, const QString& key) {
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    QStringList texts;
    for (const QVariant& element : ReadArray(value, key)) {
        texts << ReadText(element, key);
    }
    return texts;
}

QVariantList ReadArray(const QVariant& value, const QString& key) {
    if (IsNull(value)) {
        return {};
    }
    if (value.typeId() != QMetaType::QVariantList) {
        wrongKind(key, "an array");
    }
    return value.toList();
}

QVariantMap ReadObject(const QVariant& value, const QString& key) {
    if (IsNull(value)) {
        nullObject(key);
    }
    if (value.typeId() != QMetaType::QVariantMap) {
        wrongKind(key, "an object");
    }
    return value.toMap();
}

bool IsNull(const QJsonValue& value) {
    // toVariant gives null a null pointer and undefined no value.
    return value.isNull() || value.isUndefined();
}

QJsonArray ReadArray(const QJsonValue& value, const QString& key) {
    if (IsNull(value)) {
        return {};
    }
    if (!value.isArray()) {
        wrongKind(key, "an array");
    }
    return value.toArray();
}

QJsonObject ReadObject(const QJsonValue& value, const QString& key) {
    if (IsNull(value)) {
        nullObject(key);
    }
    if (!value.isObject()) {
        wrongKind(key, "an object");
    }
    return value.toObject();
}

namespace {

QJsonValue toJsonValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QVariantMap:
            return ToJsonObject(value.toMap());
        case QMetaType::QVariantList: {
            QJsonArray array;
            for (const QVariant& element : value.toList()) {
                array.append(toJsonValue(element));
            }
            return array;
        }
        case QMetaType::QStringList:
            return QJsonArray::fromStringList(value.toStringList());
        case QMetaType::QString:
            return value.toString();
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        default:  // what the records do not make themselves goes the general way
            return QJsonValue::fromVariant(value);
    }
}

}  // namespace

QJsonObject ToJsonObject(const QVariantMap& dict) {
    QJsonObject object;
    for (auto it = dict.constBegin(); it != dict.constEnd(); ++it) {
        object.insert(it.key(), toJsonValue(it.value()));
    }
    return object;
}

QVariantList ToArray(const QStringList& texts) {
    QVariantList array;
    array.reserve(texts.size());
    for (const QString& text : texts) {
        array << text;
    }
    return array;
}

}  // namespace Json

DictReader::DictReader(const QJsonObject& object) : mReadsObject(true) {
    mEntries.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        mEntries.append(Entry{it.key(), it.value(), false});
    }
}

std::optional<QVariant> DictReader::find(const QString& key) {
    if (mReadsObject) {
        const std::optional<QJsonValue> value = findInObject(key);
        return value ? std::optional<QVariant>(value->toVariant()) : std::nullopt;
    }
    mAsked.insert(key);
    const auto it = mDict.constFind(key);
    return it == mDict.constEnd() ? std::nullopt : std::optional<QVariant>(it.value());
}

std::optional<QJsonValue> DictReader::findInObject(const QString& key) {
    for (Entry& entry : mEntries) {
        if (entry.key == key) {
            entry.asked = true;
            return entry.value;
        }
    }
    return std::nullopt;
}

bool DictReader::Has(const QString& key) {
    return find(key).has_value();
}

QString DictReader::Text(const QString& key, const QString& fallback) {
    const std::optional<QVariant> value = find(key);
    return value ? Json::ReadText(*value, key) : fallback;
}

QString DictReader::TextOrNumber(const QString& key, const QString& fallback) {
    const std::optional<QVariant> value = find(key);
    return value ? Json::ReadTextOrNumber(*value, key) : fallback;
}

qint64 DictReader::Integer(const QString& key, qint64 fallback) {
    const std::optional<QVariant> value = find(key);
    return value ? Json::ReadInteger(*value, key) : fallback;
}

double DictReader::Number(const QString& key, double fallback) {
    const std::optional<QVariant> value = find(key);
    return value ? Json::ReadNumber(*value, key) : fallback;
}

bool DictReader::Boolean(const QString& key, bool fallback) {
    const std::optional<QVariant> value = find(key);
    return value ? Json::ReadBoolean(*value, key) : fallback;
}

QStringList DictReader::TextList(const QString& key, const QStringList& fallback) {
    const std::optional<QVariant> value = find(key);
    return value ? Json::ReadTextList(*value, key) : fallback;
}

QVariantList DictReader::Array(const QString& key) {
    const std::optional<QVariant> value = find(key);
    return value ? Json::ReadArray(*value, key) : QVariantList();
}

QList<DictReader> DictReader::Objects(const QString& key) {
    QList<DictReader> readers;
    if (mReadsObject) {
        if (const std::optional<QJsonValue> value = findInObject(key)) {
            const QJsonArray array = Json::ReadArray(*value, key);
            readers.reserve(array.size());
            for (const QJsonValue& element : array) {
                readers.append(DictReader(Json::ReadObject(element, key)));
            }
        }
        return readers;
    }
    const QVariantList array = Array(key);
    readers.reserve(array.size());
    for (const QVariant& element : array) {
        readers.append(DictReader(Json::ReadObject(element, key)));
    }
    return readers;
}

std::optional<DictReader> DictReader::Object(const QString& key) {
    if (mReadsObject) {
        if (const std::optional<QJsonValue> value = findInObject(key)) {
            return DictReader(Json::ReadObject(*value, key));
        }
        return std::nullopt;
    }
    if (const std::optional<QVariant> value = find(key)) {
        return DictReader(Json::ReadObject(*value, key));
    }
    return std::nullopt;
}

QVariantMap DictReader::Unread() const {
    QVariantMap unread;
    if (mReadsObject) {
        for (const Entry& entry : mEntries) {
            if (!entry.asked) {
                // In key order: each goes at the end.
                unread.insert(unread.cend(), entry.key, entry.value.toVariant());
            }
        }
        return unread;
    }
    for (auto it = mDict.constBegin(); it != mDict.constEnd(); ++it) {
        if (!mAsked.contains(it.key())) {
            unread.insert(it.key(), it.value());
        }
    }
    return unread;
}

}  // namespace Corvel
