#include "config/folderversioning.h"

#include <array>

#include "config/jsonreaders.h"
#include "core/extensions.h"

namespace Corvel {

namespace {

struct Parameter {
    const char* key;
    QString FolderVersioningParams::*field;
    const char* fallback;
    const char* type;  // the versioning type that uses it
};

// In the order in which they are read, written and shown.
const std::array<Parameter, 6> kParameters{{
    {"cleanoutDays", &FolderVersioningParams::cleanoutDays, "1", "trashcan"},
    {"keep", &FolderVersioningParams::keep, "5", "simple"},
    {"cleanInterval", &FolderVersioningParams::cleanInterval, "3600", "staggered"},
    {"maxAge", &FolderVersioningParams::maxAge, "31536000", "staggered"},
    {"versionsPath", &FolderVersioningParams::versionsPath, "", "staggered"},
    {"command", &FolderVersioningParams::command, "", "external"},
}};

bool usedBy(const Parameter& parameter, const QString& type) {
    return type.compare(QLatin1String(parameter.type), Qt::CaseInsensitive) == 0;
}

}  // namespace

FolderVersioningParams::FolderVersioningParams(const QVariantMap& params) {
    DictReader reader(params);
    for (const Parameter& parameter : kParameters) {
        const QString key = QLatin1String(parameter.key);
        if (reader.Has(key)) {
            keysRead.insert(key);
        }
        this->*parameter.field = reader.TextOrNumber(key, QString::fromLatin1(parameter.fallback));
    }
    unknownKeys = reader.Unread();
}

void FolderVersioningParams::Update(const QVariantMap& params) {
    for (const Parameter& parameter : kParameters) {
        const QString key = QLatin1String(parameter.key);
        const auto it = params.constFind(key);
        if (it != params.constEnd()) {
            this->*parameter.field = Json::ReadTextOrNumber(it.value(), key);
        }
    }
}

QVariantMap FolderVersioningParams::GetDict(const QString& type) const {
    QVariantMap dict = unknownKeys;
    for (const Parameter& parameter : kParameters) {
        const QString key = QLatin1String(parameter.key);
        if (keysRead.contains(key) || usedBy(parameter, type)) {
            dict.insert(key, this->*parameter.field);
        }
    }
    return dict;
}

FolderVersioning::FolderVersioning(QString type, const std::optional<QVariantMap>& params)
    : params(params ? FolderVersioningParams(*params) : FolderVersioningParams()),
      type(std::move(type)) {}

QVariantMap FolderVersioning::GetDict() const {
    QVariantMap dict = unknownKeys;
    dict.insert(QStringLiteral("type"), type);
    dict.insert(QStringLiteral("params"), params.GetDict(type));
    return dict;
}

QString FolderVersioning::GetText() const {
    QString text;
    for (const Parameter& parameter : kParameters) {
        if (usedBy(parameter, type)) {
            text += u'\t' + QLatin1String(parameter.key) + QStringLiteral(": \t") +
                    params.*parameter.field + CR();
        }
    }
    return text;
}

void FolderVersioning::SetParams(const QVariantMap& newParams) {
    params.Update(newParams);
}

}  // namespace Corvel
