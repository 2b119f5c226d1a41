/*
 * Drives a record's fields through its Qt property table: validation, export to and import from
 * JSON, and deep copying between records of one class. Each walk covers the properties declared
 * past QObject's own, so objectName is never touched. ConvertToJSON keeps only plain, readable and
 * writable values, and JSONToProperties writes scalar values back. CopyPropertiesFrom reads each
 * property of the other record through CloneValue, which copies plain values, pictures and maps
 * and throws for anything else.
 */
#include "updater/information.h"

#include <QJsonValue>
#include <QMetaProperty>
#include <QPixmap>

#include "updater/zaziexception.h"

namespace Zazi {

namespace {

// The properties a record declares itself, past QObject's own.
template <typename Visit>
void ForEachRecordProperty(const QMetaObject* type, Visit visit) {
    // Starting at QObject's count skips objectName but keeps the properties of Information itself,
    // such as the read-only IsValid, which the writable checks below then leave out.
    for (int i = QObject::staticMetaObject.propertyCount(); i < type->propertyCount(); ++i) {
        visit(type->property(i));
    }
}

// The types whose values map straight to JSON numbers, Booleans and text; CloneValue also hands
// them back unchanged.
bool IsPlainType(int typeId) {
    switch (typeId) {
        case QMetaType::QString:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Information::IsValid() {
    QString reason;
    const bool invalid = IsInvalid(reason);
    // Stored on every call, so a record that now passes clears the reason of an earlier failure.
    mInvalidReason = reason;
    return !invalid;
}

bool Information::IsInvalid(QString&) {
    return false;
}

QJsonObject Information::ConvertToJSON() const {
    QJsonObject json;
    ForEachRecordProperty(metaObject(), [&](const QMetaProperty& property) {
        if (property.isReadable() && property.isWritable() && IsPlainType(property.typeId())) {
            json.insert(QString::fromLatin1(property.name()),
                        QJsonValue::fromVariant(property.read(this)));
        }
    });
    return json;
}

void Information::JSONToProperties(const QJsonObject& json, QObject* target) {
    ForEachRecordProperty(target->metaObject(), [&](const QMetaProperty& property) {
        const QString name = QString::fromLatin1(property.name());
        if (!property.isWritable() || !json.contains(name)) {
            return;
        }
        const QJsonValue value = json.value(name);
        // Nested objects and arrays are skipped, not converted, so a subclass must read them from
        // the JSON itself.
        if (value.isObject() || value.isArray()) {
            return;
        }
        property.write(target, value.toVariant());
    });
}

void Information::CopyPropertiesFrom(const Information& other) {
    // Class names must match exactly: a subclass and its base are refused, related or not.
    if (qstrcmp(metaObject()->className(), other.metaObject()->className()) != 0) {
        throw ZaziException(QStringLiteral("Must clone from like types"),
                            QStringLiteral("Zazi.Information.Constructor"));
    }
    // The true pass writes the stored properties first, then the false pass writes the computed
    // ones, whose setters may read the stored values.
    for (const bool storedPass : {true, false}) {
        ForEachRecordProperty(metaObject(), [&](const QMetaProperty& property) {
            if (!property.isReadable() || !property.isWritable() ||
                property.isStored() != storedPass) {
                return;
            }
            try {
                property.write(this, CloneValue(property.read(&other)));
            } catch (const ZaziException& error) {
                // The property name is added to the message, for example "Can't clone property
                // (Picture)", and the location is kept.
                throw ZaziException(error.Message() + QStringLiteral(" (") +
                                        QString::fromLatin1(property.name()) + u')',
                                    error.Location());
            }
        });
    }
}

QVariant Information::CloneValue(const QVariant& value) {
    if (!value.isValid() || IsPlainType(value.typeId())) {
        return value;
    }
    if (value.typeId() == QMetaType::QPixmap) {
        // A picture of its own: the copy does not share pixels with the source.
        QPixmap source = value.value<QPixmap>();
        return QVariant::fromValue(source.copy());
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap copy;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            copy.insert(it.key(), CloneValue(it.value()));
        }
        return copy;
    }
    throw ZaziException(QStringLiteral("Can't clone property"),
                        QStringLiteral("Zazi.Information.CloneValue"));
}

}  // namespace Zazi
