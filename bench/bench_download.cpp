// The update window's download beside its bare form: a 200 MB archive from the update
// server on 127.0.0.1 through the updater's asynchronous socket into a file, against a
// bare QNetworkAccessManager GET whose body is streamed into a file as it arrives. The
// server runs in a process of its own (this program, started with "serve"), so that only
// the receiving side counts in the memory figures. Prints the best time of each, their
// ratio, and how far each raised the process's peak resident memory above what it used
// before the download.
//
//     build/bench/bench_download [rounds]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

#include "bench/benchsupport.h"
#include "tests/support/updateserver/updateserver.h"
#include "updater/httpsockets.h"

namespace {

constexpr qint64 kArchiveBytes = 200LL * 1000 * 1000;
const QString kPath = QStringLiteral("/corvel.zip");

// Kilobytes of the process's status line ("VmHWM", "VmRSS").
qint64 StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Lets the peak start again from what the process uses now.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

struct Measure {
    double bestMs = 1e300;
    qint64 peakGrowthKb = 0;
};

void Run(Measure& measure, const std::function<void(QEventLoop&)>& start) {
    ResetPeak();
    const qint64 before = StatusKb("VmRSS");
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    start(loop);
    loop.exec();
    measure.bestMs = std::min(measure.bestMs, Bench::Milliseconds(clock));
    measure.peakGrowthKb = std::max(measure.peakGrowthKb, StatusKb("VmHWM") - before);
}

int Serve(const QString& archive) {
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    UpdateServer::Server server;
    UpdateServer::Route route;
    route.body = file.readAll();
    server.setRoute(kPath, route);
    if (!server.listen()) {
        return 1;
    }
    QTextStream(stdout) << server.url(kPath) << Qt::endl;
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "serve") {
        return Serve(QString::fromLocal8Bit(argv[2]));
    }
    const int rounds = Bench::Rounds(argc, argv, 3);
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("served.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        QByteArray piece(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kArchiveBytes; written += piece.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(piece.data()),
                                                  piece.size() / 4);
            file.write(piece.constData(), std::min<qint64>(piece.size(), kArchiveBytes - written));
        }
    }
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("serve"), archive});
    if (!server.waitForReadyRead(60000)) {
        return 1;
    }
    const QString url = QString::fromUtf8(server.readLine().trimmed());
    const QString target = folder.filePath(QStringLiteral("received.zip"));

    Measure socket;
    Measure bare;
    for (int round = 0; round < rounds; ++round) {
        Zazi::HTTPSocketAsync hsSocket;
        Run(socket, [&](QEventLoop& loop) {
            QObject::connect(&hsSocket, &Zazi::HTTPSocketAsync::FileReceived, &loop,
                             &QEventLoop::quit);
            QObject::connect(&hsSocket, &Zazi::HTTPSocketAsync::Error, &loop, &QEventLoop::quit);
            hsSocket.Get(url, target);
        });
        if (QFileInfo(target).size() != kArchiveBytes) {
            QTextStream(stderr) << "the socket's download is incomplete" << Qt::endl;
            return 1;
        }

        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QFile file(target);
        std::unique_ptr<QNetworkReply> reply;
        Run(bare, [&](QEventLoop& loop) {
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            reply.reset(manager.get(QNetworkRequest(QUrl(url))));
            QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop,
                             [&] { file.write(reply->readAll()); });
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
                file.write(reply->readAll());
                file.close();
                loop.quit();
            });
        });
    }
    server.kill();
    server.waitForFinished();

    QTextStream out(stdout);
    out << "200 MB download, best of " << rounds << " rounds\n"
        << "  updater socket into the file: " << socket.bestMs << " ms, peak memory +"
        << socket.peakGrowthKb / 1024 << " MB\n"
        << "  bare QNetworkAccessManager:   " << bare.bestMs << " ms, peak memory +"
        << bare.peakGrowthKb / 1024 << " MB\n"
        << "  ratio " << socket.bestMs / bare.bestMs << " (at most 1.2), socket's growth "
        << (socket.peakGrowthKb < 32 * 1024 ? "under" : "NOT under") << " 32 MB\n";
    return 0;
}
