/*
 * Writes a zip archive with libarchive from a list of entries, in the given order, keeping each
 * name, permission bits and kind exactly as given. The writer opens the path once, writes a header
 * and, for files, the data of each entry, and is then closed and freed. The result is false if
 * opening, any header, any data write or the close fails.
 */
#include "tests/support/updateserver/zipmaker.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <QFile>

namespace UpdateServer {

bool WriteZip(const QString& path, const QList<ZipEntry>& entries) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    bool ok =
        archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    // After a failed step the remaining entries are skipped, but the writer is still closed below.
    for (const ZipEntry& item : entries) {
        if (!ok) {
            break;
        }
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.constData());
        archive_entry_set_perm(entry, static_cast<mode_t>(item.permissions));
        switch (item.kind) {
            case ZipEntry::Kind::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                // A regular file's size must be in its header before its data is written; folders
                // and links have no data.
                archive_entry_set_size(entry, item.content.size());
                break;
            case ZipEntry::Kind::Folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                break;
            case ZipEntry::Kind::SymbolicLink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                // The link target comes from content; constData is null-terminated.
                archive_entry_set_symlink(entry, item.content.constData());
                break;
        }
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        // An empty file needs no data call.
        if (ok && item.kind == ZipEntry::Kind::File && !item.content.isEmpty()) {
            ok =
                archive_write_data(writer, item.content.constData(),
                                   static_cast<size_t>(item.content.size())) == item.content.size();
        }
        archive_entry_free(entry);
    }
    // The close runs first, so it happens even when ok is already false.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

}  // namespace UpdateServer
