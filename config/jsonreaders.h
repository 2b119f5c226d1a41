#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>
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

// The same for the parsed document, read in place: a value of the document reads as its
// QVariant (QJsonValue::toVariant) would.
bool IsNull(const QJsonValue& value);
QJsonArray ReadArray(const QJsonValue& value, const QString& key);
QJsonObject ReadObject(const QJsonValue& value, const QString& key);

// A list of texts in the form the JSON writer turns into an array of strings.
QVariantList ToArray(const QStringList& texts);

// The JSON object of a dictionary built from the records: the same result as
// QJsonObject::fromVariantMap for the kinds the records hold, at a fraction of its cost.
QJsonObject ToJsonObject(const QVariantMap& dict);

// The JSON text with every raw U+FEFF (bytes EF BB BF) past the first byte written as the
// escape \uFEFF, for QJsonDocument::fromJson: Qt's parser drops the raw character where it
// opens a string, and a path or a key without it names something else. Past the first byte
// the raw character can stand only inside a string, where the escape reads the same; the
// first byte's is the document's own mark, which Qt skips. A mark right after an escaping
// backslash is no JSON and stays raw, so the text is refused as Qt alone refuses it.
// Returns the text itself, uncopied, when there is nothing to escape.
QByteArray EscapeRawByteOrderMarks(const QByteArray& content);

}  // namespace Json

// Reads one object of the configuration key by key, with a fallback for each missing key,
// and remembers which keys it was asked for: the others are the keys this client does not
// know, which a record keeps and writes back so that a post never drops them.
//
// It reads a dictionary, or an object of the parsed document in place: a reading of the
// daemon's whole document would otherwise first copy every value into a dictionary. Both
// read the same values the same way.
class DictReader {
public:
    explicit DictReader(const QVariantMap& dict) : mDict(dict) {}
    explicit DictReader(const QJsonObject& object);

    bool Has(const QString& key);
    QString Text(const QString& key, const QString& fallback = {});
    QString TextOrNumber(const QString& key, const QString& fallback);
    qint64 Integer(const QString& key, qint64 fallback);
    double Number(const QString& key, double fallback);
    bool Boolean(const QString& key, bool fallback);
    QStringList TextList(const QString& key, const QStringList& fallback = {});
    QVariantList Array(const QString& key);
    // A reader for each object of the array under the key; none for a missing key or null.
    QList<DictReader> Objects(const QString& key);
    // A reader of the object under the key; nullopt when the key is missing.
    std::optional<DictReader> Object(const QString& key);

    // The keys nobody asked for, with their values as they came.
    QVariantMap Unread() const;

private:
    // The value as a QVariant, marking the key as asked for.
    std::optional<QVariant> find(const QString& key);
    // The document's own value; only for an object of the document.
    std::optional<QJsonValue> findInObject(const QString& key);

    // One of an object's keys and its value; looked up here, as a QJsonObject lookup costs
    // many times more than the comparison of a few texts.
    struct Entry {
        QString key;
        QJsonValue value;
        bool asked = false;
    };

    // Implicitly shared: a copy is cheap and never dangles.
    QVariantMap mDict;
    // The keys of a dictionary that were asked for.
    QSet<QString> mAsked;
    // An object's entries; its keys are unique.
    bool mReadsObject = false;
    QVarLengthArray<Entry, 32> mEntries;
};

}  // namespace Corvel
