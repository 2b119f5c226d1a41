/*
 * Hands attribute changes and folder refreshes to an installed recorder and otherwise drops them,
 * so on this platform only a recorder ever sees them.
 */
#include "platform/fileattributes.h"

namespace Platform {

namespace {
// A function-local static is built on first use, so the recorder exists whatever order the
// program's statics start in.
FileAttributes::Recorder& recorder() {
    static FileAttributes::Recorder instance;
    return instance;
}
}  // namespace

void FileAttributes::Set(const QString& path, quint32 attributes) {
    if (recorder()) {
        recorder()(Call::SetAttributes, path, attributes);
    }
}

void FileAttributes::NotifyFolderChanged(const QString& folderPath) {
    if (recorder()) {
        recorder()(Call::NotifyFolderChanged, folderPath, 0);
    }
}

void FileAttributes::SetRecorder(Recorder r) {
    recorder() = std::move(r);
}

}  // namespace Platform
