#pragma once

#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace Corvel {

// Reading the daemon's configuration, one value at a time. A value of the wrong kind
// throws TypeMismatchException, naming the key but never the value (it may be a secret).
// JSON null reads as the empty value of its kind (0, false, empty text, empty list), as
// the daemon writes an empty list as null; where an object is expected, null throws
// NilObjectException. Integers also accept a number with a fraction and drop the fraction;
// a number beyond the 64-bit range throws.
namespace Json {

bool IsNull(const QVariant& value);
QString ReadText(const QVariant& value, const QString& key);
// Texts that the daemon keeps as texts but that our dialogs may give as numbers.
QString ReadTextOrNumber(const QVariant& value, const QString& key);
qint64 ReadInteger(const QVariant& value, const QString& key);
// A number as it came, fraction and all.
double ReadNumber(const QVariant& value, const QString& key);
bool ReadBoolean(const QVariant& value, const QString& key);
QStringList ReadTextList(const QVariant& value, const QString& key);
QVariantList ReadArray(const QVariant& value, const QString& key);
QVariantMap ReadObject(const QVariant& value, const QString& key);

// A list of texts in the form the JSON writer turns into an array of strings.
QVariantList ToArray(const QStringList& texts);

// The JSON object of a dictionary built from the records: the same result as
// QJsonObject::fromVariantMap for the kinds the records hold, at a fraction of its cost,
// which a configuration of thousands of folders pays at every post.
QJsonObject ToJsonObject(const QVariantMap& dict);

}  // namespace Json

// Reads one object of the configuration key by key, with a fallback for each missing key,
// and remembers which keys it was asked for: the others are the keys this client does not
// know, which a record keeps and writes back so that a post never drops them.
class DictReader {
public:
    explicit DictReader(const QVariantMap& dict) : mDict(dict) {}

    bool Has(const QString& key);
    QString Text(const QString& key, const QString& fallback = {});
    QString TextOrNumber(const QString& key, const QString& fallback);
    qint64 Integer(const QString& key, qint64 fallback);
    double Number(const QString& key, double fallback);
    bool Boolean(const QString& key, bool fallback);
    QStringList TextList(const QString& key, const QStringList& fallback = {});
    QVariantList Array(const QString& key);
    // nullopt when the key is missing.
    std::optional<QVariantMap> Object(const QString& key);

    // The keys nobody asked for, with their values as they came.
    QVariantMap Unread() const;

private:
    const QVariant* find(const QString& key);

    const QVariantMap mDict;  // implicitly shared: a copy is cheap and never dangles
    QSet<QString> mAsked;
};

}  // namespace Corvel
