#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "config/drive.h"
#include "config/folder.h"

namespace Corvel {

// The client's copy of the daemon's configuration. So far it holds what the folder
// records reach through App::config; the configuration service extends it.
class Configuration {
public:
    // Throws IOException when the installed ignore list cannot be read.
    Configuration();

    QList<std::shared_ptr<Folder>> folders;
    // One per volume that holds a configured folder, in the order the volumes were met;
    // never emptied, so the disk status keeps its figures across reloads.
    QList<std::shared_ptr<Drive>> drives;
    // What a new ".cvignore" receives.
    QString ignoredFilesList;
};

}  // namespace Corvel
