#include "config/drive.h"

#include <cmath>

#include "config/mindiskfree.h"
#include "platform/volumes.h"

namespace Corvel {

Drive::Drive(const Platform::Volume& volume) : name(volume.name), path(volume.rootPath) {
    if (!volume.label.isEmpty()) {
        name += QStringLiteral(" (") + volume.label + u')';
    }
}

double Drive::percentFree() const {
    return double(bytesFree) / double(totalSize) * 100.0;
}

double Drive::percentUsed() const {
    return double(bytesUsed()) / double(totalSize) * 100.0;
}

bool Drive::MinDiskExceeded(const MinDiskFree& minimum) const {
    // Until the first disk poll both sizes are 0, which would pause every folder's row
    // behind "insufficient free disk space".
    if (totalSize == 0) {
        return false;
    }
    const auto unitIs = [&minimum](const char* unit) {
        return minimum.unit.compare(QLatin1String(unit), Qt::CaseInsensitive) == 0;
    };
    if (unitIs("%")) {
        const double share = percentFree();
        return std::isfinite(share) && share <= double(minimum.value);
    }
    qint64 multiplier = 0;
    if (unitIs("TB")) {
        multiplier = 1'000'000'000'000;
    } else if (unitIs("GB")) {
        multiplier = 1'000'000'000;
    } else if (unitIs("MB")) {
        multiplier = 1'000'000;
    } else if (unitIs("KB")) {
        multiplier = 1'000;
    } else {
        return false;
    }
    qint64 threshold = 0;
    if (qMulOverflow(minimum.value, multiplier, &threshold)) {
        return false;
    }
    return bytesFree <= threshold;
}

}  // namespace Corvel
