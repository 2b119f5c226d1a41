#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace UpdateServer {

// One entry of a zip made for a test. Entries the updater must refuse are made as they
// would arrive from a hostile server: names as given, links as links.
struct ZipEntry {
    enum class Kind { File, Folder, SymbolicLink };
    QByteArray name;
    QByteArray content;  // a file's bytes, or a link's target
    Kind kind = Kind::File;
    int permissions = 0644;
};

// Writes a zip archive of the entries, in order; false when it could not be written.
bool WriteZip(const QString& path, const QList<ZipEntry>& entries);

}  // namespace UpdateServer
