#include "config/mindiskfree.h"

#include "config/jsonreaders.h"

namespace Corvel {

void MinDiskFree::Read(const QVariantMap& object) {
    DictReader reader(object);
    unit = reader.Text(QStringLiteral("unit"), unit);
    value = reader.Integer(QStringLiteral("value"), value);
    unknownKeys = reader.Unread();
}

QVariantMap MinDiskFree::GetDict() const {
    QVariantMap dict = unknownKeys;
    dict.insert(QStringLiteral("unit"), unit);
    dict.insert(QStringLiteral("value"), value);
    return dict;
}

}  // namespace Corvel
