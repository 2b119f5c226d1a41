/*
 * Checks the tab-separated event line that EventItemTST::GetTST makes from daemon events. Each
 * element from EventSamples is parsed into an EventItem and rendered, and the test compares either
 * the expected line or the class name of the RuntimeException thrown. initTestCase points the
 * program at mDaemon, adds device D1 and waits until the configuration is read, because device
 * cells take their names from corvelApp->config. The last test removes that configuration to show
 * that rendering then throws. The other cases cover the time cell's offset, a missing time and
 * types outside the enumeration.
 */
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>
#include <QtTest>

#include "config/configuration.h"
#include "core/exceptions.h"
#include "devtools/eventlines.h"
#include "polling/eventitem.h"
#include "tests/devtools/eventsamples.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using TestSupport::EventSample;

namespace {

// Parse errors are not checked here. A malformed element becomes an empty object, which is then
// passed to EventItem::Read.
EventItem read(const QByteArray& element) {
    return EventItem::Read(QJsonDocument::fromJson(element).object());
}

// The line, or the class name of what it threw.
struct Rendering {
    QString line;
    QString failure;
};

// Only RuntimeException is caught, so any other exception ends the test run. On success failure
// stays empty, and on a throw line stays empty, so comparing both fields pins down exactly one
// outcome.
Rendering render(const EventItem& event) {
    Rendering result;
    try {
        result.line = EventItemTST::GetTST(event);
    } catch (const RuntimeException& error) {
        result.failure = error.ClassName();
    }
    return result;
}

}  // namespace

class EventLinesTest : public QObject {
    Q_OBJECT

private slots:
    // The device names come from a configuration read from the daemon, as in the program.
    void initTestCase() {
        // This is set before any rendering, so every line is checked under a locale whose digit
        // grouping and decimal mark differ from the C locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(TestSupport::UseStandIn(mDaemon));
        mDaemon.addDevice(
            StandIn::Daemon::DeviceEntry(QString::fromUtf8(TestSupport::kSampleDeviceID),
                                         QString::fromUtf8(TestSupport::kSampleDeviceName)));
        Configuration* config = Configuration::GetInstance();
        // The spy is created before the request so the notification cannot be missed; wait()
        // returns false on timeout, and the QVERIFY then fails the test.
        QSignalSpy read(config, &DaemonSubject::observersNotified);
        config->RequestConfiguration();
        QVERIFY(read.wait());
        // GetTST looks up device names through corvelApp->config, so it must be set before the
        // samples run.
        corvelApp->config = config;
    }

    void samples_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("failure");
        for (const EventSample& sample : TestSupport::EventSamples()) {
            // Without this check, a sample with neither a line nor a lineFailure would enter the
            // table as expecting an empty line and no failure.
            if (!sample.line && sample.lineFailure.isEmpty()) {
                QFAIL(
                    qPrintable(QStringLiteral("The sample \"%1\" names no line").arg(sample.name)));
            }
            // A missing line becomes an empty string, which matches render leaving line empty when
            // the rendering throws.
            QTest::newRow(qPrintable(sample.name))
                << sample.element << sample.line.value_or(QString()) << sample.lineFailure;
        }
    }

    void samples() {
        QFETCH(QByteArray, element);
        QFETCH(QString, line);
        QFETCH(QString, failure);
        const Rendering rendering = render(read(element));
        // The failure is compared first, so an unexpected throw reports its class name instead of
        // a confusing line mismatch.
        QCOMPARE(rendering.failure, failure);
        QCOMPARE(rendering.line, line);
    }

    // The time of day is the event's own clock, whatever the local zone.
    void theTimeCellKeepsTheEventsOffset() {
        const QDateTime local = QDateTime::currentDateTime();
        // Two hours east of the local zone, for example 10800 seconds when the local zone is
        // UTC+1. The local clock would then read 21:59:59.900, so the expected 23:59:59 shows that
        // the event's own offset is kept. It also shows that the 900 ms are dropped and not
        // rounded up into the next day.
        const int eastOffset = local.offsetFromUtc() + 2 * 3600;
        const QString time =
            QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 900), QTimeZone(eastOffset))
                .toString(Qt::ISODateWithMs);
        const EventItem event =
            read(QStringLiteral(R"({"id":1,"globalID":3,"type":"Starting","time":"%1"})")
                     .arg(time)
                     .toUtf8());
        // The first cell is the global ID (3), not the id (1).
        QCOMPARE(EventItemTST::GetTST(event), "3\t23:59:59\tCORVELD IS STARTING");
    }

    void anEventWithoutTimeKeepsAnEmptyTimeCell() {
        EventItem event = read(TestSupport::SampleElement("DeviceConnected", R"({"id":"D1"})"));
        // An invalid time leaves its cell empty, but both tabs stay. The data holds only "id", so
        // the device and address cells are empty as well.
        event.time = QDateTime();
        QCOMPARE(EventItemTST::GetTST(event), "41\t\tDeviceConnected\tdevice: \tid: D1\taddress: ");
    }

    void aTypeOutsideTheEnumerationHasNoLine() {
        EventItem event = read(TestSupport::SampleElement("Starting", "{}"));
        // A value cast outside EventTypes gives an empty line, not an exception.
        event.type = static_cast<EventTypes>(25);
        QCOMPARE(EventItemTST::GetTST(event), QString());
        event.type = static_cast<EventTypes>(-1);
        QCOMPARE(EventItemTST::GetTST(event), QString());
    }

    void theDeviceNamesNeedTheConfiguration_data() {
        QTest::addColumn<QByteArray>("element");
        // Every row here has a line that needs device names.
        QTest::newRow("DeviceDisconnected")
            << TestSupport::SampleElement("DeviceDisconnected", R"({"id":"D1"})");
        QTest::newRow("DevicePaused") << TestSupport::SampleElement("DevicePaused", "{}");
        QTest::newRow("DeviceResumed") << TestSupport::SampleElement("DeviceResumed", "{}");
        QTest::newRow("FolderCompletion") << TestSupport::SampleElement("FolderCompletion", "{}");
        QTest::newRow("FolderRejected") << TestSupport::SampleElement("FolderRejected", "{}");
    }

    void theDeviceNamesNeedTheConfiguration() {
        QFETCH(QByteArray, element);
        // The configuration is taken out and put back before the comparisons. A failing QCOMPARE
        // returns from the function, and restoring it first keeps later rows and tests from
        // running with a null configuration.
        Configuration* config = std::exchange(corvelApp->config, nullptr);
        const Rendering rendering = render(read(element));
        corvelApp->config = config;
        QCOMPARE(rendering.failure, "NilObjectException");
        QVERIFY(rendering.line.isEmpty());
    }

private:
    // This member lives as long as the test object, so the program's requests reach it for every
    // test.
    StandIn::Daemon mDaemon;
};

CORVEL_TEST_MAIN(EventLinesTest)
#include "tst_eventlines.moc"
