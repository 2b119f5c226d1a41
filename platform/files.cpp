/*
 * Opens files for writing through a raw POSIX descriptor that QFile then takes over, and tests
 * whether a path is itself a symbolic link.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform {

bool OpenForWritingNoFollow(QFile& file, const QString& path, bool truncate, QString* errorText) {
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    if (truncate) {
        flags |= O_TRUNC;
    }
    // O_NOFOLLOW makes the open fail when the last component is a link, and O_CLOEXEC keeps the
    // descriptor out of any child process started later.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0644);
    if (fd < 0) {
        if (errorText) {
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        }
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (errorText) {
            *errorText = file.errorString();
        }
        ::close(fd);
        return false;
    }
    return true;
}

bool IsSymbolicLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace Platform
