/*
 * Tests the formatting helpers: byte sizes and bit rates in decimal units, the rate derived from
 * two timestamped byte counters, and decimal text with a fixed point or the locale's separator. It
 * also covers timestamps read from and written to ISO 8601 style text, plus a short form with zone
 * abbreviations. Each check is a Qt data-driven pair, in which the _data slot lists inputs with
 * their expected results and the test slot runs one row.
 */
#include <QtTest>
#include <cmath>
#include <limits>

#include "core/exceptions.h"
#include "core/formatting.h"
#include "tests/support/testmain.h"

using namespace Corvel;

class FormattingTest : public QObject {
    Q_OBJECT

private slots:
    void sizes_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes step by 1000 starting at KB, so zero shows as 0 KB and 1234567 bytes as 1.23 MB.
        // Rounding to two places happens after the unit is chosen, which is why 999999 bytes,
        // 999.999 KB, shows as 1000 KB rather than 1 MB.
        QTest::newRow("zero") << 0.0 << "0 KB";
        QTest::newRow("negative") << -2500.0 << "-2.5 KB";
        QTest::newRow("rounds up into 1000 KB") << 999999.0 << "1000 KB";
        QTest::newRow("megabytes") << 1234567.0 << "1.23 MB";
        QTest::newRow("gigabytes") << 5e9 << "5 GB";
        QTest::newRow("just below zetta") << 999e18 << "999 EB";
        QTest::newRow("zetta") << 1e21 << "1 ZB";
        QTest::newRow("yotta") << 1e24 << "1 YB";
        // There is no unit beyond YB, so 1234e24 stays in YB and shows as 1234.
        QTest::newRow("beyond yotta") << 1234e24 << "1234 YB";
    }

    void sizes() {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(DataDisplay(bytes), text);
    }

    void rates_data() {
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<QString>("text");
        // Rates are given in bytes per second and shown in bits. For example, 12.34 times 8 is
        // 98.72 bps, and 154.25 times 8 is 1234, shown as 1.23 Kbps.
        QTest::newRow("zero") << 0.0 << "0 bps";
        QTest::newRow("bits") << 12.34 << "98.72 bps";
        QTest::newRow("kilobits") << 154.25 << "1.23 Kbps";
        QTest::newRow("megabits") << 1.25e6 << "10 Mbps";
        QTest::newRow("zetta") << 1.25e20 << "1 Zbps";
        QTest::newRow("yotta") << 1.25e23 << "1 Ybps";
    }

    void rates() {
        QFETCH(double, bytesPerSecond);
        QFETCH(QString, text);
        QCOMPARE(BandwidthDisplay(bytesPerSecond), text);
    }

    void bandwidth_data() {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<double>("rate");
        // 5000 bytes over 2.5 seconds gives 2000 bytes per second. A falling counter gives a
        // negative rate: 5000 fewer bytes in one second is -5000.
        QTest::newRow("2.5 seconds") << qint64(2500) << qint64(1000) << qint64(6000) << 2000.0;
        QTest::newRow("counter went down")
            << qint64(1000) << qint64(6000) << qint64(1000) << -5000.0;
        // A zero or negative interval gives 0, instead of dividing by zero or reporting a rate for
        // samples taken out of order.
        QTest::newRow("same moment") << qint64(0) << qint64(1000) << qint64(6000) << 0.0;
        QTest::newRow("same moment, same count") << qint64(0) << qint64(5) << qint64(5) << 0.0;
        QTest::newRow("samples swapped") << qint64(-1000) << qint64(0) << qint64(10) << 0.0;
        // Counters come from the daemon's reply: their difference must not overflow.
        QTest::newRow("counters at both ends of the range")
            << qint64(1000) << std::numeric_limits<qint64>::min()
            << std::numeric_limits<qint64>::max() << 0x1p64;
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        // At 2^62 neighbouring doubles are 1024 apart, so converting each counter first would turn
        // 2^62 + 1000 into 2^62 + 1024. Getting exactly 1000 shows the difference is taken in
        // integers; likewise max minus min, 2^64 - 1, becomes 2^64 over one second.
        QTest::newRow("large counters, exact difference")
            << qint64(1000) << (qint64(1) << 62) << (qint64(1) << 62) + 1000 << 1000.0;
        // From 1 down to the minimum, the difference is -2^63 - 1, one beyond what qint64 holds.
        // The expected value is that number as a double.
        QTest::newRow("difference beyond 64 bits, down")
            << qint64(1000) << qint64(1) << kMin << -9223372036854775809.0;
    }

    void bandwidth() {
        QFETCH(qint64, msecs);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(double, rate);
        const QDateTime earlier(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
        const double result = CalculateBandwidth(earlier, earlier.addMSecs(msecs), from, to);
        // Guards against the large-counter rows producing an infinity or NaN before the exact
        // comparison runs.
        QVERIFY(std::isfinite(result));
        QCOMPARE(result, rate);
    }

    void decimals_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("rounds to two places") << 12.346 << 2 << "12.35";
        // Halves round away from zero on both sides: 0.125 becomes .13 and -0.125 becomes -.13.
        // Since 0.125 is exact in binary, this tests the rounding rule itself and not
        // representation error.
        QTest::newRow("a half goes away from zero") << 0.125 << 2 << ".13";
        QTest::newRow("negative half too") << -0.125 << 2 << "-.13";
        QTest::newRow("no trailing zero") << 3.5 << 2 << "3.5";
        QTest::newRow("no leading zero") << 0.25 << 2 << ".25";
        QTest::newRow("whole number, no point") << 7.0 << 2 << "7";
        QTest::newRow("rounds up to a whole") << 6.999 << 2 << "7";
        QTest::newRow("rounds to zero") << 0.004 << 2 << "0";
        // A negative value that rounds to zero is written as 0, without a minus sign.
        QTest::newRow("negative rounding to zero") << -0.004 << 2 << "0";
        QTest::newRow("zero") << 0.0 << 2 << "0";
        // The number of decimals limits only the fraction. The whole part is always written in
        // full.
        QTest::newRow("integer digits beyond the pattern") << 12345.678 << 1 << "12345.7";
        QTest::newRow("one place") << 45.67 << 1 << "45.7";
        QTest::newRow("inner zero kept") << 1.05 << 2 << "1.05";
    }

    void decimals() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(DecimalDisplay(value, decimals, DecimalPoint::Fixed), text);
    }

    // The locale form writes the user's separator; the fixed form keeps the point.
    void decimalSeparator() {
        // Both strings are made before the default locale is put back. A failing comparison
        // returns from the test early, so this order keeps German from staying the default for
        // later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString localeForm = DecimalDisplay(0.25, 2, DecimalPoint::Locale);
        const QString fixedForm = DecimalDisplay(45.67, 1, DecimalPoint::Fixed);
        QLocale::setDefault(before);
        QCOMPARE(localeForm, QStringLiteral(",25"));
        QCOMPARE(fixedForm, QStringLiteral("45.7"));
    }

    void readsTimestamps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("offset");
        const auto at = [](int h, int m, int s, int ms, int offset) {
            return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms), Qt::OffsetFromUTC, offset);
        };
        // Each row gives the clock time as written and its offset in seconds: +01:00 is 3600 and
        // -05:30 is -19800.
        QTest::newRow("fraction and offset")
            << "2024-03-05T14:07:09.250+01:00" << at(14, 7, 9, 250, 3600) << 3600;
        QTest::newRow("Z with fraction") << "2024-03-05T14:07:09.5Z" << at(14, 7, 9, 500, 0) << 0;
        QTest::newRow("no fraction")
            << "2024-03-05T14:07:09+01:00" << at(14, 7, 9, 0, 3600) << 3600;
        QTest::newRow("negative half hour")
            << "2024-03-05T14:07:09.1-00:30" << at(14, 7, 9, 100, -1800) << -1800;
        // Digits beyond milliseconds are not kept: .123456789 is read as 123 ms.
        QTest::newRow("nanoseconds from the daemon")
            << "2024-03-05T14:07:09.123456789-05:30" << at(14, 7, 9, 123, -19800) << -19800;
        // The T separator and the Z zone are also accepted in lower case.
        QTest::newRow("lower-case t and z") << "2024-03-05t14:07:09z" << at(14, 7, 9, 0, 0) << 0;
        QTest::newRow("largest offset")
            << "2024-03-05T14:07:09+23:59" << at(14, 7, 9, 0, 86340) << 86340;
    }

    void readsTimestamps() {
        QFETCH(QString, text);
        QFETCH(QDateTime, date);
        QFETCH(int, offset);
        const QDateTime read = DateFromString(text);
        // QDateTime equality compares instants only. The offset and the clock time are therefore
        // checked separately, to show that the text's own offset was kept.
        QCOMPARE(read, date);
        QCOMPARE(read.offsetFromUtc(), offset);
        QCOMPARE(read.time(), date.time());  // the text's own clock time, not converted
    }

    void refusesWhatIsNoTimestamp_data() {
        QTest::addColumn<QString>("text");
        // Refused cases include a missing date, time or zone, a blank in place of T, one-digit
        // fields, and an offset without its colon or minutes. Also refused are offsets of 24 hours
        // or more or with minutes above 59, non-ASCII digits, a fraction without digits and text
        // after the zone.
        QTest::newRow("empty") << "";
        QTest::newRow("time only") << "T14:07:09.5Z";
        QTest::newRow("date only") << "2024-03-05";
        QTest::newRow("month 13") << "2024-13-05T14:07:09Z";
        QTest::newRow("trailing text") << "2024-03-05T14:07:09Zjunk";
        QTest::newRow("not ASCII digits") << QString::fromUtf8("٢٠٢٤-03-05T14:07:09Z");
        QTest::newRow("fraction without digits") << "2024-03-05T14:07:09.Z";
        QTest::newRow("no zone") << "2024-03-05T14:07:09.25";
        QTest::newRow("offset without its colon") << "2024-03-05T14:07:09+0100";
        QTest::newRow("offset without minutes") << "2024-03-05T14:07:09+01";
        QTest::newRow("one-digit hour") << "2024-03-05T4:07:09Z";
        QTest::newRow("blank for T") << "2024-03-05 14:07:09Z";
        QTest::newRow("offset of 24 hours") << "2024-03-05T14:07:09+24:00";
        QTest::newRow("offset of 99:99") << "2024-03-05T14:07:09+99:99";
        QTest::newRow("offset minutes beyond 59") << "2024-03-05T14:07:09-01:60";
    }

    void refusesWhatIsNoTimestamp() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(UnsupportedFormatException, DateFromString(text));
    }

    void readsShortTimestamps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("offset");
        // The short form reads a zone abbreviation: PDT gives -7 hours, or -25200 s, and NST gives
        // -3.5 hours, or -12600 s. An unknown or absent zone falls back to offset 0.
        QTest::newRow("PDT") << "2024-03-05T14:07:09PDT" << QTime(14, 7, 9) << -25200;
        QTest::newRow("Z") << "2024-03-05T14:07:09Z" << QTime(14, 7, 9) << 0;
        QTest::newRow("unknown zone") << "2024-03-05T14:07:09XYZ" << QTime(14, 7, 9) << 0;
        QTest::newRow("no zone") << "2024-03-05T14:07:09" << QTime(14, 7, 9) << 0;
        QTest::newRow("NST") << "2024-03-05T14:07:09NST" << QTime(14, 7, 9) << -12600;
    }

    void readsShortTimestamps() {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QFETCH(int, offset);
        const QDateTime read = DateFromStringShort(text);
        QCOMPARE(read.date(), QDate(2024, 3, 5));
        QCOMPARE(read.time(), time);
        QCOMPARE(read.offsetFromUtc(), offset);
        // A text without its date is refused on every row.
        QVERIFY_THROWS_EXCEPTION(UnsupportedFormatException, DateFromStringShort("14:07:09Z"));
    }

    void writesTimestamps_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // Trailing zeros of the fraction are dropped, so .250 becomes .25, and the fraction is
        // left out entirely on a whole second.
        QTest::newRow("behind UTC")
            << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::OffsetFromUTC, -19800)
            << "2024-03-05T14:07:09.25-05:30";
        QTest::newRow("whole second")
            << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 3600)
            << "2024-03-05T14:07:09+01:00";
        // UTC is written as +00:00 rather than Z, and the year is padded to four digits.
        QTest::newRow("year 5") << QDateTime(QDate(5, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)
                                << "0005-01-02T03:04:05.006+00:00";
        QTest::newRow("largest offset behind UTC")
            << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, -86340)
            << "2024-03-05T14:07:09-23:59";
    }

    void writesTimestamps() {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(DateToText(date), text);
        // What is written reads back as the same instant in the same offset.
        const QDateTime back = DateFromString(text);
        QCOMPARE(back, date);
        QCOMPARE(back.offsetFromUtc(), date.offsetFromUtc());
    }
};

CORVEL_TEST_MAIN(FormattingTest)
#include "tst_formatting.moc"
