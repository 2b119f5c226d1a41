/*
 * Tests SystemController, a shared instance that sends pause, resume, restart, shutdown and
 * usage-report requests to StandIn::Daemon one at a time. It writes outcome lines through
 * Platform::DebugOutput, which the tests capture into mLines with a recorder installed once. run
 * maps each Op to a controller call, and daemonPath maps it to the path the request must hit. With
 * these, the data tables check the method, path, body and headers of each request and the exact
 * lines logged for each reply. cleanup waits until the controller is Idle, so no reply spills into
 * the next test.
 */
#include <QNetworkReply>
#include <QtTest>

#include "daemon/daemonaddress.h"
#include "daemon/eventcursor.h"
#include "daemon/systemcontroller.h"
#include "platform/debugoutput.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

using Controller = SystemController;

// A 63-character id in eight groups of seven; kOtherDevice differs only in its first group and is
// never added to the daemon.
const QString kDevice =
    QStringLiteral("ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF-GHIJKLM-NOPQRST");
const QString kOtherDevice =
    QStringLiteral("ZZZZZZZ-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF-GHIJKLM-NOPQRST");

enum class Op { Pause, Resume, Restart, Stop, Version };

// Pause and resume take the device id, empty meaning all devices; the other ops ignore it.
void run(Op op, const QString& device = {}) {
    Controller* controller = Controller::GetInstance();
    switch (op) {
        case Op::Pause:
            controller->RequestPause(device);
            break;
        case Op::Resume:
            controller->RequestResume(device);
            break;
        case Op::Restart:
            controller->RequestRestart();
            break;
        case Op::Stop:
            controller->RequestStop();
            break;
        case Op::Version:
            controller->GetCorveldVersion();
            break;
    }
}

// Must match the controller's paths; replies uses it to script an answer for the op under test.
QString daemonPath(Op op) {
    switch (op) {
        case Op::Pause:
            return QStringLiteral("/rest/system/pause");
        case Op::Resume:
            return QStringLiteral("/rest/system/resume");
        case Op::Restart:
            return QStringLiteral("/rest/system/restart");
        case Op::Stop:
            return QStringLiteral("/rest/system/shutdown");
        case Op::Version:
            return QStringLiteral("/rest/svc/report");
    }
    return {};
}

// Collects every map the controller passes to its observers.
class ErrorObserver : public ObserverInterface {
public:
    QList<QVariantMap> received;
    void Update(const QVariantMap& data) override { received << data; }
};

}  // namespace

// Declared so Op can be a QTest data column.
Q_DECLARE_METATYPE(Op)

class SystemControllerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Installed once for the whole run; init clears mLines instead of reinstalling it.
        Platform::DebugOutput::SetRecorder([this](const QString& line) { mLines << line; });
    }

    void init() {
        QVERIFY(TestSupport::UseStandIn(mDaemon));
        // Only kDevice is known to the daemon, so pausing kOtherDevice gets the daemon's own 500
        // reply.
        mDaemon.addDevice(StandIn::Daemon::DeviceEntry(kDevice, QStringLiteral("Laptop")));
        mDaemon.clearRequests();
        mDaemon.clearScripts();
        mLines.clear();
    }

    // A reply still in flight would otherwise log into the next test's mLines or make its first
    // request be dropped as Busy.
    void cleanup() { QTRY_COMPARE(Controller::GetInstance()->state(), States::Idle); }

    void requests_data() {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        // A device request's body is {"deviceId":"<id>"}; without a device the POST goes out with
        // no body.
        const QByteArray deviceBody = "{\"deviceId\":\"" + kDevice.toLatin1() + "\"}";
        QTest::newRow("pause all")
            << Op::Pause << QString() << QByteArray("POST") << "/rest/system/pause" << QByteArray();
        QTest::newRow("pause device")
            << Op::Pause << kDevice << QByteArray("POST") << "/rest/system/pause" << deviceBody;
        // These rows show that an id one character short, or in lower case, is not put into the
        // body: the request falls back to a plain pause of everything.
        QTest::newRow("pause, 62 characters") << Op::Pause << kDevice.left(62) << QByteArray("POST")
                                              << "/rest/system/pause" << QByteArray();
        QTest::newRow("pause, lower case") << Op::Pause << kDevice.toLower() << QByteArray("POST")
                                           << "/rest/system/pause" << QByteArray();
        QTest::newRow("resume device")
            << Op::Resume << kDevice << QByteArray("POST") << "/rest/system/resume" << deviceBody;
        QTest::newRow("restart") << Op::Restart << QString() << QByteArray("POST")
                                 << "/rest/system/restart" << QByteArray();
        QTest::newRow("shutdown") << Op::Stop << QString() << QByteArray("POST")
                                  << "/rest/system/shutdown" << QByteArray();
        QTest::newRow("usage report")
            << Op::Version << QString() << QByteArray("GET") << "/rest/svc/report" << QByteArray();
    }

    void requests() {
        QFETCH(Op, op);
        QFETCH(QString, device);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // Answered without acting on it, so a shutdown leaves the stand-in listening.
        mDaemon.script(method, path, {.status = 200, .body = "{}"});
        // Every op sends the key spelled X-API-Key and JSON Accept and Content-Type, even the GET
        // for the usage report.
        run(op, device);
        QTRY_COMPARE(mDaemon.requests().size(), 1);

        const StandIn::Request request = mDaemon.requests().value(0);
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.headerSpelling("x-api-key"), QByteArray("X-API-Key"));
        QCOMPARE(request.header("X-API-Key"), mDaemon.apiKey().toUtf8());
    }

    void replies_data() {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("status");  // 0: the stand-in answers as it would
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");

        // Success lines carry the device id after a space when one was given.
        QTest::newRow("pause all, 200") << Op::Pause << QString() << 0 << QByteArray()
                                        << QStringList{Controller::kRequestToPauseSuccess()};
        QTest::newRow("pause device, 200")
            << Op::Pause << kDevice << 0 << QByteArray()
            << QStringList{Controller::kRequestToPauseDeviceSuccess() + ' ' + kDevice};
        QTest::newRow("resume device, 200")
            << Op::Resume << kDevice << 0 << QByteArray()
            << QStringList{Controller::kRequestToResumeDeviceSuccess() + ' ' + kDevice};
        // For this pause failure the body "gone" is not logged; the line ends with "HTTP Error:
        // 404" instead.
        QTest::newRow("pause, 404")
            << Op::Pause << kDevice << 404 << QByteArray("gone")
            << QStringList{Controller::kRequestToPauseFailed() + "HTTP Error: 404"};
        // Resume's failure line ends with a space and the reply body rather than the status.
        QTest::newRow("resume all, 500")
            << Op::Resume << QString() << 500 << QByteArray("disk full")
            << QStringList{Controller::kRequestToResumeFailed() + " disk full"};
        // The daemon's reply text is written as it came, but never with the key in it.
        QTest::newRow("resume all, 500 echoing the key")
            << Op::Resume << QString() << 500 << ("bad key " + mDaemon.apiKey().toUtf8())
            << QStringList{Controller::kRequestToResumeFailed() + " bad key <redacted>"};
        // Unscripted: the daemon itself refuses the unknown device, and its reply text follows the
        // id.
        QTest::newRow("pause unknown device, 500")
            << Op::Pause << kOtherDevice << 0 << QByteArray()
            << QStringList{Controller::kRequestToPauseDeviceFailed() + ' ' + kOtherDevice +
                           " no such device: " + kOtherDevice};
        // A body that is not UTF-8 yields three lines: the invalid-response notice, a decoding
        // message and the failure line with nothing after its space.
        QTest::newRow("pause, 500 not UTF-8")
            << Op::Pause << QString() << 500 << QByteArray("\xc3\x28 bad")
            << QStringList{Controller::kInvalidResponseReturned(),
                           "The reply is not valid UTF-8 text (0)",
                           Controller::kRequestToPauseFailed() + ' '};
        QTest::newRow("shutdown, 200") << Op::Stop << QString() << 200 << QByteArray()
                                       << QStringList{Controller::kRequestToStopSuccess()};
        QTest::newRow("shutdown, 500")
            << Op::Stop << QString() << 500 << QByteArray("why")
            << QStringList{Controller::kRequestToStopFailed() + "HTTP Error: 500"};
        // Restart failures and usage reports log nothing.
        QTest::newRow("restart, 500")
            << Op::Restart << QString() << 500 << QByteArray("no") << QStringList();
        QTest::newRow("usage report")
            << Op::Version << QString() << 0 << QByteArray() << QStringList();
    }

    void replies() {
        QFETCH(Op, op);
        QFETCH(QString, device);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        // A zero status leaves the path unscripted, so the daemon answers as it normally would.
        if (status != 0) {
            mDaemon.script({}, daemonPath(op),
                           {.status = status, .body = body, .contentType = "text/plain"});
        }
        run(op, device);
        QTRY_COMPARE(mDaemon.requests().size(), 1);
        // Lines are compared only once the controller is Idle, when the reply has been handled.
        QTRY_COMPARE(Controller::GetInstance()->state(), States::Idle);
        QCOMPARE(mLines, lines);
        // The device id kept for a request is empty again after its reply, for success and failure
        // alike.
        QVERIFY(Controller::GetInstance()->deviceId().isEmpty());
    }

    // mEventsLastID starts at 42; the reply to a real restart must set it back to 0 and log
    // nothing.
    void restartReplySetsTheEventPollBack() {
        mEventsLastID = 42;
        Controller::GetInstance()->RequestRestart();
        QTRY_COMPARE(mDaemon.restartCount(), 1);
        QTRY_COMPARE(mEventsLastID, qint64(0));
        QVERIFY(mLines.isEmpty());
    }

    // The pause is held 200 ms; a restart issued meanwhile is not queued, and only a restart sent
    // after the pause's reply goes out.
    void oneRequestAtATime() {
        mDaemon.script("POST", QStringLiteral("/rest/system/pause"), StandIn::Script::Delayed(200));
        Controller* controller = Controller::GetInstance();
        controller->RequestPause(QString());
        controller->RequestRestart();  // dropped while the pause is in flight
        QTRY_COMPARE(mLines, QStringList{Controller::kRequestToPauseSuccess()});
        QCOMPARE(mDaemon.requests().size(), 1);

        controller->RequestRestart();
        QTRY_COMPARE(mDaemon.requests().size(), 2);
        QCOMPARE(mDaemon.requests().value(1).path, QStringLiteral("/rest/system/restart"));
    }

    // With the daemon closed, the pause fails without a status. Observers get a map whose "error"
    // entry names SystemController and the error number, one line starting "[SystemController] "
    // is logged, and the device id is kept.
    void failureReachesObserversAndLeavesItIdle() {
        Controller* controller = Controller::GetInstance();
        ErrorObserver observer;
        controller->RegisterObserver(&observer);
        mDaemon.close();
        controller->RequestPause(kDevice);
        QTRY_COMPARE(observer.received.size(), 1);
        controller->RemoveObserver(&observer);

        const QVariantMap error = observer.received[0].value(QStringLiteral("error")).toMap();
        QCOMPARE(error.value(QStringLiteral("class")).toString(),
                 QStringLiteral("SystemController"));
        QCOMPARE(error.value(QStringLiteral("number")).toLongLong(),
                 qint64(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(mLines.size(), 1);
        QVERIFY(mLines[0].startsWith(QStringLiteral("[SystemController] ")));
        QCOMPARE(controller->deviceId(), kDevice);  // only a pause or resume reply clears it

        // An address that cannot be sent to fails at once; the controller is idle again.
        mPort = 70000;
        controller->RequestRestart();
        QTRY_COMPARE(controller->state(), States::Idle);

        // Reopening the daemon and restoring mPort shows the controller works again; the
        // successful pause reply clears the id kept from the failed one.
        QVERIFY(mDaemon.listen(mDaemon.port()));
        mPort = mDaemon.port();
        controller->RequestPause(QString());
        QTRY_COMPARE(mDaemon.requests().size(), 1);
        QTRY_VERIFY(controller->deviceId().isEmpty());
    }

    // Both "version" and "report" map to /rest/svc/report, and an unknown word gives the bare base
    // URL with no path.
    void addresses_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("path");
        QTest::newRow("restart") << "restart"
                                 << "/rest/system/restart";
        QTest::newRow("pause") << "pause"
                               << "/rest/system/pause";
        QTest::newRow("resume") << "resume"
                                << "/rest/system/resume";
        QTest::newRow("shutdown") << "shutdown"
                                  << "/rest/system/shutdown";
        QTest::newRow("insync") << "insync"
                                << "/rest/system/config/insync";
        QTest::newRow("version") << "version"
                                 << "/rest/svc/report";
        QTest::newRow("report") << "report"
                                << "/rest/svc/report";
        QTest::newRow("unknown word") << "status"
                                      << "";
    }

    void addresses() {
        QFETCH(QString, word);
        QFETCH(QString, path);
        mPort = 8384;
        QCOMPARE(Controller::GetInstance()->GetUrl(word), "http://127.0.0.1:8384" + path);
        mSSL = true;
        QCOMPARE(Controller::GetInstance()->GetUrl(word), "https://127.0.0.1:8384" + path);
    }

private:
    StandIn::Daemon mDaemon;
    QStringList mLines;
};

CORVEL_TEST_MAIN(SystemControllerTest)
#include "tst_systemcontroller.moc"
