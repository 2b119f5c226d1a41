#pragma once

#include <QString>
#include <QVariantMap>

// A small store of named dictionaries that lasts across runs, kept as one JSON object in
// "appdata.json" in the daemon folder. Every Set writes the whole store at once (compact
// JSON, replacing the file whole, so a failed write leaves the old file); reading never
// writes. The store is made on first use of App::Data and loads the file once.
//
//     corvelApp->Data().Set(QStringLiteral("window"), {{QStringLiteral("x"), 10}});
//     const QVariantMap window = corvelApp->Data().Get(QStringLiteral("window"));
class AppData {
public:
    // An empty store, then Load.
    AppData();

    // A copy of the dictionary under the key; an empty one, not stored, when the key is
    // absent. A change to the copy reaches the store only through Set. A value that is no
    // dictionary (only a file edited by hand holds one) throws Corvel::TypeMismatchException.
    QVariantMap Get(const QString& key) const;
    // Stores the dictionary under the key, replacing what was there, then saves.
    void Set(const QString& key, const QVariantMap& value);

    // Replaces the store with the file's object. No daemon folder or no file leaves it as
    // it is; a file that cannot be read throws Corvel::IOException, one that holds no JSON
    // object Corvel::JSONException.
    void Load();
    // Writes the store to the file. Without a daemon folder nothing is written; a failed
    // write is dropped and leaves the file as it was (the store keeps its values).
    void Save() const;

    // "appdata.json" in the daemon folder; empty while that folder does not exist.
    static QString FilePath();

    QVariantMap data;
};
