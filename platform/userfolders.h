#pragma once

#include <QString>

namespace Platform {

// The user's own folders that the program offers or writes into: the desktop (where the
// partner delivery folder goes by default) and the documents folder. They come from the
// system (the XDG user directories, else ~/Desktop and ~/Documents) unless overridden.
//
// Tests override both at start (tests/support/testmain.h), so no test ever reaches the
// real home; an empty path gives the system's folder back.
QString DesktopFolder();
QString DocumentsFolder();
void OverrideDesktopFolder(const QString& path);
void OverrideDocumentsFolder(const QString& path);

}  // namespace Platform
