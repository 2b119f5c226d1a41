/*
 * Formats sizes, rates and decimals for display, and converts timestamps between text and
 * QDateTime. Sizes and rates share one walk over a unit table. DateFromString reads strict
 * timestamps with a small cursor class, and DateFromStringShort reads a shorter form ending in a
 * zone abbreviation. Both build their result through makeDate, which rejects impossible dates, and
 * DateToText writes the form DateFromString reads back.
 */
#include "core/formatting.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtNumeric>
#include <cmath>
#include <iterator>

#include "core/exceptions.h"

namespace Corvel {

namespace {

struct Unit {
    double threshold;
    const char* text;
};

// Walks the table from the largest unit; the last row takes everything smaller.
QString scaled(double value, const Unit* begin, const Unit* end) {
    const Unit* unit = begin;
    // Stops at the first unit the value reaches, or at the last row; negatives and NaN reach none
    // and land there. 1500 bytes stops at KB and gives "1.5 KB"; 500 bytes ends on KB as "0.5 KB".
    while (unit + 1 != end && !(value >= unit->threshold)) {
        ++unit;
    }
    const double rounded = std::round(value / unit->threshold * 100.0) / 100.0;
    return QString::number(rounded, 'g', 15) + QLatin1String(unit->text);
}

constexpr Unit kSizeUnits[] = {
    {1e24, " YB"}, {1e21, " ZB"}, {1e18, " EB"}, {1e15, " PB"},
    {1e12, " TB"}, {1e9, " GB"},  {1e6, " MB"},  {1e3, " KB"},
};

// Rates end at 1 bit per second, so small rates print in bps rather than as a fraction of Kbps.
constexpr Unit kRateUnits[] = {
    {1e24, " Ybps"}, {1e21, " Zbps"}, {1e18, " Ebps"}, {1e15, " Pbps"}, {1e12, " Tbps"},
    {1e9, " Gbps"},  {1e6, " Mbps"},  {1e3, " Kbps"},  {1, " bps"},
};

QDateTime makeDate(int year, int month, int day, int hour, int minute, int second, int msec,
                   int offsetSeconds, const QString& text) {
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid()) {
        throw UnsupportedFormatException(QStringLiteral("Not a valid date and time: ") + text);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
}

struct ZoneAbbreviation {
    const char* name;
    int offset;
};

// Offsets are seconds from UTC, found by exact, case-sensitive match of the name.
constexpr ZoneAbbreviation kZones[] = {
    {"Z", 0},        {"GMT", 0},       {"UTC", 0},       {"AT", -14400},   {"AST", -14400},
    {"ADT", -10800}, {"AKDT", -28800}, {"AKST", -32400}, {"CT", -21600},   {"CST", -21600},
    {"CDT", -18000}, {"EST", -18000},  {"ET", -18000},   {"EDT", -14400},  {"PT", -28800},
    {"PST", -28800}, {"PDT", -25200},  {"WGST", -7200},  {"EGST", 0},      {"EGT", -3600},
    {"HDT", -32400}, {"HST", -36000},  {"MT", -25200},   {"MST", -25200},  {"MDT", -21600},
    {"NDT", -9000},  {"NST", -12600},  {"PMDT", -7200},  {"PMST", -10800}, {"WGT", -10800},
};

}  // namespace

QString DataDisplay(double bytes) {
    return scaled(bytes, std::begin(kSizeUnits), std::end(kSizeUnits));
}

QString BandwidthDisplay(double bytesPerSecond) {
    // Bytes become bits before scaling: 1000 bytes per second is 8000 bits, shown as "8 Kbps".
    return scaled(bytesPerSecond * 8.0, std::begin(kRateUnits), std::end(kRateUnits));
}

double CalculateBandwidth(const QDateTime& earlier, const QDateTime& later, qint64 earlierCounter,
                          qint64 laterCounter) {
    const double seconds = double(earlier.msecsTo(later)) / 1000.0;
    // Equal times, a later time before the earlier, or an invalid time (msecsTo gives 0) all
    // return 0 rather than dividing by zero or giving a negative rate.
    if (!(seconds > 0.0)) {
        return 0.0;
    }
    qint64 difference = 0;
    if (!qSubOverflow(laterCounter, earlierCounter, &difference)) {
        // Counters 1000 and 5000 two seconds apart give 2000 per second.
        return double(difference) / seconds;
    }
    // Counters read from a reply may lie so far apart that their difference does not fit
    // in 64 bits; then they have opposite signs and each is exact enough as a double.
    return (double(laterCounter) - double(earlierCounter)) / seconds;
}

namespace {

// Reads a text from left to right; any miss makes the whole reading fail.
class TimestampReader {
public:
    explicit TimestampReader(QStringView text) : mText(text) {}

    // Text left unread after the last step also counts as failure, so trailing characters reject
    // the timestamp.
    bool failed() const { return mFailed || mAt != mText.size(); }

    // A number of exactly that many ASCII digits.
    int digits(qsizetype count) {
        // After a miss the cursor stays put and later calls go on reading, but failed() discards
        // the result.
        int value = 0;
        for (qsizetype read = 0; read < count; ++read) {
            if (!nextIsDigit()) {
                mFailed = true;
                return 0;
            }
            value = value * 10 + (mText[mAt++].unicode() - u'0');
        }
        return value;
    }

    // Takes the next character when it is one of the given ones.
    bool take(QStringView oneOf) {
        if (mAt < mText.size() && oneOf.contains(mText[mAt])) {
            ++mAt;
            return true;
        }
        return false;
    }

    void expect(QStringView oneOf) {
        if (!take(oneOf)) {
            mFailed = true;
        }
    }

    // The milliseconds of a fraction of at least one digit; further digits are cut off.
    int fractionMilliseconds() {
        if (!nextIsDigit()) {
            mFailed = true;
            return 0;
        }
        int value = 0;
        // Digit weights go 100, 10, 1 and then 0 by integer division, so ".5" gives 500 and
        // ".123456" gives 123.
        int scale = 100;
        for (; nextIsDigit(); ++mAt) {
            value += (mText[mAt].unicode() - u'0') * scale;
            scale /= 10;
        }
        return value;
    }

    QChar previous() const { return mText[mAt - 1]; }

private:
    bool nextIsDigit() const {
        return mAt < mText.size() && mText[mAt] >= u'0' && mText[mAt] <= u'9';
    }

    QStringView mText;
    qsizetype mAt = 0;
    bool mFailed = false;
};

}  // namespace

// Read by hand rather than by a pattern: the event polls read one per daemon event.
QDateTime DateFromString(const QString& text) {
    TimestampReader reader(text);
    const int year = reader.digits(4);
    reader.expect(u"-");
    const int month = reader.digits(2);
    reader.expect(u"-");
    const int day = reader.digits(2);
    reader.expect(u"Tt");
    const int hour = reader.digits(2);
    reader.expect(u":");
    const int minute = reader.digits(2);
    reader.expect(u":");
    const int second = reader.digits(2);
    const int msec = reader.take(u".") ? reader.fractionMilliseconds() : 0;
    int offset = 0;
    if (reader.take(u"+-")) {
        const int sign = reader.previous() == u'-' ? -1 : 1;
        const int hours = reader.digits(2);
        reader.expect(u":");
        const int minutes = reader.digits(2);
        // DateToText writes two digits of hours: a larger offset would not read back.
        if (hours > 23 || minutes > 59) {
            throw UnsupportedFormatException(QStringLiteral("Not a UTC offset: ") + text);
        }
        // "-05:30" gives -(5 × 3600 + 30 × 60) = -19800 seconds.
        offset = sign * (hours * 3600 + minutes * 60);
    } else {
        reader.expect(u"Zz");
    }
    // Checked only after every field is read; a failed digit read yields 0, which passes the range
    // check above and still ends here.
    if (reader.failed()) {
        throw UnsupportedFormatException(QStringLiteral("Not an RFC 3339 timestamp: ") + text);
    }
    return makeDate(year, month, day, hour, minute, second, msec, offset, text);
}

QDateTime DateFromStringShort(const QString& text) {
    // Anchored only at the start: group 7 takes the letters right after the seconds and nothing
    // after them is examined, so a fraction or numeric offset leaves the zone empty.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})([A-Za-z]*)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        throw UnsupportedFormatException(QStringLiteral("Not a timestamp: ") + text);
    }
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    // An empty or unlisted abbreviation keeps offset 0, and milliseconds are always 0.
    const QString zone = match.captured(7);
    int offset = 0;
    for (const ZoneAbbreviation& entry : kZones) {
        if (zone == QLatin1String(entry.name)) {
            offset = entry.offset;
            break;
        }
    }
    return makeDate(number(1), number(2), number(3), number(4), number(5), number(6), 0, offset,
                    text);
}

QString DateToText(const QDateTime& date) {
    const int offset = date.offsetFromUtc();
    const int magnitude = std::abs(offset);
    // An offset of -19800 gives magnitude 19800, which is 5 hours and 1800 / 60 = 30 minutes, so
    // "-05:30"; a zero offset writes "+00:00".
    const QString offsetText = QStringLiteral("%1%2:%3")
                                   .arg(QChar(offset < 0 ? u'-' : u'+'))
                                   .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                                   .arg((magnitude % 3600) / 60, 2, 10, QLatin1Char('0'));

    // Converting to the value's own offset gives its wall-clock date and time there, so the
    // written digits match offsetText.
    const QDateTime local = date.toOffsetFromUtc(offset);
    const QDate day = local.date();
    const QTime time = local.time();
    QString fraction;
    if (time.msec() != 0) {
        fraction = QStringLiteral(".%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
        // Milliseconds 120 become ".120" and then ".12"; 5 becomes ".005" with nothing to trim.
        while (fraction.endsWith(u'0')) {
            fraction.chop(1);
        }
    }
    return QStringLiteral("%1-%2-%3T%4%5%6")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(time.toString(QStringLiteral("HH:mm:ss")), fraction, offsetText);
}

QString DecimalDisplay(double value, int decimals, DecimalPoint point) {
    if (!std::isfinite(value)) {
        // NaN and infinities skip rounding and print as QString::number writes them.
        return QString::number(value);
    }
    const double scale = std::pow(10.0, decimals);
    // std::round takes halves away from zero; the sign is written apart from the digits.
    const double units = std::round(std::abs(value) * scale);
    if (units == 0) {
        // A value that rounds to zero prints "0" with no sign, so -0.001 with two decimals is "0".
        return QStringLiteral("0");
    }
    // -2.345 with two decimals: scale 100, units round(234.5) = 235, whole 2, fraction 35, so
    // "-2.35".
    const double whole = std::floor(units / scale);
    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (whole > 0) {
        text += QString::number(whole, 'f', 0);
    }
    QString fraction =
        QString::number(units - whole * scale, 'f', 0).rightJustified(decimals, u'0');
    // Trailing zeros go first, so 2.50 prints "2.5" and 3.00 prints "3" with no point.
    while (fraction.endsWith(u'0')) {
        fraction.chop(1);
    }
    if (!fraction.isEmpty()) {
        text += (point == DecimalPoint::Locale ? QLocale().decimalPoint() : QStringLiteral("."));
        text += fraction;
    }
    return text;
}

}  // namespace Corvel
