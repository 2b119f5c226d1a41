#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace Corvel {

// The parameters of a folder's file versioning, as texts the way the daemon keeps them.
// One record holds all six, whatever the type; only the type's own are written.
class FolderVersioningParams {
public:
    // Every parameter empty.
    FolderVersioningParams() = default;
    // Each parameter from its key, or its default where the key is missing.
    explicit FolderVersioningParams(const QVariantMap& params);

    // The parameters the type uses ("trashcan", "simple", "staggered", "external", in any
    // letter case); none for any other type.
    QVariantMap GetDict(const QString& type) const;

    // Takes the parameters whose keys the dictionary has and leaves the others.
    void Update(const QVariantMap& params);

    QString cleanInterval;
    QString cleanoutDays;
    QString command;
    QString keep;
    QString maxAge;
    QString versionsPath;
    QVariantMap unknownKeys;
};

// A folder's versioning: its type and the parameters of that type.
class FolderVersioning {
public:
    explicit FolderVersioning(QString type = {},
                              const std::optional<QVariantMap>& params = std::nullopt);

    QVariantMap GetDict() const;
    // One indented line per parameter of the type, each with its line end.
    QString GetText() const;
    void SetParams(const QVariantMap& params);

    FolderVersioningParams params;
    QString type;
    QVariantMap unknownKeys;
};

}  // namespace Corvel
