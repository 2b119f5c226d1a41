/*
 * Tests the identifier and address checks: device IDs and their two-line split, whether an ID
 * belongs to this device, IPv4 and IPv6 addresses, ports, discovery and relay server addresses,
 * integer and decimal number text, and the form of generated folder IDs. IsThisDevice and
 * GenerateFolderID read the shared own ID mMyID. The tests that use them set it themselves and
 * clear it again at the end.
 */
#include <QtTest>

#include "core/identifiers.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {
// Eight groups of seven upper-case letters and digits, joined by hyphens. The rows below vary this
// one valid ID.
const QString kExampleId =
    QStringLiteral("ABCDEF1-BCDEFG2-CDEFGH3-DEFGHI4-EFGHIJ5-FGHIJK6-GHIJKL7-HIJKLM8");
}

class IdentifiersTest : public QObject {
    Q_OBJECT

private slots:
    void deviceIds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("example") << kExampleId << true;
        // Validation is anchored at both ends, so any extra character before or after, a blank
        // included, makes the text invalid.
        QTest::newRow("blank in front") << " " + kExampleId << false;
        QTest::newRow("last character missing") << kExampleId.chopped(1) << false;
        QTest::newRow("extra character in front") << "X" + kExampleId << false;
        QTest::newRow("extra character at the end") << kExampleId + "X" << false;
        QTest::newRow("text around it") << "id: " + kExampleId + " ok" << false;
        // Lower case is refused here, even though IsThisDevice ignores case when comparing.
        QTest::newRow("lower case") << kExampleId.toLower() << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("wrong separator") << QString(kExampleId).replace(7, 1, "_") << false;
    }

    void deviceIds() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsDeviceId(text), valid);
        // The two device ID checks must agree on every row.
        QCOMPARE(VerifyMachineId(text), valid);
    }

    void splitsDeviceIds() {
        // The ID is broken after the fourth group, with the hyphen staying on the first line.
        // Anything that is not a valid ID, empty included, gives an empty string.
        QCOMPARE(
            splitDeviceID(kExampleId),
            QStringLiteral("ABCDEF1-BCDEFG2-CDEFGH3-DEFGHI4-\nEFGHIJ5-FGHIJK6-GHIJKL7-HIJKLM8"));
        QCOMPARE(splitDeviceID(kExampleId.chopped(1)), QString());
        QCOMPARE(splitDeviceID(QString()), QString());
    }

    void thisDevice_data() {
        QTest::addColumn<QString>("myID");
        QTest::addColumn<QString>("deviceID");
        QTest::addColumn<bool>("isThisDevice");
        QTest::newRow("same") << kExampleId << kExampleId << true;
        QTest::newRow("other letter case") << kExampleId << kExampleId.toLower() << true;
        QTest::newRow("another device") << kExampleId << kExampleId.chopped(1) << false;
        // While the own ID is still empty, nothing counts as this device, not even an empty device
        // ID.
        QTest::newRow("own ID not known yet") << ""
                                              << "" << false;
    }

    void thisDevice() {
        QFETCH(QString, myID);
        QFETCH(QString, deviceID);
        QFETCH(bool, isThisDevice);
        // IsThisDevice compares against the shared own ID. The test therefore sets it for the row
        // and clears it afterwards so other tests are not affected.
        mMyID = myID;
        QCOMPARE(IsThisDevice(deviceID), isThisDevice);
        mMyID.clear();
    }

    void ipv4_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Valid addresses have exactly four dot-separated parts, each from 0 to 255, with nothing
        // before or after.
        QTest::newRow("private") << "192.168.1.10" << true;
        QTest::newRow("any") << "0.0.0.0" << true;
        QTest::newRow("broadcast") << "255.255.255.255" << true;
        QTest::newRow("three parts") << "1.2.3" << false;
        QTest::newRow("256") << "256.1.1.1" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        QTest::newRow("trailing blank") << "1.2.3.4 " << false;
        QTest::newRow("trailing point") << "1.2.3.4." << false;
        QTest::newRow("empty") << "" << false;
    }

    void ipv4() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(VerifyIPv4(text), valid);
    }

    void ipv6_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("loopback") << "::1" << true;
        // Brackets around the address, as used in URLs, are accepted, and an IPv4 tail may fill
        // the last 32 bits.
        QTest::newRow("bracketed") << "[::1]" << true;
        QTest::newRow("link local") << "fe80::1" << true;
        QTest::newRow("upper case") << "FE80::1" << true;
        QTest::newRow("full") << "1:2:3:4:5:6:7:8" << true;
        QTest::newRow("any") << "::" << true;
        QTest::newRow("mapped v4") << "::ffff:192.168.1.255" << true;
        QTest::newRow("v4 tail 255") << "1:2:3:4:5:6:255.255.255.255" << true;
        QTest::newRow("plain v4") << "1.2.3.4" << false;
        // Only one double colon is allowed, with at most eight groups and hex digits only.
        QTest::newRow("words around a double colon") << "foo::bar" << false;
        QTest::newRow("two double colons") << "1::2::3" << false;
        QTest::newRow("nine groups") << "1:2:3:4:5:6:7:8:9" << false;
        QTest::newRow("empty") << "" << false;
    }

    void ipv6() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(VerifyIPv6(text), valid);
    }

    void ports_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Ports run from 1 to 65535. A 0, a sign, letters, or a number too large for any integer
        // type is refused.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("65535") << "65535" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("65536") << "65536" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("huge") << "99999999999999999999" << false;
        QTest::newRow("sign") << "-80" << false;
    }

    void ports() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(VerifyPort(text), valid);
    }

    void serverAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("discovery");
        QTest::addColumn<bool>("relay");
        // default is valid for both kinds, and http and https only for discovery. relay is valid
        // only for relays, while dynamic+https and quic pass both checks.
        QTest::newRow("default") << "default" << true << true;
        QTest::newRow("https") << "https://disco.example.com:8443" << true << false;
        QTest::newRow("http") << "http://disco.example.com" << true << false;
        QTest::newRow("relay") << "relay://relay.example.com:22067" << false << true;
        QTest::newRow("dynamic") << "dynamic+https://relays.example.com" << true << true;
        QTest::newRow("quic") << "quic://1.2.3.4:22000" << true << true;
        // The scheme must start the text. The same scheme later in the text does not count.
        QTest::newRow("scheme not at the start") << "x https://a" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void serverAddresses() {
        QFETCH(QString, text);
        QFETCH(bool, discovery);
        QFETCH(bool, relay);
        QCOMPARE(VerifyDiscoveryAddress(text), discovery);
        QCOMPARE(VerifyRelayAddress(text), relay);
    }

    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Whole numbers with an optional minus are accepted. A fraction, an exponent, or a value
        // beyond 64 bits is refused.
        QTest::newRow("42") << "42" << true;
        QTest::newRow("negative") << "-7" << true;
        QTest::newRow("fraction") << "4.2" << false;
        QTest::newRow("exponent") << "1e3" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("overflow") << "99999999999999999999" << false;
    }

    void integers() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsStringIntegerValue(text), valid);
    }

    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "60" << true << 60.0;
        // Blanks around the number and a leading sign are allowed. A trailing point without digits
        // still counts as a number.
        QTest::newRow("blanks and sign") << " -5 " << true << -5.0;
        QTest::newRow("plus") << "+3" << true << 3.0;
        QTest::newRow("fraction") << "2.5" << true << 2.5;
        QTest::newRow("trailing point") << "7." << true << 7.0;
        // The whole part must fit a signed 64-bit integer: 2^63 - 1 is accepted, and one more is
        // refused.
        QTest::newRow("largest whole part")
            << "9223372036854775807" << true << 9.223372036854775807e18;
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << 0.0;
        QTest::newRow("far below") << "-99999999999999999999.5" << false << 0.0;
        // Forms that a general float parser would take are refused, such as exponents, nan, inf
        // and a fraction with no whole part. A comma and inner blanks are refused as well.
        QTest::newRow("exponent") << "1e20" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("decimal comma") << "2,5" << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("fraction without whole part") << ".5" << false << 0.0;
        QTest::newRow("blank inside") << "1 000" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks") << "  " << false << 0.0;
    }

    void numbers() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        const std::optional<double> read = NumericValue(text);
        QCOMPARE(read.has_value(), numeric);
        if (numeric) {
            QCOMPARE(*read, value);
        }
    }

    void folderIds() {
        mMyID = kExampleId;
        // The ID is two random seven-digit hex groups followed by the first group of the own ID.
        // The first 15 characters, the random part, must differ between two calls.
        const QString first = GenerateFolderID();
        const QString second = GenerateFolderID();
        static const QRegularExpression form(
            QRegularExpression::anchoredPattern("[0-9a-f]{7}-[0-9a-f]{7}-ABCDEF1"));
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        QVERIFY(form.match(second).hasMatch());
        QVERIFY(first.left(15) != second.left(15));

        mMyID.clear();  // before the daemon has reported this device's ID
        // With no own ID yet, the result is 16 characters: the two random groups, their hyphen,
        // and one character more.
        QCOMPARE(GenerateFolderID().size(), 16);
    }
};

CORVEL_TEST_MAIN(IdentifiersTest)
#include "tst_identifiers.moc"
