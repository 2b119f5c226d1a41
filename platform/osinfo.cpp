/*
 * Joins Qt's system information into one line: the product name, then the kernel type, kernel
 * version and CPU architecture in parentheses.
 */
#include "platform/osinfo.h"

#include <QSysInfo>

namespace Platform {

QString OSVersionString() {
    return QStringLiteral("%1 (%2 %3, %4)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture());
}

}  // namespace Platform
