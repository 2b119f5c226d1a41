// The stand-in daemon as a program, laid out like the real one: <daemon folder>/bin/corveld
// beside <daemon folder>/config.xml, whose <gui><address> gives the port. Like a daemon it
// keeps its configuration there: its folders, devices and API key are read at start and at
// every restart asked over REST, and the file is written whenever they change; its device
// ID follows from the folder.
//
//   corveld -version     prints "corveld v<version>" and ends
//   corveld [--demo]     serves the daemon interface and the hosted pages on 127.0.0.1;
//                        --demo adds folders and devices (when config.xml holds no folder)
//                        and a stream of live-looking events
//
// The client starts the daemon without arguments, so options can also stand in a file
// STANDIN beside the program; scripts/run.sh writes it, and it also marks the program as
// the stand-in rather than a real daemon.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "tests/support/standin/daemon.h"
#include "tests/support/standin/demo.h"

namespace {

constexpr quint16 kDefaultPort = 8384;

// The same device ID at every start from the same folder, as a real daemon keeps its own.
QString DeviceIdFor(const QString& folder) {
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha512);
    const QStringView alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString id;
    for (int i = 0; i < 56; ++i) {
        if (i > 0 && i % 7 == 0) {
            id += u'-';
        }
        id += alphabet[uchar(hash[i]) % alphabet.size()];
    }
    return id;
}

// A daemon creates its configuration file on its first run; the client waits for it.
bool WriteFirstConfig(const QString& path, const QString& deviceId) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QStringLiteral("<configuration version=\"37\">\n"
                              "    <device id=\"%1\" name=\"standin\" compression=\"metadata\" "
                              "introducer=\"false\" skipIntroductionRemovals=\"false\" "
                              "introducedBy=\"\">\n"
                              "        <address>dynamic</address>\n"
                              "        <paused>false</paused>\n"
                              "    </device>\n"
                              "    <gui enabled=\"true\" tls=\"false\" debugging=\"false\">\n"
                              "        <address>127.0.0.1:%2</address>\n"
                              "    </gui>\n"
                              "</configuration>\n")
                   .arg(deviceId)
                   .arg(kDefaultPort)
                   .toUtf8());
    return file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QFile options(QDir(app.applicationDirPath()).filePath(QStringLiteral("STANDIN")));
    if (options.open(QIODevice::ReadOnly)) {
        arguments += QString::fromUtf8(options.readAll())
                         .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    if (arguments.contains(QStringLiteral("-version")) ||
        arguments.contains(QStringLiteral("--version"))) {
        std::printf("corveld v%s stand-in\n", StandIn::kVersion);
        return 0;
    }

    const QString folder = QDir(app.applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString configPath = QDir(folder).filePath(QStringLiteral("config.xml"));
    const QString deviceId = DeviceIdFor(folder);
    if (!QFile::exists(configPath) && !WriteFirstConfig(configPath, deviceId)) {
        std::fprintf(stderr, "corveld: cannot write %s\n", qPrintable(configPath));
        return 1;
    }
    QFile config(configPath);
    quint16 port = 0;
    if (config.open(QIODevice::ReadOnly)) {
        port = StandIn::GuiPortFromConfigXml(config.readAll());
    }
    if (port == 0) {
        port = kDefaultPort;
    }

    StandIn::Daemon daemon;
    daemon.setMyID(deviceId);
    if (!daemon.listen(port)) {
        std::fprintf(stderr, "corveld: cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    QObject::connect(&daemon, &StandIn::Daemon::shutdownRequested, &app,
                     [&app] { QTimer::singleShot(0, &app, &QCoreApplication::quit); });

    if (!daemon.setConfigFile(configPath)) {
        std::fprintf(stderr, "corveld: cannot read %s; its entries are not kept\n",
                     qPrintable(configPath));
        daemon.setConfigFile(QString());
    }

    std::unique_ptr<StandIn::Demo> demo;
    if (arguments.contains(QStringLiteral("--demo"))) {
        demo = std::make_unique<StandIn::Demo>(
            daemon, QDir(folder).filePath(QStringLiteral("demo")),
            /*addEntries=*/daemon.config().value(QStringLiteral("folders")).toArray().isEmpty());
        demo->start();
    }
    std::printf("corveld stand-in listening on %s\n", qPrintable(daemon.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
