/*
 * Tests the updater's asynchronous and blocking HTTP sockets against a local test server that
 * records every request it gets. Fetch turns the asynchronous socket's PageReceived or Error
 * signal into one Outcome by waiting on a flag, so each test can read a request's result as a
 * plain value. The server starts once, and its /end route answering "arrived" is shared by the
 * tests. init clears the recorded requests before each test, so counts and first/last requests
 * belong to that test alone. Tests add routes and redirects as they need them, and some start
 * servers of their own for a second origin or for TLS.
 */
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"
#include "tests/support/updateserver/testcrypto.h"
#include "tests/support/updateserver/updateserver.h"
#include "updater/httpsockets.h"

using Zazi::HTTPSocketAsync;
using Zazi::HTTPSSocket;

namespace {

// What one Fetch saw. A page fills status and body; an error fills only the message, so a failed
// or timed-out request keeps an empty body.
struct Outcome {
    qint64 status = 0;  // 0 when the request failed
    QByteArray body;
    QString error;
};

// Sends a GET on the socket and waits for its end.
Outcome Fetch(HTTPSocketAsync& socket, const QString& url) {
    Outcome outcome;
    // Set by whichever signal comes first. QTest::qWaitFor keeps the event loop running while it
    // polls this flag, which is what lets the socket's signals arrive at all.
    bool done = false;
    const auto page = QObject::connect(&socket, &HTTPSocketAsync::PageReceived,
                                       [&](const QString&, qint64 status, const QByteArray& body) {
                                           outcome.status = status;
                                           outcome.body = body;
                                           done = true;
                                       });
    const auto error = QObject::connect(&socket, &HTTPSocketAsync::Error,
                                        [&](const Corvel::NetworkException& failure) {
                                            outcome.error = failure.Message();
                                            done = true;
                                        });
    // If neither signal comes within 10 seconds, the wait's result is dropped and the default
    // Outcome is returned: status 0, no body and no error.
    socket.Get(url);
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    // Both lambdas capture this frame's locals by reference. Disconnecting them keeps a later
    // request on the same socket from writing into a frame that has already returned.
    QObject::disconnect(page);
    QObject::disconnect(error);
    return outcome;
}

}  // namespace

// The updater's HTTP sockets against a real server on 127.0.0.1.
class TestSockets : public QObject {
    Q_OBJECT

private:
    // One server for the whole test case. Its requests list holds each request in arrival order,
    // and most assertions read it.
    UpdateServer::Server mServer;

    // Installs a route with only its body set, so every other Route field keeps its default.
    void serve(const QString& path, const QByteArray& body) {
        UpdateServer::Route route;
        route.body = body;
        mServer.setRoute(path, route);
    }

private slots:
    // /end is the last target of the redirect chains and the plain page that the other tests
    // fetch.
    void initTestCase() {
        QVERIFY(mServer.listen());
        serve(QStringLiteral("/end"), "arrived");
    }

    // Runs before every test function and every data row, so request counts start at zero each
    // time.
    void init() { mServer.requests.clear(); }

    // Each row gives an address and what SplitCredentials must return: whether user info was
    // found, the address without it, and the decoded name and password.
    void credentials_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "https://h/p" << false << "https://h/p"
                               << ""
                               << "";
        QTest::newRow("both") << "https://me:pw@h/p" << true << "https://h/p"
                              << "me"
                              << "pw";
        // %40 and %3A are the percent escapes for @ and :, so the password decodes to p@:s.
        QTest::newRow("escaped") << "http://me:p%40%3As@h/p" << true << "http://h/p"
                                 << "me"
                                 << "p@:s";
        QTest::newRow("empty password") << "http://me:@h/p" << true << "http://h/p"
                                        << "me"
                                        << "";
        // The scheme's case is kept in the returned address.
        QTest::newRow("capital scheme") << "HTTPS://me:pw@h/p" << true << "HTTPS://h/p"
                                        << "me"
                                        << "pw";
        // A name without a colon counts as not found, and the address comes back whole.
        QTest::newRow("no colon") << "http://me@h/p" << false << "http://me@h/p"
                                  << ""
                                  << "";
        QTest::newRow("port, no @") << "http://h:8080/p" << false << "http://h:8080/p"
                                    << ""
                                    << "";
        // The first @ ends the credentials: the password is p, and ss@h stays in the address.
        QTest::newRow("literal @") << "http://me:p@ss@h/p" << true << "http://ss@h/p"
                                   << "me"
                                   << "p";
        // A leading blank is not trimmed, and nothing is split.
        QTest::newRow("leading blank") << " http://me:pw@h/p" << false << " http://me:pw@h/p"
                                       << ""
                                       << "";
    }
    void credentials() {
        QFETCH(QString, address);
        QFETCH(bool, found);
        QFETCH(QString, without);
        QFETCH(QString, username);
        QFETCH(QString, password);
        const Zazi::AddressCredentials split = Zazi::SplitCredentials(address);
        QCOMPARE(split.found, found);
        QCOMPARE(split.address, without);
        QCOMPARE(split.username, username);
        QCOMPARE(split.password, password);
    }

    // Get adds no-cache headers and Basic authorization taken from the address's user info, and
    // does not send a header set beforehand. Send, by contrast, sends exactly the headers that
    // were set.
    void preparedRequests() {
        HTTPSocketAsync socket;
        // Set before Get. The hasHeader check below shows that Get does not send it.
        socket.SetRequestHeader(QStringLiteral("X-Lost"), QStringLiteral("1"));
        // Inserting me:pw@ after the scheme's :// puts credentials into the server's own address.
        const QString address = mServer.url(QStringLiteral("/end"))
                                    .replace(QStringLiteral("://"), QStringLiteral("://me:pw@"));
        QCOMPARE(Fetch(socket, address).body, QByteArray("arrived"));
        const StandIn::Request& request = mServer.requests.constLast();
        QCOMPARE(request.header("Cache-Control"), QByteArray("private, no-cache, max-age=0"));
        QCOMPARE(request.header("Pragma"), QByteArray("no-cache"));
        // HTTP Basic: the text me:pw in Base64 after the word Basic.
        QCOMPARE(request.header("Authorization"), "Basic " + QByteArray("me:pw").toBase64());
        QVERIFY(!request.hasHeader("X-Lost"));
        // The socket keeps the name from the last address it fetched.
        QCOMPARE(socket.Username, QStringLiteral("me"));

        // A later request without credentials forgets them; Send sends what was set.
        QCOMPARE(Fetch(socket, mServer.url(QStringLiteral("/end"))).status, 200);
        QVERIFY(!mServer.requests.constLast().hasHeader("Authorization"));
        QCOMPARE(socket.Username, QString());
        socket.ClearRequestHeaders();
        socket.SetRequestHeader(QStringLiteral("X-Kept"), QStringLiteral("1"));
        QSignalSpy page(&socket, &HTTPSocketAsync::PageReceived);
        socket.Send(QStringLiteral("GET"), mServer.url(QStringLiteral("/end")));
        QVERIFY(page.wait());
        QCOMPARE(mServer.requests.constLast().header("X-Kept"), QByteArray("1"));
        QVERIFY(!mServer.requests.constLast().hasHeader("Pragma"));
    }

    void basicAuthentication() {
        UpdateServer::Route guarded;
        guarded.body = "secret";
        // The route accepts only these credentials. The stranger case below shows that a request
        // without them gets 401.
        guarded.basicAuth = std::pair{QByteArray("me"), QByteArray("pw")};
        mServer.setRoute(QStringLiteral("/guarded"), guarded);
        const QString address = mServer.url(QStringLiteral("/guarded"))
                                    .replace(QStringLiteral("://"), QStringLiteral("://me:pw@"));
        // The blocking socket gives the credentials only when asked.
        HTTPSSocket blocking;
        QCOMPARE(blocking.Get(address, 5), QByteArray("secret"));
        // Two requests: the first, without Authorization, draws the challenge; the second carries
        // me:pw from the address.
        QCOMPARE(mServer.requests.size(), 2);
        QVERIFY(!mServer.requests.constFirst().hasHeader("Authorization"));
        // An owner that answers overrides the address's credentials.
        HTTPSSocket owner;
        // The handler gets the challenge's realm and fills in name and password. Its return value
        // decides whether to answer, so the owner succeeds only when the route's realm is updates.
        owner.AuthenticationRequiredHandler = [](const QString& realm, const Zazi::HeaderList&,
                                                 QString& name, QString& password) {
            name = QStringLiteral("me");
            password = QStringLiteral("pw");
            return realm == u"updates";
        };
        QCOMPARE(owner.Get(mServer.url(QStringLiteral("/guarded")), 5), QByteArray("secret"));
        HTTPSSocket stranger;
        // No credentials in the address and no handler, so the challenge is not answered and the
        // status stays 401.
        stranger.Get(mServer.url(QStringLiteral("/guarded")), 5);
        QCOMPARE(stranger.HTTPStatusCode(), 401);
    }

    // Five hops still arrive and six do not, so the socket follows at most five redirects.
    // Relative rows give targets without the leading slash.
    void redirects_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("one") << 1 << false << true;
        QTest::newRow("five") << 5 << false << true;
        QTest::newRow("six") << 6 << false << false;
        QTest::newRow("relative") << 3 << true << true;
    }
    void redirects() {
        QFETCH(int, hops);
        QFETCH(bool, relative);
        QFETCH(bool, arrives);
        // Builds /hop0 → /hop1 → … → /end. With 3 hops this is /hop0 → /hop1 → /hop2 → /end, which
        // is four requests.
        for (int hop = 0; hop < hops; ++hop) {
            const QString next =
                hop + 1 == hops ? QStringLiteral("/end") : QStringLiteral("/hop%1").arg(hop + 1);
            // A relative address counts from the one that answered.
            mServer.setRedirect(QStringLiteral("/hop%1").arg(hop),
                                relative ? next.mid(1).toLatin1() : mServer.url(next).toLatin1());
        }
        HTTPSocketAsync socket;
        const Outcome outcome = Fetch(socket, mServer.url(QStringLiteral("/hop0")));
        QCOMPARE(outcome.body, arrives ? QByteArray("arrived") : QByteArray());
        QCOMPARE(outcome.error.isEmpty(), arrives);
        // Arriving costs one request per hop plus /end. With six hops the socket requests /hop0 to
        // /hop5, which is six requests, and does not follow /hop5's redirect.
        QCOMPARE(mServer.requests.size(), arrives ? hops + 1 : 6);
    }

    // Credentials go along a redirect on the same server but not to another server, while the
    // no-cache headers go to both.
    void authorizationStaysWithItsOrigin() {
        UpdateServer::Server other;
        QVERIFY(other.listen());
        UpdateServer::Route end;
        end.body = "elsewhere";
        other.setRoute(QStringLiteral("/end"), end);
        // /same → /away stays on mServer; /away → the other server's /end changes port and so
        // origin.
        mServer.setRedirect(QStringLiteral("/same"), "/away");
        mServer.setRedirect(QStringLiteral("/away"), other.url(QStringLiteral("/end")).toLatin1());
        HTTPSocketAsync socket;
        const QString address = mServer.url(QStringLiteral("/same"))
                                    .replace(QStringLiteral("://"), QStringLiteral("://me:pw@"));
        QCOMPARE(Fetch(socket, address).body, QByteArray("elsewhere"));
        // Request 1 is /away, the redirect still on the first server.
        QVERIFY(mServer.requests.at(1).hasHeader("Authorization"));
        QVERIFY(!other.requests.constFirst().hasHeader("Authorization"));
        QCOMPARE(other.requests.constFirst().header("Pragma"), QByteArray("no-cache"));
    }

    void blockingRedirectWalk() {
        // Builds /walk0 → … → /walk7. Even hops give absolute addresses and odd hops relative
        // ones, and /walk7 has no redirect.
        for (int hop = 0; hop < 7; ++hop) {
            mServer.setRedirect(
                QStringLiteral("/walk%1").arg(hop),
                hop % 2 ? QStringLiteral("walk%1").arg(hop + 1).toLatin1()
                        : mServer.url(QStringLiteral("/walk%1").arg(hop + 1)).toLatin1());
        }
        HTTPSSocket socket;
        // Starting at /walk0 with 5, 5, the walk reports /walk5 after five requests, /walk0 to
        // /walk4.
        QCOMPARE(socket.GetRedirectAddress(mServer.url(QStringLiteral("/walk0")), 5, 5),
                 mServer.url(QStringLiteral("/walk5")));
        QCOMPARE(mServer.requests.size(), 5);
        // The walk asks with HEAD, not GET.
        QCOMPARE(mServer.requests.constFirst().method, QByteArray("HEAD"));
        // With 0 as the last argument, the walk goes on to /walk7 and costs three requests:
        // /walk5, /walk6 and /walk7.
        QCOMPARE(socket.GetRedirectAddress(mServer.url(QStringLiteral("/walk5")), 5, 0),
                 mServer.url(QStringLiteral("/walk7")));
        // An empty address returns empty and sends nothing, which the total of 8 below confirms.
        QCOMPARE(socket.GetRedirectAddress(QString(), 5, 5), QString());
        QCOMPARE(mServer.requests.size(), 8);
    }

    void secureConnections() {
        // Two identities. Only trusted is added to the CA list below, so the second server
        // presents a certificate that is not accepted.
        const UpdateServer::TlsIdentity trusted = UpdateServer::MakeTlsIdentity();
        UpdateServer::Server secure;
        QVERIFY(secure.listen(trusted));
        UpdateServer::Route route;
        route.body = "over tls";
        secure.setRoute(QStringLiteral("/end"), route);
        secure.setRedirect(QStringLiteral("/down"), mServer.url(QStringLiteral("/end")).toLatin1());
        const UpdateServer::TlsIdentity stranger = UpdateServer::MakeTlsIdentity();
        UpdateServer::Server selfSigned;
        QVERIFY(selfSigned.listen(stranger));
        selfSigned.setRoute(QStringLiteral("/end"), route);

        // Sockets created afterwards take the process-wide default configuration; previous is kept
        // so the end of the test can restore it.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> previous = configuration.caCertificates();
        configuration.addCaCertificate(trusted.certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);

        HTTPSocketAsync socket;
        QCOMPARE(Fetch(socket, secure.url(QStringLiteral("/end"))).body, QByteArray("over tls"));
        const Outcome refused = Fetch(socket, selfSigned.url(QStringLiteral("/end")));
        QCOMPARE(refused.status, 0);
        QVERIFY(!refused.error.isEmpty());
        // No request reaches the server, because the TLS handshake fails first.
        QCOMPARE(selfSigned.requests.size(), 0);
        const Outcome downgraded = Fetch(socket, secure.url(QStringLiteral("/down")));
        // A redirect from https to http is refused before the http server is contacted, so mServer
        // records nothing.
        QCOMPARE(downgraded.error, QStringLiteral("A redirect from https to http was refused"));
        QCOMPARE(mServer.requests.size(), 0);

        HTTPSSocket blocking;
        QCOMPARE(blocking.Get(secure.url(QStringLiteral("/end")), 5), QByteArray("over tls"));
        // The blocking socket reports a refused handshake or a refused downgrade as an empty
        // result.
        QCOMPARE(blocking.Get(selfSigned.url(QStringLiteral("/end")), 5), QByteArray());
        QCOMPARE(blocking.GetRedirectAddress(secure.url(QStringLiteral("/down")), 5, 5), QString());

        configuration.setCaCertificates(previous);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    void failuresWithoutStatus() {
        UpdateServer::Route stall;
        stall.stall = true;
        mServer.setRoute(QStringLiteral("/stall"), stall);
        UpdateServer::Route drop;
        drop.drop = true;
        mServer.setRoute(QStringLiteral("/drop"), drop);
        HTTPSocketAsync socket;
        // A 300 ms transfer timeout makes the stalled route fail quickly, well before Fetch's
        // 10-second limit.
        socket.SetTransferTimeout(300);
        QVERIFY(!Fetch(socket, mServer.url(QStringLiteral("/stall"))).error.isEmpty());
        QVERIFY(!Fetch(socket, mServer.url(QStringLiteral("/drop"))).error.isEmpty());
        // An error page is a page.
        UpdateServer::Route broken;
        // A 500 answer comes through PageReceived with its body, not through Error.
        broken.status = 500;
        broken.body = "oops";
        mServer.setRoute(QStringLiteral("/broken"), broken);
        const Outcome page = Fetch(socket, mServer.url(QStringLiteral("/broken")));
        QCOMPARE(page.status, 500);
        QCOMPARE(page.body, QByteArray("oops"));
    }

    void secondGetDropsTheFirst() {
        UpdateServer::Route slow;
        slow.body = "first";
        slow.delayMs = 300;
        mServer.setRoute(QStringLiteral("/slow"), slow);
        HTTPSocketAsync socket;
        QSignalSpy pages(&socket, &HTTPSocketAsync::PageReceived);
        socket.Get(mServer.url(QStringLiteral("/slow")));
        // Waits until the server holds the first request, so the second Get starts while the first
        // is still in flight.
        QTRY_COMPARE(mServer.requests.size(), 1);
        socket.Get(mServer.url(QStringLiteral("/end")));
        QVERIFY(pages.wait());
        // A request the server holds longer than the first one has ended after it.
        UpdateServer::Route slower;
        slower.delayMs = 400;
        mServer.setRoute(QStringLiteral("/slower"), slower);
        HTTPSocketAsync witness;
        // The witness route is delayed 400 ms, longer than /slow's 300 ms. Once it returns, a
        // /slow page the socket kept would already have arrived.
        QCOMPARE(Fetch(witness, mServer.url(QStringLiteral("/slower"))).status, 200);
        QCOMPARE(pages.count(), 1);
        // Signal argument 2 is the body, so the single page is /end's.
        QCOMPARE(pages.constFirst().at(2).toByteArray(), QByteArray("arrived"));
    }

    void downloadToFile() {
        QTemporaryDir folder;
        // 300000 bytes; the last progress report must equal this full size.
        const QByteArray content(300000, 'z');
        serve(QStringLiteral("/archive.zip"), content);
        HTTPSocketAsync socket;
        QSignalSpy received(&socket, &HTTPSocketAsync::FileReceived);
        QSignalSpy progress(&socket, &HTTPSocketAsync::ReceiveProgress);
        const QString file = folder.filePath(QStringLiteral("archive.zip"));
        // Get with a file path writes the body to that path and signals FileReceived with the
        // status at argument 1 and the path at argument 2.
        socket.Get(mServer.url(QStringLiteral("/archive.zip")), file);
        QVERIFY(received.wait());
        QCOMPARE(received.constFirst().at(1).toLongLong(), 200);
        QCOMPARE(received.constFirst().at(2).toString(), file);
        QCOMPARE(TestSupport::ReadFile(file), content);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.constLast().at(0).toLongLong(), content.size());
        // An empty file path throws NilObjectException instead of starting a request.
        QVERIFY_THROWS_EXCEPTION(Corvel::NilObjectException,
                                 socket.Get(mServer.url(QStringLiteral("/end")), QString()));
    }
};

CORVEL_TEST_MAIN(TestSockets)
#include "tst_sockets.moc"
