#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariantMap>
#include <map>
#include <memory>
#include <utility>

// How the records are written for the daemon. A record names its fields once, in
//
//     template <class Fields> void PutFields(Fields& fields) const;
//
// and is written through it in both forms: as the dictionary observers and windows get
// (DictFields, behind GetDict) and as the JSON text of a post (JsonFields), without the
// dictionary in between, which a configuration of thousands of folders would build and
// free at every post. In both, the record's unknown keys come as they were read and a
// field of the same name takes their place.
//
// A record that names its fields in key order is written straight through; any other order
// comes out right too, at the cost of one reordering.

namespace Corvel {

// The compact JSON text that QJsonDocument writes, written directly: objects in key order,
// strings as UTF-8 with the escapes Qt uses.
class JsonText {
public:
    QByteArray Take();

    // A dictionary value, as Json::ToJsonObject would convert it.
    void Value(const QVariant& value);
    void Object(const QVariantMap& dict);
    void String(QStringView text);
    void Integer(qint64 number);
    void Boolean(bool flag);
    // "[", each element as `put` writes it with commas between, "]".
    template <class List, class Put>
    void Array(const List& list, Put&& put) {
        this->Put('[');
        bool first = true;
        for (const auto& element : list) {
            if (!std::exchange(first, false)) {
                this->Put(',');
            }
            put(element);
        }
        this->Put(']');
    }
    void Put(char c) {
        *room(1) = c;
        ++mUsed;
    }
    void Put(const char* text, qsizetype size);

    qsizetype Size() const { return mUsed; }
    const char* Data() const { return mText.constData(); }
    void Truncate(qsizetype size) { mUsed = size; }

private:
    // Room for at least the given number of bytes after what is written.
    char* room(qsizetype bytes);

    QByteArray mText;
    qsizetype mUsed = 0;
};

template <class Record>
const Record& RecordOf(const Record& record) {
    return record;
}
template <class Record>
const Record& RecordOf(const std::shared_ptr<Record>& record) {
    return *record;
}

// Builds a record's dictionary.
class DictFields {
public:
    explicit DictFields(const QVariantMap& unknownKeys) : mDict(unknownKeys.toStdMap()) {}

    void Text(const QString& key, const QString& value) { insert(key, value); }
    void Integer(const QString& key, qint64 value) { insert(key, value); }
    void Boolean(const QString& key, bool value) { insert(key, value); }
    // A number with a fraction.
    void Number(const QString& key, double value) { insert(key, value); }
    // An array of texts.
    void TextList(const QString& key, const QStringList& texts);
    // An object whose fields `put` names, after the given unknown keys.
    template <class Put>
    void Object(const QString& key, const QVariantMap& unknownKeys, Put&& put) {
        DictFields nested(unknownKeys);
        put(nested);
        insert(key, nested.Take());
    }
    template <class Record>
    void Object(const QString& key, const Record& record) {
        insert(key, record.GetDict());
    }
    // An array of records, or of pointers to them.
    template <class Records>
    void Objects(const QString& key, const Records& records) {
        QVariantList dicts;
        dicts.reserve(records.size());
        for (const auto& record : records) {
            dicts << RecordOf(record).GetDict();
        }
        insert(key, dicts);
    }

    QVariantMap Take() { return QVariantMap(std::move(mDict)); }

private:
    // Fields named in key order each go at the end without a search.
    void insert(const QString& key, QVariant&& value) {
        mDict.insert_or_assign(mDict.end(), key, std::move(value));
    }

    // Built as a standard map, which QVariantMap holds, without its checks at every insert.
    std::map<QString, QVariant> mDict;
};

// Writes a record's JSON object into the text: "{" when made, "}" at Finish.
class JsonFields {
public:
    // The unknown keys must outlive this object: they are the record's own.
    JsonFields(JsonText& text, const QVariantMap& unknownKeys);
    JsonFields(JsonText& text, QVariantMap&& unknownKeys) = delete;

    void Text(const QString& key, const QString& value) {
        field(key);
        mText.String(value);
    }
    void Integer(const QString& key, qint64 value) {
        field(key);
        mText.Integer(value);
    }
    void Boolean(const QString& key, bool value) {
        field(key);
        mText.Boolean(value);
    }
    void Number(const QString& key, double value) {
        field(key);
        mText.Value(value);
    }
    void TextList(const QString& key, const QStringList& texts);
    template <class Put>
    void Object(const QString& key, const QVariantMap& unknownKeys, Put&& put) {
        field(key);
        JsonFields nested(mText, unknownKeys);
        put(nested);
        nested.Finish();
    }
    template <class Record>
    void Object(const QString& key, const Record& record) {
        Object(key, record.unknownKeys,
               [&record](JsonFields& nested) { record.PutFields(nested); });
    }
    template <class Records>
    void Objects(const QString& key, const Records& records) {
        field(key);
        mText.Array(records, [this](const auto& element) {
            const auto& record = RecordOf(element);
            JsonFields nested(mText, record.unknownKeys);
            record.PutFields(nested);
            nested.Finish();
        });
    }

    // Writes the unknown keys not written yet and closes the object.
    void Finish();

private:
    // One "key":value of the object, from its first byte to its last.
    struct Span {
        QString key;
        qsizetype begin = 0;
        qsizetype end = 0;
        bool known = false;
    };

    // Starts a field of the record; its value follows.
    void field(const QString& key);
    void writeNextUnknown();
    void startSpan(const QString& key, bool known);
    // Puts the fields in key order, a field in the place of an unknown key of its name.
    void reorder();

    JsonText& mText;
    const QVariantMap& mUnknownKeys;
    QVariantMap::const_iterator mNextUnknown;
    const qsizetype mBegin;  // where the fields begin, after "{"
    QVarLengthArray<Span, 32> mSpans;
    // While the fields come in key order, each goes straight after the unknown keys before it.
    bool mInOrder = true;
};

namespace Json {

// The compact JSON text of a dictionary built from the records, byte for byte what
// QJsonDocument writes of ToJsonObject(dict).
QByteArray ToJsonText(const QVariantMap& dict);

}  // namespace Json

}  // namespace Corvel
