/*
 * Connects the application object to the updater. It reads a key=value configuration from the
 * support folder, builds the update address from it and starts an asynchronous UpdateChecker. On a
 * relaunch it reads the flags left on the command line to report how the last update went. The
 * configuration is parsed once and kept in app.updateConfig, so CheckForUpdates loads it only when
 * none is held. StartUpdate and CancelUpdate keep the pending installation on the App singleton,
 * where a later call replaces or cancels it.
 */
#include "updater/checkentry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/app.h"
#include "core/secrets.h"
#include "platform/paths.h"
#include "ui/common/appicons.h"
#include "ui/common/imagestore.h"
#include "updater/updatechecker.h"
#include "updater/updateinitiater.h"

namespace Zazi {

namespace {

const QString kConfigName = QStringLiteral("updateconfig.txt");

}  // namespace

QMap<QString, QString> ParseUpdateConfig(const QString& text) {
    QMap<QString, QString> entries;
    for (const QString& line : text.split(u'\n')) {
        // A line without "=" gives the whole line as key and an empty value. "a=b=c" gives key "a"
        // and value "b", and an empty line adds key "" with an empty value.
        const QStringList parts = line.split(u'=');
        entries.insert(parts.value(0), parts.value(1));
    }
    return entries;
}

bool LoadUpdateConfig(App& app) {
    const QString folder = app.supportFolder();
    if (folder.isEmpty()) {
        return false;
    }
    const QString path = QDir(folder).filePath(kConfigName);
    if (!QFileInfo::exists(path)) {
        const QString resource = Platform::ResourceFile(kConfigName);
        // A missing configuration is seeded from the bundled copy. If there is none, or the copy
        // fails, no check can run.
        if (resource.isEmpty() || !QFileInfo::exists(resource) || !QFile::copy(resource, path)) {
            return false;
        }
    }
    // Cleared before the read, so a failed open leaves no configuration from an earlier load.
    app.updateConfig.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The file is UTF-8; bytes that are not are replaced rather than failing the whole read.
    app.updateConfig = ParseUpdateConfig(QString::fromUtf8(file.readAll()));
    return true;
}

void CheckForUpdates(App& app) {
    if (!app.updateConfig && !LoadUpdateConfig(app)) {
        return;
    }
    const QMap<QString, QString>& config = *app.updateConfig;
    // The checker is made before any key is checked, so app.updater holds a new checker even when
    // the check stops below without running.
    app.updater =
        std::make_shared<UpdateChecker>(app.supportFolder(), QStringLiteral("Zazi_Preferences"));
    UpdateChecker& checker = *app.updater;
    AppIcons::RegisterPictures();
    checker.DefaultImage = ImageStore::Picture(QStringLiteral("appicon256"));
    checker.DefaultUseTransparency = false;

    const QString publicKey = config.value(QStringLiteral("pubkey"));
    if (publicKey.isEmpty()) {
        return;
    }
    checker.ServerPublicRSAKey = publicKey;
    const QString protocol = config.value(QStringLiteral("protocol"));
    if (protocol.compare(u"http", Qt::CaseInsensitive) != 0 &&
        protocol.compare(u"https", Qt::CaseInsensitive) != 0) {
        return;
    }
    QString address = protocol + QStringLiteral("://");
    const QString auth = config.value(QStringLiteral("auth"));
    if (!auth.isEmpty()) {
        // The credentials are registered as a secret before they enter the address, which is only
        // shown through Corvel::Redact.
        Corvel::RegisterSecret(auth);
        address += auth + u'@';
    }
    for (const char* key : {"host", "path", "json"}) {
        const QString name = QString::fromLatin1(key);
        if (!config.contains(name)) {
            Corvel::LogWhenReady(QStringLiteral("updateconfig.txt names no \"") + name +
                                     QStringLiteral("\"; no update check runs"),
                                 Corvel::LogLevels::Warning);
            return;
        }
        address += config.value(name);
    }
    checker.UpdateURL = address;
    if (app.zaziDebug) {
        app.ShowInfo(Corvel::Redact(address));
    }
    checker.ExecuteAsync();
}

QString CommandLine() {
    return QCoreApplication::arguments().join(u' ');
}

void ShowUpdateResults(App& app, const QString& commandLine) {
    if (app.supportFolder().isEmpty()) {
        return;
    }
    QString version;
    BitTypes bitness = BitTypes::Unspecified;
    if (DidLastUpdateSucceed(commandLine, version, bitness)) {
        app.ShowInfo(QStringLiteral("You have successfully updated from version ") + version +
                     u'.');
    } else if (DidLastUpdateFail(commandLine)) {
        app.ShowInfo(QStringLiteral("The last update failed. Please try again."));
    }
}

bool DidLastUpdateSucceed(const QString& commandLine, QString& version, BitTypes& bitness) {
    const QString flag = QStringLiteral("--zazi-success");
    const qsizetype at = commandLine.indexOf(flag);
    if (at < 0) {
        return false;
    }
    // The +1 skips the one character after the flag, normally a blank. Example: "app
    // --zazi-success 2.1_64-bit" gives version "2.1" and Bits64.
    version = commandLine.mid(at + flag.size() + 1).trimmed();
    bitness = BitTypes::Unspecified;
    for (const auto& [suffix, bits] : {std::pair{QStringLiteral("_32-bit"), BitTypes::Bits32},
                                       std::pair{QStringLiteral("_64-bit"), BitTypes::Bits64}}) {
        if (version.endsWith(suffix, Qt::CaseInsensitive)) {
            bitness = bits;
            version.chop(suffix.size());
            break;
        }
    }
    return true;
}

bool DidLastUpdateFail(const QString& commandLine) {
    return commandLine.contains(QStringLiteral("--zazi-fail"));
}

void StartUpdate(std::shared_ptr<UpdateInitiater> initiator) {
    if (App* app = App::instance()) {
        // Assigning releases the application's hold on the previous installation.
        app->UpdateInitiater = std::move(initiator);
    }
}

void CancelUpdate() {
    App* app = App::instance();
    if (!app || !app->UpdateInitiater) {
        return;
    }
    // Cancel runs before the reset, so the installation is stopped while the application still
    // holds it.
    app->UpdateInitiater->Cancel();
    app->UpdateInitiater.reset();
}

}  // namespace Zazi
