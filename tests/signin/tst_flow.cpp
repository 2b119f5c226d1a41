#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <functional>
#include <utility>

#include "core/exceptions.h"
#include "core/secrets.h"
#include "daemon/daemonaddress.h"
#include "signin/loginflow.h"
#include "signin/logintokensocket.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// A fixed clock in Unix seconds. It becomes the cachebust parameter of both page URLs, which keeps
// the expected URLs stable.
constexpr qint64 kNow = 1700000000;

// Keeps, in one list and in order, everything the flow asks of its window.
class RecordingHost : public LoginFlowHost {
public:
    // One entry per host call, written as text with a leading verb such as "load", "send" or
    // "stop", so that order can be compared directly.
    QStringList calls;
    // Calls the flow asked to delay. They are held here until fireDelayed, instead of running on a
    // timer.
    QList<std::function<void()>> delayed;
    // Sends the token request; by default nothing is sent and the send counts as done.
    std::function<bool(const QString&, const QString&, const QByteArray&)> send;

    // Runs the delayed calls asked for so far, as their timers would.
    void fireDelayed() {
        // exchange empties the list before the calls run. A call that asks for another delay is
        // therefore queued for the next fireDelayed rather than run in this one.
        for (const auto& call : std::exchange(delayed, {})) {
            call();
        }
    }

    void LoadPage(const QUrl& url, const QString& userAgent) override {
        calls << QStringLiteral("load ") + url.toString() + QStringLiteral(" as ") + userAgent;
    }
    void ShowLoading() override { calls << QStringLiteral("loading"); }
    void ShowCompleted(const QUrl& url) override {
        calls << QStringLiteral("completed ") + url.toString();
    }
    void CallLater(int milliseconds, std::function<void()> call) override {
        calls << QStringLiteral("later ") + QString::number(milliseconds);
        delayed << std::move(call);
    }
    void RunScript(const QString& script) override { calls << QStringLiteral("script ") + script; }
    bool SendTokenRequest(const QString& method, const QString& url,
                          const QByteArray& body) override {
        calls << QStringLiteral("send ") + method + u' ' + url + u' ' + QString::fromUtf8(body);
        // An unset send counts as a successful send, with no network involved.
        return send ? send(method, url, body) : true;
    }
    void ShowStop(const QString& message) override { calls << QStringLiteral("stop ") + message; }
    void Trace(const QString& text) override { calls << QStringLiteral("trace ") + text; }
    void Log(const QString& message, LogLevels level) override {
        // LogLevelText supplies the bracketed level, as in the "[NOTICE]" line that
        // aPageThatFailsToLoadIsReported expects.
        calls << QStringLiteral("log ") + LogLevelText(level) + u' ' + message;
    }
    void Close() override { calls << QStringLiteral("close"); }
};

QUrl logoutPage() {
    return LoginFlow::LogoutPageUrl(kNow);
}

QUrl signInPage() {
    return LoginFlow::SignInPageUrl(kNow);
}

QString load(const QUrl& page) {
    // Every page is expected to load with the user agent "corvel.app/2.0".
    return QStringLiteral("load ") + page.toString() + QStringLiteral(" as corvel.app/2.0");
}

QString trace(const QString& text) {
    return QStringLiteral("trace ") + text;
}

// A title that starts with this mark carries the device token, which is the rest of the title.
QString tokenTitle(const QString& token) {
    return QStringLiteral("deviceTokenReady:") + token;
}

// The exact compact JSON body, {"token":...}, that the flow is expected to post.
QString tokenBody(const QString& token) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("token"), token}})
                                 .toJson(QJsonDocument::Compact));
}

// A flow that has shown the sign-in page and waits for the token, with a fixed clock.
struct SignedOut {
    RecordingHost host;
    // Declared after host so that host exists before the flow takes a reference to it.
    LoginFlow flow{host};

    SignedOut() {
        flow.SetClock([] { return kNow; });
        // Opening loads the logout page. Its completion asks for a 100 ms delay, and firing that
        // delay loads the sign-in page.
        flow.LoginHTMLViewer_Open();
        flow.LoginHTMLViewer_DocumentComplete(logoutPage());
        host.fireDelayed();
        flow.LoginHTMLViewer_DocumentComplete(signInPage());
        // Clears the set-up calls so that each test compares only what it caused itself.
        host.calls.clear();
    }

    // The page hands over the token; returns what the flow asked for.
    QStringList handOver(const QString& token, const QUrl& page = signInPage()) {
        host.calls.clear();
        flow.LoginHTMLViewer_TitleChanged(tokenTitle(token), page);
        // Returns the calls made for this title and leaves the list empty.
        return std::exchange(host.calls, {});
    }
};

// An expiry that init restores before each test, so rows that must not store a date can check that
// it is unchanged.
const QDateTime kEarlierExpiry(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

}  // namespace

// The tests share the daemon address globals and the key and expiry globals. initTestCase and init
// set them, and theTokenGoesToTheDaemon changes mPort and restores it.
class FlowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        mHost = QStringLiteral("127.0.0.1");
        mPort = 8384;
        mSSL = false;
    }

    void init() {
        // Resets the key, expiry and email before each test, so a stored value can be told apart
        // from one left by an earlier test.
        SetAPIKey(QStringLiteral("key-before"));
        mExpirationDate = kEarlierExpiry;
        corvelApp->emailAddress.clear();
    }

    void anAttemptStartsSignedOut() {
        RecordingHost host;
        LoginFlow flow(host);
        flow.SetClock([] { return kNow; });
        QCOMPARE(logoutPage().toString(),
                 QStringLiteral("https://app.corvel.example/device/auth/logout/?cachebust=") +
                     QString::number(kNow));
        QCOMPARE(signInPage().toString(),
                 QStringLiteral("https://app.corvel.example/device/auth?cachebust=") +
                     QString::number(kNow));

        flow.LoginHTMLViewer_Open();
        QCOMPARE(host.calls,
                 QStringList({trace(QStringLiteral("login window opened")), load(logoutPage())}));
        // Opening sets the status to "login-start" before any page has loaded.
        QCOMPARE(flow.loginStatus, QStringLiteral("login-start"));
        // Nothing but a loaded logout page leads to the sign-in page.
        flow.doLogin();
        QCOMPARE(host.calls.size(), 2);

        host.calls.clear();
        flow.LoginHTMLViewer_DocumentBegin(logoutPage());
        flow.LoginHTMLViewer_DocumentComplete(logoutPage());
        // Begin shows the loading state. Completing the logout page records it and asks for the
        // 100 ms delay, and the status becomes "logged out".
        QCOMPARE(host.calls, QStringList({QStringLiteral("loading"),
                                          QStringLiteral("completed ") + logoutPage().toString(),
                                          QStringLiteral("later 100")}));
        QCOMPARE(flow.loginStatus, QStringLiteral("logged out"));

        host.calls.clear();
        host.fireDelayed();
        flow.LoginHTMLViewer_DocumentBegin(signInPage());
        flow.LoginHTMLViewer_DocumentComplete(signInPage());
        QCOMPARE(host.calls, QStringList({load(signInPage()), QStringLiteral("loading"),
                                          QStringLiteral("completed ") + signInPage().toString()}));
        QCOMPARE(flow.mUrl(), QStringLiteral("http://127.0.0.1:8384/rest/auth"));
    }

    void titles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<bool>("injects");
        QTest::addColumn<QString>("posted");  // the token posted; null for no post

        const QUrl page = signInPage();
        const QString none;
        // The capture script is injected only when "Log In" appears after other text, with the
        // same letter case. The title alone, the title at the start, or a lower-case form does not
        // inject it.
        QTest::newRow("Log In alone") << "Log In" << page << false << none;
        QTest::newRow("begins with Log In") << "Log In to corvel" << page << false << none;
        QTest::newRow("Log In after other text") << "corvel - Log In" << page << true << none;
        QTest::newRow("other letter case") << "corvel - log in" << page << false << none;
        QTest::newRow("other title") << "Signed out" << page << false << none;
        // The token is whatever follows the mark, taken as it is: empty, padded, or containing the
        // mark again.
        QTest::newRow("token") << tokenTitle("tok-1234") << page << false << "tok-1234";
        QTest::newRow("empty token") << tokenTitle("") << page << false << "";
        QTest::newRow("token kept as it is") << tokenTitle(" a:b deviceTokenReady:c ") << page
                                             << false << " a:b deviceTokenReady:c ";
        // The mark must be at the very start. A leading space means no token is taken.
        QTest::newRow("token mark not at the start")
            << " deviceTokenReady:tok-1234" << page << false << none;
        // When both apply, the 500 ms script delay is asked for first, then the token is traced
        // and posted.
        QTest::newRow("token and Log In")
            << tokenTitle("tok-1234 Log In") << page << true << "tok-1234 Log In";
        // Tokens are accepted from https pages on the service's domain or a host under it. Plain
        // http, another site, and a host that only begins with the service's name are refused.
        QTest::newRow("token from a host under the service's domain")
            << tokenTitle("tok-1234") << QUrl("https://auth.corvel.example/done") << false
            << "tok-1234";
        QTest::newRow("token over plain HTTP")
            << tokenTitle("tok-1234") << QUrl("http://app.corvel.example/device/auth") << false
            << none;
        QTest::newRow("token from another site")
            << tokenTitle("tok-1234") << QUrl("https://elsewhere.example/") << false << none;
        QTest::newRow("token from a look-alike host")
            << tokenTitle("tok-1234") << QUrl("https://app.corvel.example.elsewhere.example/")
            << false << none;
    }

    void titles() {
        QFETCH(QString, title);
        QFETCH(QUrl, page);
        QFETCH(bool, injects);
        QFETCH(QString, posted);

        SignedOut run;
        run.flow.LoginHTMLViewer_TitleChanged(title, page);

        QStringList expected;
        if (injects) {
            expected << QStringLiteral("later 500");
        }
        if (!posted.isNull()) {
            expected << trace(QStringLiteral("login -- device token ready"))
                     << trace(QStringLiteral("posting token"))
                     << QStringLiteral("send POST http://127.0.0.1:8384/rest/auth ") +
                            tokenBody(posted);
        }
        QCOMPARE(run.host.calls, expected);
        QCOMPARE(run.flow.alreadyPostedToken, !posted.isNull());
        // A post clears the status to an empty string. Without a post, the status stays "logged
        // out".
        QCOMPARE(run.flow.loginStatus, posted.isNull() ? QStringLiteral("logged out") : QString());
        if (!posted.isNull()) {
            QCOMPARE(run.flow.mToken, posted);
            QCOMPARE(run.flow.requestType, QStringLiteral("POST"));
        }

        // The capture script runs when its delay has passed, once per such title.
        run.host.calls.clear();
        // Firing the 500 ms delay runs EmailCaptureScript once for a title that injected it, and
        // nothing otherwise.
        run.host.fireDelayed();
        QCOMPARE(run.host.calls,
                 injects ? QStringList{QStringLiteral("script ") + LoginFlow::EmailCaptureScript()}
                         : QStringList{});
    }

    void aSecondTokenIsPostedOnlyAfterAFailure() {
        SignedOut run;
        // The first token gives three calls: the "ready" trace, the "posting" trace and the send.
        QCOMPARE(run.handOver(QStringLiteral("tok-first")).size(), 3);
        // The post is on its way: a new token replaces the old one and goes nowhere.
        QCOMPARE(run.handOver(QStringLiteral("tok-second")),
                 QStringList{trace(QStringLiteral("login -- device token ready"))});
        QCOMPARE(run.flow.mToken, QStringLiteral("tok-second"));
        QVERIFY(!run.flow.tryingLoginAgain);

        // A 403 reply sets tryingLoginAgain. After that, each token title is posted even though
        // alreadyPostedToken is already true.
        run.flow.TokenReplyReceived(run.flow.mUrl(), 403, "forbidden");
        QVERIFY(run.flow.tryingLoginAgain);
        // From now on every token title is posted, posted or not before.
        QCOMPARE(run.handOver(QStringLiteral("tok-third")).size(), 3);
        QVERIFY(run.flow.alreadyPostedToken);
        QCOMPARE(run.handOver(QStringLiteral("tok-fourth")).last(),
                 QStringLiteral("send POST http://127.0.0.1:8384/rest/auth ") +
                     tokenBody(QStringLiteral("tok-fourth")));
    }

    void aDroppedPostLeavesTheTokenUnposted() {
        SignedOut run;
        // A send that reports failure leaves alreadyPostedToken false, so the next token is
        // posted.
        run.host.send = [](const QString&, const QString&, const QByteArray&) { return false; };
        run.handOver(QStringLiteral("tok-first"));
        QVERIFY(!run.flow.alreadyPostedToken);
        run.host.send = nullptr;
        QCOMPARE(run.handOver(QStringLiteral("tok-second")).size(), 3);
        QVERIFY(run.flow.alreadyPostedToken);
    }

    void replies_data() {
        QTest::addColumn<int>("status");  // -1: the request failed without a reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QDateTime>("expires");

        const QByteArray accepted =
            R"({"apiKey":"key-new","expires":"2030-01-02T03:04:05Z","success":true})";
        const QDateTime newExpiry(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
        const auto ok = [](int status) {
            return trace(QStringLiteral("token posted ok - status = ") + QString::number(status));
        };
        const QString statusOk = trace(QStringLiteral("login status ok"));
        const QString close = QStringLiteral("close");
        const QString restart = load(logoutPage());
        const QString before = QStringLiteral("key-before");

        // Success true with one of these statuses stores the new key and the expiry, traces, and
        // closes the window.
        for (const int status : {200, 201, 202, 204}) {
            QTest::addRow("%d with success", status)
                << status << accepted << QStringList{ok(status), statusOk, close} << "key-new"
                << newExpiry;
        }
        // 203 is treated as neither success nor failure: no call is made and nothing is stored.
        QTest::newRow("203 with success")
            << 203 << accepted << QStringList{} << before << kEarlierExpiry;
        // On 403 the alert comes first, then two traces, then the restart, which loads the logout
        // page again. Key and expiry are left alone.
        QTest::newRow("403")
            << 403 << QByteArray("device token not accepted")
            << QStringList{QStringLiteral("stop This user is not authorized to access this system"),
                           trace(QStringLiteral("token post failed - status = 403")),
                           trace(QStringLiteral("login status 403: This user is not authorized to "
                                                "access this system.")),
                           restart}
            << before << kEarlierExpiry;
        // 400 and 500 follow the same pattern as 403, with their own message and the status number
        // put into both the alert and the trace.
        for (const int status : {400, 500}) {
            const QString number = QString::number(status);
            QTest::addRow("%d", status)
                << status << accepted
                << QStringList{QStringLiteral("stop While login succeeded, we had trouble "
                                              "completing the process for this user, please try "
                                              "again (") +
                                   number + u')',
                               trace(QStringLiteral("token post failed - status = ") + number),
                               trace(QStringLiteral("login status ") + number +
                                     QStringLiteral(": login succeeded, but error completing the "
                                                    "process for this user.")),
                               restart}
                << before << kEarlierExpiry;
        }
        // With success false, the key is still stored but the expiry is not, and the flow restarts
        // instead of closing.
        QTest::newRow("success false with a key")
            << 200 << QByteArray(R"({"apiKey":"key-refused","success":false})")
            << QStringList{ok(200), statusOk, restart} << "key-refused" << kEarlierExpiry;
        QTest::newRow("no success")
            << 200 << QByteArray(R"({"apiKey":"key-new"})")
            << QStringList{ok(200), statusOk, restart} << "key-new" << kEarlierExpiry;
        // Only a JSON boolean true counts as success. The string "true" restarts, and with no key
        // in the body the old key stays.
        QTest::newRow("success as text")
            << 200 << QByteArray(R"({"success":"true"})") << QStringList{ok(200), statusOk, restart}
            << before << kEarlierExpiry;
        // A body that is not valid UTF-8 is not read at all: nothing is stored and the flow
        // restarts.
        QTest::newRow("body not UTF-8")
            << 200 << QByteArray("{\"apiKey\":\"key-\xff\",\"success\":true}")
            << QStringList{ok(200), statusOk, restart} << before << kEarlierExpiry;
        QTest::newRow("body not a JSON object")
            << 200 << QByteArray("[true]") << QStringList{ok(200), statusOk, restart} << before
            << kEarlierExpiry;
        // An empty 204 reply restarts, unlike a 204 reply whose body reports success.
        QTest::newRow("empty body")
            << 204 << QByteArray() << QStringList{ok(204), statusOk, restart} << before
            << kEarlierExpiry;
        // Success true still closes the window even though the key is not text and the date cannot
        // be parsed. Both old values stay.
        QTest::newRow("key not text, unreadable date")
            << 200 << QByteArray(R"({"apiKey":42,"expires":"tomorrow","success":true})")
            << QStringList{ok(200), statusOk, close} << before << kEarlierExpiry;
        // A socket error restarts first and shows the alert after, the reverse of the order for a
        // 403 reply. The alert ends with the error code in parentheses.
        QTest::newRow("connection refused")
            << -1 << QByteArray()
            << QStringList{restart,
                           QStringLiteral(
                               "stop Could not connect to corveld: Connection refused (1)")}
            << before << kEarlierExpiry;
    }

    void replies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, calls);
        QFETCH(QString, apiKey);
        QFETCH(QDateTime, expires);

        SignedOut run;
        run.handOver(QStringLiteral("tok-1234"));
        if (status < 0) {
            run.flow.CorvelLoginHTTPSocket_Error(
                NetworkException(QStringLiteral("Connection refused"), 1));
        } else {
            run.flow.TokenReplyReceived(run.flow.mUrl(), status, body);
        }

        QCOMPARE(run.host.calls, calls);
        QCOMPARE(mAPIKey, apiKey);
        QCOMPARE(mExpirationDate, expires);
        // A reload of the logout page marks a restart. A restart sets tryingLoginAgain, returns
        // the status to "login-start" and clears alreadyPostedToken.
        const bool restarted = calls.contains(load(logoutPage()));
        QCOMPARE(run.flow.tryingLoginAgain, restarted);
        if (restarted) {
            QCOMPARE(run.flow.loginStatus, QStringLiteral("login-start"));
            QVERIFY(!run.flow.alreadyPostedToken);
        }
    }

    void theStatusIsSetOnlyAfterTheAlertHasClosed() {
        struct AlertWatch : RecordingHost {
            std::function<void()> onStop;
            void ShowStop(const QString& message) override {
                RecordingHost::ShowStop(message);
                // Runs the hook while the alert is still being shown, so the status at that moment
                // can be read.
                onStop();
            }
        };
        AlertWatch host;
        LoginFlow flow(host);
        QString statusDuringAlert = QStringLiteral("not shown");
        host.onStop = [&] { statusDuringAlert = flow.loginStatus; };
        // Headers with status 500 alone are enough to raise the alert, even on a flow with no page
        // loaded.
        flow.CorvelLoginHTTPSocket_HeadersReceived(flow.mUrl(), 500);
        // The status is empty while the alert is up and becomes "again" only after ShowStop
        // returns.
        QCOMPARE(statusDuringAlert, QString());
        QCOMPARE(flow.loginStatus, QStringLiteral("again"));
    }

    void aPageThatFailsToLoadIsReported() {
        SignedOut run;
        // A page load error writes a NOTICE log line with an en dash and shows a stop alert with
        // the error code in parentheses. The status stays "logged out".
        run.flow.LoginHTMLViewer_Error(-105, QStringLiteral("net::ERR_NAME_NOT_RESOLVED"));
        QCOMPARE(run.host.calls,
                 QStringList({QStringLiteral("log [NOTICE] LoginHTMLViewer Error: error number "
                                             "-105 \u2013 net::ERR_NAME_NOT_RESOLVED"),
                              QStringLiteral("stop Could not connect to corvel: "
                                             "net::ERR_NAME_NOT_RESOLVED (-105)")}));
        QCOMPARE(run.flow.loginStatus, QStringLiteral("logged out"));
    }

    void theAddressComesFromTheServicePage_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("parameters");
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("address");

        const QVariantList typed{QStringLiteral("someone@example.com")};
        // Only the method "email", in that exact letter case and from a service page, sets the
        // address. With no parameter the address becomes empty.
        QTest::newRow("email") << "email" << typed << signInPage() << "someone@example.com";
        QTest::newRow("no parameter") << "email" << QVariantList{} << signInPage() << "";
        QTest::newRow("other method") << "name" << typed << signInPage() << "unchanged";
        QTest::newRow("other letter case") << "Email" << typed << signInPage() << "unchanged";
        QTest::newRow("another site")
            << "email" << typed << QUrl("https://elsewhere.example/") << "unchanged";
    }

    void theAddressComesFromTheServicePage() {
        QFETCH(QString, method);
        QFETCH(QVariantList, parameters);
        QFETCH(QUrl, page);
        QFETCH(QString, address);

        SignedOut run;
        corvelApp->emailAddress = QStringLiteral("unchanged");
        // The request returns an empty string and makes no host call, whatever its method,
        // parameters or page.
        QCOMPARE(run.flow.LoginHTMLViewer_JavaScriptRequest(method, parameters, page), QString());
        QCOMPARE(corvelApp->emailAddress, address);
        QVERIFY(run.host.calls.isEmpty());
    }

    void theTokenAndTheKeyAreSecrets() {
        SignedOut run;
        run.handOver(QStringLiteral("tok-never-shown"));
        run.flow.TokenReplyReceived(run.flow.mUrl(), 200,
                                    R"({"apiKey":"key-never-shown","success":true})");
        // After a post and a successful reply, Redact hides both the token and the new key, so
        // neither can appear in text it is applied to.
        QCOMPARE(Redact(QStringLiteral("tok-never-shown key-never-shown")),
                 QStringLiteral("<redacted> <redacted>"));
    }

    // --- The token request over HTTP, to the stand-in daemon. ---

    void theTokenGoesToTheDaemon_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("alert");  // the start of the alert's text; empty for none

        // An empty answer leaves the daemon's default behaviour, which accepts the token, so the
        // stored key must equal daemon.apiKey().
        QTest::newRow("accepted") << "" << true << "";
        QTest::newRow("403") << "403" << false
                             << "This user is not authorized to access this system";
        QTest::newRow("500") << "500" << false << "While login succeeded";
        // A reply of success false restarts without showing any alert.
        QTest::newRow("success false") << "success false" << false << "";
        QTest::newRow("connection dropped") << "drop" << false << "Could not connect to corveld: ";
    }

    void theTokenGoesToTheDaemon() {
        QFETCH(QString, answer);
        QFETCH(bool, signedIn);
        QFETCH(QString, alert);

        StandIn::Daemon daemon;
        QVERIFY(daemon.listen());
        const QString path = QStringLiteral("/rest/auth");
        if (answer == u"403" || answer == u"500") {
            daemon.script("POST", path, {.status = answer.toInt(), .body = "refused"});
        } else if (answer == u"success false") {
            daemon.script("POST", path, {.status = 200, .body = R"({"success":false})"});
        } else if (answer == u"drop") {
            StandIn::Script drop;
            drop.closeConnection = true;
            daemon.script("POST", path, drop, -1);
        }
        mPort = daemon.port();
        // With an empty key, the post must go out without an X-API-Key header, as checked below.
        SetAPIKey(QString());

        SignedOut run;
        LoginTokenSocket socket(run.flow);
        // Routes the host's send through the real socket, so the reply arrives as socket events
        // and reaches the flow.
        run.host.send = [&socket](const QString& method, const QString& url,
                                  const QByteArray& body) {
            return socket.SendJson(method, url, body);
        };
        run.handOver(daemon.deviceToken());
        // Waits for one of the two outcomes: the window closing after sign-in, or a restart that
        // reloads the logout page.
        QTRY_VERIFY(run.host.calls.contains(QStringLiteral("close")) ||
                    run.host.calls.contains(load(logoutPage())));
        daemon.clearScripts();
        mPort = 8384;

        const QList<StandIn::Request> posts = daemon.requestsTo(path);
        QVERIFY(!posts.isEmpty());
        const StandIn::Request& post = posts.first();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.json().object(),
                 QJsonObject({{QStringLiteral("token"), daemon.deviceToken()}}));
        QCOMPARE(post.header("Accept"), QByteArray("application/json"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!post.hasHeader("X-API-Key"));

        QCOMPARE(run.host.calls.contains(QStringLiteral("close")), signedIn);
        QCOMPARE(mAPIKey, signedIn ? daemon.apiKey() : QString());
        // At most one stop alert is expected. Its text must start with the row's expected prefix.
        QStringList alerts = run.host.calls.filter(QRegularExpression(QStringLiteral("^stop ")));
        QCOMPARE(alerts.size(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty()) {
            QVERIFY2(alerts.first().startsWith(QStringLiteral("stop ") + alert),
                     qPrintable(alerts.first()));
        }
    }
};

CORVEL_TEST_MAIN(FlowTest)
#include "tst_flow.moc"
