#pragma once

#include <QDateTime>
#include <QString>

namespace Corvel {

// A byte count with decimal units: "0 KB", "1.23 MB". Values below a megabyte are
// shown in kilobytes; there is no plain byte unit.
QString DataDisplay(double bytes);

// A rate given in bytes per second, shown in bits per second: "98.72 bps", "1.23 Kbps".
QString BandwidthDisplay(double bytesPerSecond);

// A number with at most `decimals` places, rounded half away from zero and written without
// the zeros that carry nothing: 12.346 → "12.35", 3.5 → "3.5", 0.25 → ".25", 7 → "7", and
// "0" for whatever rounds to zero. Locale writes the user's decimal separator (texts the
// user reads as numbers); Fixed always writes '.'.
enum class DecimalPoint { Locale, Fixed };
QString DecimalDisplay(double value, int decimals, DecimalPoint point);

// Bytes per second between two samples of a counter; 0 when the interval is not
// positive. A counter that went down gives a negative rate.
double CalculateBandwidth(const QDateTime& earlier, const QDateTime& later, qint64 earlierCounter,
                          qint64 laterCounter);

// Reads an RFC 3339 timestamp as the daemon writes it ("2024-03-05T14:07:09.25+01:00",
// fraction optional, "Z" or an offset of at most 23:59). The result keeps the text's own
// UTC offset and milliseconds. Throws UnsupportedFormatException when the text is not
// such a timestamp.
QDateTime DateFromString(const QString& text);

// Reads "2024-03-05T14:07:09PDT": no fraction, a time-zone abbreviation of letters.
// An unknown or missing abbreviation counts as UTC. Throws UnsupportedFormatException
// when the date and time are not there.
QDateTime DateFromStringShort(const QString& text);

// Writes a date in the layout DateFromString reads, in the date's own UTC offset:
// "2024-03-05T14:07:09.25-05:30"; a whole second has no fraction.
QString DateToText(const QDateTime& date);

}  // namespace Corvel
