#pragma once

#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace Corvel {

class DictReader;

// The parameters of a folder's file versioning, as texts the way the daemon keeps them.
// One record holds all six, whatever the type. What is written is what the daemon sent,
// and the parameters of the type: a daemon keeps parameters that its type does not use,
// and a post must not drop them.
class FolderVersioningParams {
public:
    // Every parameter empty.
    FolderVersioningParams() = default;
    // Each parameter from its key, or its default where the key is missing.
    explicit FolderVersioningParams(const QVariantMap& params);
    explicit FolderVersioningParams(DictReader reader);

    // The parameters the document held, and those the type uses ("trashcan", "simple",
    // "staggered", "external", in any letter case), each as its text; keys the record
    // does not know as they came.
    QVariantMap GetDict(const QString& type) const;
    // See recordfields.h.
    template <class Fields>
    void PutFields(Fields& fields, const QString& type) const;

    // Takes the parameters whose keys the dictionary has and leaves the others.
    void Update(const QVariantMap& params);

    QString cleanInterval;
    QString cleanoutDays;
    QString command;
    QString keep;
    QString maxAge;
    QString versionsPath;
    QVariantMap unknownKeys;
    // The keys of the six parameters that the document held.
    QSet<QString> keysRead;
};

// A folder's versioning: its type and the parameters of that type.
class FolderVersioning {
public:
    explicit FolderVersioning(QString type = {},
                              const std::optional<QVariantMap>& params = std::nullopt);

    QVariantMap GetDict() const;
    template <class Fields>
    void PutFields(Fields& fields) const;
    // One indented line per parameter of the type, each with its line end.
    QString GetText() const;
    void SetParams(const QVariantMap& params);

    FolderVersioningParams params;
    QString type;
    QVariantMap unknownKeys;
};

}  // namespace Corvel
