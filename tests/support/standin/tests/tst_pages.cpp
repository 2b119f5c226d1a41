#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include "tests/support/standin/daemon.h"
#include "tests/support/standin/tests/standinclient.h"
#include "tests/support/testmain.h"

// The stand-in hosted pages in a real browser engine, driven the way the client drives them.
class TestPages : public QObject {
    Q_OBJECT

private slots:
    void theSignInPageHandsOverTheAddressAndTheToken() {
        RunningStandIn run;
        run.daemon.setSignInEmail(QStringLiteral("someone@example.com"));
        QWebEnginePage page;
        QStringList titles;
        // Like the client: a "Log In" title gets a blur listener on the first input half a
        // second later, and the page is expected to report the address through it.
        connect(&page, &QWebEnginePage::titleChanged, this, [&](const QString& title) {
            titles << title;
            if (title.indexOf(u"Log In") > 0) {
                QTimer::singleShot(500, &page, [&page] {
                    page.runJavaScript(
                        QStringLiteral("var field = document.getElementsByTagName('input')[0];"
                                       "window.captured = [];"
                                       "field.addEventListener('blur', function () {"
                                       "  window.captured.push(field.value); });"));
                });
            }
        });

        page.load(QUrl(run.daemon.baseUrl() + QStringLiteral("/device/auth?cachebust=1")));

        QTRY_VERIFY_WITH_TIMEOUT(
            !titles.isEmpty() && titles.last().startsWith(u"deviceTokenReady:"), 30000);
        QCOMPARE(titles.last(), QStringLiteral("deviceTokenReady:") + run.daemon.deviceToken());
        QVariant captured;
        page.runJavaScript(QStringLiteral("window.captured"),
                           [&captured](const QVariant& value) { captured = value; });
        QTRY_VERIFY(captured.isValid());
        QVERIFY2(captured.toList().contains(QStringLiteral("someone@example.com")),
                 qPrintable(captured.toStringList().join(u',')));
    }

    void theLogoutPageLoads() {
        RunningStandIn run;
        QWebEnginePage page;
        bool loaded = false;
        connect(&page, &QWebEnginePage::loadFinished, this, [&loaded](bool ok) { loaded = ok; });
        page.load(QUrl(run.daemon.baseUrl() + QStringLiteral("/device/auth/logout/?cachebust=1")));
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
        QCOMPARE(page.title(), QStringLiteral("Signed out"));
    }
};

CORVEL_TEST_MAIN(TestPages)
#include "tst_pages.moc"
