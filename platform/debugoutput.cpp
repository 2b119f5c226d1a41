/*
 * Sends each debug line to an installed recorder when one is set; otherwise it writes the line to
 * stderr as UTF-8 followed by a line feed.
 */
#include "platform/debugoutput.h"

#include <cstdio>

namespace Platform {

namespace {
DebugOutput::Recorder& recorder() {
    static DebugOutput::Recorder instance;
    return instance;
}
}  // namespace

void DebugOutput::Write(const QString& line) {
    if (recorder()) {
        recorder()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void DebugOutput::SetRecorder(Recorder r) {
    recorder() = std::move(r);
}

}  // namespace Platform
