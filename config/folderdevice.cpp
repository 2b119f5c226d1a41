/*
 * Writes a share's two keys through either field writer, over the unknown keys it was read with.
 */
#include "config/folderdevice.h"

#include "config/recordfields.h"

namespace Corvel {

QVariantMap FolderDevice::GetDict() const {
    DictFields fields(unknownKeys);
    PutFields(fields);
    return fields.Take();
}

template <class Fields>
void FolderDevice::PutFields(Fields& fields) const {
    fields.Text(QStringLiteral("deviceID"), deviceID);
    fields.Text(QStringLiteral("introducedBy"), introducedBy);
}

// Both writers are instantiated here, where the template body lives.
template void FolderDevice::PutFields(DictFields&) const;
template void FolderDevice::PutFields(JsonFields&) const;

}  // namespace Corvel
