/*
 * Tests how the daemon's address is found and built. SetApiPort reads the GUI address from
 * config.xml in Platform::DaemonFolder into the global mPort, with 8384 when none can be used.
 * GetConnectionString and DaemonUrl then build addresses from the globals mHost, mPort and mSSL.
 * These globals and the daemon folder are shared between tests, so cleanup deletes the folder and
 * resets the globals after each one.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "daemon/daemonaddress.h"
#include "daemon/daemonsocket.h"
#include "platform/paths.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// Row marker for a folder without config.xml, kept apart from an empty document.
const char kMissing[] = "<missing>";

// The device name mixes scripts and accents, so reading the file as anything but UTF-8 would
// change the text.
QString configXml(const QString& guiAddress) {
    // Device addresses come before the GUI element and must play no part.
    return QStringLiteral(
               "<configuration version=\"37\">\n"
               "  <device id=\"AAAAAAA\" name=\"Bürο 東京 ünïcode\">\n"
               "    <address>tcp://192.168.1.20:22000</address>\n"
               "  </device>\n"
               "  <gui enabled=\"true\" tls=\"false\">\n"
               "    <address>%1</address>\n"
               "  </gui>\n"
               "</configuration>\n")
        .arg(guiAddress);
}

}  // namespace

class AddressTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        QDir(Platform::DaemonFolder()).removeRecursively();
        mPort = 0;
        mHost.clear();
        mSSL = false;
    }

    void portFromConfigXml_data() {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("document");
        QTest::addColumn<qint64>("port");

        // Only the GUI element's address counts. A port is kept when the text after the host's
        // colon begins with digits, so 8385abc gives 8385. No colon, a bracketed IPv6 host, zero,
        // a sign, a leading blank, a value too large for 64 bits, a missing gui element and an
        // empty file all give 8384.
        QTest::newRow("no daemon folder") << false << QString() << qint64(8384);
        QTest::newRow("no config.xml") << true << QString::fromLatin1(kMissing) << qint64(8384);
        QTest::newRow("all interfaces") << true << configXml("0.0.0.0:8385") << qint64(8385);
        QTest::newRow("loopback") << true << configXml("127.0.0.1:8386") << qint64(8386);
        QTest::newRow("no colon") << true << configXml("8385") << qint64(8384);
        QTest::newRow("IPv6 in brackets") << true << configXml("[::1]:8385") << qint64(8384);
        QTest::newRow("digits then letters")
            << true << configXml("127.0.0.1:8385abc") << qint64(8385);
        QTest::newRow("zero") << true << configXml("127.0.0.1:0") << qint64(8384);
        QTest::newRow("above the port range")
            << true << configXml("127.0.0.1:70000") << qint64(70000);
        QTest::newRow("signed") << true << configXml("127.0.0.1:+8385") << qint64(8384);
        QTest::newRow("blank before digits")
            << true << configXml("127.0.0.1: 8385") << qint64(8384);
        QTest::newRow("beyond 64 bits")
            << true << configXml("127.0.0.1:99999999999999999999") << qint64(8384);
        QTest::newRow("no gui element")
            << true << QStringLiteral("<configuration><address>1.2.3.4:99</address>")
            << qint64(8384);
        QTest::newRow("empty file") << true << QString() << qint64(8384);
    }

    void portFromConfigXml() {
        QFETCH(bool, folderExists);
        QFETCH(QString, document);
        QFETCH(qint64, port);

        const QString folder = Platform::DaemonFolder();
        if (folderExists) {
            QVERIFY(QDir().mkpath(folder));
        }
        // The file is written only when the folder exists and the row does not ask for it to be
        // missing.
        if (folderExists && document != QLatin1String(kMissing)) {
            QFile file(QDir(folder).filePath(QStringLiteral("config.xml")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(document.toUtf8());
        }
        SetApiPort();
        QCOMPARE(mPort, port);
        // SetApiPort only reads: a missing folder is not created.
        QVERIFY(folderExists || !QFileInfo::exists(folder));  // never created here
    }

    void configXmlIsReadWholeAsUtf8() {
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        const QString document = configXml(QStringLiteral("127.0.0.1:8385"));
        QFile file(QDir(Platform::DaemonFolder()).filePath(QStringLiteral("config.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document.toUtf8());
        file.close();
        // ReadConfigXML returns the whole file decoded as UTF-8, non-ASCII name included.
        QCOMPARE(ReadConfigXML(), document);
    }

    void baseAddressAndQueries() {
        mHost = QStringLiteral("127.0.0.1");
        mPort = 8384;
        SetAPIKey(QStringLiteral("secret-api-key-1234"));
        QCOMPARE(GetConnectionString(), QStringLiteral("http://127.0.0.1:8384"));
        // The API key is set but never appears in the connection string.
        QVERIFY(!GetConnectionString().contains(mAPIKey));
        mSSL = true;
        QCOMPARE(GetConnectionString(), QStringLiteral("https://127.0.0.1:8384"));
        // Reset so that DaemonUrl below builds an http address.
        mSSL = false;

        // A bare path gets no query mark. Query values are percent-encoded as UTF-8 (blank %20, &
        // %26, = %3D, # %23, / %2F, ü %C3%BC, + %2B, % %25), and the parameters keep their given
        // order.
        QCOMPARE(DaemonUrl(QStringLiteral("/rest/system/status")),
                 QStringLiteral("http://127.0.0.1:8384/rest/system/status"));
        // A folder ID from a peer must not add parameters, cut the query or change the path.
        QCOMPARE(
            DaemonUrl(QStringLiteral("/rest/db/need"),
                      {{QStringLiteral("folder"), QStringLiteral("a b&page=9#x/ü+%")},
                       {QStringLiteral("page"), QStringLiteral("1")}}),
            QStringLiteral("http://127.0.0.1:8384/rest/db/need?folder=a%20b%26page%3D9%23x%2F%C3%"
                           "BC%2B%25&page=1"));
    }
};

CORVEL_TEST_MAIN(AddressTest)
#include "tst_address.moc"
