/*
 * Finds the daemon's folder under the generic data location and the resources folder. The
 * resources folder comes from the environment variable, else beside the executable, else from the
 * source path built into a development build.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Platform {

QString DaemonFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        return {};
    }
    return QDir(data).filePath(QStringLiteral("corveld"));
}

QString ResourcesFolder() {
    const QString fromEnvironment = qEnvironmentVariable("CORVEL_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    QStringList candidates;
    // applicationDirPath needs a running QCoreApplication, so without one only the built-in source
    // folder is tried.
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        candidates << appDir + QStringLiteral("/resources")
                   << appDir + QStringLiteral("/../share/corvel");
    }
#ifdef CORVEL_SOURCE_RESOURCES_DIR
    candidates << QStringLiteral(CORVEL_SOURCE_RESOURCES_DIR);
#endif
    for (const QString& candidate : std::as_const(candidates)) {
        // The first candidate that exists as a folder wins, returned in absolute form with no "."
        // or ".." parts.
        if (QFileInfo(candidate).isDir()) {
            return QDir(candidate).absolutePath();
        }
    }
    return {};
}

QString ResourceFile(const QString& name) {
    const QString folder = ResourcesFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

}  // namespace Platform
