#include "updater/zipshell.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include "core/app.h"
#include "core/exceptions.h"

namespace Zazi {

namespace {

constexpr size_t kReadBlockBytes = 64 * 1024;

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;

ReadArchive OpenZip(const QString& path) {
    ReadArchive reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(),
                                   kReadBlockBytes) != ARCHIVE_OK) {
        return ReadArchive(nullptr, &archive_read_free);
    }
    return reader;
}

QString ArchiveError(archive* handle, const QString& fallback) {
    const char* text = handle ? archive_error_string(handle) : nullptr;
    return text ? QString::fromLocal8Bit(text) : fallback;
}

// Why an entry may not be unpacked; empty when it may.
QString RefusalOf(archive_entry* entry) {
    const char* rawName = archive_entry_pathname(entry);
    const QByteArray name(rawName ? rawName : "");
    if (name.isEmpty()) {
        return QStringLiteral("an entry without a name");
    }
    const QString shown = QString::fromUtf8(name);
    if (name.startsWith('/')) {
        return QStringLiteral("an absolute path: ") + shown;
    }
    for (const QByteArray& component : name.split('/')) {
        if (component == "..") {
            return QStringLiteral("a path that leads out of the folder: ") + shown;
        }
    }
    if (archive_entry_hardlink(entry)) {
        return QStringLiteral("a hard link: ") + shown;
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR:
            return {};
        case AE_IFLNK:
            return QStringLiteral("a symbolic link: ") + shown;
        default:
            return QStringLiteral("neither a file nor a folder: ") + shown;
    }
}

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : mFd(fd) {}
    Descriptor(Descriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(std::exchange(other.mFd, -1));
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    void reset(int fd = -1) {
        if (mFd >= 0) {
            ::close(mFd);
        }
        mFd = fd;
    }

private:
    int mFd;
};

// The folder `name` in `parent`; a link there is not followed (invalid, as for no folder).
Descriptor OpenFolderAt(int parent, const QByteArray& name) {
    return Descriptor(
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A folder of the unpacking's own, made readable and writable by this user first: the
// archive may have given it other permissions.
Descriptor OpenOwnFolderAt(int parent, const QByteArray& name) {
    if (::fchmodat(parent, name.constData(), S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
        return Descriptor();
    }
    return OpenFolderAt(parent, name);
}

// The names in the folder, without "." and ".."; nothing when it cannot be listed.
std::optional<QList<QByteArray>> NamesIn(int folder) {
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0) {
            ::close(copy);
        }
        return std::nullopt;
    }
    ::rewinddir(listing);  // the copy shares the position of earlier listings
    QList<QByteArray> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names << name;
        }
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    return complete ? std::optional(names) : std::nullopt;
}

// Deletes the files of the folder and lists its sub-folders.
std::optional<QList<QByteArray>> DeleteFilesIn(int folder) {
    const auto names = NamesIn(folder);
    if (!names) {
        return std::nullopt;
    }
    QList<QByteArray> folders;
    for (const QByteArray& name : *names) {
        struct stat status {};
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::nullopt;
        }
        if (S_ISDIR(status.st_mode)) {
            folders << name;
        } else if (::unlinkat(folder, name.constData(), 0) != 0) {
            return std::nullopt;
        }
    }
    return folders;
}

// Deletes the unpacking's folder `name` of `parent` with everything in it; links go, what
// they point at stays. The walk holds one folder open at a time and climbs back through "..",
// so no depth of folders runs out of descriptors. False when something stayed.
bool DeleteTree(int parent, const QByteArray& name) {
    struct Level {
        QByteArray name;
        QList<QByteArray> folders;  // still to empty
    };
    Descriptor folder = OpenOwnFolderAt(parent, name);
    if (!folder.valid()) {
        return false;
    }
    auto folders = DeleteFilesIn(folder.get());
    if (!folders) {
        return false;
    }
    QList<Level> levels{{name, *folders}};
    for (;;) {
        if (!levels.last().folders.isEmpty()) {
            const QByteArray next = levels.last().folders.takeLast();
            Descriptor inner = OpenOwnFolderAt(folder.get(), next);
            if (!inner.valid()) {
                return false;
            }
            folder = std::move(inner);
            folders = DeleteFilesIn(folder.get());
            if (!folders) {
                return false;
            }
            levels.append({next, *folders});
            continue;
        }
        if (levels.size() == 1) {
            break;
        }
        // Only this user reaches into the unpacking's folder: ".." is where the walk came from.
        Descriptor outer(::openat(folder.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!outer.valid() ||
            ::unlinkat(outer.get(), levels.takeLast().name.constData(), AT_REMOVEDIR) != 0) {
            return false;
        }
        folder = std::move(outer);
    }
    folder.reset();
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

QByteArray DestinationTag(const QByteArray& name) {
    return QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(16) + '-';
}

// The start of the names of the folders in which unpackings into the destination `name`
// work, beside it. Unpackings into another destination in the same folder have their own.
QByteArray StagingPrefix(const QByteArray& name) {
    return ".zazi-unpacking-" + DestinationTag(name);
}

// The start of the name a folder has from its making until it is locked. The clearing of
// what ended processes left passes these over: one of them may belong to a live unpacking
// that has not locked it yet. A process ended in that moment leaves an empty folder, and
// nothing in it.
QByteArray MakingPrefix(const QByteArray& name) {
    return ".zazi-making-" + DestinationTag(name);
}

// Renames `from` to `to` in `parent` unless `to` is there; a plain rename would replace an
// empty folder. Where the rename that refuses cannot be had, the rename is plain: the file
// system cannot refuse to replace (EINVAL), the kernel is too old for the call (ENOSYS), or a
// sandbox's system-call filter turns it away (ENOSYS or EPERM). `to` then holds a random part
// that no other folder has a reason to share. Any other failure is the rename's own.
bool RenameToNew(int parent, const QByteArray& from, const QByteArray& to) {
    if (::renameat2(parent, from.constData(), parent, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM) {
        return false;
    }
    return ::renameat(parent, from.constData(), parent, to.constData()) == 0;
}

// Takes the folder for this unpacking alone: a live unpacking holds the lock on its folder
// until its end, and the system lets go of it when the process ends, however it ends.
bool LockStaging(int folder) {
    return ::flock(folder, LOCK_EX | LOCK_NB) == 0;
}

// Removes what unpackings into the same destination left beside it when they were ended
// part-way (a crash, a power cut, a killed process): their folders that no live unpacking
// holds. Whatever cannot be removed stays for the next unpacking to try again.
void RemoveLeftStaging(int parent, const QByteArray& prefix) {
    const auto names = NamesIn(parent);
    if (!names) {
        return;
    }
    for (const QByteArray& name : *names) {
        if (!name.startsWith(prefix)) {
            continue;
        }
        const Descriptor left = OpenFolderAt(parent, name);
        if (left.valid() && LockStaging(left.get())) {
            DeleteTree(parent, name);
        }
    }
}

// The message with the reason of the last failed system call.
QString SystemError(const QString& what, const QString& path) {
    const int error = errno;
    return what + path + QStringLiteral(" (") + QString::fromLocal8Bit(::strerror(error)) + u')';
}

// Puts every entry of the folder `from` into the folder `to`. What `to` lacks moves in whole;
// a folder there is filled entry by entry; a file or link in the way is replaced (a link
// itself, never what it points at); a folder where a file goes is replaced only when empty.
// With apply false nothing changes and the answer tells whether the move would go through,
// so that a move that cannot finish is refused before anything moved. `shown` is the path of
// `to` in the destination, for the messages.
QString MoveInto(int from, int to, const QString& shown, bool apply) {
    if (!apply && ::faccessat(to, ".", W_OK | X_OK, 0) != 0) {
        return SystemError(QStringLiteral("A folder cannot be written: "), shown);
    }
    const auto names = NamesIn(from);
    if (!names) {
        return SystemError(QStringLiteral("The unpacked entries cannot be listed: "), shown);
    }
    for (const QByteArray& name : *names) {
        const QString path = shown + QFile::decodeName(name);
        struct stat source {};
        struct stat present {};
        if (::fstatat(from, name.constData(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
            return SystemError(QStringLiteral("An unpacked entry cannot be read: "), path);
        }
        const bool there = ::fstatat(to, name.constData(), &present, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there && errno != ENOENT) {
            return SystemError(QStringLiteral("An entry cannot be read: "), path);
        }
        const bool folder = S_ISDIR(source.st_mode);
        if (there && S_ISDIR(present.st_mode)) {
            Descriptor inside = OpenFolderAt(to, name);
            if (!inside.valid()) {
                return SystemError(QStringLiteral("A folder cannot be opened: "), path);
            }
            if (folder) {
                // Its entries leave it; it stays behind with the unpacking's folder.
                Descriptor unpacked = OpenOwnFolderAt(from, name);
                if (!unpacked.valid()) {
                    return SystemError(QStringLiteral("An unpacked folder cannot be opened: "),
                                       path);
                }
                if (QString reason = MoveInto(unpacked.get(), inside.get(), path + u'/', apply);
                    !reason.isEmpty()) {
                    return reason;
                }
                continue;
            }
            const auto inThere = NamesIn(inside.get());
            if (!inThere || !inThere->isEmpty()) {
                return QStringLiteral("A folder stands where the archive puts a file: ") + path;
            }
            if (apply && ::unlinkat(to, name.constData(), AT_REMOVEDIR) != 0) {
                return SystemError(QStringLiteral("A folder cannot be replaced: "), path);
            }
        } else if (there && folder && apply && ::unlinkat(to, name.constData(), 0) != 0) {
            // A folder cannot be renamed over a file or link.
            return SystemError(QStringLiteral("An entry cannot be replaced: "), path);
        }
        if (!apply) {
            continue;
        }
        // A folder that moves to another folder must be writable itself (its ".." changes).
        const bool readOnly = folder && (source.st_mode & S_IWUSR) == 0;
        if (readOnly && ::fchmodat(from, name.constData(), (source.st_mode & 07777) | S_IWUSR,
                                   AT_SYMLINK_NOFOLLOW) != 0) {
            return SystemError(QStringLiteral("An unpacked folder cannot be moved: "), path);
        }
        if (::renameat(from, name.constData(), to, name.constData()) != 0) {
            return SystemError(QStringLiteral("An entry cannot be moved into place: "), path);
        }
        if (readOnly) {
            ::fchmodat(to, name.constData(), source.st_mode & 07777, AT_SYMLINK_NOFOLLOW);
        }
    }
    return {};
}

}  // namespace

// One unpacking: the archive read entry by entry into a folder of its own beside the
// destination, whose entries move into the destination at the end. The disk writer takes
// paths relative to the working folder; it is made that folder for the moment each entry is
// written, so the writer's own refusals of absolute paths, ".." and links on disk apply on
// top of the check of each entry.
struct ZipShell::Run {
    QString zipPath;
    QString destination;
    bool opened = false;
    ReadArchive reader{nullptr, &archive_read_free};
    archive* writer = nullptr;
    Descriptor parentFd;  // the folder that holds the destination and the unpacking folder
    QByteArray destinationName;
    QByteArray stagingName;
    Descriptor stagingFd;
    Descriptor previousFd;

    ~Run() {
        if (writer) {
            InStaging([this] { archive_write_free(writer); });
        }
        stagingFd.reset();
        if (!stagingName.isEmpty()) {
            DeleteTree(parentFd.get(), stagingName);
        }
    }

    template <typename Work>
    bool InStaging(Work work) {
        if (::fchdir(stagingFd.get()) != 0) {
            return false;
        }
        work();
        return ::fchdir(previousFd.get()) == 0;
    }

    // Makes the unpacking's folder, named with `prefix`, and locks it. The folder takes that
    // name only once locked, and the lock follows it through the rename: so the clearing of
    // leftovers finds under that name only folders that a live unpacking holds, or whose
    // process has ended, never one that is yet to be locked. The reason of a failure, or
    // empty.
    QString MakeStaging(const QByteArray& prefix) {
        const QByteArray makingPrefix = MakingPrefix(destinationName);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray random =
                QByteArray::number(QRandomGenerator::system()->generate64(), 36);
            const QByteArray making = makingPrefix + random;
            if (::mkdirat(parentFd.get(), making.constData(), S_IRWXU) != 0) {
                if (errno == EEXIST) {
                    continue;
                }
                break;
            }
            stagingFd = OpenFolderAt(parentFd.get(), making);
            if (!stagingFd.valid() || !LockStaging(stagingFd.get())) {
                stagingFd.reset();
                ::unlinkat(parentFd.get(), making.constData(), AT_REMOVEDIR);
                return QStringLiteral("The folder to unpack into cannot be opened beside ") +
                       destination;
            }
            const QByteArray name = prefix + random;
            if (RenameToNew(parentFd.get(), making, name)) {
                stagingName = name;
                return {};
            }
            const int error = errno;
            stagingFd.reset();
            ::unlinkat(parentFd.get(), making.constData(), AT_REMOVEDIR);
            if (error != EEXIST) {
                errno = error;
                break;
            }
        }
        return SystemError(QStringLiteral("No folder to unpack into can be made beside "),
                           destination);
    }

    // Opens everything; the reason of a failure, or empty.
    QString Open() {
        reader = OpenZip(zipPath);
        if (!reader) {
            return QStringLiteral("The archive cannot be opened: ") + zipPath;
        }
        const QFileInfo given(destination);
        if (given.exists() && !given.isDir()) {
            return QStringLiteral("The folder cannot be opened: ") + destination;
        }
        // Beside the folder itself, so that its entries move on one file system.
        const QFileInfo placed(given.exists() ? given.canonicalFilePath()
                                              : QDir::cleanPath(given.absoluteFilePath()));
        destinationName = QFile::encodeName(placed.fileName());
        parentFd.reset(::open(QFile::encodeName(placed.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (destinationName.isEmpty() || !parentFd.valid()) {
            return QStringLiteral("The folder cannot be made: ") + destination;
        }
        const QByteArray prefix = StagingPrefix(destinationName);
        RemoveLeftStaging(parentFd.get(), prefix);
        if (QString reason = MakeStaging(prefix); !reason.isEmpty()) {
            return reason;
        }
        previousFd.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (::fchmod(stagingFd.get(), S_IRWXU) != 0 || !previousFd.valid()) {
            return QStringLiteral("The folder to unpack into cannot be opened beside ") +
                   destination;
        }
        writer = archive_write_disk_new();
        archive_write_disk_set_options(
            writer, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                        ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
        opened = true;
        return {};
    }

    // Unpacks the next entry. False at the end; reason is set on a failure.
    bool WriteNext(QString& reason) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            return false;
        }
        if (status < ARCHIVE_WARN) {
            reason = ArchiveError(reader.get(), QStringLiteral("The archive cannot be read"));
            return false;
        }
        if (reason = RefusalOf(entry); !reason.isEmpty()) {
            reason = QStringLiteral("The archive holds ") + reason;
            return false;
        }
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        bool written = false;
        const bool returned = InStaging([&] {
            if (archive_write_header(writer, entry) < ARCHIVE_WARN) {
                return;
            }
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int read = ARCHIVE_OK;
            while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) ==
                   ARCHIVE_OK) {
                if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
                    return;
                }
            }
            written = read == ARCHIVE_EOF && archive_write_finish_entry(writer) >= ARCHIVE_WARN;
        });
        if (!returned) {
            reason = QStringLiteral("The working folder cannot be restored");
            return false;
        }
        if (!written) {
            reason = ArchiveError(writer, QStringLiteral("An entry cannot be written"));
            return false;
        }
        return true;
    }

    // Sets the unpacked folders' own times and permissions, which the writer keeps for the
    // end, and moves everything into the destination, made when missing.
    QString MoveIntoPlace() {
        int status = ARCHIVE_OK;
        const bool returned = InStaging([&] { status = archive_write_close(writer); });
        if (!returned || status < ARCHIVE_WARN) {
            return ArchiveError(writer, QStringLiteral("The unpacked folders cannot be set up"));
        }
        // An entry "./" may have given the folder of its own other permissions.
        if (::fchmod(stagingFd.get(), S_IRWXU) != 0) {
            return SystemError(QStringLiteral("The unpacked entries cannot be moved to "),
                               destination);
        }
        Descriptor target = OpenFolderAt(parentFd.get(), destinationName);
        const bool made = !target.valid() && errno == ENOENT &&
                          ::mkdirat(parentFd.get(), destinationName.constData(), 0777) == 0;
        if (made) {
            target = OpenFolderAt(parentFd.get(), destinationName);
        }
        if (!target.valid()) {
            return SystemError(QStringLiteral("The folder cannot be made: "), destination);
        }
        for (const bool apply : {false, true}) {
            if (QString reason = MoveInto(stagingFd.get(), target.get(), QString(), apply);
                !reason.isEmpty()) {
                if (made) {  // goes only while empty
                    ::unlinkat(parentFd.get(), destinationName.constData(), AT_REMOVEDIR);
                }
                return reason;
            }
        }
        return {};
    }
};

ZipShell::ZipShell(int executeMode, QObject* parent) : QObject(parent), ExecuteMode(executeMode) {}

ZipShell::~ZipShell() = default;

void ZipShell::debugBox(const QString& text) const {
    if (App* app = App::instance(); app && app->zaziDebug) {
        app->ShowAlert(Corvel::AlertType::Info, text);
    }
}

void ZipShell::Decompress(const QString& zipFile, const QString& toFolder) {
    QString destination = toFolder;
    if (destination.isEmpty()) {
        debugBox(QStringLiteral("tofolder is nil"));
        if (zipFile.isEmpty()) {
            throw Corvel::NilObjectException(QStringLiteral("No archive to unpack"));
        }
        destination = QFileInfo(zipFile).absolutePath();
    }
    mRun.reset();
    ResultFolderItem = destination;
    ZipFile = zipFile;
    if (ExecuteMode != 0) {
        mCurrentOperation = Operation::Decompressing;
    }
    debugBox(QStringLiteral("Decompress -> unzip toFolder = ") + destination);

    mRun = std::make_unique<Run>();
    mRun->zipPath = zipFile;
    mRun->destination = destination;
    if (ExecuteMode == 0) {
        while (mRun) {
            step();
        }
        return;
    }
    QTimer::singleShot(0, this, &ZipShell::step);
}

void ZipShell::step() {
    if (!mRun) {
        return;  // closed meanwhile
    }
    QString reason;
    if (!mRun->opened) {
        reason = mRun->Open();
    } else if (!mRun->WriteNext(reason) && reason.isEmpty()) {
        reason = mRun->MoveIntoPlace();
        if (reason.isEmpty()) {
            finish();
            return;
        }
    }
    if (!reason.isEmpty()) {
        failRun(reason);
        return;
    }
    if (ExecuteMode != 0) {
        QTimer::singleShot(0, this, &ZipShell::step);
    }
}

void ZipShell::finish() {
    mRun.reset();
    const Operation awaited = mCurrentOperation;
    try {
        if (awaited == Operation::Compressing) {
            emit CompressCompleted(ResultFolderItem);
        } else if (awaited == Operation::Decompressing) {
            emit DecompressCompleted(ZipFile, ResultFolderItem);
        }
    } catch (const Corvel::RuntimeException& error) {
        debugBox(QStringLiteral("Unzip Exception ") + error.Reason() + error.Message() +
                 QStringLiteral("\n") + error.Stack().join(u'\n'));
        emit Error();
        return;
    } catch (const std::exception& error) {
        debugBox(QStringLiteral("Unzip Exception ") + QString::fromLocal8Bit(error.what()));
        emit Error();
        return;
    }
    ResultFolderItem.clear();
    ZipFile.clear();
    mCurrentOperation = Operation::Idle;
}

void ZipShell::failRun(const QString& reason) {
    mRun.reset();
    debugBox(QStringLiteral("Unzip Exception ") + reason);
    emit Error();
}

void ZipShell::Close() {
    if (!mRun) {
        return;
    }
    mRun.reset();
    ResultFolderItem.clear();
    ZipFile.clear();
    mCurrentOperation = Operation::Idle;
}

void ZipShell::Compress(const QString& source, const QString& toFile) {
    const QFileInfo sourceInfo(source);
    const QString archiveName = sourceInfo.fileName() + QStringLiteral(".zip");
    if (toFile.isEmpty()) {
        ResultFolderItem = QDir(sourceInfo.absolutePath()).filePath(archiveName);
    } else if (QFileInfo(toFile).isDir()) {
        ResultFolderItem = QDir(toFile).filePath(archiveName);
    } else {
        ResultFolderItem = toFile;
    }
}

QString ZipShell::ContentsOf(const QString&) const {
    return {};
}

}  // namespace Zazi
