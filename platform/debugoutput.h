#pragma once

#include <QString>
#include <functional>

namespace Platform {

// The developer's debug channel, apart from the application log: stderr.
class DebugOutput {
public:
    using Recorder = std::function<void(const QString& line)>;

    static void Write(const QString& line);
    static void SetRecorder(Recorder recorder);
};

}  // namespace Platform
