/*
 * Checks how the web base address is chosen and which pages count as the service's own. WebBase
 * reads the CORVEL_WEB_BASE environment variable at each call and otherwise uses the built-in
 * address; IsServicePage decides by scheme, host and port. cleanup removes the variable after each
 * row, so no row's override leaks into the next.
 */
#include <QtTest>

#include "core/webaddresses.h"
#include "tests/support/testmain.h"

using namespace Corvel;

class WebAddressesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("CORVEL_WEB_BASE"); }

    void base_data() {
        QTest::addColumn<QString>("override");  // null: not set
        QTest::addColumn<QString>("base");

        QTest::newRow("built in") << QString() << "https://app.corvel.example";
        // An empty value counts as unset.
        QTest::newRow("empty") << ""
                               << "https://app.corvel.example";
        QTest::newRow("stand-in") << "http://127.0.0.1:8385"
                                  << "http://127.0.0.1:8385";
        // Trailing slashes are dropped, so the portal address, which is the base plus one slash,
        // never ends in two.
        QTest::newRow("trailing slashes") << "http://127.0.0.1:8385//"
                                          << "http://127.0.0.1:8385";
    }

    void base() {
        QFETCH(QString, override);
        QFETCH(QString, base);
        // A null row leaves the variable unset; an empty row sets it to an empty value.
        if (!override.isNull()) {
            qputenv("CORVEL_WEB_BASE", override.toUtf8());
        }
        QCOMPARE(WebBase(), base);
        QCOMPARE(kAdminPortalUrl(), base + u'/');
    }

    void servicePages_data() {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("isService");

        const QString none;
        const QString standIn = QStringLiteral("http://127.0.0.1:8385");
        // Without an override, HTTPS on the domain or on any host ending in a dot plus the domain
        // passes, in any letter case and on any port. Plain HTTP, a longer name, the domain used
        // as a prefix or in the user part, and an empty address fail.
        QTest::newRow("web host") << none << "https://app.corvel.example/device/auth?x=1" << true;
        QTest::newRow("the domain itself") << none << "https://corvel.example/" << true;
        QTest::newRow("host under the domain") << none << "https://id.auth.corvel.example/" << true;
        QTest::newRow("host in capitals") << none << "https://AUTH.Corvel.Example/" << true;
        QTest::newRow("another port of the domain")
            << none << "https://corvel.example:8443/" << true;
        QTest::newRow("plain HTTP") << none << "http://app.corvel.example/" << false;
        QTest::newRow("look-alike host") << none << "https://evilcorvel.example/" << false;
        QTest::newRow("domain as a prefix")
            << none << "https://corvel.example.evil.example/" << false;
        QTest::newRow("domain in the user part")
            << none << "https://corvel.example@evil.example/" << false;
        QTest::newRow("no address") << none << "" << false;
        // With an override set, its origin also counts, matched exactly by scheme, host and port,
        // while the domain rule still holds; a missing port means the scheme's default, 443 for
        // HTTPS.
        QTest::newRow("base origin") << standIn << "http://127.0.0.1:8385/device/auth" << true;
        QTest::newRow("base, other port")
            << standIn << "http://127.0.0.1:8386/device/auth" << false;
        QTest::newRow("base, other scheme") << standIn << "https://127.0.0.1:8385/" << false;
        QTest::newRow("base, other host") << standIn << "http://localhost:8385/" << false;
        QTest::newRow("domain with a base set") << standIn << "https://app.corvel.example/" << true;
        QTest::newRow("base without port") << "https://signin.test"
                                           << "https://signin.test:443/device/auth" << true;
    }

    void servicePages() {
        QFETCH(QString, override);
        QFETCH(QString, page);
        QFETCH(bool, isService);
        if (!override.isNull()) {
            qputenv("CORVEL_WEB_BASE", override.toUtf8());
        }
        QCOMPARE(IsServicePage(QUrl(page)), isService);
    }
};

CORVEL_TEST_MAIN(WebAddressesTest)
#include "tst_webaddresses.moc"
