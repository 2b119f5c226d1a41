/*
 * Reads and writes a MinDiskFree record, keeping the amount as a double so that a fraction
 * survives a round trip. Read takes unit and value from a reader with the record's current ones as
 * fallbacks, so the constructor's values stay wherever the daemon leaves a key out. On the way
 * out, wholeAmount decides whether the amount is written, and shown by ValueText, as an integer or
 * as a number with its fraction.
 */
#include "config/mindiskfree.h"

#include <QLocale>
#include <cmath>
#include <optional>

#include "config/jsonreaders.h"
#include "config/recordfields.h"

namespace Corvel {

namespace {

// The amount as an integer when it is a whole number that a double holds exactly.
std::optional<qint64> wholeAmount(double value) {
    // Beyond 2^53 not every integer is a double, so the cast is made only where it is exact: 1e15
    // becomes 1000000000000000, 1e16 stays a double; NaN and infinities also give nullopt.
    constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    if (value == std::trunc(value) && std::abs(value) <= kExactLimit) {
        return static_cast<qint64>(value);
    }
    return std::nullopt;
}

}  // namespace

void MinDiskFree::Read(const QVariantMap& object) {
    Read(DictReader(object));
}

void MinDiskFree::Read(DictReader reader) {
    // The current unit and value are the fallbacks; a present null reads as an empty unit or as 0.
    unit = reader.Text(QStringLiteral("unit"), unit);
    value = reader.Number(QStringLiteral("value"), value);
    // Replaces, not merges, the unknown keys of an earlier Read.
    unknownKeys = reader.Unread();
}

QVariantMap MinDiskFree::GetDict() const {
    DictFields fields(unknownKeys);
    PutFields(fields);
    return fields.Take();
}

template <class Fields>
void MinDiskFree::PutFields(Fields& fields) const {
    fields.Text(QStringLiteral("unit"), unit);
    // 2.0 is written as the integer 2, 2.5 as the number 2.5.
    if (const std::optional<qint64> whole = wholeAmount(value)) {
        fields.Integer(QStringLiteral("value"), *whole);
    } else {
        fields.Number(QStringLiteral("value"), value);
    }
}

template void MinDiskFree::PutFields(DictFields&) const;
template void MinDiskFree::PutFields(JsonFields&) const;

QString MinDiskFree::ValueText() const {
    // The same choice as in PutFields, so the text matches what is written: 2.0 shows as "2".
    if (const std::optional<qint64> whole = wholeAmount(value)) {
        return QString::number(*whole);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace Corvel
