/*
 * Checks how activity rows are built from daemon events and how a row holds its time. Each makers
 * row gives an event type and its JSON data: eventOf turns them into an event item, make picks the
 * maker for the type, and the row's type number, one-line text and multi-line tip are compared,
 * the tip as the table's lines joined by newlines. makerFailures feeds malformed data and checks
 * the class name of the runtime exception the maker throws. The time slots set a time on a bare
 * row and read back its sort, SQL and shown forms.
 */
#include <QJsonDocument>
#include <QtTest>

#include "core/exceptions.h"
#include "core/formatting.h"
#include "tests/support/testmain.h"
#include "ui/lists/activitylistitem.h"

using namespace Corvel;

namespace {

// A full-length device ID; the tips show it over two lines, kDeviceTop holding the first four
// groups with their trailing hyphen and kDeviceBottom the last four.
const QString kDevice =
    QStringLiteral("ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF-GHIJKLM-NOPQRST");
const QString kDeviceTop = QStringLiteral("ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-");
const QString kDeviceBottom = QStringLiteral("2345678-9ABCDEF-GHIJKLM-NOPQRST");

// Empty data leaves the item with no data at all, which is how the "no data" failure row reaches
// the makers; anything else must parse as a JSON object.
EventItem eventOf(EventTypes type, const QByteArray& data) {
    EventItem item;
    item.type = type;
    if (!data.isEmpty()) {
        item.data = QJsonDocument::fromJson(data).object();
    }
    return item;
}

// Each maker fills the row in place; a type with no maker fails the current test rather than
// leaving the row empty.
void make(ActivityListItem& row, const EventItem& item) {
    switch (item.type) {
        case EventTypes::DeviceConnected:
            row.MakeDeviceConnectedActivity(item);
            break;
        case EventTypes::DeviceDisconnected:
            row.MakeDeviceDisconnectedActivity(item);
            break;
        case EventTypes::FolderErrors:
            row.MakeFolderErrorsActivity(item);
            break;
        case EventTypes::ItemFinished:
            row.MakeItemFinishedActivity(item);
            break;
        case EventTypes::ItemStarted:
            row.MakeItemStartedActivity(item);
            break;
        default:
            QFAIL("no maker for the type");
    }
}

}  // namespace

class ActivityListItemTest : public QObject {
    Q_OBJECT

private slots:
    void makers_data() {
        QTest::addColumn<EventTypes>("type");
        QTest::addColumn<QByteArray>("data");  // "" for an event without data
        QTest::addColumn<qint64>("kind");      // the row's ActivityTypes value
        QTest::addColumn<QString>("rowText");
        QTest::addColumn<QStringList>("tip");

        // The fields shared by the file rows, spliced between braces so each row can add or leave
        // out "error".
        const QByteArray file =
            R"("item":"a/b.txt","folder":"docs","type":"file","action":"update")";
        QTest::newRow("connected")
            << EventTypes::DeviceConnected
            << (R"({"deviceName":"Laptop","addr":"tcp://10.0.0.2:22000","id":")" +
                kDevice.toLatin1() + "\"}")
            << qint64(1) << "Device Laptop connected (tcp://10.0.0.2:22000)"
            << QStringList{"Device Connected", "Device Name: Laptop", "Device ID: " + kDeviceTop,
                           kDeviceBottom, "Device Address: tcp://10.0.0.2:22000"};
        // A null name and an ID too short to split come out as <unknown> for the name and the
        // address, but as an empty ID line.
        QTest::newRow("connected, nothing known")
            << EventTypes::DeviceConnected << QByteArray(R"({"id":"short","deviceName":null})")
            << qint64(1) << "Device <unknown> connected (<unknown>)"
            << QStringList{"Device Connected", "Device Name: <unknown>",
                           "Device ID: ", "Device Address: <unknown>"};
        // Without a name the row text leaves the name out, while the ID still splits over two tip
        // lines.
        QTest::newRow("disconnected, no name")
            << EventTypes::DeviceDisconnected
            << (R"({"id":")" + kDevice.toLatin1() + R"(","error":"EOF"})") << qint64(2)
            << "Device was disconnnected. (Error: EOF)"
            << QStringList{"Device Disconnected", "Device ID: " + kDeviceTop, kDeviceBottom,
                           "Error: EOF"};
        // An empty name counts as no name, and a missing error shows as <unknown>.
        QTest::newRow("disconnected, empty name, no error")
            << EventTypes::DeviceDisconnected << QByteArray(R"({"deviceName":""})") << qint64(2)
            << "Device was disconnnected. (Error: <unknown>)"
            << QStringList{"Device Disconnected", "Device ID: ", "Error: <unknown>"};
        QTest::newRow("disconnected, named")
            << EventTypes::DeviceDisconnected
            << QByteArray(R"({"deviceName":"Phone","error":"reset"})") << qint64(2)
            << "Device Phone was disconnnected. (Error: reset)"
            << QStringList{"Device Disconnected", "Device ID: ", "Error: reset"};
        QTest::newRow("folder errors, one")
            << EventTypes::FolderErrors
            << QByteArray(R"({"folder":"docs","errors":[{"error":"denied","path":"a/b"}]})")
            << qint64(9) << "Folder Error: folder docs (1 error)"
            << QStringList{"Folder Errors", "folder docs", "Error: denied", "Path: a/b"};
        // The row text counts all three entries, but the tip lists only the fields each entry has;
        // the empty entry adds no line.
        QTest::newRow("folder errors, partial entries")
            << EventTypes::FolderErrors
            << QByteArray(R"({"folder":"docs","errors":[{"path":"p"},{},{"error":"e"}]})")
            << qint64(9) << "Folder Error: folder docs (3 errors)"
            << QStringList{"Folder Errors", "folder docs", "Path: p", "Error: e"};
        QTest::newRow("folder errors, none")
            << EventTypes::FolderErrors << QByteArray(R"({"folder":"docs","errors":[]})")
            << qint64(9) << "Folder Error: folder docs (0 errors)"
            << QStringList{"Folder Errors", "folder docs"};
        // With no errors list the count is empty parentheses rather than zero, unlike the row
        // above.
        QTest::newRow("folder errors, no list")
            << EventTypes::FolderErrors << QByteArray(R"({"folder":"docs"})") << qint64(9)
            << "Folder Error: folder docs ()" << QStringList{"Folder Errors", "folder docs"};
        QTest::newRow("finished") << EventTypes::ItemFinished << "{" + file + R"(,"error":null})"
                                  << qint64(14) << "File Finished: a/b.txt in folder docs"
                                  << QStringList{"File Finished", "File Name: a/b.txt",
                                                 "Type: file", "Action: update", "Folder: docs"};
        // The daemon always sends "error"; without it the file counts as finished.
        QTest::newRow("finished, no error key")
            << EventTypes::ItemFinished << "{" + file + "}" << qint64(14)
            << "File Finished: a/b.txt in folder docs"
            << QStringList{"File Finished", "File Name: a/b.txt", "Type: file", "Action: update",
                           "Folder: docs"};
        // An error string changes the kind from 14 to 15 and puts an Error line right after the
        // file name.
        QTest::newRow("finished with an error")
            << EventTypes::ItemFinished << "{" + file + R"(,"error":"no space"})" << qint64(15)
            << "File Error: a/b.txt in folder docs"
            << QStringList{"File Error", "File Name: a/b.txt", "Error: no space",
                           "Type: file", "Action: update",     "Folder: docs"};
        // Started rows label the type "File Type:" where finished rows use "Type:".
        QTest::newRow("started") << EventTypes::ItemStarted << "{" + file + "}" << qint64(13)
                                 << "File Started: a/b.txt in folder docs"
                                 << QStringList{"File Started", "File Name: a/b.txt",
                                                "File Type: file", "Action: update",
                                                "Folder: docs"};
    }

    void makers() {
        QFETCH(EventTypes, type);
        QFETCH(QByteArray, data);
        QFETCH(qint64, kind);
        QFETCH(QString, rowText);
        QFETCH(QStringList, tip);
        ActivityListItem row;
        make(row, eventOf(type, data));
        QCOMPARE(qint64(row.Type), kind);
        QCOMPARE(row.rowText, rowText);
        QCOMPARE(row.expandedText, tip.join(u'\n'));
    }

    void makerFailures_data() {
        QTest::addColumn<EventTypes>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("failure");
        // No data at all fails as a nil object; every other row has data with a field of the wrong
        // JSON type.
        QTest::newRow("no data") << EventTypes::ItemStarted << QByteArray() << "NilObjectException";
        QTest::newRow("name as number")
            << EventTypes::DeviceConnected << QByteArray(R"({"deviceName":7})")
            << "TypeMismatchException";
        QTest::newRow("errors as object")
            << EventTypes::FolderErrors << QByteArray(R"({"errors":{"error":"x"}})")
            << "TypeMismatchException";
        QTest::newRow("error entry not a dictionary")
            << EventTypes::FolderErrors << QByteArray(R"({"errors":["x"]})")
            << "TypeMismatchException";
        QTest::newRow("file error as number")
            << EventTypes::ItemFinished << QByteArray(R"({"error":5})") << "TypeMismatchException";
    }

    void makerFailures() {
        QFETCH(EventTypes, type);
        QFETCH(QByteArray, data);
        QFETCH(QString, failure);
        ActivityListItem row;
        // QFAIL returns from the slot, so reaching it means no exception came; the catch compares
        // the exception's own class name.
        try {
            make(row, eventOf(type, data));
            QFAIL("the maker did not fail");
        } catch (const RuntimeException& error) {
            QCOMPARE(error.ClassName(), failure);
        }
    }

    void time_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("sortTime");
        QTest::addColumn<QString>("sqlTime");
        QTest::addColumn<QString>("shown");  // in the en_US locale
        // Shown in the offset the daemon wrote, whatever this machine's zone.
        QTest::newRow("own offset")
            << "2024-03-01T10:15:30.5+01:00" << qint64(1709284530) << "2024-03-01 10:15:30"
            << "3/1/24 10:15 AM";
        // The fraction is cut off, so 0.9 s after the epoch still sorts as 0.
        QTest::newRow("just after 1970")
            << "1970-01-01T00:00:00.9Z" << qint64(0) << "1970-01-01 00:00:00"
            << "1/1/70 12:00 AM";
        // 23:59:58.5 is 1.5 s before the epoch; cutting toward zero gives −1, where flooring would
        // give −2.
        QTest::newRow("before 1970, toward zero")
            << "1969-12-31T23:59:58.5Z" << qint64(-1) << "1969-12-31 23:59:58"
            << "12/31/69 11:59 PM";
    }

    void time() {
        QFETCH(QString, time);
        QFETCH(qint64, sortTime);
        QFETCH(QString, sqlTime);
        QFETCH(QString, shown);
        // The default locale is set so the shown text has the en_US short form the table expects;
        // it stays set for the slots after this one.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ActivityListItem row;
        row.SetTime(DateFromString(time));
        QCOMPARE(row.Time(), DateFromString(time));
        QCOMPARE(row.SortTime(), sortTime);
        QCOMPARE(row.SQLTimeText(), sqlTime);
        // Some locale data puts a narrow no-break space before AM or PM; turning it into a plain
        // space lets the comparison hold either way.
        QCOMPARE(row.TimeString().replace(QChar(0x202F), u' '), shown);
    }

    // A row without a time shows, and sorts as, the moment it was given none.
    void noTimeMeansNow() {
        // The two clock readings bracket the SetTime call, so a sort time between them shows the
        // missing time was replaced by the current second, while Time() itself still returns null.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        ActivityListItem row;
        row.SetTime(QDateTime());
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QVERIFY(row.Time().isNull());
        QVERIFY(row.SortTime() >= before && row.SortTime() <= after);
        QVERIFY(!row.TimeString().isEmpty());
        // 19 characters is the length of a yyyy-MM-dd hh:mm:ss text, as in the time rows.
        QCOMPARE(row.SQLTimeText().size(), 19);
    }
};

CORVEL_TEST_MAIN(ActivityListItemTest)
#include "tst_activitylistitem.moc"
