/*
 * Checks EventItemText, which renders one EventItem, or the whole list a poller holds, as
 * multi-line text, as a QVariantMap and as single-line JSON. The sample cases compare each
 * sample's text, or the class name of what it throws, under a German default locale. Other cases
 * cover a type outside the enumeration, the five dictionary and JSON keys, and events whose time
 * or data has been removed. The list tests poll Events and RejectedEvents against mDaemon and read
 * their text afterwards. pollStream scripts the next reply to GET /rest/events and waits until
 * Events has handled it, so the list text follows the latest reply.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QtTest>

#include "core/exceptions.h"
#include "core/formatting.h"
#include "daemon/eventcursor.h"
#include "devtools/eventitemtext.h"
#include "polling/events.h"
#include "tests/devtools/eventsamples.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using TestSupport::EventSample;

namespace {

EventItem read(const QByteArray& element) {
    QJsonParseError error;
    // Unlike a bare fromJson, this aborts the whole run on a parse error, so a malformed sample
    // can never pass as an empty object.
    const QJsonDocument document = QJsonDocument::fromJson(element, &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("Bad sample element: %s", element.constData());
    }
    return EventItem::Read(document.object());
}

// The text, or the class name of what it threw.
struct Rendering {
    QString text;
    QString failure;
};

// Accepts any callable, so text, JSON and list renderings share one try block; only
// RuntimeException is turned into a failure name.
template <typename Render>
Rendering render(Render&& rendering) {
    Rendering result;
    try {
        result.text = rendering();
    } catch (const RuntimeException& error) {
        result.failure = error.ClassName();
    }
    return result;
}

// A DevicePaused element with id 7, globalID 41 and the shared sample time, reused by several
// tests below.
const QByteArray kPaused = TestSupport::SampleElement("DevicePaused", R"({"device":"D1"})");

}  // namespace

class EventTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A locale that groups digits and writes a decimal comma must change nothing.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(TestSupport::UseStandIn(mDaemon));
    }

    void samples_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure");
        for (const EventSample& sample : TestSupport::EventSamples()) {
            QTest::newRow(qPrintable(sample.name))
                << sample.element << sample.text << sample.textFailure;
        }
    }

    void samples() {
        QFETCH(QByteArray, element);
        QFETCH(QString, text);
        QFETCH(QString, failure);
        const EventItem event = read(element);
        // The lambda captures event by reference and runs inside render's try block.
        const Rendering rendering = render([&] { return EventItemText::GetText(event); });
        QCOMPARE(rendering.failure, failure);
        QCOMPARE(rendering.text, text);
    }

    void aTypeOutsideTheEnumerationWritesTheHeaderAlone() {
        EventItem event = read(kPaused);
        event.type = static_cast<EventTypes>(25);
        // With no type name, the text is the four header lines with an empty type, and the JSON
        // "type" is an empty string rather than missing.
        QCOMPARE(EventItemText::GetText(event), TestSupport::SampleHeader(""));
        QCOMPARE(QJsonDocument::fromJson(EventItemText::GetJSON(event).toUtf8())["type"],
                 QJsonValue(QString()));
    }

    void dictionaryAndJson() {
        const EventItem event = read(kPaused);
        const QVariantMap dictionary = EventItemText::GetDictionary(event);
        // QVariantMap is ordered by key, so the keys come out sorted, not in the element's order.
        QCOMPARE(dictionary.keys(), (QStringList{"data", "globalID", "id", "time", "type"}));
        // In the dictionary the type is an integer, not its name; id and globalID are integers
        // too.
        QCOMPARE(dictionary["type"], QVariant(qint64(4)));
        QCOMPARE(dictionary["id"], QVariant(qint64(7)));
        QCOMPARE(dictionary["globalID"], QVariant(qint64(41)));
        QCOMPARE(dictionary["time"].toDateTime(), event.time);
        QCOMPARE(dictionary["data"].toMap(), (QVariantMap{{"device", "D1"}}));

        const QString json = EventItemText::GetJSON(event);
        // The JSON is compact, one line with no line breaks.
        QVERIFY(!json.contains(u'\n'));
        const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8()).object();
        const QJsonObject element = QJsonDocument::fromJson(kPaused).object();
        QCOMPARE(parsed["id"], element["id"]);
        QCOMPARE(parsed["globalID"], element["globalID"]);
        QCOMPARE(parsed["type"], QJsonValue("DevicePaused"));
        // The element carried nanoseconds, but the JSON writes the time as kSampleTimeText, which
        // goes no finer than milliseconds.
        QCOMPARE(parsed["time"], QJsonValue(TestSupport::kSampleTimeText));
        QCOMPARE(parsed["data"], element["data"]);
        // Exactly five keys, so the JSON adds nothing beyond the element's fields.
        QCOMPARE(parsed.size(), 5);
    }

    void withoutTimeOrData() {
        EventItem event = read(kPaused);
        // Without data, the dictionary holds an invalid QVariant and the JSON writes "data" as
        // null.
        event.data.reset();
        QCOMPARE(EventItemText::GetDictionary(event)["data"], QVariant());
        QCOMPARE(QJsonDocument::fromJson(EventItemText::GetJSON(event).toUtf8())["data"],
                 QJsonValue());

        // Without a time, the text and the JSON both throw, while the dictionary keeps the "time"
        // key with an invalid value.
        event.time = QDateTime();
        QCOMPARE(render([&] { return EventItemText::GetText(event); }).failure,
                 "NilObjectException");
        QCOMPARE(render([&] { return EventItemText::GetJSON(event); }).failure,
                 "NilObjectException");
        const QVariantMap dictionary = EventItemText::GetDictionary(event);
        QVERIFY(dictionary.contains("time"));
        QCOMPARE(dictionary["time"], QVariant());
    }

    // The list text of what the event stream's poll holds, in the reply's order.
    void eventListText() {
        Events* events = Events::GetInstance();
        // Before any poll in this test, the list text is the heading alone.
        QCOMPARE(EventItemText::GetText(*events), "Events:\n");

        QByteArrayList elements;
        QString expected = QStringLiteral("Events:\n");
        QByteArray failing;
        // Up to eight samples that render are collected in order, with their texts appended after
        // the heading. failing keeps the element of the last sample whose text throws.
        for (const EventSample& sample : TestSupport::EventSamples()) {
            if (!sample.textFailure.isEmpty()) {
                failing = sample.element;
            } else if (elements.size() < 8) {
                elements << sample.element;
                expected += sample.text;
            }
        }
        pollStream("[" + elements.join(',') + "]");
        // Every element of the reply has been read into the list.
        QCOMPARE(events->events().size(), elements.size());
        QCOMPARE(EventItemText::GetText(*events), expected);

        // One failing element at position 1 makes the whole list text throw; it is not skipped.
        elements.insert(1, failing);
        pollStream("[" + elements.join(',') + "]");
        QCOMPARE(render([&] { return EventItemText::GetText(*events); }).failure,
                 "NilObjectException");

        // An empty reply empties the list again.
        pollStream("[]");
        QCOMPARE(EventItemText::GetText(*events), "Events:\n");
    }

    void rejectedEventsListText() {
        RejectedEvents* rejected = RejectedEvents::GetInstance();
        QCOMPARE(EventItemText::GetText(*rejected), "Events:\n");
        mDaemon.addRejectedDevice("T4BLE7X-Q2W3E4R-5T6Y7U8-I9O0P1A-S2D3F4G-5H6J7K8-L9Z0X1C-V2B3N4M",
                                  "Tablet", "tcp://192.168.1.23:22000");
        // The event mDaemon recorded for this rejection supplies the id, globalID and time
        // expected below.
        const StandIn::Event sent = mDaemon.events().last();

        // The spy is set up before Check so the reply cannot be handled before it listens.
        QSignalSpy handled(rejected, &DaemonSocket::replyHandled);
        rejected->Check();
        QVERIFY(handled.wait());
        // A DeviceRejected text lists address, name and device in that order. The time goes
        // through DateToText, the same as the header of any event.
        QCOMPARE(EventItemText::GetText(*rejected),
                 QStringLiteral("Events:\nid: %1\nglobalID: %2\ntime: %3\ntype: DeviceRejected\n"
                                "address: tcp://192.168.1.23:22000\nname: Tablet\n"
                                "device: T4BLE7X-Q2W3E4R-5T6Y7U8-I9O0P1A-S2D3F4G-5H6J7K8-"
                                "L9Z0X1C-V2B3N4M\n")
                     .arg(sent.id)
                     .arg(sent.globalID)
                     .arg(DateToText(sent.time)));
    }

private:
    void pollStream(const QByteArray& body) {
        // Only the next GET to /rest/events is answered, with status 200 and this body.
        mDaemon.script("GET", QStringLiteral("/rest/events"), {.status = 200, .body = body});
        Events* events = Events::GetInstance();
        QSignalSpy handled(events, &DaemonSocket::replyHandled);
        events->Check();
        QVERIFY(handled.wait());
    }

    // This member lives as long as the test object, so every poll in every test reaches it.
    StandIn::Daemon mDaemon;
};

CORVEL_TEST_MAIN(EventTextTest)
#include "tst_eventtext.moc"
