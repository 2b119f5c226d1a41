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
        return std::isfinite(share) && share <= minimum.value;
    }
    double multiplier = 0;
    if (unitIs("TB")) {
        multiplier = 1e12;
    } else if (unitIs("GB")) {
        multiplier = 1e9;
    } else if (unitIs("MB")) {
        multiplier = 1e6;
    } else if (unitIs("KB")) {
        multiplier = 1e3;
    } else {
        return false;
    }
    // Free bytes are whole: at or below the amount is at or below its last whole byte.
    const double threshold = std::floor(minimum.value * multiplier);
    constexpr double kBytesLimit = 9223372036854775808.0;  // 2^63, exact in a double
    if (!(threshold < kBytesLimit) || threshold < -kBytesLimit) {
        return false;
    }
    return bytesFree <= static_cast<qint64>(threshold);
}

}  // namespace Corvel
