/*
 * Maps the six versioning parameters onto fields of FolderVersioningParams through kParameters, a
 * table of member pointers, so reading, updating, writing and text all walk the same list in the
 * same order. The reading constructor records which keys the document held and keeps the keys
 * outside the table as unknown keys. PutFields writes a parameter when it was read or when the
 * given type uses it, so a post keeps both. FolderVersioning pairs the record with a type and
 * passes that type down when it writes the nested "params" object and when it builds its text.
 */
#include "config/folderversioning.h"

#include <array>

#include "config/jsonreaders.h"
#include "config/recordfields.h"
#include "core/extensions.h"

namespace Corvel {

namespace {

// One row of the table: the key in the daemon's dictionary, the member it fills, the text taken
// when the key is missing, and the type name that usedBy matches.
struct Parameter {
    QString key;
    // A pointer to member, applied with ->* or .* to whichever record is being read or written.
    QString FolderVersioningParams::*field;
    QString fallback;
    const char* type;  // the versioning type that uses it
};

// In the order in which they are read, written and shown.
const std::array<Parameter, 6> kParameters{{
    {QStringLiteral("cleanoutDays"), &FolderVersioningParams::cleanoutDays, QStringLiteral("1"),
     "trashcan"},
    {QStringLiteral("keep"), &FolderVersioningParams::keep, QStringLiteral("5"), "simple"},
    {QStringLiteral("cleanInterval"), &FolderVersioningParams::cleanInterval,
     QStringLiteral("3600"), "staggered"},
    {QStringLiteral("maxAge"), &FolderVersioningParams::maxAge, QStringLiteral("31536000"),
     "staggered"},
    {QStringLiteral("versionsPath"), &FolderVersioningParams::versionsPath, QStringLiteral(""),
     "staggered"},
    {QStringLiteral("command"), &FolderVersioningParams::command, QStringLiteral(""), "external"},
}};

// Compares without regard to letter case, so "Staggered" and "staggered" both use maxAge, and an
// empty type uses none of the six.
bool usedBy(const Parameter& parameter, const QString& type) {
    return type.compare(QLatin1String(parameter.type), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Delegates to the reader constructor, so both ways in fill keysRead and unknownKeys the same way.
FolderVersioningParams::FolderVersioningParams(const QVariantMap& params)
    : FolderVersioningParams(DictReader(params)) {}

FolderVersioningParams::FolderVersioningParams(DictReader reader) {
    for (const Parameter& parameter : kParameters) {
        // Checked apart from the read, since the value alone cannot tell a missing key from one
        // holding the fallback text: a document with "keep": "5" still counts as having held keep.
        if (reader.Has(parameter.key)) {
            keysRead.insert(parameter.key);
        }
        // A missing key gives the table's fallback, e.g. "3600" for cleanInterval; a number such
        // as 5 becomes the text "5".
        this->*parameter.field = reader.TextOrNumber(parameter.key, parameter.fallback);
    }
    // Taken after all six keys were asked for, so only keys outside the table remain.
    unknownKeys = reader.Unread();
}

// Unlike the constructor, a missing key leaves its field unchanged and keysRead is never touched,
// so a parameter set here is written only when the type uses it or the document already held it.
void FolderVersioningParams::Update(const QVariantMap& params) {
    for (const Parameter& parameter : kParameters) {
        const auto it = params.constFind(parameter.key);
        if (it != params.constEnd()) {
            // No fallback here: a null reads as an empty text, and a value of the wrong kind
            // throws.
            this->*parameter.field = Json::ReadTextOrNumber(it.value(), parameter.key);
        }
    }
}

QVariantMap FolderVersioningParams::GetDict(const QString& type) const {
    // The fields start from unknownKeys, the keys the reader was never asked for.
    DictFields fields(unknownKeys);
    PutFields(fields, type);
    return fields.Take();
}

template <class Fields>
void FolderVersioningParams::PutFields(Fields& fields, const QString& type) const {
    for (const Parameter& parameter : kParameters) {
        // For type "simple" and a document that held only cleanoutDays: cleanoutDays is written
        // because it was read, keep because the type uses it, and the other four are left out.
        if (keysRead.contains(parameter.key) || usedBy(parameter, type)) {
            fields.Text(parameter.key, this->*parameter.field);
        }
    }
}

// Without a dictionary every parameter is an empty text and keysRead is empty; the table's
// fallbacks come only through the reading constructor.
FolderVersioning::FolderVersioning(QString type, const std::optional<QVariantMap>& params)
    : params(params ? FolderVersioningParams(*params) : FolderVersioningParams()),
      type(std::move(type)) {}

QVariantMap FolderVersioning::GetDict() const {
    DictFields fields(unknownKeys);
    PutFields(fields);
    return fields.Take();
}

template <class Fields>
void FolderVersioning::PutFields(Fields& fields) const {
    // The nested object starts from params.unknownKeys and is filled with this record's type, so
    // which parameters appear follows the type held here.
    fields.Object(QStringLiteral("params"), params.unknownKeys,
                  [this](Fields& nested) { params.PutFields(nested, type); });
    fields.Text(QStringLiteral("type"), type);
}

// Explicit instantiations for both kinds of fields, as the template's body is only in this file.
template void FolderVersioning::PutFields(DictFields&) const;
template void FolderVersioning::PutFields(JsonFields&) const;

QString FolderVersioning::GetText() const {
    QString text;
    for (const Parameter& parameter : kParameters) {
        // Only the parameters of the type, unlike PutFields, which also writes those the document
        // held: "staggered" gives three lines, cleanInterval, maxAge and versionsPath.
        if (usedBy(parameter, type)) {
            // A tab, the key, a colon and a tab, then the value, e.g. "\tkeep: \t5", followed by
            // CR().
            text += u'\t' + parameter.key + QStringLiteral(": \t") + params.*parameter.field + CR();
        }
    }
    return text;
}

// Keys missing from newParams keep their values, and type is left as it is.
void FolderVersioning::SetParams(const QVariantMap& newParams) {
    params.Update(newParams);
}

}  // namespace Corvel
