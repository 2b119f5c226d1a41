#pragma once

#include <QString>
#include <functional>

namespace Platform {

// The operating system's log. Levels are the application's: 1000 + severity
// (1000 most severe, 1008 success) or 0 for an unknown severity.
class SystemLog {
public:
    using Recorder = std::function<void(int level, const QString& text)>;

    static void Write(int level, const QString& text);

    // Tests install a recorder to see what would reach the system log; an empty
    // recorder restores syslog.
    static void SetRecorder(Recorder recorder);

    // The syslog(3) priority a level maps to.
    static int SyslogPriority(int level);
};

}  // namespace Platform
