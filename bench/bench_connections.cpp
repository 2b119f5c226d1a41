// Reads three connections replies of 1,000 remote devices each into the poller's records,
// as the daemon sends them a period apart, evaluating the rate texts and notifying an
// observer, beside a bare QJsonDocument parse of the same bytes. Prints both times and
// their ratio.
//
//     build/bench/bench_connections [rounds]

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "bench/benchsupport.h"
#include "core/app.h"
#include "polling/connections.h"

namespace {

// The check after the rounds expects the observer's last record count to equal this number.
constexpr int kDevices = 1000;
constexpr int kReplies = 3;

// The reply of the given period: every device has its own sample time and counters, and
// keys of a newer daemon that the client does not read.
QByteArray reply(int period) {
    // Each reply's sample times start from this fixed moment: period p adds p*6379 ms and device i
    // adds i more ms, so period 2, device 5 reads start + 12763 ms.
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 3600);
    QJsonObject connections;
    qint64 inTotal = 0;
    qint64 outTotal = 0;
    for (int i = 0; i < kDevices; ++i) {
        // Counters scale with period + 1, so each reply's figures exceed the previous one's:
        // device 0 reads 1000, 2000 and 3000 bytes in over the three periods.
        const qint64 in = qint64(i + 1) * 1000 * (period + 1);
        const qint64 out = qint64(i + 1) * 300 * (period + 1);
        inTotal += in;
        outTotal += out;
        connections.insert(
            Bench::DeviceID(i),
            QJsonObject{
                {QStringLiteral("address"),
                 QStringLiteral("tcp://10.0.%1.%2:22000").arg(i / 250).arg(i % 250)},
                {QStringLiteral("at"),
                 start.addMSecs(period * 6379 + i).toString(Qt::ISODateWithMs)},
                {QStringLiteral("clientVersion"), QStringLiteral("v1.4.2")},
                {QStringLiteral("connected"), i % 5 != 0},
                {QStringLiteral("crypto"), QStringLiteral("TLS1.3-TLS_AES_128_GCM_SHA256")},
                {QStringLiteral("inBytesTotal"), in},
                {QStringLiteral("isLocal"), i % 2 == 0},
                {QStringLiteral("outBytesTotal"), out},
                {QStringLiteral("paused"), i % 7 == 0},
                {QStringLiteral("type"), QStringLiteral("tcp-client")},
            });
    }
    // The totals sum every device's counters, and their time is the period's start without any
    // device offset.
    const QJsonObject document{
        {QStringLiteral("connections"), connections},
        {QStringLiteral("total"),
         QJsonObject{
             {QStringLiteral("at"), start.addMSecs(period * 6379).toString(Qt::ISODateWithMs)},
             {QStringLiteral("inBytesTotal"), inTotal},
             {QStringLiteral("outBytesTotal"), outTotal}}},
    };
    // The byte count printed later is of this compact form.
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// The poller with its reply handler reachable: a reply as the socket hands it over.
class BenchConnections : public Corvel::Connections {
public:
    // An empty URL and status 200 hand the body to the reply handler as a successful reply.
    void Receive(const QByteArray& body) { Event_PageReceived(QString(), 200, body); }
};

class ReadingObserver : public Corvel::ObserverInterface {
public:
    // Both fields hold only what the latest notification carried.
    qsizetype records = 0;
    QString rates;
    void Update(const QVariantMap& data) override {
        records = data.value(QStringLiteral("connections")).value<Corvel::ConnectionList>().size();
        rates = data.value(QStringLiteral("inBandwidthTotal")).toString() + u' ' +
                data.value(QStringLiteral("outBandwidthTotal")).toString();
    }
};

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    app.initLogging();
    // Without an argument, 9 rounds are run.
    const int rounds = Bench::Rounds(argc, argv, 9);

    QList<QByteArray> replies;
    qsizetype bytes = 0;
    // The replies are built before any clock starts, so building the JSON is not part of either
    // time.
    for (int period = 0; period < kReplies; ++period) {
        replies << reply(period);
        bytes += replies.last().size();
    }

    QList<double> pollerTimes;
    QList<double> bareTimes;
    ReadingObserver observer;
    qsizetype parsed = 0;
    for (int round = 0; round < rounds; ++round) {
        // A fresh poller each round starts with no earlier reply, while the one observer is
        // registered again each round and keeps the last round's values.
        BenchConnections connections;
        connections.RegisterObserver(&observer);
        QElapsedTimer clock;
        clock.start();
        // The replies go in period order, as the daemon would send them.
        for (const QByteArray& body : std::as_const(replies)) {
            connections.Receive(body);
        }
        pollerTimes << Bench::Milliseconds(clock);

        clock.restart();
        for (const QByteArray& body : std::as_const(replies)) {
            // Each reply adds its top-level key count (2), so parsed stays zero only if every
            // parse fails.
            parsed += QJsonDocument::fromJson(body).object().size();
        }
        bareTimes << Bench::Milliseconds(clock);
    }

    QTextStream out(stdout);
    // Checked once, after all rounds, against the last notification only.
    if (observer.records != kDevices || observer.rates.trimmed().isEmpty() || parsed == 0) {
        out << "the replies were not read whole\n";
        return 1;
    }
    // The median of the rounds damps single slow rounds.
    const double poller = Bench::Median(pollerTimes);
    const double bare = Bench::Median(bareTimes);
    out << kReplies << " connections replies of " << kDevices << " devices, " << bytes
        << " bytes; median of " << rounds << " rounds\n";
    out << "  poller (read into records, rate texts, notify): " << QString::number(poller, 'f', 2)
        << " ms\n";
    out << "  bare QJsonDocument parse: " << QString::number(bare, 'f', 2) << " ms\n";
    // A ratio above 1 means the poller took longer than the bare parse.
    out << "  ratio: " << QString::number(poller / bare, 'f', 2) << "\n";
    out << "  last rates: " << observer.rates << "\n";
    return 0;
}
