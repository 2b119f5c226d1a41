/*
 * Checks how single event records are read from JSON, and how event type names map to enumeration
 * values and back. read() parses a fixture into one element and hands it to EventItem::Read. It
 * turns a thrown RuntimeException into its class name, so one data-driven row can describe either
 * a good record or a failure. Every row also checks the id that Read reports through its pointer
 * argument, which is set even when a later key fails. typeNames fixes the numbering of the event
 * types and what unknown values and texts fall back to.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "core/exceptions.h"
#include "core/formatting.h"
#include "polling/eventitem.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// The one element of a JSON array text, so that any kind of element can be written.
QJsonValue element(const QByteArray& json) {
    QJsonParseError error;
    // The text is wrapped in brackets so that a bare number or null can be a fixture as well as an
    // object; the one element is taken back out below.
    const QJsonDocument document = QJsonDocument::fromJson("[" + json + "]", &error);
    if (error.error != QJsonParseError::NoError) {
        // A malformed fixture stops the whole run at once rather than passing as an expected
        // failure.
        qFatal("Bad test element: %s", json.constData());
    }
    return document.array().at(0);
}

// What the test expects of a read: the failure's class name, or "" for a record.
struct Read {
    EventItem item;
    QString failure;
    // -1 stays when Read never writes through its pointer, which lets the rows tell an absent or
    // null id from an id of 0.
    qint64 idRead = -1;
};

Read read(const QByteArray& json) {
    Read result;
    try {
        // Read gets a pointer into the result, so an id it stored before throwing survives the
        // catch.
        result.item = EventItem::Read(element(json), &result.idRead);
    } catch (const RuntimeException& error) {
        // Only RuntimeException and its subclasses are caught; any other exception ends the test.
        result.failure = error.ClassName();
    }
    return result;
}

}  // namespace

class EventItemTest : public QObject {
    Q_OBJECT

private slots:
    void typeNames() {
        // The names are in sorted order and each index is the enumeration value, so ConfigSaved is
        // 0 and StateChanged is 24.
        const QStringList names{"ConfigSaved",
                                "DeviceConnected",
                                "DeviceDisconnected",
                                "DeviceDiscovered",
                                "DevicePaused",
                                "DeviceRejected",
                                "DeviceResumed",
                                "DownloadProgress",
                                "FolderCompletion",
                                "FolderErrors",
                                "FolderRejected",
                                "FolderScanProgress",
                                "FolderSummary",
                                "ItemFinished",
                                "ItemStarted",
                                "ListenAddressesChanged",
                                "LocalChangeDetected",
                                "LocalIndexUpdated",
                                "LoginAttempt",
                                "RemoteChangeDetected",
                                "RemoteDownloadProgress",
                                "RemoteIndexUpdated",
                                "Starting",
                                "StartupComplete",
                                "StateChanged"};
        for (qint64 value = 0; value < names.size(); ++value) {
            const auto type = static_cast<EventTypes>(value);
            QCOMPARE(EventTypeToText(type), names.at(value));
            // Both directions are checked for every value, so a renamed or reordered entry breaks
            // the round trip.
            QCOMPARE(TextToEventType(names.at(value)), type);
        }
        QCOMPARE(EventTypes::ItemFinished, static_cast<EventTypes>(13));
        QCOMPARE(EventTypes::ItemStarted, static_cast<EventTypes>(14));

        // 25 is one past the last value; out-of-range values on either side give an empty text.
        QCOMPARE(EventTypeToText(static_cast<EventTypes>(25)), QString());
        QCOMPARE(EventTypeToText(static_cast<EventTypes>(-1)), QString());
        for (const QString& unknown :
             {QString(), QStringLiteral("statechanged"), QStringLiteral("StateChanged "),
              QStringLiteral("Zebra"), QStringLiteral("Aardvark"), QStringLiteral("Item")}) {
            // Unknown text falls back to value 0, whether it differs only in case, has a trailing
            // space, is empty or is a bare prefix of two names. This result alone therefore can't
            // tell it from a real ConfigSaved.
            QCOMPARE(TextToEventType(unknown), EventTypes::ConfigSaved);
        }
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");  // exception class; "" for a record
        QTest::addColumn<qint64>("idRead");    // -1: no id was handed over
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("globalID");
        QTest::addColumn<QString>("time");  // DateToText of the record's time; "" for none
        QTest::addColumn<EventTypes>("type");
        QTest::addColumn<QByteArray>("data");  // compact JSON; "" for none

        // Keys beyond the five known ones are ignored. The time keeps its offset, but DateToText
        // shows only milliseconds, so nine fractional digits come back as three.
        QTest::newRow("every key")
            << QByteArray(R"({"id":12,"globalID":40,"time":"2024-03-01T10:15:30.123456789+01:00",)"
                          R"("type":"FolderSummary","data":{"folder":"abc"},"other":[1]})")
            << "" << qint64(12) << qint64(12) << qint64(40) << "2024-03-01T10:15:30.123+01:00"
            << EventTypes::FolderSummary << QByteArray(R"({"folder":"abc"})");
        // An object with no keys is still a record: zero ids, a null time, the value 0 type and no
        // data.
        QTest::newRow("empty object") << QByteArray("{}") << "" << qint64(-1) << qint64(0)
                                      << qint64(0) << "" << EventTypes::ConfigSaved << QByteArray();
        // A type name the program doesn't know is no failure; it becomes ConfigSaved like any
        // unknown text.
        QTest::newRow("unknown type")
            << QByteArray(R"({"id":3,"type":"NewThing"})") << "" << qint64(3) << qint64(3)
            << qint64(0) << "" << EventTypes::ConfigSaved << QByteArray();
        // An empty data object still counts as present, so has_value() is true and its compact
        // form is "{}".
        QTest::newRow("started and finished")
            << QByteArray(R"({"type":"ItemStarted","data":{}})") << "" << qint64(-1) << qint64(0)
            << qint64(0) << "" << EventTypes::ItemStarted << QByteArray("{}");
        // null is treated like a missing key, including for the id, which therefore isn't reported
        // back.
        QTest::newRow("nulls keep the defaults")
            << QByteArray(R"({"id":null,"globalID":null,"time":null,"type":null,"data":null})")
            << "" << qint64(-1) << qint64(0) << qint64(0) << "" << EventTypes::ConfigSaved
            << QByteArray();
        // globalID -7.9 becomes -7, a cut toward zero rather than a floor to -8. The large id
        // keeps its exact value, and a "Z" time is shown with a +00:00 offset.
        QTest::newRow("large and fractional integers")
            << QByteArray(
                   R"({"id":9007199254740993,"globalID":-7.9,"time":"2024-01-02T03:04:05Z"})")
            << "" << qint64(9007199254740993) << qint64(9007199254740993) << qint64(-7)
            << "2024-01-02T03:04:05+00:00" << EventTypes::ConfigSaved << QByteArray();

        const auto failure = [](const char* name, const QByteArray& json, const char* kind,
                                qint64 idRead) {
            // Failing rows fill the record columns with defaults only to complete the row;
            // reading() returns before fetching them.
            QTest::newRow(name) << json << QString::fromLatin1(kind) << idRead << qint64(0)
                                << qint64(0) << "" << EventTypes::ConfigSaved << QByteArray();
        };
        // A top-level element that is not an object fails with TypeMismatchException before any id
        // is read.
        failure("array", "[1,2]", "TypeMismatchException", -1);
        failure("number", "12", "TypeMismatchException", -1);
        failure("null element", "null", "TypeMismatchException", -1);
        failure("id as text", R"({"id":"12"})", "TypeMismatchException", -1);
        // A number too large for a 64-bit integer fails rather than being clamped or wrapped.
        failure("id beyond 64 bits", R"({"id":1e19})", "TypeMismatchException", -1);
        // Keys read after the id fail with its value already handed back, here 7.
        failure("data as array", R"({"id":7,"data":[1,2]})", "TypeMismatchException", 7);
        failure("type as number", R"({"id":8,"type":24})", "TypeMismatchException", 8);
        failure("time as number", R"({"id":9,"time":0})", "TypeMismatchException", 9);
        // A string that is no timestamp fails with a different class than a time of the wrong JSON
        // type.
        failure("time no timestamp", R"({"id":10,"time":"yesterday"})",
                "UnsupportedFormatException", 10);
    }

    void reading() {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        QFETCH(qint64, idRead);

        const Read result = read(json);
        QCOMPARE(result.failure, failure);
        QCOMPARE(result.idRead, idRead);
        // After a failure the record holds only what was assigned before it, so only the failure
        // and the id are checked.
        if (!failure.isEmpty()) {
            return;
        }
        QFETCH(qint64, id);
        QFETCH(qint64, globalID);
        QFETCH(QString, time);
        QFETCH(EventTypes, type);
        QFETCH(QByteArray, data);
        QCOMPARE(result.item.id, id);
        QCOMPARE(result.item.globalID, globalID);
        // A null time is compared as an empty string, since DateToText is only called for a set
        // time.
        QCOMPARE(result.item.time.isNull() ? QString() : DateToText(result.item.time), time);
        QCOMPARE(result.item.type, type);
        // An empty data column means no data at all; it is never used for an empty object.
        QCOMPARE(result.item.data.has_value(), !data.isEmpty());
        if (result.item.data) {
            QCOMPARE(QJsonDocument(*result.item.data).toJson(QJsonDocument::Compact), data);
        }
    }
};

CORVEL_TEST_MAIN(EventItemTest)
#include "tst_eventitem.moc"
