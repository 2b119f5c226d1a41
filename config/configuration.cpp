#include "config/configuration.h"

#include "core/extensions.h"

namespace Corvel {

Configuration::Configuration() : ignoredFilesList(GetIgnoredFilesList()) {}

}  // namespace Corvel
