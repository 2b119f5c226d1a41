#pragma once

#include <QString>
#include <optional>

namespace Corvel {

// This device's ID as the daemon's system status reports it; empty until then.
extern QString mMyID;

// True when the ID is mMyID in any letter case. Before the daemon has told this device's
// ID, no device is this one.
bool IsThisDevice(const QString& deviceID);

// A new folder ID: two groups of seven hex digits of a digest of this device's ID and
// the current time, then the first seven characters of this device's ID.
QString GenerateFolderID();

// A device ID is eight groups of seven upper-case letters or digits joined by "-".
// Both checks take the whole text: nothing may stand before or after the ID.
bool IsDeviceId(const QString& text);
bool VerifyMachineId(const QString& text);

// The ID on two lines: the first four groups with their "-", a line end, the last four.
// Empty unless the text is 63 characters long.
QString splitDeviceID(const QString& text);

bool VerifyIPv4(const QString& text);
// An IPv6 address, optionally in brackets ("[::1]").
bool VerifyIPv6(const QString& text);
// A port number from 1 to 65535.
bool VerifyPort(const QString& text);

// "default", or an address with one of the schemes the daemon accepts for the server kind.
bool VerifyDiscoveryAddress(const QString& text);
bool VerifyRelayAddress(const QString& text);

// A whole number (optional sign, decimal digits) that fits in 64 bits.
bool IsStringIntegerValue(const QString& text);

// What a number field accepts: optional blanks around an optional sign and decimal digits,
// with an optional "." and fraction ("12", " -5 ", "2.5"). Exponents, "nan", "inf", a
// decimal comma and values beyond 64 bits are not numbers: a record could not hold them.
// The value, or nothing when the text is not such a number.
std::optional<double> NumericValue(const QString& text);

}  // namespace Corvel
