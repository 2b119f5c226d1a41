/*
 * Tests the polling readers for status, connections, discovery, errors and disk status against a
 * fixture that answers their REST requests, and checks both what each reader sends to a registered
 * observer and what it keeps in its own fields. Most tests register a Sink and feed replies
 * through read(), which queues an answer for a path, fires the reader's step and waits for it to
 * settle. init starts the fixture and sets mMyID before every test, and cleanup clears the closing
 * flag that diskStatus sets. The last test checks the text, map and JSON dumps built from
 * hand-filled readers.
 */
#include <QJsonArray>
#include <QtTest>

#include "config/configuration.h"
#include "config/drive.h"
#include "core/formatting.h"
#include "core/identifiers.h"
#include "platform/volumes.h"
#include "polling/connections.h"
#include "polling/discovery.h"
#include "polling/diskstatus.h"
#include "polling/errors.h"
#include "polling/status.h"
#include "tests/polling/pollingtestsupport.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace PollingTestSupport;

namespace {

// IDs of eight groups of seven characters; kOwnID is what init puts into mMyID, so
// connectionRecords can check that the device's own entry is left out of the records.
const QString kOwnID =
    QStringLiteral("OWNOWNO-OWNOWNO-OWNOWNO-OWNOWNO-OWNOWNO-OWNOWNO-OWNOWNO-OWNOWNO");
const QString kDeviceA =
    QStringLiteral("AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA");
const QString kDeviceB =
    QStringLiteral("BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB");

// A daemon time text so many seconds after a fixed moment.
QString timeText(int seconds) {
    // The fixed moment carries a +3600 s offset. With TZ set to UTC, the dumps print it one hour
    // lower: timeText(8) is written at 14:07:17 and shows as 13:07:17.
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 3600)
        .addSecs(seconds)
        .toString(Qt::ISODate);
}

// One "total" sample, as connectionRates wraps it under the "total" key of a connections reply.
QJsonObject totals(int seconds, qint64 in, qint64 out) {
    return {{QStringLiteral("at"), timeText(seconds)},
            {QStringLiteral("inBytesTotal"), in},
            {QStringLiteral("outBytesTotal"), out}};
}

// The list holds pointers to records, so comparing two lists compares which records they point to,
// not copies of their values.
ConnectionList recordsOf(const QVariantMap& notification) {
    return notification.value(QStringLiteral("connections")).value<ConnectionList>();
}

}  // namespace

class ReadersTest : public QObject {
    Q_OBJECT

    // Answers the poller's next request with the body and waits until it has been read.
    template <typename P, typename Step>
    bool read(P& poller, Step step, const QString& path, const QJsonObject& body) {
        // The answer is queued before the step, because the step is what sends the request the
        // fixture must match by path.
        mFixture.answer(path, body);
        (poller.*step)();
        // Reports whether the reader finished with the reply, so each caller wraps the call in
        // QVERIFY.
        return settled(poller);
    }

    bool readStatus(Status& status, const QJsonObject& body) {
        return read(status, &Status::Check, QStringLiteral("/rest/system/status"), body);
    }
    bool readConnections(Connections& connections, const QJsonObject& body) {
        return read(connections, &Connections::CheckConnections,
                    QStringLiteral("/rest/system/connections"), body);
    }
    bool readDiscovery(Discovery& discovery, const QJsonObject& body) {
        return read(discovery, &Discovery::Check, QStringLiteral("/rest/system/discovery"), body);
    }
    // The list goes under "errors" as given, so tests can send null, an empty array or a number
    // where a list belongs.
    bool readErrors(Errors& errors, const QJsonValue& list) {
        return read(errors, &Errors::Check, QStringLiteral("/rest/system/error"),
                    QJsonObject{{QStringLiteral("errors"), list}});
    }

private slots:
    void initTestCase() {
        // The dumps show dates in local time.
        qputenv("TZ", "UTC");
    }

    void init() {
        QVERIFY(mFixture.start());
        mMyID = kOwnID;
    }

    // diskStatus sets the app-wide closing flag; clearing it keeps later tests' readers from
    // acting as if the app were shutting down.
    void cleanup() { corvelApp->IsClosing = false; }

    void statusFigures() {
        Status status;
        Sink sink;
        status.RegisterObserver(&sink);
        // Cleared so the check below shows that the first status reply itself writes the daemon's
        // ID into mMyID.
        mMyID.clear();

        // The daemon's own reply.
        status.Check();
        // No answer is queued here, so the fixture's daemon gives its own full status reply.
        QVERIFY(settled(status));
        QCOMPARE(sink.received.size(), 1);
        const QVariantMap first = sink.last();
        // Each key with its expected type id; the size check below also rules out any key beyond
        // these fourteen.
        const QList<std::pair<QString, int>> kinds{
            {QStringLiteral("alloc"), QMetaType::LongLong},
            {QStringLiteral("cpuPercent"), QMetaType::Double},
            {QStringLiteral("discoveryEnabled"), QMetaType::Bool},
            {QStringLiteral("discoveryErrors"), QMetaType::QVariantMap},
            {QStringLiteral("discoveryMethods"), QMetaType::LongLong},
            {QStringLiteral("goroutines"), QMetaType::LongLong},
            {QStringLiteral("guiAddressOverridden"), QMetaType::Bool},
            {QStringLiteral("myID"), QMetaType::QString},
            {QStringLiteral("pathSeparator"), QMetaType::QString},
            {QStringLiteral("startTime"), QMetaType::QDateTime},
            {QStringLiteral("sys"), QMetaType::LongLong},
            {QStringLiteral("tilde"), QMetaType::QString},
            {QStringLiteral("uptime"), QMetaType::LongLong},
            {QStringLiteral("urVersionMax"), QMetaType::LongLong},
        };
        QCOMPARE(first.size(), kinds.size());
        for (const auto& [key, kind] : kinds) {
            QVERIFY2(first.value(key).typeId() == kind, qPrintable(key));
        }
        const StandIn::SystemFigures figures = mFixture.daemon.systemFigures();
        QCOMPARE(first.value(QStringLiteral("myID")).toString(), mFixture.daemon.myID());
        QCOMPARE(mMyID, mFixture.daemon.myID());
        QCOMPARE(first.value(QStringLiteral("alloc")).toLongLong(), figures.alloc);
        QCOMPARE(first.value(QStringLiteral("cpuPercent")).toDouble(), figures.cpuPercent);
        QVERIFY(first.value(QStringLiteral("startTime")).toDateTime().isValid());

        // Nothing new: every figure as it was.
        QVERIFY(readStatus(status, {}));
        // An empty reply still notifies, with every figure kept from the reply before.
        QCOMPARE(sink.received.size(), 2);
        QCOMPARE(sink.last(), first);

        // One figure; whole numbers where a fraction may come, and the other way round.
        QVERIFY(readStatus(status, {{QStringLiteral("myID"), kDeviceA},
                                    {QStringLiteral("cpuPercent"), 3},
                                    {QStringLiteral("sys"), 12.75}}));
        QCOMPARE(sink.received.size(), 3);
        // An integer 3 for cpuPercent is stored as 3.0, and 12.75 for sys is cut to 12, since sys
        // is held as a whole number.
        QVariantMap expected = first;
        expected.insert(QStringLiteral("myID"), kDeviceA);
        expected.insert(QStringLiteral("cpuPercent"), 3.0);
        expected.insert(QStringLiteral("sys"), qint64(12));
        QCOMPARE(sink.last(), expected);
        QCOMPARE(mMyID, kDeviceA);

        // A value of the wrong kind ends the reply: the figures before it stay, none after.
        QVERIFY(readStatus(status, {{QStringLiteral("alloc"), 5},
                                    {QStringLiteral("discoveryErrors"), QJsonArray()},
                                    {QStringLiteral("uptime"), 99999}}));
        // The count stays at 3, so no notification is sent; alloc took 5 before the array for
        // discoveryErrors stopped the read, and uptime keeps its earlier value rather than 99999.
        QCOMPARE(sink.received.size(), 3);
        QCOMPARE(status.alloc, 5);
        QCOMPARE(status.uptime, expected.value(QStringLiteral("uptime")).toLongLong());

        // An observer's failure ends that reply's notification, and no more.
        class Failing : public ObserverInterface {
            // Throws from inside the notification to show how the reader copes with an observer
            // that fails.
            void Update(const QVariantMap&) override { throw TypeMismatchException(); }
        } failing;
        // The sink is registered again after the failing observer, so the throw stops the
        // notification before the sink is reached.
        status.RemoveObserver(&sink);
        status.RegisterObserver(&failing);
        status.RegisterObserver(&sink);
        QVERIFY(readStatus(status, {}));
        QCOMPARE(sink.received.size(), 3);
        // The reader is back to Idle, so the failure did not leave it stuck mid-check.
        QCOMPARE(status.state(), States::Idle);
    }

    void connectionRates_data() {
        QTest::addColumn<QList<QJsonObject>>("samples");
        QTest::addColumn<QString>("inRate");
        QTest::addColumn<QString>("outRate");
        // Rate between the second and third samples: 1000 bytes in 8 s is 8000 bits in 8 s, which
        // is 1000 bps, shown as "1 Kbps".
        QTest::newRow("1000 bytes in 8 s")
            << QList<QJsonObject>{totals(0, 0, 0), totals(8, 1000, 0), totals(16, 2000, 0)}
            << QStringLiteral("1 Kbps") << QStringLiteral("0 bps");
        // Inbound falls from 5000 to 4000 and gives 0 bps; outbound rises from 100 to 900, which
        // is 800 bytes or 6400 bits in 8 s, so 800 bps.
        QTest::newRow("inbound counter went back")
            << QList<QJsonObject>{totals(0, 0, 0), totals(8, 5000, 100), totals(16, 4000, 900)}
            << QStringLiteral("0 bps") << QStringLiteral("800 bps");
        // No time passes between the last two samples, so both rates come out as 0 bps.
        QTest::newRow("both samples at the same time")
            << QList<QJsonObject>{totals(0, 0, 0), totals(8, 1000, 10), totals(8, 2000, 20)}
            << QStringLiteral("0 bps") << QStringLiteral("0 bps");
        // The third reply carries no time: the sample moved, so both times are the same.
        QTest::newRow("reply without a time")
            << QList<QJsonObject>{totals(0, 0, 0), totals(8, 1000, 10),
                                  QJsonObject{{QStringLiteral("inBytesTotal"), 2000}}}
            << QStringLiteral("0 bps") << QStringLiteral("0 bps");
    }

    // No rate before the third reply; then the rate between the second and third samples.
    void connectionRates() {
        QFETCH(QList<QJsonObject>, samples);
        QFETCH(QString, inRate);
        QFETCH(QString, outRate);
        Connections connections;
        Sink sink;
        connections.RegisterObserver(&sink);
        for (const QJsonObject& sample : samples) {
            QVERIFY(readConnections(connections, {{QStringLiteral("total"), sample}}));
        }
        // The first two notifications carry empty rate strings, because there is not yet a pair of
        // samples to measure between.
        QCOMPARE(sink.received.size(), 3);
        for (int reply = 0; reply < 2; ++reply) {
            QCOMPARE(sink.received[reply].data.value(QStringLiteral("inBandwidthTotal")),
                     QString());
            QCOMPARE(sink.received[reply].data.value(QStringLiteral("outBandwidthTotal")),
                     QString());
        }
        QCOMPARE(sink.last().value(QStringLiteral("inBandwidthTotal")).toString(), inRate);
        QCOMPARE(sink.last().value(QStringLiteral("outBandwidthTotal")).toString(), outRate);
        QCOMPARE(sink.last().value(QStringLiteral("inBytesTotal")), connections.inBytesTotal);
        // Each of the three replies is counted once.
        QCOMPARE(connections.updateCount, 3);
    }

    void connectionRecords() {
        Connections connections;
        Sink sink;
        connections.RegisterObserver(&sink);
        const auto device = [](bool connected, qint64 in) {
            return QJsonObject{{QStringLiteral("connected"), connected},
                               {QStringLiteral("inBytesTotal"), in},
                               {QStringLiteral("at"), timeText(0)}};
        };

        // The device's own ID is dropped, and the records come out in ID order, A before B,
        // whatever the reply's order.
        QVERIFY(readConnections(connections, {{QStringLiteral("connections"),
                                               QJsonObject{{kDeviceB, device(true, 5)},
                                                           {kOwnID, device(true, 1)},
                                                           {kDeviceA, device(false, 7)}}}}));
        QCOMPARE(sink.received.size(), 1);
        ConnectionList records = recordsOf(sink.last());
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0]->deviceId, kDeviceA);
        QCOMPARE(records[1]->deviceId, kDeviceB);
        QVERIFY(records[1]->connected);
        // FindDeviceId returns the index in the sorted list, and -1 for an ID that has no record.
        QCOMPARE(connections.FindDeviceId(kDeviceB), 1);
        QCOMPARE(connections.FindDeviceId(kOwnID), -1);

        // B vanishes: its record stays as the last reply left it. The records are the
        // poller's own, so what an observer holds follows the next reply.
        QVERIFY(readConnections(connections, {{QStringLiteral("connections"),
                                               QJsonObject{{kDeviceA, device(true, 9)}}}}));
        // Same list, so the records captured earlier now show A's new values.
        QCOMPARE(sink.received.size(), 2);
        QCOMPARE(recordsOf(sink.last()), records);
        QVERIFY(records[0]->connected);
        QCOMPARE(records[0]->inBytesTotal, 9);
        // The earlier total of 7 becomes the previous sample once 9 arrives.
        QCOMPARE(records[0]->previousInBytesTotal, 7);
        QVERIFY(records[1]->connected);
        // B was left untouched by a reply that did not name it: still connected, with a single
        // update.
        QCOMPARE(records[1]->updateCount, 1);

        // An entry that is no object ends the reply: no notification, not counted.
        QVERIFY(readConnections(connections,
                                {{QStringLiteral("connections"), QJsonObject{{kDeviceA, 5}}}}));
        // No notification is sent, and the reader's own count stays at 2, one for each reply read
        // fully.
        QCOMPARE(sink.received.size(), 2);
        QCOMPARE(connections.updateCount, 2);

        // An empty reply notifies all the same; the sample moved onto itself.
        QVERIFY(readConnections(connections, {}));
        // Both records are still sent, and the empty reply moved the current totals into the
        // previous ones.
        QCOMPARE(sink.received.size(), 3);
        QCOMPARE(recordsOf(sink.last()).size(), 2);
        QCOMPARE(connections.previousInBytesTotal, connections.inBytesTotal);
    }

    void connectionRecord() {
        Connection record(kDeviceA);
        const QDateTime made = record.at;
        // A new record starts with valid current and previous times, so its first rate has a time
        // to measure from.
        QVERIFY(made.isValid() && record.previousAt.isValid());

        // A first sample without a time keeps the time the record was made.
        record.UpdateData({{QStringLiteral("address"), QStringLiteral("tcp://10.0.0.2:22000")},
                           {QStringLiteral("connected"), true},
                           {QStringLiteral("outBytesTotal"), 1000},
                           {QStringLiteral("type"), QStringLiteral("tcp-client")}});
        QCOMPARE(record.at, made);
        // With only one sample there is no rate yet.
        QCOMPARE(record.inBandwidthTotal(), QString());

        record.UpdateData({{QStringLiteral("at"), timeText(0)},
                           {QStringLiteral("inBytesTotal"), 100},
                           {QStringLiteral("outBytesTotal"), 2000}});
        // Keys the sample lacks are reset; a counter that fell gives 0 bps.
        QCOMPARE(record.address, QString());
        // The sample lacks "connected", so it drops back to false rather than keeping true.
        QVERIFY(!record.connected);
        QCOMPARE(record.previousAddress, QStringLiteral("tcp://10.0.0.2:22000"));
        // The sample before this one was the first; each UpdateData call that completes adds one.
        QCOMPARE(record.updateCount, 2);

        record.UpdateData({{QStringLiteral("at"), timeText(8)},
                           {QStringLiteral("inBytesTotal"), 1100},
                           {QStringLiteral("outBytesTotal"), 10}});
        // Inbound goes from 100 to 1100, which is 1000 bytes in 8 s, or 1000 bps; outbound falls
        // from 2000 to 10, so it reads 0 bps.
        QCOMPARE(record.inBandwidthTotal(), QStringLiteral("1 Kbps"));
        QCOMPARE(record.outBandwidthTotal(), QStringLiteral("0 bps"));

        // A value of the wrong kind: the keys before it are taken, the sample not counted.
        QVERIFY_THROWS_EXCEPTION(
            TypeMismatchException,
            record.UpdateData({{QStringLiteral("address"), QStringLiteral("b")},
                               {QStringLiteral("connected"), 1}}));
        // "address" comes before "connected" in the sample, so it was taken before the integer 1
        // for a boolean threw.
        QCOMPARE(record.address, QStringLiteral("b"));
        // Still 3: the failed sample is not counted.
        QCOMPARE(record.updateCount, 3);

        Connection own(kOwnID);
        // A record for the device's own ID dumps to an empty map and empty text.
        QVERIFY(own.GetDictionary().isEmpty());
        QCOMPARE(own.GetText(), QString());
    }

    void discovery() {
        Discovery discovery;
        Sink sink;
        discovery.RegisterObserver(&sink);
        // The "updated" time is not passed on, and a key that is no device ID is still accepted
        // with an empty address list.
        const QJsonObject reply{
            {kDeviceA, QJsonObject{{QStringLiteral("addresses"),
                                    QJsonArray{QStringLiteral("tcp://10.0.0.2:22000"),
                                               QStringLiteral("quic://10.0.0.2:22000")}},
                                   {QStringLiteral("updated"), timeText(0)}}},
            {QStringLiteral("not an ID"), QJsonObject()},
        };
        const QVariantMap expected{
            {kDeviceA, QVariantMap{{QStringLiteral("addresses"),
                                    QStringList{QStringLiteral("tcp://10.0.0.2:22000"),
                                                QStringLiteral("quic://10.0.0.2:22000")}}}},
            {QStringLiteral("not an ID"),
             QVariantMap{{QStringLiteral("addresses"), QStringList()}}},
        };
        // The same reply twice notifies twice.
        for (int count = 1; count <= 2; ++count) {
            QVERIFY(readDiscovery(discovery, reply));
            QCOMPARE(sink.received.size(), count);
            QCOMPARE(sink.last(), expected);
        }

        // A device that is no object, or an address that is no text, drops the reply.
        QVERIFY(readDiscovery(discovery, {{kDeviceB, QJsonValue::Null}}));
        QVERIFY(readDiscovery(
            discovery, {{kDeviceB, QJsonObject{{QStringLiteral("addresses"), QJsonArray{5}}}}}));
        QCOMPARE(sink.received.size(), 2);
        // No notification is sent and the cached devices stay as the last good reply left them.
        QCOMPARE(discovery.GetDictionary(), expected);

        // An empty reply clears the cache and still notifies, with an empty map.
        QVERIFY(readDiscovery(discovery, {}));
        QCOMPARE(sink.received.size(), 3);
        QVERIFY(sink.last().isEmpty());
        QVERIFY(discovery.discoveryCache.isEmpty());
    }

    void errors() {
        Errors errors;
        Sink sink;
        errors.RegisterObserver(&sink);
        // Every built error says level 3; an Undefined argument leaves its key out of the object.
        const auto error = [](const QJsonValue& when, const QJsonValue& message) {
            QJsonObject object{{QStringLiteral("level"), 3}};
            if (!when.isUndefined()) {
                object.insert(QStringLiteral("when"), when);
            }
            if (!message.isUndefined()) {
                object.insert(QStringLiteral("message"), message);
            }
            return object;
        };
        // "<when> <message>" of each error of the last notification; "-" for no time. Every
        // entry holds "when", "message" and "level", which is 0 whatever the daemon said.
        const auto reported = [&sink] {
            QStringList texts;
            for (const QVariant& entry : sink.last().value(QStringLiteral("errors")).toList()) {
                const QVariantMap map = entry.toMap();
                // Any other key count, or a level other than 0, turns the list into one marker
                // string so the comparison fails plainly.
                if (map.size() != 3 || map.value(QStringLiteral("level")) != qint64(0)) {
                    return QStringList{QStringLiteral("unexpected keys or level")};
                }
                const QDateTime when = map.value(QStringLiteral("when")).toDateTime();
                texts << (when.isValid() ? when.toString(Qt::ISODate) : QStringLiteral("-")) +
                             u' ' + map.value(QStringLiteral("message")).toString();
            }
            return texts;
        };
        // Passed to the builder to leave "when" or "message" out.
        const QJsonValue none(QJsonValue::Undefined);

        // No errors, in each of the daemon's forms: nothing is sent.
        QVERIFY(readErrors(errors, QJsonValue::Null));
        QVERIFY(readErrors(errors, QJsonArray()));
        QVERIFY(read(errors, &Errors::Check, QStringLiteral("/rest/system/error"), {}));
        QVERIFY(sink.received.isEmpty());

        const QJsonArray firstTwo{error(timeText(1), QStringLiteral("listen failed")),
                                  error(timeText(2), none)};
        QVERIFY(readErrors(errors, firstTwo));
        QCOMPARE(sink.received.size(), 1);
        // An error with no message is reported with empty text after the time.
        QCOMPARE(reported(),
                 (QStringList{timeText(1) + QStringLiteral(" listen failed"), timeText(2) + u' '}));

        // Once per time: the same reply again sends nothing; of two errors with one time,
        // the first.
        QVERIFY(readErrors(errors, firstTwo));
        // Nothing new is sent, and the kept items are cleared.
        QCOMPARE(sink.received.size(), 1);
        QVERIFY(errors.errorItems.isEmpty());
        QVERIFY(readErrors(errors, QJsonArray{error(timeText(1), QStringLiteral("again")),
                                              error(timeText(3), QStringLiteral("first")),
                                              error(timeText(3), QStringLiteral("second"))}));
        // Time 1 was already reported; of the two errors at time 3, only the first is sent.
        QCOMPARE(reported(), QStringList{timeText(3) + QStringLiteral(" first")});

        // Elements that cannot be read are passed over, the others reported; an error
        // without a time is reported once; a passed-over time is not remembered.
        QVERIFY(readErrors(
            errors, QJsonArray{5, error(timeText(4), 7), error(QStringLiteral("yesterday"), none),
                               error(none, QStringLiteral("no time")),
                               error(timeText(5), QStringLiteral("fifth"))}));
        QCOMPARE(reported(), (QStringList{QStringLiteral("- no time"),
                                          timeText(5) + QStringLiteral(" fifth")}));
        // The second untimed error is not sent again, but time 4, skipped above, is now reported.
        QVERIFY(readErrors(errors, QJsonArray{error(none, QStringLiteral("no time again")),
                                              error(timeText(4), QStringLiteral("fourth"))}));
        QCOMPARE(reported(), QStringList{timeText(4) + QStringLiteral(" fourth")});

        // A list that is no list sends nothing.
        const qsizetype sent = sink.received.size();
        // A number in place of the list is ignored without a notification.
        QVERIFY(readErrors(errors, 5));
        QCOMPARE(sink.received.size(), sent);
    }

    void diskStatus() {
        // Captures the trace lines that the reader writes during Check.
        TraceReader trace;
        QVERIFY(trace.open());
        Configuration config;
        // The reader reads drives from the app's configuration, so it is pointed at this one and
        // cleared at the end.
        corvelApp->config = &config;
        const QTemporaryDir folder;
        const std::optional<Platform::Volume> volume = Platform::VolumeOf(folder.path());
        QVERIFY(volume && volume->totalSize > 0);
        // Each drive starts with its free bytes equal to its size, so a change proves the reader
        // wrote it.
        const auto drive = [](const QString& path, qint64 size) {
            auto made = std::make_shared<Drive>();
            made->path = path;
            made->totalSize = size;
            made->bytesFree = size;
            return made;
        };
        // An empty path, a path holding a NUL, and the root of the volume that holds a temporary
        // folder, recorded with size 0.
        config.drives = {drive(QString(), 7), drive(QString::fromUtf16(u"/a\0b", 4), 8),
                         drive(volume->rootPath, 0)};
        DiskStatus status;
        Sink sink;
        status.RegisterObserver(&sink);

        status.Check();
        // The first two drives keep their sizes; only the real volume gets its size and free
        // bytes.
        QCOMPARE(config.drives[0]->totalSize, 7);
        QCOMPARE(config.drives[1]->totalSize, 8);
        QCOMPARE(config.drives[2]->totalSize, volume->totalSize);
        QVERIFY(config.drives[2]->bytesFree > 0);
        QVERIFY(config.drives[2]->bytesFree <= volume->totalSize);
        // Only the NUL path logs an error; the empty path is passed over without a trace line.
        QCOMPARE(trace.take(),
                 (QStringList{QStringLiteral("Corvel.DiskStatus.Check"),
                              QStringLiteral("ERROR: A path cannot hold a NUL character in "
                                             "Corvel.DiskStatus.GetDiskStats")}));
        // Disk checks send nothing to observers.
        QVERIFY(sink.received.isEmpty());

        corvelApp->IsClosing = true;
        config.drives[2]->totalSize = 0;
        status.Check();
        // While the app is closing, Check leaves the drive's size at 0.
        QCOMPARE(config.drives[2]->totalSize, 0);
        corvelApp->config = nullptr;
    }

    // The text dumps: every line ends with the line end, the last one too.
    void dumps() {
        ConnectionService service;
        service.connection = QStringLiteral("A");
        service.wanAddresses = {QStringLiteral("B")};
        // The empty error still prints as a line, while the map below holds only the two address
        // lists.
        QCOMPARE(service.GetText(),
                 QStringLiteral("A\n\terror: \n\tlanAddresses:\n\twanAddresses:\n\t\tB\n"));
        QCOMPARE(service.GetDictionary(),
                 (QVariantMap{{QStringLiteral("A"),
                               QVariantMap{{QStringLiteral("lanAddresses"), QStringList()},
                                           {QStringLiteral("wanAddresses"),
                                            QStringList{QStringLiteral("B")}}}}}));

        Connections connections;
        // Two samples 8 s apart give the record a rate: 1000 bytes in 8 s is 1 Kbps.
        connections.UpdateConnections(
            {{kDeviceA, QJsonObject{{QStringLiteral("at"), timeText(0)},
                                    {QStringLiteral("inBytesTotal"), 0},
                                    {QStringLiteral("connected"), true}}}});
        connections.UpdateConnections(
            {{kDeviceA, QJsonObject{{QStringLiteral("at"), timeText(8)},
                                    {QStringLiteral("address"), QStringLiteral("tcp://10.0.0.2")},
                                    {QStringLiteral("clientVersion"), QStringLiteral("v1.4.2")},
                                    {QStringLiteral("connected"), true},
                                    {QStringLiteral("inBytesTotal"), 1000},
                                    {QStringLiteral("type"), QStringLiteral("tcp-client")}}}});
        // The reader's totals are set by hand and never sampled in pairs, so its own rates print
        // empty.
        connections.at = DateFromString(timeText(8));
        connections.inBytesTotal = 5;
        const QString record = kDeviceA + QStringLiteral(
                                              "\n\taddress: tcp://10.0.0.2\n"
                                              "\tat: 2024-03-05 13:07:17.000\n"
                                              "\tclientVersion: v1.4.2\n\tconnected: True\n"
                                              "\tinBytesTotal: 1000\n\toutBytesTotal: 0\n"
                                              "\tinBandwidthTotal: 1 Kbps\n"
                                              "\toutBandwidthTotal: 0 bps\n\tpaused: False\n"
                                              "\ttype: tcp-client\n");
        QCOMPARE(connections.connections.first()->GetText(), record);
        // The total section ends with a blank line, then a tab, the record text and one more line
        // end.
        QCOMPARE(connections.GetText(),
                 QStringLiteral("Connections:\n\tat: 2024-03-05 13:07:17.000\n"
                                "\tinBytesTotal: 5\n\toutBytesTotal: 0\n"
                                "\tinBandwidthTotal: \n\toutBandwidthTotal: \n\n\t") +
                     record + u'\n');

        const QVariantMap dictionary = connections.GetDictionary();
        QCOMPARE(dictionary.keys(),
                 (QStringList{QStringLiteral("connections"), QStringLiteral("total")}));
        const QVariantMap values =
            dictionary.value(QStringLiteral("connections")).toMap().value(kDeviceA).toMap();
        QCOMPARE(values, connections.connections.first()->GetDictionary().value(kDeviceA).toMap());
        // Thirteen values, among them previousAt, which stays a date-time in the map.
        QCOMPARE(values.size(), 13);
        QCOMPARE(values.value(QStringLiteral("previousAt")).typeId(), QMetaType::QDateTime);
        // The JSON dump writes times in the same text form as the text dump; previousAt is
        // timeText(0), shown as 13:07:09.
        const QJsonObject json = QJsonDocument::fromJson(connections.GetJSON().toUtf8()).object();
        QCOMPARE(json.value(QStringLiteral("total")).toObject().value(QStringLiteral("at")),
                 QStringLiteral("2024-03-05 13:07:17.000"));
        QCOMPARE(json.value(QStringLiteral("connections"))
                     .toObject()
                     .value(kDeviceA)
                     .toObject()
                     .value(QStringLiteral("previousAt")),
                 QStringLiteral("2024-03-05 13:07:09.000"));

        Discovery discovery;
        // Each entry pairs an address list with a device ID; B has no addresses and prints only
        // its heading.
        discovery.discoveryCache = {Discovered{{QStringLiteral("tcp://10.0.0.2:22000")}, kDeviceA},
                                    Discovered{{}, kDeviceB}};
        QCOMPARE(discovery.GetText(),
                 QStringLiteral("Discovery:\n") + kDeviceA +
                     QStringLiteral("\naddresses:\n\taddress: tcp://10.0.0.2:22000\n") + kDeviceB +
                     QStringLiteral("\naddresses:\n"));

        Errors errors;
        // Entries give level, message and time; the entry without a valid time prints an empty
        // "when:" line.
        errors.errorItems = {Error{0, QStringLiteral("listen failed"), DateFromString(timeText(1))},
                             Error{0, QStringLiteral("no time"), QDateTime()}};
        QCOMPARE(errors.GetText(),
                 QStringLiteral("Errors:\nwhen: 2024-03-05 13:07:10.000\nlevel: 0\n"
                                "message: listen failed\nwhen: \nlevel: 0\nmessage: no time\n"));
    }

private:
    // Answers the readers' requests; init starts it before every test.
    DaemonFixture mFixture;
};

// Builds the program entry point that runs this test class.
CORVEL_TEST_MAIN(ReadersTest)
#include "tst_readers.moc"
