/*
 * Returns the desktop and documents folders from Qt's standard locations unless a non-empty
 * override path is stored. The overrides live in function-local statics and are read again on each
 * call.
 */
#include "platform/userfolders.h"

#include <QStandardPaths>

namespace Platform {

namespace {

QString& desktopOverride() {
    static QString path;
    return path;
}

QString& documentsOverride() {
    static QString path;
    return path;
}

// An override is returned exactly as given; it is neither checked for existence nor made absolute.
QString folder(const QString& override, QStandardPaths::StandardLocation location) {
    return override.isEmpty() ? QStandardPaths::writableLocation(location) : override;
}

}  // namespace

QString DesktopFolder() {
    return folder(desktopOverride(), QStandardPaths::DesktopLocation);
}

QString DocumentsFolder() {
    return folder(documentsOverride(), QStandardPaths::DocumentsLocation);
}

void OverrideDesktopFolder(const QString& path) {
    desktopOverride() = path;
}

void OverrideDocumentsFolder(const QString& path) {
    documentsOverride() = path;
}

}  // namespace Platform
