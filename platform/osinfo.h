#pragma once

#include <QString>

namespace Platform {

// The operating system's name and version as one line, e.g. for an error report.
QString OSVersionString();

}  // namespace Platform
