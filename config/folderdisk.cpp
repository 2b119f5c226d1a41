#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

#include "config/configuration.h"
#include "config/folder.h"
#include "core/app.h"
#include "core/exceptions.h"
#include "platform/fileattributes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/volumes.h"

namespace Corvel {

namespace {

using Platform::FileAttributes;

const QString kDesktopIni = QStringLiteral("Desktop.ini");
const QString kIgnoreFile = QStringLiteral(".cvignore");
const QString kMarkerFile = QStringLiteral(".cvfolder");
const QString kIconName = QStringLiteral("corvel-folder.ico");
// The line by which a "Desktop.ini" is known as ours.
const QString kInfoTipLine = QStringLiteral("InfoTip=corvel folder");
// Ours is a few hundred bytes; anything this large was written by someone else.
constexpr qint64 kLargestOwnDesktopIni = 64 * 1024;

// The absolute, cleaned path a path text names, or nullopt when it names no file: empty,
// relative (marks would land in whatever the working folder is) or holding a NUL.
std::optional<QString> folderItem(const QString& text) {
    if (text.isEmpty() || text.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    const QString path = QDir::cleanPath(Platform::ExpandHome(text));
    if (QDir::isRelativePath(path)) {
        return std::nullopt;
    }
    return path;
}

QString childPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// A link counts as present, dangling or not: it is never followed or replaced.
bool isPresent(const QString& path) {
    return QFileInfo::exists(path) || Platform::IsSymbolicLink(path);
}

// The folder of the path when it exists and is not the root of a volume: a volume's own
// look is not ours to change, and without a volume there is no telling.
std::optional<QString> markableFolder(const QString& text) {
    const std::optional<QString> folder = folderItem(text);
    if (!folder || !QFileInfo::exists(*folder)) {
        return std::nullopt;
    }
    const std::optional<Platform::Volume> volume = Platform::VolumeOf(*folder);
    if (!volume || Platform::SamePath(*folder, QDir::cleanPath(volume->rootPath))) {
        return std::nullopt;
    }
    return folder;
}

// The shipped icon's native path; empty when it is not installed.
QString iconResource() {
    const QString path = Platform::ResourceFile(kIconName);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QByteArray desktopIniText(const QString& iconFile) {
    const QStringList lines{
        QStringLiteral("[.ShellClassInfo]"),
        QStringLiteral("ConfirmFileOp=0"),
        QStringLiteral("IconFile=") + iconFile,
        QStringLiteral("IconIndex=0"),
        kInfoTipLine,
    };
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

bool isOurDesktopIni(const QString& path) {
    // Reading through a link, or from a pipe, could hang or reach another file.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > kLargestOwnDesktopIni) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString text = QString::fromUtf8(file.read(kLargestOwnDesktopIni));
    const QStringList lines = text.split(u'\n');
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return (line.endsWith(u'\r') ? line.chopped(1) : line) == kInfoTipLine;
    });
}

// Writes the whole content and closes the file. A file left half written would later
// pass for one the user keeps, so on failure it is removed and IOException thrown.
void writeAndClose(QFile& file, const QString& path, const QByteArray& content) {
    const bool written = file.write(content) == content.size();
    const QString writeError = file.errorString();
    file.close();
    if (written && file.error() == QFileDevice::NoError) {
        return;
    }
    QFile::remove(path);
    throw IOException(written ? file.errorString() : writeError, 0, path);
}

// Creates the file only where nothing, not even a link, has its name. Throws IOException.
void createNewFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw IOException(file.errorString(), file.error(), path);
    }
    writeAndClose(file, path, content);
}

void createHiddenFile(const QString& path, const QByteArray& content) {
    createNewFile(path, content);
    FileAttributes::Set(path, FileAttributes::kHidden);
}

// Replaces our own "Desktop.ini" or writes a new one; a link or the user's file is left
// as it is. Throws IOException.
void replaceDesktopIni(const QString& path, const QByteArray& content) {
    if (Platform::IsSymbolicLink(path)) {
        throw IOException(QStringLiteral("A symbolic link is not followed"), 0, path);
    }
    if (QFileInfo::exists(path) && !isOurDesktopIni(path)) {
        throw IOException(QStringLiteral("The file belongs to the user"), 0, path);
    }
    QFile file;
    QString error;
    if (!Platform::OpenForWritingNoFollow(file, path, /*truncate=*/true, &error)) {
        throw IOException(error, 0, path);
    }
    writeAndClose(file, path, content);
}

using FileWriter = void (*)(const QString& path, const QByteArray& content);

// Writes "Desktop.ini" and marks the folder as customised. A "Desktop.ini" that cannot be
// written is skipped, and the folder marked all the same: it may hold an older one.
void customiseFolder(const QString& folder, const QByteArray& desktopIni, FileWriter write) {
    const QString desktopIniPath = childPath(folder, kDesktopIni);
    try {
        write(desktopIniPath, desktopIni);
        FileAttributes::Set(desktopIniPath, FileAttributes::kHidden | FileAttributes::kSystem);
    } catch (const RuntimeException&) {
    }
    FileAttributes::Set(folder, FileAttributes::kSystem);
    FileAttributes::NotifyFolderChanged(folder);
}

QByteArray readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw IOException(file.errorString(), file.error(), path);
    }
    return file.readAll();
}

Configuration& configuration() {
    App* app = corvelApp;
    if (!app || !app->config) {
        throw NilObjectException(QStringLiteral("There is no configuration"));
    }
    return *app->config;
}

// Whether the path lies below the folder, by whole components.
bool liesBelow(const QString& path, const QString& folder) {
    if (path.size() <= folder.size() || !Platform::SamePath(path.left(folder.size()), folder)) {
        return false;
    }
    return folder.endsWith(u'/') || path.at(folder.size()) == u'/';
}

// A configured path in the form folderItem gives a chosen one, so both compare alike.
QString comparablePath(const QString& configuredPath) {
    return QDir::cleanPath(Platform::ExpandHome(configuredPath));
}

}  // namespace

void Folder::SetIconStandard() {
    try {
        if (markableFolder(path)) {
            SetWindowsIcon2();
        }
    } catch (...) {
    }
}

void Folder::SetWindowsIcon2() {
    try {
        const std::optional<QString> folder = folderItem(path);
        if (!folder) {
            return;
        }
        const QString icon = iconResource();
        if (icon.isEmpty()) {
            return;
        }
        customiseFolder(*folder, desktopIniText(icon), replaceDesktopIni);
    } catch (...) {
    }
}

void Folder::SetWindowsIcon() {
    try {
        const std::optional<QString> folder = folderItem(path);
        if (!folder) {
            return;
        }
        const QString iconCopy = childPath(*folder, kIconName);
        if (isPresent(iconCopy)) {
            return;
        }
        const QString icon = iconResource();
        if (icon.isEmpty()) {
            return;
        }
        try {
            createHiddenFile(iconCopy, readResource(icon));
        } catch (const RuntimeException&) {
            return;
        }
        if (!isPresent(childPath(*folder, kDesktopIni))) {
            customiseFolder(*folder, desktopIniText(kIconName), createNewFile);
        }
    } catch (...) {
    }
}

void Folder::RemoveCustomIcon() {
    try {
        const std::optional<QString> folder = markableFolder(path);
        if (!folder) {
            return;
        }
        const QString desktopIni = childPath(*folder, kDesktopIni);
        if (!isOurDesktopIni(desktopIni)) {
            return;
        }
        if (QFile::remove(desktopIni)) {
            FileAttributes::Set(*folder, FileAttributes::kNormal);
        }
    } catch (...) {
    }
}

void Folder::writeIgnoredFilesList() {
    const std::optional<QString> folder = folderItem(path);
    if (!folder) {
        return;
    }
    const QString ignoreFile = childPath(*folder, kIgnoreFile);
    if (isPresent(ignoreFile)) {
        return;
    }
    const QByteArray patterns = configuration().ignoredFilesList.toUtf8();
    try {
        createHiddenFile(ignoreFile, patterns);
    } catch (const IOException&) {
    }
}

void Folder::removeIgnoredFilesList() {
    try {
        const std::optional<QString> folder = folderItem(path);
        if (!folder || !QFileInfo::exists(*folder)) {
            return;
        }
        const QString ignoreFile = childPath(*folder, kIgnoreFile);
        // A link is left alone, whatever it points at.
        if (!Platform::IsSymbolicLink(ignoreFile) && QFileInfo::exists(ignoreFile)) {
            QFile::remove(ignoreFile);
        }
    } catch (...) {
    }
}

void Folder::createCvFolderFile(const QVariant& folderPath) noexcept {
    try {
        const std::optional<QString> folder = folderItem(folderPath.toString());
        if (!folder) {
            return;
        }
        const QString marker = childPath(*folder, kMarkerFile);
        if (!isPresent(marker)) {
            createHiddenFile(marker, {});
        }
    } catch (...) {
    }
}

bool Folder::ParentIsACorvelFolder(const QString& chosenPath) {
    const std::optional<QString> chosen = folderItem(chosenPath);
    if (!chosen || *chosen == u'/') {
        return false;
    }
    const QString parent = QFileInfo(*chosen).path();
    const auto& folders = configuration().folders;
    return std::any_of(folders.cbegin(), folders.cend(), [&parent](const auto& folder) {
        return Platform::SamePath(comparablePath(folder->path), parent);
    });
}

bool Folder::ChildIsACorvelFolder(const QString& chosenPath) {
    const std::optional<QString> chosen = folderItem(chosenPath);
    if (!chosen) {
        return false;
    }
    const auto& folders = configuration().folders;
    return std::any_of(folders.cbegin(), folders.cend(), [&chosen](const auto& folder) {
        return liesBelow(comparablePath(folder->path), *chosen);
    });
}

bool Folder::FolderExistsOnDisk() const {
    const std::optional<QString> folder = folderItem(path);
    return folder && QFileInfo::exists(*folder);
}

bool Folder::NotEnoughFreeDiskSpace() const {
    return drive && minDiskFree && drive->MinDiskExceeded(*minDiskFree);
}

QVariantMap Folder::GetFreeDiskSpaceReport() const {
    return QVariantMap{{QStringLiteral("sufficient"), !NotEnoughFreeDiskSpace()}};
}

}  // namespace Corvel
