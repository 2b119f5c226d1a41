#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace Corvel {

class EventItem;

// How the developer renderings of an event read the values of its data: one set of rules
// for every rendering, so that an event reads the same in each of them.
//
// A null value gives an empty text under every scalar kind: the caller writes its label and
// nothing after it. A list or dictionary where a scalar is read, or anything but a
// dictionary where a record is read, throws TypeMismatchException.
namespace EventValues {

// Each names the key it reads in what it throws.

// A text as it stands (nothing trimmed, quoted or escaped); a number in decimal, an integral
// one as its digits, any other in the shortest form that reads back to the same double,
// always with "." and no grouping, whatever the locale; a boolean as BooleanText writes it.
QString Text(const QJsonValue& value, const QString& key);

// Text of the value under the key, or the fallback when the record has no such key.
QString TextOr(const QJsonObject& record, const QString& key, const QString& fallback = {});

// A number as a 64-bit integer, its fraction dropped. Anything else, null included, or a
// number beyond 64 bits throws TypeMismatchException.
qint64 Integer(const QJsonValue& value, const QString& key);
// Integer in decimal digits, "-" before a negative.
QString IntegerText(const QJsonValue& value, const QString& key);

// "True" or "False"; anything but a boolean throws TypeMismatchException.
QString BooleanText(const QJsonValue& value, const QString& key);

// A dictionary: null (or nothing) throws NilObjectException, anything else but a
// dictionary TypeMismatchException.
QJsonObject Record(const QJsonValue& value, const QString& key);

// A list; none for null. Anything else throws TypeMismatchException.
std::optional<QJsonArray> List(const QJsonValue& value, const QString& key);

// The value under a key whose letter case the daemon may write otherwise; Undefined when
// the record holds no such key.
QJsonValue ValueIgnoringCase(const QJsonObject& record, QLatin1String key);

// The event's data; NilObjectException when the event carried none.
const QJsonObject& Data(const EventItem& event);

}  // namespace EventValues

}  // namespace Corvel
