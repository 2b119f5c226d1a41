#include "config/folderdevice.h"

namespace Corvel {

QVariantMap FolderDevice::GetDict() const {
    QVariantMap dict = unknownKeys;
    dict.insert(QStringLiteral("deviceID"), deviceID);
    dict.insert(QStringLiteral("introducedBy"), introducedBy);
    return dict;
}

}  // namespace Corvel
