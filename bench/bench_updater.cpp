// The updater's two heavy jobs beside their bare forms:
// - the MD5 digest of a 256 MB file (read once before, so it comes from the page cache)
//   against QCryptographicHash::addData(QIODevice*) on the same file;
// - unpacking an archive of 5,000 small files and one of 100 MB entry by entry on the event
//   loop (the update window's mode) against a bare libarchive extraction loop.
// Prints the best time of each and their ratio.
//
//     build/bench/bench_updater [rounds]

#include <archive.h>
#include <archive_entry.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

#include "tests/support/updateserver/zipmaker.h"
#include "updater/fileutils.h"
#include "updater/zipshell.h"

namespace {

// Decimal megabytes. The writing loop puts 16 chunks of 16,000,000 bytes, which is exactly
// 256,000,000.
constexpr qint64 kHashedBytes = 256LL * 1000 * 1000;
constexpr int kSmallFiles = 5000;
constexpr qint64 kLargeFileBytes = 100LL * 1000 * 1000;

// prepare runs outside the timed span. Because best starts at 1e300, the first round always
// replaces it. The result is the fastest round in milliseconds.
double BestMs(int rounds, const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Seeded the same way on every call, so equal sizes give equal bytes. The unsigned multiply wraps
// modulo 2^32, and bits 16 to 19 pick one of the 16 letters 'a' to 'p'.
QByteArray Filler(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1103515245 + 12345;
        // Text-like bytes: they compress about as well as a program does.
        bytes[i] = static_cast<char>('a' + (state >> 16) % 16);
    }
    return bytes;
}

// Each entry's path is placed under destination before writing. The disk writer restores times and
// permissions, refuses ".." paths and does not write through symlinks.
void BareExtract(const QString& zip, const QString& destination) {
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive_read_open_filename(reader, QFile::encodeName(zip).constData(), 64 * 1024);
    archive* writer = archive_write_disk_new();
    archive_write_disk_set_options(writer, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                               ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                               ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    archive_entry* entry = nullptr;
    // Stops at the end of the archive or at any status other than ARCHIVE_OK, warnings included.
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        const QByteArray path =
            QFile::encodeName(destination) + '/' + archive_entry_pathname(entry);
        archive_entry_set_pathname(entry, path.constData());
        archive_write_header(writer, entry);
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // Blocks carry their offsets, so holes in sparse entries are written in the right place.
        while (archive_read_data_block(reader, &block, &size, &offset) == ARCHIVE_OK) {
            archive_write_data_block(writer, block, size, offset);
        }
        archive_write_finish_entry(writer);
    }
    archive_write_free(writer);
    archive_read_free(reader);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0 and is raised to 1. Without an argument there are 3
    // rounds.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTextStream out(stdout);
    // The folder and everything written into it are removed when main returns.
    QTemporaryDir folder;

    const QString hashed = folder.filePath(QStringLiteral("hashed.bin"));
    {
        QFile file(hashed);
        file.open(QIODevice::WriteOnly);
        const QByteArray chunk = Filler(16 * 1000 * 1000);
        for (qint64 written = 0; written < kHashedBytes; written += chunk.size()) {
            file.write(chunk);
        }
    }
    (void)Zazi::HashOfFile(hashed);  // into the page cache
    QString ours;
    QString bare;
    const double hashMs = BestMs(
        rounds, [] {}, [&] { ours = Zazi::HashOfFile(hashed); });
    const double bareHashMs = BestMs(
        rounds, [] {},
        [&] {
            QFile file(hashed);
            file.open(QIODevice::ReadOnly);
            QCryptographicHash digest(QCryptographicHash::Md5);
            digest.addData(&file);
            bare = QString::fromLatin1(digest.result().toHex());
        });
    // A ratio above 1 means HashOfFile is slower than the bare call. Differing digests are flagged
    // on the same line.
    out << "HashOfFile of 256 MB: " << hashMs << " ms; QCryptographicHash::addData: " << bareHashMs
        << " ms; ratio " << hashMs / bareHashMs << (ours == bare ? "" : "  (DIGESTS DIFFER)")
        << Qt::endl;
    // Removed before the archive is built, so both large files never sit on disk together.
    QFile::remove(hashed);

    QList<UpdateServer::ZipEntry> entries;
    // Files spread over 50 folders, part0 to part49, with sizes from 200 to 999 bytes. For
    // example, i = 1234 gives part12/file1234.txt of 634 bytes.
    for (int i = 0; i < kSmallFiles; ++i) {
        entries.append({QStringLiteral("app/part%1/file%2.txt").arg(i / 100).arg(i).toLatin1(),
                        Filler(200 + i % 800)});
    }
    entries.append({"app/large.bin", Filler(kLargeFileBytes)});
    const QString zip = folder.filePath(QStringLiteral("update.zip"));
    UpdateServer::WriteZip(zip, entries);
    // Frees the roughly 100 MB of filler once the archive is written.
    entries.clear();

    const QString target = folder.filePath(QStringLiteral("unpacked"));
    // Runs as prepare, so removing the previous round's output is not timed.
    auto clean = [&] { QDir(target).removeRecursively(); };
    bool completed = false;
    // Set by any round that finishes and never cleared, so the report reflects whether at least
    // one round completed.
    const double unpackMs = BestMs(rounds, clean, [&] {
        Zazi::ZipShell shell(1);
        QEventLoop loop;
        // With the loop as context, each round's connections end with that round's loop.
        QObject::connect(&shell, &Zazi::ZipShell::DecompressCompleted, &loop, [&] {
            completed = true;
            loop.quit();
        });
        QObject::connect(&shell, &Zazi::ZipShell::Error, &loop, &QEventLoop::quit);
        shell.Decompress(zip, target);
        loop.exec();
    });
    const double bareUnpackMs = BestMs(
        rounds,
        [&] {
            // Clears the folder and creates it again before each timed extraction.
            clean();
            QDir().mkpath(target);
        },
        [&] { BareExtract(zip, target); });
    out << "Unpacking 5,000 files and one of 100 MB entry by entry: " << unpackMs
        << " ms; bare libarchive loop: " << bareUnpackMs << " ms; ratio " << unpackMs / bareUnpackMs
        << (completed ? "" : "  (UNPACKING FAILED)") << Qt::endl;
    return 0;
}
