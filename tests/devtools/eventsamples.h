#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Daemon events in the daemon's own shape, each with what every developer rendering of it
// must give. A test of another rendering adds its expectation to the sample beside these.
namespace TestSupport {

struct EventSample {
    QString name;
    // One element of the daemon's event array, as JSON.
    QByteArray element;
    // The event text, every line ending with "\n"; empty when the text fails.
    QString text;
    // The class name of the exception the event text throws instead; empty when it renders.
    QString textFailure;
    // The event line (cells joined by TAB, no line end), as the watcher's configuration
    // names the devices (kSampleDevices); none when the line fails.
    std::optional<QString> line;
    // The class name of the exception the event line throws instead.
    QString lineFailure;
};

// The devices the configuration of the event line tests holds: "D1" named "Laptop". Every
// other device ID of the samples is unknown to it.
inline constexpr char kSampleDeviceID[] = "D1";
inline constexpr char kSampleDeviceName[] = "Laptop";

QList<EventSample> EventSamples();

// What the samples written with SampleElement share: id 7, globalID 41 and this time, as the
// daemon writes it (nanoseconds) and as the event text writes it (milliseconds at most).
inline constexpr char kSampleTime[] = "2026-12-14T17:05:09.123456789+01:00";
inline constexpr char kSampleTimeText[] = "2026-12-14T17:05:09.123+01:00";

// The element {"id": 7, "globalID": 41, "time", "type", "data"}; no "data" when data is null.
QByteArray SampleElement(const char* type, const char* data);
// The four header lines of such an element.
QString SampleHeader(const char* type);

}  // namespace TestSupport
