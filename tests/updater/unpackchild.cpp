// Runs an unpacking in a process of its own, for the tests of what happens beside the
// destination when unpackings overlap or end part-way.
// Usage: unpackchild <archive> <destination> [hold | renameat2=<errno>]
// Without "hold": unpacks entry by entry and stops part-way for good, with the unpacking's
// own folder in use, so that a test can end the process as a crash would; prints "unpacking"
// once it has stopped.
// With "hold": stops right after the unpacking has made its folder, before anything else
// happens to it, and prints "made <name of the folder>"; goes on once its input ends, and
// exits with 0 when the unpacking went through, 1 when it did not.
// With "renameat2=<errno>" (a number): unpacks at once, and the renaming of the unpacking's
// own folder through renameat2 fails with that errno, as where the kernel, a system-call
// filter or the file system does not have it; exits as with "hold".

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "updater/zipshell.h"

namespace {

bool gHoldAfterMaking = false;
int gRenameError = 0;  // what renameat2 answers for the unpacking's folder; 0: the real call

QStringList StagingFolders(const QDir& parent) {
    return parent.entryList({QStringLiteral(".zazi-unpacking-*")}, QDir::Dirs | QDir::Hidden);
}

// Whether an unpacking's folder beside the destination, other than those that were there
// before, holds an unpacked entry.
bool SomethingUnpacked(const QDir& parent, const QStringList& before) {
    const QStringList staging = StagingFolders(parent);
    return std::any_of(staging.cbegin(), staging.cend(), [&](const QString& name) {
        return !before.contains(name) &&
               !QDir(parent.filePath(name))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty();
    });
}

}  // namespace

// Stands in for the C library's mkdirat, through which the unpacking makes its folder: the
// only way to stop it between making the folder and what it does next.
extern "C" int mkdirat(int parent, const char* name, mode_t mode) noexcept {
    const auto made = static_cast<int>(::syscall(SYS_mkdirat, parent, name, mode));
    if (made == 0 && gHoldAfterMaking && std::strncmp(name, ".zazi-", 6) == 0) {
        gHoldAfterMaking = false;
        const std::string line = std::string("made ") + name + '\n';
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            ::_exit(3);
        }
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return made;
}

// Stands in for the C library's renameat2, through which the unpacking gives its folder the
// final name.
extern "C" int renameat2(int fromParent, const char* from, int toParent, const char* to,
                         unsigned int flags) noexcept {
    if (gRenameError != 0 && std::strncmp(from, ".zazi-", 6) == 0) {
        errno = gRenameError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromParent, from, toParent, to, flags));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        return 2;
    }
    const QString zip = QString::fromLocal8Bit(argv[1]);
    const QString destination = QString::fromLocal8Bit(argv[2]);
    if (argc == 4) {
        const QByteArray mode(argv[3]);
        const QByteArray renameMode("renameat2=");
        if (mode == "hold") {
            gHoldAfterMaking = true;
        } else if (mode.startsWith(renameMode)) {
            gRenameError = mode.mid(renameMode.size()).toInt();
            if (gRenameError <= 0) {
                return 2;
            }
        } else {
            return 2;
        }
        Zazi::ZipShell shell;
        bool failed = false;
        QObject::connect(&shell, &Zazi::ZipShell::Error, [&failed] { failed = true; });
        shell.Decompress(zip, destination);
        return failed ? 1 : 0;
    }
    const QDir parent = QFileInfo(destination).absoluteDir();
    const QStringList before = StagingFolders(parent);
    Zazi::ZipShell shell(1);
    shell.Decompress(zip, destination);
    while (shell.IsRunning() && !SomethingUnpacked(parent, before)) {
        QCoreApplication::processEvents();
    }
    if (!shell.IsRunning()) {
        return 1;
    }
    QTextStream(stdout) << "unpacking" << Qt::endl;
    // Nothing more happens until the process is ended from outside.
    for (;;) {
        ::pause();
    }
}
