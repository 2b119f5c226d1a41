#pragma once

#include <QFile>
#include <QString>

namespace Platform {

// Opens a file for writing without following a symbolic link in its last component:
// a link there makes the open fail. Creates the file when missing (mode 0644 less the
// umask); with truncate, an existing file loses its content. On failure returns false
// and sets errorText.
bool OpenForWritingNoFollow(QFile& file, const QString& path, bool truncate, QString* errorText);

// True when the path itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const QString& path);

}  // namespace Platform
