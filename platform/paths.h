#pragma once

#include <QString>

namespace Platform {

// The daemon's own folder, where its settings, config.xml and our trace log live:
// $XDG_DATA_HOME/corveld. Empty when the system names no data location.
QString DaemonFolder();

// The folder with the files the program reads at run time (texts, icons, settings files).
// CORVEL_RESOURCES_DIR overrides it; otherwise "resources" beside the executable, then
// ../share/corvel, then the source tree's resources folder of a development build.
QString ResourcesFolder();

// Path of a file in the resources folder; empty when the folder is unknown.
QString ResourceFile(const QString& name);

}  // namespace Platform
