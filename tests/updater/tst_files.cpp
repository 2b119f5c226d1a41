/*
 * Tests the updater's file helpers (recursive deletion, removal of .DS_Store files, private
 * temporary folders, MD5 file hashes) and ZipShell's unpacking of update archives. Archives are
 * built from ZipEntry lists by UpdateServer::WriteZip, or byte by byte in ZipHidingAnEntry. They
 * are unpacked into subfolders of one temporary root and judged afterwards by listing folders with
 * Listing and Names. ZipShell runs in mode 0, where the work happens inside Decompress, or in mode
 * 1, where it moves one entry per event-loop turn and reports through DecompressCompleted or
 * Error. Several tests start a helper program that leaves or holds an unpacking folder from
 * another process.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/exceptions.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"
#include "tests/support/updateserver/zipmaker.h"
#include "updater/fileutils.h"
#include "updater/zipshell.h"

using UpdateServer::ZipEntry;
using Zazi::ZipShell;

namespace {

// Every path below the folder, relative, sorted; folders end in "/".
QStringList Listing(const QString& folder) {
    QStringList paths;
    const QDir root(folder);
    // Recursive lambda held in a std::function so that it can call itself. It writes into paths,
    // and every entry is made relative to the one root whatever depth it sits at.
    std::function<void(const QString&)> walk = [&](const QString& path) {
        for (const QFileInfo& entry : QDir(path).entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            // isDir follows symbolic links, so a link to a folder would otherwise get a "/" and be
            // walked into. Here it is listed as a plain entry, which lets tests see that the link
            // itself is gone or kept.
            const bool folderEntry = entry.isDir() && !entry.isSymLink();
            paths << root.relativeFilePath(entry.filePath()) +
                         QLatin1String(folderEntry ? "/" : "");
            if (folderEntry) {
                walk(entry.filePath());
            }
        }
    };
    walk(folder);
    // Sorting makes the comparison with a literal list independent of the order the file system
    // returns.
    paths.sort();
    return paths;
}

// Shared data columns for tests that run once per ZipShell mode: 0 unpacks inside Decompress, 1
// unpacks entry by entry.
void AddModes() {
    QTest::addColumn<int>("mode");
    QTest::newRow("inside Decompress") << 0;
    QTest::newRow("entry by entry") << 1;
}

// The names directly in the folder, hidden ones too, sorted.
QStringList Names(const QString& folder) {
    // Unlike Listing, this does not descend, so it shows what was left directly beside a
    // destination, such as a stray unpacking folder.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Bitwise form of the standard reflected CRC-32 used by zip, needed because the hand-built archive
// must carry correct checksums.
quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is XORed in only on odd values, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A zip of local headers only, as a stream is written: a deflated "good.txt" whose sizes
// follow its data in a descriptor, then a stored "../escape.txt". The first header claims a
// compressed size that runs to the end of the second entry, so a reader that skips by that
// size never sees "../escape.txt"; one that inflates the data finds it.
QByteArray ZipHidingAnEntry() {
    QByteArray zip;
    // Appends value in little-endian order, as the zip format stores numbers; for example, value
    // 20 with bytes 2 appends 0x14 then 0x00.
    const auto number = [&zip](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            zip.append(static_cast<char>(value >> (8 * i)));
        }
    };
    // Writes the 30 fixed bytes of a local file header (4 signature, 2+2+2+2+2, 4+4+4, 2+2) and
    // then the name.
    const auto localHeader = [&](quint16 flags, quint16 method, quint32 crc, quint32 packed,
                                 quint32 size, const QByteArray& name) {
        zip.append("PK\x03\x04", 4);
        number(20, 2);      // version needed
        number(flags, 2);   // 8: sizes in a descriptor after the data
        number(method, 2);  // 8 deflated, 0 stored
        number(0, 2);       // time
        number(0x5821, 2);  // date: 2024-01-01
        number(crc, 4);
        number(packed, 4);
        number(size, 4);
        number(name.size(), 2);
        number(0, 2);  // no extra field
        zip.append(name);
    };
    const QByteArray good = "good";
    // One final stored deflate block: its length, the length's complement, the bytes.
    QByteArray deflated("\x01", 1);
    const auto length = static_cast<quint16>(good.size());
    // For "good" the length is 4, appended as 04 00, and its complement 0xFFFB as FB FF, giving 1
    // + 4 + 4 = 9 bytes of deflated data.
    for (const quint16 half : {length, static_cast<quint16>(~length)}) {
        deflated.append(static_cast<char>(half & 0xFF)).append(static_cast<char>(half >> 8));
    }
    deflated.append(good);
    const QByteArray escapeName = "../escape.txt";
    const QByteArray escape = "x";
    // The claimed size is 9 deflated bytes + 16 for the descriptor (signature, CRC, two sizes) +
    // 30 for the second local header + 13 name bytes + 1 data byte = 69. It reaches exactly to the
    // end of the escape entry.
    const quint32 claimed = deflated.size() + 16 + 30 + escapeName.size() + escape.size();

    // With flag 8 the header's CRC and uncompressed size are left as 0, since the true values
    // follow in the descriptor; only the packed size carries the misleading 69.
    localHeader(0x0008, 8, 0, claimed, 0, "good.txt");
    zip.append(deflated);
    // Data descriptor with the true CRC and sizes (9 packed, 4 unpacked), where a reader that
    // inflated the data resumes.
    zip.append("PK\x07\x08", 4);
    number(Crc32(good), 4);
    number(deflated.size(), 4);
    number(good.size(), 4);
    // Stored entry with its sizes in the header, so both kinds of reader can read it once they
    // reach it.
    localHeader(0, 0, Crc32(escape), escape.size(), escape.size(), escapeName);
    zip.append(escape);
    // Where a skip by the claimed size lands: a central directory's first entry, read as the
    // end of the entries.
    zip.append("PK\x01\x02", 4);
    return zip;
}

QList<ZipEntry> GoodArchive() {
    // The folder entry comes first; the executable's 06755 adds set-user-ID and set-group-ID bits
    // to 0755, which unpack checks are dropped.
    return {{"corvel/", {}, ZipEntry::Kind::Folder, 0755},
            {"corvel/corvel", "#!/bin/sh\n", ZipEntry::Kind::File, 06755},
            {"corvel/lib/libx.so", "elf", ZipEntry::Kind::File, 0644},
            {"corvel/readme.txt", "hello", ZipEntry::Kind::File, 0644}};
}

}  // namespace

// The updater's file utilities and the unpacking of update archives.
class TestFiles : public QObject {
    Q_OBJECT

private:
    // Every test works under its own subfolder name of this one temporary root, so tests do not
    // see each other's files; the whole root goes when the test object is destroyed.
    QTemporaryDir mRoot;

    QString path(const QString& name) const { return mRoot.filePath(name); }

private slots:
    void deleteRecursive() {
        const QString tree = path(QStringLiteral("tree"));
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/a/b/c")));
        QVERIFY(TestSupport::WriteFile(tree + QStringLiteral("/a/b/c/deep"), "x"));
        QVERIFY(TestSupport::WriteFile(tree + QStringLiteral("/top"), "x"));
        const QString outside = path(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(TestSupport::WriteFile(outside + QStringLiteral("/kept"), "x"));
        // A link inside the tree that points out of it; the deletion must remove the link without
        // descending through it.
        QVERIFY(QFile::link(outside, tree + QStringLiteral("/a/link")));
        Zazi::DeleteRecursive(tree);
        QVERIFY(!QFileInfo::exists(tree));
        // The link went, not what it pointed at.
        QCOMPARE(Listing(outside), QStringList{QStringLiteral("kept")});

        // An empty path and a missing path are both accepted without any effect or exception.
        Zazi::DeleteRecursive(QString());
        Zazi::DeleteRecursive(path(QStringLiteral("missing")));
        const QString locked = path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        // The folder keeps owner read and execute but loses write permission. The checks below
        // show that DeleteRecursive leaves it in place, though it is empty and its parent is
        // writable.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Zazi::DeleteRecursive(locked);
        if (::geteuid() != 0) {  // root may write anywhere
            QVERIFY(QFileInfo::exists(locked));
        }
        // Write permission is restored so the temporary root can be removed when the test object
        // goes.
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void deleteDSStore() {
        const QString tree = path(QStringLiteral("ds"));
        // This makes a folder named ".DS_Store", so the test can show that only files of that name
        // are removed.
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/a/b/.DS_Store")));
        for (const char* name :
             {"/.DS_Store", "/a/.ds_store", "/a/b/.DS_Store/.DS_STORE", "/a/keep"}) {
            QVERIFY(TestSupport::WriteFile(tree + QString::fromLatin1(name), "x"));
        }
        Zazi::DeleteDSStoreRecursive(tree);
        // The expected list shows the match ignores case (".ds_store" and ".DS_STORE" went),
        // removes only files, and still searches inside a folder that bears the name.
        QCOMPARE(Listing(tree), (QStringList{"a/", "a/b/", "a/b/.DS_Store/", "a/keep"}));
        Zazi::DeleteDSStoreRecursive(QString());
    }

    void temporaryFolders() {
        const QString first = Zazi::GetTemporaryFolder();
        const QString second = Zazi::GetTemporaryFolder();
        // Each call yields a fresh folder, not one shared path.
        QVERIFY(first != second);
        for (const QString& folder : {first, second}) {
            QVERIFY(QFileInfo(folder).isDir());
            QVERIFY(QDir(folder).isEmpty());
            // 0x0077 masks the group and other permission bits of QFileDevice::Permissions, so the
            // folder must be open to its owner alone.
            QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
            // These folders are not under the temporary root, so the test removes both once it has
            // checked them.
            QVERIFY(QDir(folder).removeRecursively());
        }
    }

    void hashes_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("small") << QByteArray("hello");
        // Content large enough that the file cannot be read in one small piece, so the hash must
        // cover every piece in order.
        QTest::newRow("three pieces") << QByteArray(2500000, 'q');
    }
    void hashes() {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("hashed"));
        QVERIFY(TestSupport::WriteFile(file, content));
        // HashOfFile is expected to give the lowercase hex MD5 of the file's bytes, the same form
        // toHex produces.
        QCOMPARE(Zazi::HashOfFile(file),
                 QString::fromLatin1(
                     QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    }

    void hashOfNothing() {
        QCOMPARE(Zazi::HashOfFile(QString()), QString());
        QCOMPARE(Zazi::HashOfFile(path(QStringLiteral("missing"))), QString());
        // A folder, like an empty or missing path, yields an empty string rather than a hash.
        QCOMPARE(Zazi::HashOfFile(mRoot.path()), QString());
        const QString unreadable = path(QStringLiteral("unreadable"));
        QVERIFY(TestSupport::WriteFile(unreadable, "x"));
        // Leaving only write permission makes the file unreadable to its owner; the check is
        // skipped as root, which reads regardless.
        QVERIFY(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
        if (::geteuid() != 0) {
            QCOMPARE(Zazi::HashOfFile(unreadable), QString());
        }
    }

    void unpack_data() { AddModes(); }
    void unpack() {
        QFETCH(int, mode);
        const QString zip = path(QStringLiteral("good%1.zip").arg(mode));
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        const QString destination = path(QStringLiteral("unpacked%1").arg(mode));
        // Pre-existing content shows that unpacking merges into the destination: readme.txt is
        // overwritten with the archive's "hello", and "other" survives.
        QVERIFY(QDir().mkpath(destination + QStringLiteral("/corvel")));
        QVERIFY(TestSupport::WriteFile(destination + QStringLiteral("/corvel/readme.txt"), "old"));
        QVERIFY(TestSupport::WriteFile(destination + QStringLiteral("/other"), "stays"));

        ZipShell shell(mode);
        QSignalSpy completed(&shell, &ZipShell::DecompressCompleted);
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(zip, destination);
        // In mode 1 the work is still pending when Decompress returns; the completion signal then
        // carries the archive and the destination as its two arguments.
        if (mode == 1) {
            QVERIFY(shell.IsRunning());
            QCOMPARE(shell.CurrentOperation(), ZipShell::Operation::Decompressing);
            QCOMPARE(completed.count(), 0);  // reports after Decompress returned
            QVERIFY(completed.wait());
            QCOMPARE(completed.constFirst().at(0).toString(), zip);
            QCOMPARE(completed.constFirst().at(1).toString(), destination);
        } else {
            // In mode 0 no completion signal is seen once Decompress has returned.
            QCOMPARE(completed.count(), 0);
        }
        QCOMPARE(failed.count(), 0);
        QVERIFY(!shell.IsRunning());
        // After success both the result item and the archive path are cleared, unlike the
        // handler-failure path further down.
        QCOMPARE(shell.ResultFolderItem, QString());
        QCOMPARE(shell.ZipFile, QString());
        QCOMPARE(Listing(destination),
                 (QStringList{"corvel/", "corvel/corvel", "corvel/lib/", "corvel/lib/libx.so",
                              "corvel/readme.txt", "other"}));
        QCOMPARE(TestSupport::ReadFile(destination + QStringLiteral("/corvel/readme.txt")),
                 QByteArray("hello"));
        // Permission bits are kept, set-ID bits are not.
        QCOMPARE(QFileInfo(destination + QStringLiteral("/corvel/corvel")).permissions() &
                     QFileDevice::ExeOwner,
                 QFileDevice::ExeOwner);
        struct stat status {};
        QCOMPARE(
            ::stat(QFile::encodeName(destination + QStringLiteral("/corvel/corvel")).constData(),
                   &status),
            0);
        // stat is used because QFileDevice::Permissions has no set-ID bits, so only the raw mode
        // shows that they were stripped.
        QCOMPARE(status.st_mode & (S_ISUID | S_ISGID), 0u);
    }

    void unpackBesideTheArchive() {
        const QString folder = path(QStringLiteral("beside"));
        QVERIFY(QDir().mkpath(folder));
        const QString zip = folder + QStringLiteral("/u.zip");
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        ZipShell shell(1);
        QSignalSpy completed(&shell, &ZipShell::DecompressCompleted);
        // An empty destination makes the shell unpack into the folder that holds the archive, as
        // the completion signal's second argument confirms.
        shell.Decompress(zip, QString());
        QVERIFY(completed.wait());
        QCOMPARE(completed.constFirst().at(1).toString(), folder);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/corvel/readme.txt")));
    }

    void closeStopsBetweenEntries() {
        const QString zip = path(QStringLiteral("closed.zip"));
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        ZipShell shell(1);
        QSignalSpy completed(&shell, &ZipShell::DecompressCompleted);
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(zip, path(QStringLiteral("closed")));
        // Close right after Decompress stops before the first entry's turn, so no signal arrives
        // later and the operation returns to Idle.
        shell.Close();
        QVERIFY(!shell.IsRunning());
        QCoreApplication::processEvents();
        QCOMPARE(completed.count() + failed.count(), 0);
        QCOMPARE(shell.CurrentOperation(), ZipShell::Operation::Idle);
    }

    void hostileArchives_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        const ZipEntry fine{"fine.txt", "x"};
        QTest::newRow("absolute") << QList<ZipEntry>{fine, {"/tmp/zazi-evil", "x"}};
        QTest::newRow("dot dot") << QList<ZipEntry>{fine, {"../evil", "x"}};
        QTest::newRow("dot dot inside") << QList<ZipEntry>{fine, {"a/../../evil", "x"}};
        QTest::newRow("symbolic link")
            << QList<ZipEntry>{fine, {"link", "/etc", ZipEntry::Kind::SymbolicLink}};
    }
    void hostileArchives() {
        QFETCH(QList<ZipEntry>, entries);
        const QString zip = path(QStringLiteral("hostile.zip"));
        // Every row writes the same archive name, so the previous row's file is removed first.
        QFile::remove(zip);
        QVERIFY(UpdateServer::WriteZip(zip, entries));
        // The snapshot is taken after the archive is written, so any new entry in the root, such
        // as a created destination, counts as a leak.
        const QStringList before = Names(mRoot.path());
        for (const int mode : {0, 1}) {
            const QString destination = path(QStringLiteral("hostile%1").arg(mode));
            ZipShell shell(mode);
            QSignalSpy completed(&shell, &ZipShell::DecompressCompleted);
            QSignalSpy failed(&shell, &ZipShell::Error);
            shell.Decompress(zip, destination);
            // QTRY_COMPARE waits on the event loop, which covers mode 1, where the error comes
            // later; mode 0 passes at once.
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(completed.count(), 0);
            // A refused archive leaves no destination behind, not even an empty one.
            QVERIFY(!QFileInfo::exists(destination));
            QCOMPARE(Names(mRoot.path()), before);  // nothing beside it either
        }
        // The escaping entries must not have landed at their absolute or parent-relative targets.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/zazi-evil")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("evil"))));
    }

    // A refused archive whose folders nest deeper than the process may hold folders open at
    // once: what was unpacked of it still goes.
    void aDeepTreeGoesWhole() {
        const QString folder = path(QStringLiteral("deep"));
        QVERIFY(QDir().mkpath(folder));
        const QString zip = folder + QStringLiteral("/deep.zip");
        // 300 nested "d/" folders, followed by an escaping entry that makes the archive refused
        // after the deep tree has been written.
        QVERIFY(UpdateServer::WriteZip(
            zip, {{QByteArray("d/").repeated(300) + "deep.txt", "x"}, {"../evil", "x"}}));
        // The saved open-file limit is restored by the destructor on every exit from the test,
        // including an early return from a failed check.
        struct Limit {
            rlimit saved{};
            Limit() { ::getrlimit(RLIMIT_NOFILE, &saved); }
            ~Limit() { ::setrlimit(RLIMIT_NOFILE, &saved); }
        } limit;
        rlimit low = limit.saved;
        // A soft limit of 200 open files is below the 300 folder levels, so cleanup cannot keep
        // one descriptor open per level.
        low.rlim_cur = 200;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        ZipShell shell;
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(zip, folder + QStringLiteral("/out"));
        // The default shell reports the error within Decompress, so no waiting is needed.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(Names(folder), QStringList{QStringLiteral("deep.zip")});
    }

    // The check holds whatever sizes the archive's headers claim.
    void anEntryHiddenBehindAClaimedSize_data() { AddModes(); }
    void anEntryHiddenBehindAClaimedSize() {
        QFETCH(int, mode);
        const QString folder = path(QStringLiteral("hiding%1").arg(mode));
        QVERIFY(QDir().mkpath(folder));
        const QString zip = folder + QStringLiteral("/hiding.zip");
        QVERIFY(TestSupport::WriteFile(zip, ZipHidingAnEntry()));
        ZipShell shell(mode);
        QSignalSpy completed(&shell, &ZipShell::DecompressCompleted);
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(zip, folder + QStringLiteral("/out"));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(completed.count(), 0);
        QVERIFY(!shell.IsRunning());
        // Only the archive remains: no "out" folder and no unpacking folder beside it.
        QCOMPARE(Listing(folder), QStringList{QStringLiteral("hiding.zip")});
    }

    // An unpacking cut off midway leaves nothing beside the destination; until the end, what
    // it unpacked is readable by this user alone.
    void cutOffMidway_data() {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("Close") << false;
        QTest::newRow("destruction") << true;
    }
    void cutOffMidway() {
        QFETCH(bool, destroyed);
        const QString folder = path(QStringLiteral("midway%1").arg(destroyed));
        QVERIFY(QDir().mkpath(folder));
        const QString zip = folder + QStringLiteral("/u.zip");
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        auto shell = std::make_unique<ZipShell>(1);
        QSignalSpy completed(shell.get(), &ZipShell::DecompressCompleted);
        QSignalSpy failed(shell.get(), &ZipShell::Error);
        shell->Decompress(zip, folder + QStringLiteral("/out"));
        // One turn of the event loop per entry: turn until the executable is out.
        const auto unpacked = [&] {
            // Listing names the unpacking folder as a prefix, so the pattern matches the
            // executable under whatever name that folder has.
            return Listing(folder).filter(QRegularExpression(QStringLiteral("/corvel/corvel$")));
        };
        // At most ten turns, so a shell that never makes progress fails the check below instead of
        // hanging the test.
        for (int turn = 0; turn < 10 && unpacked().isEmpty(); ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(unpacked().size(), 1);
        QVERIFY(shell->IsRunning());
        const QStringList names = Names(folder);
        // The destination "out" does not exist yet; entries go into a separate folder beside it
        // first.
        QCOMPARE(names.size(), 2);  // the archive and the unpacking's own folder
        for (const QString& name : names) {
            if (name != QStringLiteral("u.zip")) {
                // That folder shows no group or other bits, as the 0x0077 mask in temporaryFolders
                // checks.
                QCOMPARE(QFileInfo(folder + u'/' + name).permissions() & 0x0077,
                         QFileDevice::Permissions());
            }
        }
        if (destroyed) {
            // Destroying the shell must clean up as Close does; the spies cannot be checked after
            // this, since their sender is gone.
            shell.reset();
        } else {
            shell->Close();
            QCoreApplication::processEvents();
            QCOMPARE(completed.count() + failed.count(), 0);
        }
        QCOMPARE(Names(folder), QStringList{QStringLiteral("u.zip")});
    }

    // A process ended part-way leaves its unpacking's folder behind; the next unpacking into
    // the same destination removes it, but not a folder that a live unpacking holds nor one
    // of an unpacking into another destination.
    void endedProcessLeavesNothingForGood() {
        const QString folder = path(QStringLiteral("ended"));
        QVERIFY(QDir().mkpath(folder));
        const QString zip = folder + QStringLiteral("/u.zip");
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        const QString out = folder + QStringLiteral("/out");
        const QString other = folder + QStringLiteral("/other");
        const auto staging = [&] {
            // Unpacking folders are recognised by their ".zazi-unpacking-" name prefix in the
            // destination's parent.
            return Names(folder).filter(QRegularExpression(QStringLiteral("^\\.zazi-unpacking-")));
        };
        for (const QString& destination : {out, other}) {
            QProcess child;
            // The helper program prints "unpacking" once it is under way; killing it then leaves
            // its folder behind, once for each destination.
            child.start(QStringLiteral(UNPACK_CHILD_PROGRAM), {zip, destination});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead());
            QCOMPARE(child.readAll().trimmed(), QByteArray("unpacking"));
            child.kill();
            QVERIFY(child.waitForFinished());
        }
        const QStringList left = staging();
        QCOMPARE(left.size(), 2);

        ZipShell live(1);
        live.Decompress(zip, out);
        // The one left behind by an unpacking into the same destination goes as it starts.
        // One turn of the event loop per step: turn until it has started, not to its end.
        for (int turn = 0; turn < 10 && staging() == left; ++turn) {
            QCoreApplication::processEvents();
        }
        QVERIFY(live.IsRunning());
        QCOMPARE(staging().size(), 2);
        // Still two folders, but a different pair: the leftover for "out" is gone, and live's own
        // folder has joined the leftover for "other".
        QVERIFY(staging() != left);
        const QStringList withLive = staging();

        ZipShell next;
        QSignalSpy failed(&next, &ZipShell::Error);
        // The default shell finishes within Decompress. It must neither remove live's folder nor
        // the leftover for "other", which is for another destination.
        next.Decompress(zip, out);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(staging(), withLive);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/corvel/readme.txt")));

        live.Close();
        // Close removed live's folder; unpacking into "other" now removes that destination's
        // leftover, so none remain.
        next.Decompress(zip, other);
        QCOMPARE(staging(), QStringList());
        QVERIFY(QFileInfo::exists(other + QStringLiteral("/corvel/readme.txt")));
    }

    // An unpacking that has made its folder but not yet taken it is no ended process: another
    // unpacking into the same destination that starts at that moment leaves the folder alone,
    // and both go through.
    void aFolderJustMadeIsNoLeftover() {
        const QString folder = path(QStringLiteral("just made"));
        QVERIFY(QDir().mkpath(folder));
        const QString zip = folder + QStringLiteral("/u.zip");
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        const QString out = folder + QStringLiteral("/out");
        QProcess held;
        // With "hold", the helper program makes its folder, prints "made " and the folder's name,
        // then waits for its input to close before going on.
        held.start(QStringLiteral(UNPACK_CHILD_PROGRAM), {zip, out, QStringLiteral("hold")});
        QVERIFY(held.waitForStarted());
        // The line may arrive in parts, so the loop reads until a whole line is buffered.
        while (!held.canReadLine()) {
            QVERIFY(held.waitForReadyRead());
        }
        const QByteArray line = held.readLine().trimmed();
        QVERIFY2(line.startsWith("made "), line.constData());
        // mid(5) skips the five characters of "made ", leaving the name relative to the folder.
        const QString made = folder + u'/' + QFile::decodeName(line.mid(5));
        QVERIFY(QFileInfo(made).isDir());

        ZipShell next;
        QSignalSpy failed(&next, &ZipShell::Error);
        next.Decompress(zip, out);
        QCOMPARE(failed.count(), 0);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/corvel/readme.txt")));
        QVERIFY(QFileInfo(made).isDir());

        // Closing the helper's input lets it go on; it must finish normally and take its folder as
        // the destination, leaving only "out" and the archive.
        held.closeWriteChannel();
        QVERIFY(held.waitForFinished());
        QCOMPARE(held.exitStatus(), QProcess::NormalExit);
        QCOMPARE(held.exitCode(), 0);
        QCOMPARE(Names(folder), (QStringList{"out", "u.zip"}));
    }

    // Where the rename that refuses to replace is missing (an older kernel, a sandbox's
    // system-call filter) or the file system cannot refuse, the unpacking's folder takes its
    // name through a plain rename; any other failure of that rename refuses the unpacking.
    void renamingTheUnpackingFolder_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("unpacks");
        QTest::newRow("no such call") << ENOSYS << true;
        QTest::newRow("call filtered") << EPERM << true;
        QTest::newRow("file system cannot refuse") << EINVAL << true;
        QTest::newRow("input/output error") << EIO << false;
    }
    void renamingTheUnpackingFolder() {
        QFETCH(int, error);
        QFETCH(bool, unpacks);
        const QString folder = path(QStringLiteral("renamed %1").arg(error));
        const QString out = folder + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(out));
        QVERIFY(TestSupport::WriteFile(out + QStringLiteral("/other"), "stays"));
        const QString zip = folder + QStringLiteral("/u.zip");
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));

        QProcess child;
        // The third argument tells the helper which error number the rename should fail with; exit
        // code 0 means it unpacked, 1 that it refused.
        child.start(QStringLiteral(UNPACK_CHILD_PROGRAM),
                    {zip, out, QStringLiteral("renameat2=%1").arg(error)});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), unpacks ? 0 : 1);
        // In both outcomes no unpacking folder is left beside the destination.
        QCOMPARE(Names(folder), (QStringList{"out", "u.zip"}));
        QCOMPARE(Listing(out),
                 unpacks ? (QStringList{"corvel/", "corvel/corvel", "corvel/lib/",
                                        "corvel/lib/libx.so", "corvel/readme.txt", "other"})
                         : QStringList{QStringLiteral("other")});
        QCOMPARE(TestSupport::ReadFile(out + QStringLiteral("/other")), QByteArray("stays"));
    }

    // What stands in the destination where the archive puts something: a link is replaced,
    // never followed; a folder where a file goes refuses the archive unless it is empty.
    void destinationInTheWay_data() {
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("unpacks");
        QTest::newRow("link where a folder goes") << "corvel"
                                                  << "link" << true;
        QTest::newRow("link where a file goes") << "corvel/readme.txt"
                                                << "link" << true;
        QTest::newRow("empty folder where a file goes") << "corvel/readme.txt"
                                                        << "empty folder" << true;
        QTest::newRow("folder where a file goes") << "corvel/readme.txt"
                                                  << "folder" << false;
    }
    void destinationInTheWay() {
        QFETCH(QString, inTheWay);
        QFETCH(QString, kind);
        QFETCH(bool, unpacks);
        // The folder is named after the data row, so every row gets its own tree.
        const QString folder = path(QString::fromLatin1(QTest::currentDataTag()));
        const QString outside = folder + QStringLiteral("/outside");
        const QString destination = folder + QStringLiteral("/out");
        const QString blocked = destination + u'/' + inTheWay;
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(TestSupport::WriteFile(outside + QStringLiteral("/kept"), "x"));
        QVERIFY(QDir().mkpath(QFileInfo(blocked).absolutePath()));
        if (kind == QStringLiteral("link")) {
            // A link where the folder goes points at the outside folder; one where the file goes
            // points at the outside file, to catch writes made through it.
            QVERIFY(QFile::link(
                inTheWay == QStringLiteral("corvel") ? outside : outside + QStringLiteral("/kept"),
                blocked));
        } else {
            QVERIFY(QDir().mkpath(blocked));
            if (kind == QStringLiteral("folder")) {
                QVERIFY(TestSupport::WriteFile(blocked + QStringLiteral("/mine"), "mine"));
            }
        }
        const QString zip = folder + QStringLiteral("/u.zip");
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        const QStringList before = Listing(destination);

        ZipShell shell(1);
        QSignalSpy completed(&shell, &ZipShell::DecompressCompleted);
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(zip, destination);
        // Waits for either signal, since the row decides which one comes.
        QTRY_COMPARE(completed.count() + failed.count(), 1);
        QCOMPARE(completed.count(), unpacks ? 1 : 0);
        // Neither the outside folder nor its file was changed through the link.
        QCOMPARE(Listing(outside), QStringList{QStringLiteral("kept")});
        QCOMPARE(TestSupport::ReadFile(outside + QStringLiteral("/kept")), QByteArray("x"));
        QCOMPARE(Names(folder), (QStringList{"out", "outside", "u.zip"}));
        if (unpacks) {
            QCOMPARE(Listing(destination),
                     (QStringList{"corvel/", "corvel/corvel", "corvel/lib/", "corvel/lib/libx.so",
                                  "corvel/readme.txt"}));
            QCOMPARE(TestSupport::ReadFile(destination + QStringLiteral("/corvel/readme.txt")),
                     QByteArray("hello"));
        } else {
            // On refusal the destination is exactly as it was, including the non-empty folder and
            // its "mine".
            QCOMPARE(Listing(destination), before);
        }
    }

    void brokenArchives() {
        const QString notZip = path(QStringLiteral("not.zip"));
        QVERIFY(TestSupport::WriteFile(notZip, "no archive"));
        ZipShell shell(1);
        QSignalSpy failed(&shell, &ZipShell::Error);
        shell.Decompress(notZip, path(QStringLiteral("nowhere")));
        // Each failure is reported later through the event loop, and the same shell is reused for
        // the next case.
        QVERIFY(failed.wait());
        shell.Decompress(path(QStringLiteral("absent.zip")), path(QStringLiteral("nowhere")));
        QVERIFY(failed.wait());
        // A destination whose parent is missing is not made.
        const QString zip = path(QStringLiteral("parentless.zip"));
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        shell.Decompress(zip, path(QStringLiteral("no/parent")));
        QVERIFY(failed.wait());
        // An empty archive path throws at once instead of emitting Error.
        QVERIFY_THROWS_EXCEPTION(Corvel::NilObjectException,
                                 shell.Decompress(QString(), QString()));
    }

    void handlerFailureIsAnError() {
        const QString zip = path(QStringLiteral("handler.zip"));
        QVERIFY(UpdateServer::WriteZip(zip, GoodArchive()));
        ZipShell shell(1);
        QSignalSpy failed(&shell, &ZipShell::Error);
        connect(&shell, &ZipShell::DecompressCompleted, this,
                [] { throw Corvel::IOException(QStringLiteral("handler failed")); });
        shell.Decompress(zip, path(QStringLiteral("handler")));
        QVERIFY(failed.wait());
        QCOMPARE(shell.ZipFile, zip);  // kept on this road
    }

    void compressNamesOnly() {
        ZipShell shell;
        const QString source = path(QStringLiteral("src"));
        // With an empty target the result is the source path plus ".zip"; the source need not
        // exist, since only names are worked out.
        shell.Compress(source, QString());
        QCOMPARE(shell.ResultFolderItem, source + QStringLiteral(".zip"));
        shell.Compress(source, mRoot.path() + QStringLiteral("/"));
        // A target folder ending in "/" gives a zip named after the source inside it; cleanPath
        // normalises the separators before the comparison.
        QCOMPARE(QDir::cleanPath(shell.ResultFolderItem), source + QStringLiteral(".zip"));
        shell.Compress(source, path(QStringLiteral("given.zip")));
        QCOMPARE(shell.ResultFolderItem, path(QStringLiteral("given.zip")));
        // None of the three calls wrote an archive.
        QVERIFY(!QFileInfo::exists(source + QStringLiteral(".zip")));
        // ContentsOf gives an empty string for a source that does not exist.
        QCOMPARE(shell.ContentsOf(source), QString());
    }
};

CORVEL_TEST_MAIN(TestFiles)
#include "tst_files.moc"
