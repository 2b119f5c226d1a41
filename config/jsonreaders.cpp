/*
 * Converts daemon values, held as QVariant or QJsonValue, to the kinds the records need, throwing
 * with the key's name when a value is of another kind. The DictReader methods look a key up, fall
 * back when it is missing and pass the value to these readers. A reader on a QJsonObject copies
 * its entries into a small array and turns a value into a QVariant only when asked, while a reader
 * on a dictionary looks keys up there and records them in a set; both report the keys never asked
 * for through Unread. The file also turns record dictionaries back into JSON and escapes raw byte
 * order marks before parsing.
 */
#include "config/jsonreaders.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/exceptions.h"

namespace Corvel {
namespace Json {

namespace {

// Only the key and the expected kind go into the message.
[[noreturn]] void wrongKind(const QString& key, const char* expected) {
    throw TypeMismatchException(
        QStringLiteral("The value of \"%1\" is not %2").arg(key, QLatin1String(expected)));
}

[[noreturn]] void nullObject(const QString& key) {
    throw NilObjectException(QStringLiteral("The value of \"%1\" is null").arg(key));
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN and infinities, whose
// trunc is not finite, throw.
qint64 fromDouble(double number, const QString& key) {
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    const double whole = std::trunc(number);
    // -2^63 itself fits, so the lower test is strict while the upper one refuses 2^63.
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
    // A number or a bool throws; nothing is converted to text.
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
            // A whole number goes through ReadInteger so it is written as integer digits rather
            // than in the 'g' form, which may use an exponent; a non-finite one is sent there too,
            // where it throws.
            if (!std::isfinite(number) || number == std::trunc(number)) {
                return QString::number(ReadInteger(value, key));  // throws when it does not fit
            }
            // A fraction gets the fewest digits that read back as the same double, e.g. "2.5".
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
            // Integers of any width become their decimal text; an unsigned one above the signed
            // 64-bit range is kept, unlike in ReadInteger.
            return value.toString();
        default:
            // A text as it is, null as an empty text; anything else, such as a bool or a list,
            // throws.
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
            // The signed kinds, and the unsigned ones narrower than 64 bits, fit in qint64 as they
            // are.
            return value.toLongLong();
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong number = value.toULongLong();
            // 2^63 - 1 passes, 2^63 throws.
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
            // Reached for texts, bools, lists and objects; wrongKind does not return, so no value
            // follows.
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
    // Only a real bool passes: 0, 1 and the text "true" all throw.
    if (value.typeId() != QMetaType::Bool) {
        wrongKind(key, "true or false");
    }
    return value.toBool();
}

QStringList ReadTextList(const QVariant& value, const QString& key) {
    // A QStringList is taken as it is; anything else must be an array, or null for an empty list,
    // whose elements each read as text, a null element as an empty text, with errors naming the
    // list's key.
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

// Unlike arrays, a null object has no empty fallback and throws.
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

// Builds the JSON value directly for the kinds the records produce, recursing through maps and
// lists: a QVariantList holding one QVariantMap becomes an array holding one object.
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
        // Both go out as 64-bit integers.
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

// One insertion per key, each value converted by toJsonValue.
QJsonObject ToJsonObject(const QVariantMap& dict) {
    QJsonObject object;
    for (auto it = dict.constBegin(); it != dict.constEnd(); ++it) {
        object.insert(it.key(), toJsonValue(it.value()));
    }
    return object;
}

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";
// kMarkSize and kEscapedMarkSize are the byte counts of kMark and kEscapedMark, without the
// closing zero byte.
constexpr qsizetype kMarkSize = 3;
constexpr char kEscapedMark[] = "\\uFEFF";
constexpr qsizetype kEscapedMarkSize = 6;

bool isMarkAt(const char* text, qsizetype size, qsizetype at) {
    // False when fewer than three bytes remain from at, so it never reads past size.
    return size - at >= kMarkSize && text[at] == kMark[0] && text[at + 1] == kMark[1] &&
           text[at + 2] == kMark[2];
}

// Whether the byte before `at` is a backslash that escapes it: the last of an odd run. An
// even run is escaped backslashes.
bool followsEscapingBackslash(const char* text, qsizetype at) {
    // One or three backslashes right before a mark give an odd count and escape it; two give an
    // even count and the mark is raw; the count stops at the text's start.
    qsizetype backslashes = 0;
    while (at - backslashes > 0 && text[at - backslashes - 1] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

// The first mark at or after `from` that is to be escaped, or the text's size.
qsizetype nextRawMark(const char* text, qsizetype size, qsizetype from) {
    // At least three bytes must remain for a mark to fit.
    while (size - from >= kMarkSize) {
        // Searches only the positions where a lead byte still has two bytes after it.
        const void* lead = std::memchr(text + from, kMark[0], size_t(size - from - 2));
        if (!lead) {
            break;
        }
        const qsizetype at = static_cast<const char*>(lead) - text;
        if (isMarkAt(text, size, at) && !followsEscapingBackslash(text, at)) {
            return at;
        }
        // A lead byte that starts no mark, or an escaped mark, moves the search one byte on, so a
        // mark starting at the next byte is still seen.
        from = at + 1;
    }
    return size;
}

}  // namespace

QByteArray EscapeRawByteOrderMarks(const QByteArray& content) {
    const char* const text = content.constData();
    const qsizetype size = content.size();
    // The search starts at byte 1, leaving a mark at byte 0 for Qt.
    const qsizetype first = nextRawMark(text, size, 1);
    if (first == size) {
        // Nothing to escape: the same QByteArray comes back, sharing its data.
        return content;
    }
    // Every mark has a lead byte of its own, so their count bounds the copy's size: it is
    // allocated once, where growing it mark by mark would move the text again and again.
    const qsizetype leads = std::count(text + first, text + size, kMark[0]);
    // Each escape adds three bytes; counting every lead byte from the first mark on, marks or not,
    // gives room enough: 100 bytes with two marks and one stray lead byte get room for 109.
    QByteArray escaped(size + leads * (kEscapedMarkSize - kMarkSize), Qt::Uninitialized);
    char* out = escaped.data();
    // Bytes before the first mark are copied at once; escaping starting false there holds, as
    // nextRawMark skips any mark after an escaping backslash.
    std::memcpy(out, text, size_t(first));
    out += first;
    // A byte at a time from the first mark on: a reply may hold millions of marks, a few bytes
    // apart, where a search for each would cost more than the bytes between them.
    bool escaping = false;  // the byte before is a backslash that escapes the next
    for (qsizetype at = first; at < size;) {
        // An escaped mark is copied unchanged: its lead byte is copied and clears escaping, and
        // the next two bytes start no mark.
        if (!escaping && isMarkAt(text, size, at)) {
            std::memcpy(out, kEscapedMark, size_t(kEscapedMarkSize));
            out += kEscapedMarkSize;
            at += kMarkSize;
            continue;
        }
        const char byte = text[at++];
        // A backslash escapes the next byte only if it is not itself escaped: of three backslashes
        // the first and third escape, the second is escaped.
        escaping = byte == '\\' && !escaping;
        *out++ = byte;
    }
    // Shrinks to the bytes written, since the allocation also counted stray lead bytes.
    escaped.truncate(out - escaped.constData());
    return escaped;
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

// Each key and value is copied into mEntries once; a value stays a QJsonValue until find converts
// it.
DictReader::DictReader(const QJsonObject& object) : mReadsObject(true) {
    mEntries.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        mEntries.append(Entry{it.key(), it.value(), false});
    }
}

// The key is marked as asked on both paths, in its entry for an object and in mAsked for a
// dictionary, where an absent key is recorded too.
std::optional<QVariant> DictReader::find(const QString& key) {
    if (mReadsObject) {
        const std::optional<QJsonValue> value = findInObject(key);
        return value ? std::optional<QVariant>(value->toVariant()) : std::nullopt;
    }
    mAsked.insert(key);
    const auto it = mDict.constFind(key);
    return it == mDict.constEnd() ? std::nullopt : std::optional<QVariant>(it.value());
}

// A linear scan that stops at the first match, the only one since keys are unique.
std::optional<QJsonValue> DictReader::findInObject(const QString& key) {
    for (Entry& entry : mEntries) {
        if (entry.key == key) {
            entry.asked = true;
            return entry.value;
        }
    }
    return std::nullopt;
}

// Marks the key as asked for though nothing is read, so a key tested with Has never appears in
// Unread.
bool DictReader::Has(const QString& key) {
    return find(key).has_value();
}

// As in the readers below, the fallback applies only to a missing key: a present null reads as the
// empty value of its kind.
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

// For an object the array stays a QJsonArray and each element gets a reader over its QJsonObject,
// with no QVariant copy; for a dictionary the elements come through Array. On both paths a missing
// or null key gives no readers, and a null element throws.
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

// A present null throws rather than giving nullopt.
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
    // Values are turned into QVariants with toVariant, so a nested object comes back as a
    // QVariantMap.
    if (mReadsObject) {
        for (const Entry& entry : mEntries) {
            if (!entry.asked) {
                // In key order: each goes at the end.
                unread.insert(unread.cend(), entry.key, entry.value.toVariant());
            }
        }
        return unread;
    }
    // Only the dictionary's own keys are walked, so keys in mAsked that it lacks do not matter.
    for (auto it = mDict.constBegin(); it != mDict.constEnd(); ++it) {
        if (!mAsked.contains(it.key())) {
            unread.insert(it.key(), it.value());
        }
    }
    return unread;
}

}  // namespace Corvel
