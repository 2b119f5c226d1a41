/*
 * Keeps a key-to-dictionary store in memory and mirrors it to one JSON file in the application's
 * support folder. The constructor calls Load, so any exception Load throws also escapes
 * construction. Get reads memory only, while each Set rewrites the whole file through Save.
 * FilePath is asked again on every Load and Save.
 */
#include "core/appdata.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "core/app.h"
#include "core/exceptions.h"

AppData::AppData() {
    Load();
}

QVariantMap AppData::Get(const QString& key) const {
    const auto found = data.constFind(key);
    if (found == data.constEnd()) {
        return {};
    }
    // Nested JSON objects arrive as QVariantMap through toVariantMap, so any other type here came
    // from a non-object value in the file.
    if (found->typeId() != QMetaType::QVariantMap) {
        throw Corvel::TypeMismatchException(QStringLiteral("The value stored under \"") + key +
                                            QStringLiteral("\" is no dictionary"));
    }
    return found->toMap();
}

void AppData::Set(const QString& key, const QVariantMap& value) {
    data.insert(key, value);
    Save();
}

QString AppData::FilePath() {
    App* app = App::instance();
    // Without an application object the path is empty, which Load and Save both treat as nothing
    // to do.
    const QString folder = app ? app->supportFolder() : QString();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("appdata.json"));
}

void AppData::Load() {
    const QString path = FilePath();
    if (path.isEmpty() || !QFile::exists(path)) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Corvel::IOException(file.errorString(), file.error());
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Corvel::IOException(file.errorString(), file.error());
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw Corvel::JSONException(QStringLiteral("appdata.json holds no JSON object"));
    }
    // The whole map is replaced, so keys set in memory before this call are lost.
    data = document.object().toVariantMap();
}

void AppData::Save() const {
    const QString path = FilePath();
    if (path.isEmpty()) {
        return;
    }
    const QByteArray text =
        QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that only commit moves over the target; an uncommitted
    // QSaveFile discards it when destroyed.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) {
        file.commit();
    }
}
