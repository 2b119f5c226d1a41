#include "updater/zipshell.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Reads every entry's header; the first refusal, or a damaged archive, is the answer.
QString CheckEntries(const QString& zipPath) {
    ReadArchive reader = OpenZip(zipPath);
    if (!reader) {
        return QStringLiteral("The archive cannot be opened: ") + zipPath;
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            return {};
        }
        if (status < ARCHIVE_WARN) {
            return ArchiveError(reader.get(), QStringLiteral("The archive cannot be read"));
        }
        if (QString refusal = RefusalOf(entry); !refusal.isEmpty()) {
            return QStringLiteral("The archive holds ") + refusal;
        }
        archive_read_data_skip(reader.get());
    }
}

}  // namespace

// One unpacking: the archive read a second time, entry by entry, into the destination.
// The disk writer takes paths relative to the working folder; it is made the destination
// for the moment each entry is written, so the writer's own refusals of absolute paths,
// ".." and links on disk apply on top of the check.
struct ZipShell::Run {
    QString zipPath;
    QString destination;
    bool checked = false;
    ReadArchive reader{nullptr, &archive_read_free};
    archive* writer = nullptr;
    int destinationFd = -1;
    int previousFd = -1;

    ~Run() {
        if (writer) {
            InDestination([this] { archive_write_free(writer); });
        }
        for (const int fd : {destinationFd, previousFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    template <typename Work>
    bool InDestination(Work work) {
        if (::fchdir(destinationFd) != 0) {
            return false;
        }
        work();
        return ::fchdir(previousFd) == 0;
    }

    // Opens everything; the reason of a failure, or empty.
    QString Open() {
        if (QString refusal = CheckEntries(zipPath); !refusal.isEmpty()) {
            return refusal;
        }
        const QFileInfo folder(destination);
        if (!folder.exists() && !QDir().mkdir(destination)) {
            return QStringLiteral("The folder cannot be made: ") + destination;
        }
        destinationFd =
            ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        previousFd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (destinationFd < 0 || previousFd < 0) {
            return QStringLiteral("The folder cannot be opened: ") + destination;
        }
        reader = OpenZip(zipPath);
        if (!reader) {
            return QStringLiteral("The archive cannot be opened: ") + zipPath;
        }
        writer = archive_write_disk_new();
        archive_write_disk_set_options(
            writer, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                        ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
        checked = true;
        return {};
    }

    // Writes the next entry. False at the end; reason is set on a failure.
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
        const bool returned = InDestination([&] {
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

    // Sets the folders' own times and permissions, which the writer keeps for the end.
    QString Close() {
        int status = ARCHIVE_OK;
        const bool returned = InDestination([&] { status = archive_write_close(writer); });
        if (!returned || status < ARCHIVE_WARN) {
            return ArchiveError(writer, QStringLiteral("The unpacked folders cannot be set up"));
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
    if (!mRun->checked) {
        reason = mRun->Open();
    } else if (!mRun->WriteNext(reason) && reason.isEmpty()) {
        reason = mRun->Close();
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
