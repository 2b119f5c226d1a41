#include <QApplication>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <optional>

#include "app/corvelapplication.h"
#include "core/logger.h"
#include "daemon/daemonaddress.h"
#include "signin/cognitologinwindow.h"
#include "tests/signin/signintestsupport.h"
#include "tests/support/environmentvariable.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

const QString kLogoutPath = QStringLiteral("/device/auth/logout/");
const QString kSignInPath = QStringLiteral("/device/auth");
const QString kAuthPath = QStringLiteral("/rest/auth");

// A modal window still open after a minute is closed, so a test fails rather than hangs.
void closeModalWindowsLater() {
    // The timer is parented to the application rather than to the test, so it outlives the test
    // function that armed it. After 60000 ms it closes whichever modal window is active at that
    // moment.
    QTimer::singleShot(60000, qApp, [] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            window->close();
        }
    });
}

// Each pointer is null when the window has no child of that name and type.
struct Parts {
    explicit Parts(const QWidget& window)
        : viewer(window.findChild<QWebEngineView*>(QStringLiteral("LoginHTMLViewer"))),
          wheel(window.findChild<QWidget*>(QStringLiteral("LoginProgressWheel"))),
          label(window.findChild<QLabel*>(QStringLiteral("LoginStatusLabel"))) {}

    QWebEngineView* viewer;
    QWidget* wheel;
    QLabel* label;
};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

    StandIn::Daemon mDaemon;
    std::optional<TestSupport::EnvironmentVariable> mWebBase;

private slots:
    void initTestCase() {
        QVERIFY(mDaemon.listen());
        mWebBase.emplace("CORVEL_WEB_BASE", mDaemon.baseUrl());
        mHost = QStringLiteral("127.0.0.1");
        mPort = mDaemon.port();
        mSSL = false;
    }

    // The destructor of EnvironmentVariable puts back CORVEL_WEB_BASE as it was before
    // initTestCase, or unsets it.
    void cleanupTestCase() { mWebBase.reset(); }

    // Clearing here makes requestsTo count only this test's traffic, and keeps leftovers from
    // satisfying the checks for an empty key or address.
    void init() {
        mDaemon.clearRequests();
        mDaemon.clearScripts();
        SetAPIKey(QString());
        corvelApp->emailAddress.clear();
        // Armed once per test, so each test gets its own minute before its modal window is closed.
        closeModalWindowsLater();
    }

    // Checks the starting geometry, then the layout after the window grows.
    void layout() {
        CognitoLoginWindow window;
        const Parts parts(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(window.size(), QSize(652, 682));
        QCOMPARE(window.minimumSize(), QSize(64, 64));
        QVERIFY(window.isModal());
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(parts.viewer->geometry(), QRect(0, 0, 652, 648));
        QCOMPARE(parts.wheel->geometry(), QRect(20, 648, 16, 16));
        QVERIFY(parts.wheel->isHidden());
        QCOMPARE(parts.label->geometry(), QRect(48, 646, 584, 20));
        QVERIFY(parts.label->font().italic());
        QCOMPARE(parts.label->text(), CognitoLoginWindow::kLoginLoadingLS());

        // The browser keeps its size; the status line keeps to the bottom and the right.
        TestSupport::RecordingPresenter presenter;
        // The presenter catches any alert the shown window raises, so none opens on screen.
        window.show();
        // The window grows by 148 in width and 18 in height. The viewer stays at 652 by 648, and
        // the wheel moves from y 648 to 666. The label moves from y 646 to 664 and widens from 584
        // to 732.
        window.resize(800, 700);
        QCOMPARE(parts.viewer->geometry(), QRect(0, 0, 652, 648));
        QCOMPARE(parts.wheel->geometry(), QRect(20, 666, 16, 16));
        QCOMPARE(parts.label->geometry(), QRect(48, 664, 732, 20));
        // Closing the window here leaves nothing for the timer armed in init.
        window.reject();
    }

    void theStatusLineFollowsThePages() {
        // The logout page answers late, so that its loading can be seen.
        mDaemon.script("GET", kLogoutPath, StandIn::Script::Delayed(1500));
        TestSupport::RecordingPresenter presenter;
        CognitoLoginWindow window;
        const Parts parts(window);
        window.show();
        // The QTRY_ macros spin the event loop while they poll, which lets the page loads proceed.
        QTRY_COMPARE(QApplication::activeWindow(), &window);

        QTRY_VERIFY(parts.wheel->isVisible());
        QCOMPARE(parts.label->text(), CognitoLoginWindow::kLoginLoadingLS());
        // While loading, the label spans x 48 to 620, beside the visible wheel.
        QCOMPARE(parts.label->geometry(), QRect(48, 646, 572, 20));

        // The 30000 ms timeout leaves room for a slow web engine start on top of the delay.
        QTRY_VERIFY_WITH_TIMEOUT(parts.label->text().contains(kLogoutPath), 30000);
        // The finished text is the complete string, one space, then the viewer's current URL.
        QCOMPARE(parts.label->text(),
                 CognitoLoginWindow::kLoginCompleteLS() + u' ' + parts.viewer->url().toString());
        QVERIFY(parts.wheel->isHidden());
        // Once the wheel hides, the label starts at x 20 where the wheel was, and keeps its right
        // edge at 620.
        QCOMPARE(parts.label->geometry(), QRect(20, 646, 600, 20));
        QVERIFY(presenter.shown.isEmpty());
        window.reject();
    }

    // ShowLogin returns only once the modal window has closed, so every check after it sees the
    // finished sign-in.
    void signingInThroughTheApplication() {
        SignInTest::TraceCapture trace;
        // These two times bracket the cachebust value: for a call spanning seconds 1000 and 1001,
        // only 1000 or 1001 pass.
        const qint64 start = QDateTime::currentSecsSinceEpoch();
        corvelApp->ShowLogin();
        const qint64 end = QDateTime::currentSecsSinceEpoch();

        QCOMPARE(mAPIKey, mDaemon.apiKey());
        QCOMPARE(corvelApp->emailAddress, mDaemon.signInEmail());
        // Each page must be loaded once, with the fixed user agent and cachebust as its only query
        // item.
        for (const QString& path : {kLogoutPath, kSignInPath}) {
            const QList<StandIn::Request> pages = mDaemon.requestsTo(path);
            QCOMPARE(pages.size(), 1);
            QCOMPARE(pages.first().header("User-Agent"), QByteArray("corvel.app/2.0"));
            QCOMPARE(pages.first().query.queryItems().size(), 1);
            bool isNumber = false;
            const qint64 seconds =
                pages.first().queryValue(QStringLiteral("cachebust")).toLongLong(&isNumber);
            QVERIFY(isNumber && seconds >= start && seconds <= end);
        }
        QCOMPARE(mDaemon.requestsTo(kAuthPath).size(), 1);

        const QStringList expected{
            QStringLiteral("login window opened"), QStringLiteral("login -- device token ready"),
            QStringLiteral("posting token"), QStringLiteral("token posted ok - status = 200"),
            QStringLiteral("login status ok")};
        // QCOMPARE of the lists requires exactly these five lines, in this order.
        QCOMPARE(trace.lines(), expected);
        // Neither secret may appear anywhere in the trace text.
        QVERIFY(!trace.whole().contains(mDaemon.deviceToken()));
        QVERIFY(!trace.whole().contains(mDaemon.apiKey()));
    }

    // Closing the window as soon as the logout page is requested ends ShowLogin before any
    // sign-in, so no key is stored and nothing is posted.
    void closingTheWindowSignsNobodyIn() {
        QObject closer;
        connect(&mDaemon, &StandIn::Daemon::requestReceived, &closer,
                [](const StandIn::Request& request) {
                    if (request.path == kLogoutPath) {
                        // A zero timer closes the window from the event loop after the request
                        // handler has returned, not inside it.
                        QTimer::singleShot(0, qApp, [] {
                            if (QWidget* window = QApplication::activeModalWidget()) {
                                window->close();
                            }
                        });
                    }
                });
        corvelApp->ShowLogin();
        QVERIFY(mAPIKey.isEmpty());
        QVERIFY(mDaemon.requestsTo(kAuthPath).isEmpty());
    }

    void aTokenFromAnotherSiteIsNotPosted() {
        // The sign-in page sends the browser on to another site, which hands over a token
        // the daemon would take.
        StandIn::Daemon other;
        QVERIFY(other.listen());
        other.setDeviceToken(mDaemon.deviceToken());
        mDaemon.script("GET", kSignInPath,
                       {.status = 200,
                        .body = "<html><head><title>Moving on - Log In</title><script>"
                                "location.replace('" +
                                other.baseUrl().toUtf8() + "/device/auth');</script></head></html>",
                        .contentType = "text/html"});
        SignInTest::TraceCapture trace;
        TestSupport::RecordingPresenter presenter;
        CognitoLoginWindow window;
        const Parts parts(window);
        QStringList titles;
        // Connected after the window's own handler, so the window has seen each title first.
        connect(parts.viewer->page(), &QWebEnginePage::titleChanged, this,
                [&titles](const QString& title) { titles << title; });
        window.show();

        // Waits until the other site reports its token through the page title; the window has
        // handled that title by then.
        QTRY_VERIFY_WITH_TIMEOUT(
            !titles.isEmpty() && titles.last().startsWith(u"deviceTokenReady:"), 30000);
        QVERIFY(parts.viewer->url().toString().startsWith(other.baseUrl()));
        QVERIFY(!trace.lines().contains(QStringLiteral("login -- device token ready")));
        QVERIFY(mDaemon.requestsTo(kAuthPath).isEmpty());
        QVERIFY(other.requestsTo(kAuthPath).isEmpty());
        // The other site's address field was left too, and reported nothing.
        QVERIFY(corvelApp->emailAddress.isEmpty());
        QVERIFY(window.isVisible());
        QVERIFY(presenter.shown.isEmpty());
        window.reject();
    }

    // A second load that replaces the pending, delayed logout load must raise no alert and add no
    // log entry.
    void aLoadThatAnotherReplacesIsNoError() {
        mDaemon.script("GET", kLogoutPath, StandIn::Script::Delayed(3000));
        TestSupport::RecordingPresenter presenter;
        // The size is taken before the window exists, so any entry the window adds is counted.
        const qsizetype logEntries = corvelApp->logging->History().size();
        CognitoLoginWindow window;
        const Parts parts(window);
        window.show();
        QTRY_VERIFY(!mDaemon.requestsTo(kLogoutPath).isEmpty());

        // The ?again suffix tells the second load apart in the status line.
        parts.viewer->load(QUrl(mDaemon.baseUrl() + kLogoutPath + QStringLiteral("?again")));
        QTRY_VERIFY_WITH_TIMEOUT(parts.label->text().endsWith(u"?again"), 30000);
        QVERIFY(presenter.shown.isEmpty());
        QCOMPARE(corvelApp->logging->History().size(), logEntries);
        window.reject();
    }

    void aPageThatCannotLoadIsReported() {
        StandIn::Daemon gone;
        QVERIFY(gone.listen());
        gone.close();
        const TestSupport::EnvironmentVariable nowhere("CORVEL_WEB_BASE", gone.baseUrl());
        TestSupport::RecordingPresenter presenter;
        CognitoLoginWindow window;
        window.show();

        // Exactly one alert is expected, and it must be a stop with the engine's error text.
        QTRY_COMPARE_WITH_TIMEOUT(presenter.shown.size(), 1, 30000);
        const TestSupport::RecordingPresenter::Shown& alert = presenter.shown.first();
        QCOMPARE(alert.type, AlertType::Stop);
        QCOMPARE(alert.message,
                 QStringLiteral("Could not connect to corvel: net::ERR_CONNECTION_REFUSED (-102)"));
        const LogEntry& entry = corvelApp->logging->History().last();
        // QVERIFY2 prints the entry's full text when the ending differs.
        QVERIFY2(entry.GetTextRepresentation().endsWith(
                     QStringLiteral("[NOTICE]: LoginHTMLViewer Error: error number -102 \u2013 "
                                    "net::ERR_CONNECTION_REFUSED")),
                 qPrintable(entry.GetTextRepresentation()));
        window.reject();
    }
};

CORVEL_TEST_MAIN_WITH(CorvelApplication, WindowTest)
#include "tst_window.moc"
