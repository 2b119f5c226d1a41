#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/processes.h"
#include "tests/support/standin/configfile.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standin/demo.h"
#include "tests/support/testmain.h"

namespace {

// Status 0 with an empty body means there was no connection or no readable reply.
struct RawAnswer {
    int status = 0;
    QByteArray body;
};

// A plain HTTP/1.1 exchange over a bare socket, no Qt network access in between.
RawAnswer RawHttp(quint16 port, const QByteArray& method, const QByteArray& path,
                  const QByteArray& key = {}, const QByteArray& body = {}) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    // With Connection: close the server ends the connection after replying, which ends the read
    // loop below; failing that, the loop stops after 5 s without data.
    QByteArray request =
        method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!key.isEmpty()) {
        request += "X-API-Key: " + key + "\r\n";
    }
    // Content-Length is sent even for an empty body, as 0.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    QByteArray answer;
    while (socket.waitForReadyRead(5000)) {
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const qsizetype split = answer.indexOf("\r\n\r\n");
    RawAnswer result;
    // The status line begins "HTTP/1.1 ", which is nine bytes, so the three-digit code sits at
    // bytes 9 to 11; a short or empty answer gives 0.
    result.status = answer.mid(9, 3).toInt();
    // The body is everything after the blank line that ends the headers, taken as it came.
    result.body = split < 0 ? QByteArray() : answer.mid(split + 4);
    return result;
}

const QString kPeer =
    QStringLiteral("PEER123-4567890-ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF");

}  // namespace

using TestSupport::FreePort;

// The stand-in as a program in a daemon folder, and the timeline of its demo option.
class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void init() {
        mFolder = std::make_unique<QTemporaryDir>();
        // The program goes into corveld/bin, one level below the folder that holds config.xml.
        QVERIFY(QDir().mkpath(daemonFolder() + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QStringLiteral(STANDIN_DAEMON_PROGRAM), program()));
    }
    void cleanup() {
        // Killing and waiting first stops the program before its folder is removed; kill() does
        // nothing when no process is running.
        mProcess.kill();
        mProcess.waitForFinished(5000);
        mFolder.reset();
    }

    void answersTheVersionOption() {
        mProcess.start(program(), {QStringLiteral("-version")});
        QVERIFY(mProcess.waitForFinished(10000));
        QCOMPARE(mProcess.exitCode(), 0);
        const QString output = QString::fromUtf8(mProcess.readAllStandardOutput());
        // The pattern by which the client reads the daemon's version.
        QVERIFY2(QRegularExpression(QStringLiteral("(?<=^corveld\\sv)([\\d]+\\.[\\d]+.[\\d]+)"))
                         .match(output)
                         .captured(1) == QLatin1String(StandIn::kVersion),
                 qPrintable(output));
    }

    void servesThePortOfItsConfigXml() {
        const quint16 port = FreePort();
        const QByteArray config =
            "<configuration version=\"37\">\n"
            "    <device id=\"X\" name=\"peer\"><address>tcp://10.0.0.1:22000</address></device>\n"
            "    <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:" +
            QByteArray::number(port) + "</address></gui>\n</configuration>\n";
        writeConfig(config);

        startDaemon();
        const QByteArray key = signIn(port);
        QVERIFY(!key.isEmpty());
        // Without the key, the REST API answers 403.
        QCOMPARE(RawHttp(port, "GET", "/rest/system/status").status, 403);
        const RawAnswer status = RawHttp(port, "GET", "/rest/system/status", key);
        QCOMPARE(status.status, 200);
        const QString myID = QJsonDocument::fromJson(status.body)[u"myID"].toString();
        QCOMPARE(myID.size(), 63);
        // Its start-up events name the device its status names.
        QStringList startIDs;
        const RawAnswer events = RawHttp(port, "GET", "/rest/events", key);
        for (const QJsonValue& event : QJsonDocument::fromJson(events.body).array()) {
            const QString type = event[u"type"].toString();
            if (type == u"Starting" || type == u"StartupComplete") {
                startIDs << event[u"data"][u"myID"].toString();
            }
        }
        // Both start-up events must carry the ID that the status reported.
        QCOMPARE(startIDs, (QStringList{myID, myID}));

        // A shutdown over REST must end the process normally, with exit code 0.
        QCOMPARE(RawHttp(port, "POST", "/rest/system/shutdown", key).status, 200);
        QVERIFY(mProcess.waitForFinished(10000));
        QCOMPARE(mProcess.exitStatus(), QProcess::NormalExit);
        QCOMPARE(mProcess.exitCode(), 0);

        // Started again from the same folder it is the same device with the same key, which
        // it keeps in the file beside the port and the device it was given.
        startDaemon();
        const RawAnswer again = RawHttp(port, "GET", "/rest/system/status", key);
        QCOMPARE(again.status, 200);
        QCOMPARE(QJsonDocument::fromJson(again.body)[u"myID"].toString(), myID);
        const StandIn::ConfigFile file = readConfigFile();
        QCOMPARE(file.apiKey, QString::fromUtf8(key));
        QCOMPARE(file.devices.size(), 2);  // its own first
        QCOMPARE(file.devices.at(1)[u"deviceID"].toString(), QStringLiteral("X"));
        QCOMPARE(file.devices.at(1)[u"addresses"].toArray(),
                 QJsonArray{QStringLiteral("tcp://10.0.0.1:22000")});
        // The port read back from the config.xml the program kept is still the one the test chose.
        QCOMPARE(StandIn::GuiPortFromConfigXml(readConfigBytes()), port);
    }

    // What a client posts and what it writes into config.xml itself both outlast a restart,
    // the one the client asks for and a new start of the program alike.
    void keepsItsConfigurationInConfigXml() {
        const quint16 port = FreePort();
        writeConfig("<configuration version=\"37\"><gui><address>127.0.0.1:" +
                    QByteArray::number(port) + "</address></gui></configuration>");
        startDaemon();
        const QByteArray key = signIn(port);
        const RawAnswer before = RawHttp(port, "GET", "/rest/system/config", key);
        QJsonObject config = QJsonDocument::fromJson(before.body).object();
        QJsonArray devices = config[u"devices"].toArray();
        devices.append(StandIn::Daemon::DeviceEntry(kPeer, QStringLiteral("Peer")));
        config[u"devices"] = devices;
        // The posted configuration adds the peer, and the file then holds it beside the daemon's
        // own device.
        QCOMPARE(RawHttp(port, "POST", "/rest/system/config", key,
                         QJsonDocument(config).toJson(QJsonDocument::Compact))
                     .status,
                 200);
        QCOMPARE(readConfigFile().devices.size(), 2);

        // A folder entry written into the file as the partner set-up writes it.
        QByteArray xml = readConfigBytes();
        // The folder element is inserted right after the opening tag, so the file stays
        // well-formed.
        xml.replace("<configuration version=\"37\">",
                    "<configuration version=\"37\">\n    <folder id=\"f-1\" label=\"a@b.c\" "
                    "path=\"/tmp/x\" type=\"readwrite\" rescanIntervalS=\"60\">\n"
                    "        <device id=\"" +
                        kPeer.toUtf8() +
                        "\" introducedBy=\"\"/>\n        "
                        "<minDiskFree unit=\"%\">5</minDiskFree>\n    </folder>");
        writeConfig(xml);
        QCOMPARE(RawHttp(port, "POST", "/rest/system/restart", key).status, 200);
        auto folders = [&] {
            const RawAnswer answer = RawHttp(port, "GET", "/rest/system/config", key);
            return QJsonDocument::fromJson(answer.body)[u"folders"].toArray();
        };
        // QTRY_COMPARE asks for the configuration again on each try, allowing the restart time to
        // read the edited file.
        QTRY_COMPARE(folders().size(), 1);
        const QJsonObject folder = folders().at(0).toObject();
        QCOMPARE(folder[u"label"].toString(), QStringLiteral("a@b.c"));
        QCOMPARE(folder[u"rescanIntervalS"].toInteger(), 60);
        // minDiskFree comes back as an object whose value field carries the 5 from the element's
        // text.
        QCOMPARE(folder[u"minDiskFree"][u"value"].toInteger(), 5);
        QCOMPARE(folder[u"devices"][0][u"deviceID"].toString(), kPeer);

        // A kill rather than a shutdown request, so only what was already written to the file can
        // survive.
        mProcess.kill();
        QVERIFY(mProcess.waitForFinished(10000));
        startDaemon();
        const RawAnswer after = RawHttp(port, "GET", "/rest/system/config", key);
        QCOMPARE(after.status, 200);
        const QJsonObject document = QJsonDocument::fromJson(after.body).object();
        QCOMPARE(document[u"folders"].toArray().size(), 1);
        QCOMPARE(document[u"devices"].toArray().size(), 2);
        QCOMPARE(document[u"devices"][1][u"name"].toString(), QStringLiteral("Peer"));
    }

    void writesAConfigXmlOnItsFirstRun() {
        // No config.xml is written beforehand in this test, so the program creates one, with 8384
        // as its port.
        mProcess.start(program(), {});
        const QString path = daemonFolder() + QStringLiteral("/config.xml");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QCOMPARE(StandIn::GuiPortFromConfigXml(xml), quint16(8384));
        // The client takes the document's first node for the root element.
        QVERIFY(xml.startsWith("<configuration"));
    }

    void theDemoOptionBringsFoldersAndDevices_data() {
        QTest::addColumn<bool>("inOptionsFile");
        QTest::newRow("argument") << false;
        // The client starts the daemon without arguments; scripts/run.sh writes the file.
        QTest::newRow("file beside the program") << true;
    }
    void theDemoOptionBringsFoldersAndDevices() {
        QFETCH(bool, inOptionsFile);
        const quint16 port = FreePort();
        writeConfig("<configuration><gui><address>127.0.0.1:" + QByteArray::number(port) +
                    "</address></gui></configuration>");
        if (inOptionsFile) {
            // The options file in bin beside the program, here holding --demo.
            QFile options(daemonFolder() + QStringLiteral("/bin/STANDIN"));
            QVERIFY(options.open(QIODevice::WriteOnly));
            options.write("--demo\n");
        }

        startDaemon(inOptionsFile ? QStringList() : QStringList{QStringLiteral("--demo")});

        const RawAnswer config = RawHttp(port, "GET", "/rest/system/config", signIn(port));
        const QJsonObject document = QJsonDocument::fromJson(config.body).object();
        // Three folders, three devices, and one ignored entry of each kind.
        QCOMPARE(document[u"folders"].toArray().size(), 3);
        QCOMPARE(document[u"devices"].toArray().size(), 3);
        QCOMPARE(document[u"ignoredDevices"].toArray().size(), 1);
        QCOMPARE(document[u"ignoredFolders"].toArray().size(), 1);
        // Each demo folder lies under corveld/demo and exists on disk.
        for (const QJsonValue& folder : document[u"folders"].toArray()) {
            QVERIFY(
                folder[u"path"].toString().startsWith(daemonFolder() + QStringLiteral("/demo/")));
            QVERIFY(QDir(folder[u"path"].toString()).exists());
        }

        // The entries are in config.xml now; the next start adds none of its own.
        mProcess.kill();
        QVERIFY(mProcess.waitForFinished(10000));
        // Started again with the same option, the file still holds three of each, so the demo does
        // not add its entries a second time.
        startDaemon(inOptionsFile ? QStringList() : QStringList{QStringLiteral("--demo")});
        const StandIn::ConfigFile file = readConfigFile();
        QCOMPARE(file.folders.size(), 3);
        QCOMPARE(file.devices.size(), 3);
    }

    void theDemoTimelineLooksLikeADaemonAtWork() {
        QTemporaryDir folders;
        StandIn::Daemon daemon;
        // Driven in-process by calling tick() directly, with no program or HTTP in between.
        StandIn::Demo demo(daemon, folders.path());
        const QString photos = StandIn::Demo::PhotosFolderId();

        bool sawNeededFiles = false;
        // Two full rounds of ticks; at some tick during them, the photos folder must need exactly
        // 3 files.
        for (int i = 0; i < 2 * StandIn::Demo::kRoundTicks; ++i) {
            demo.tick();
            sawNeededFiles = sawNeededFiles || daemon.folderStatus(photos).needFiles == 3;
        }

        QSet<QString> types;
        QStringList started;
        QStringList finished;
        qint64 previousId = 0;
        for (const StandIn::Event& event : daemon.events()) {
            // Event IDs must rise strictly through the whole timeline.
            QVERIFY(event.id > previousId);
            previousId = event.id;
            types.insert(event.type);
            if (event.type == u"ItemStarted") {
                started << event.data[u"item"].toString();
            } else if (event.type == u"ItemFinished") {
                finished << event.data[u"item"].toString();
                QVERIFY(event.data[u"error"].isNull());
            } else if (event.type == u"DownloadProgress") {
                // Progress data is keyed by folder, then by file. Only the first file is checked,
                // and it must still be mid-download.
                const QJsonObject file = event.data[photos].toObject().begin()->toObject();
                QVERIFY(file[u"bytesDone"].toInteger() < file[u"bytesTotal"].toInteger());
            }
        }
        for (const char* type :
             {"DeviceConnected", "StateChanged", "ItemStarted", "DownloadProgress", "ItemFinished",
              "FolderCompletion", "FolderSummary", "DeviceRejected", "FolderRejected"}) {
            QVERIFY2(types.contains(QLatin1String(type)), type);
        }
        QCOMPARE(started.size(), 6);
        // Every started item finishes, six in all, in the same order and each with a null error.
        QCOMPARE(finished, started);
        QVERIFY(sawNeededFiles);

        // After two rounds the photos folder is idle and fully synced: local and in-sync bytes
        // equal global bytes, and nothing is needed.
        const StandIn::FolderStatus after = daemon.folderStatus(photos);
        QCOMPARE(after.state, QStringLiteral("idle"));
        QCOMPARE(after.localBytes, after.globalBytes);
        QCOMPARE(after.inSyncBytes, after.globalBytes);
        QCOMPARE(after.needBytes, 0);
        QVERIFY(daemon.connection(StandIn::Demo::LaptopId()).connected);
        QVERIFY(daemon.connection(StandIn::Demo::LaptopId()).inBytesTotal > 0);
    }

private:
    QString daemonFolder() const { return mFolder->filePath(QStringLiteral("corveld")); }
    QString program() const { return daemonFolder() + QStringLiteral("/bin/corveld"); }

    QByteArray readConfigBytes() const {
        QFile file(daemonFolder() + QStringLiteral("/config.xml"));
        // Empty when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    StandIn::ConfigFile readConfigFile() const {
        // A file that fails to parse gives a default ConfigFile, so the size checks that follow
        // fail instead of reading an empty optional.
        return StandIn::ReadConfigFile(readConfigBytes()).value_or(StandIn::ConfigFile());
    }

    void writeConfig(const QByteArray& xml) {
        // WriteOnly truncates the file, so afterwards it holds exactly xml.
        QFile file(daemonFolder() + QStringLiteral("/config.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }

    void startDaemon(const QStringList& arguments = {}) {
        mProcess.start(program(), arguments);
        QVERIFY(mProcess.waitForStarted(10000));
        QByteArray output;
        // Output is accumulated because the line can arrive split across reads. The wait also ends
        // if the program exits, and the check below then reports its standard error.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += mProcess.readAllStandardOutput()).contains("listening on") ||
                mProcess.state() == QProcess::NotRunning,
            10000);
        QVERIFY2(mProcess.state() == QProcess::Running,
                 mProcess.readAllStandardError().constData());
    }

    // Signs in as the client would: the token from the sign-in page, the key from /rest/auth.
    QByteArray signIn(quint16 port) {
        const RawAnswer page = RawHttp(port, "GET", "/device/auth?cachebust=1");
        // The token is the quoted value assigned to var token in the page; when no such text is
        // found, the captured token is empty.
        const QString token = QRegularExpression(QStringLiteral("var token = \"([^\"]+)\""))
                                  .match(QString::fromUtf8(page.body))
                                  .captured(1);
        const RawAnswer auth = RawHttp(port, "POST", "/rest/auth", {},
                                       QJsonDocument(QJsonObject{{"token", token}}).toJson());
        // An answer without apiKey yields an empty key.
        return QJsonDocument::fromJson(auth.body)[u"apiKey"].toString().toUtf8();
    }

    std::unique_ptr<QTemporaryDir> mFolder;
    QProcess mProcess;
};

CORVEL_TEST_MAIN(TestProgram)
#include "tst_program.moc"
