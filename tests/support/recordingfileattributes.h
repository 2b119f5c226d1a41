#pragma once

#include <QStringList>

#include "platform/fileattributes.h"

namespace TestSupport {

// Takes the place of the system's file attributes while it lives and records every call
// as "set <path> <value>" or "notify <folder>".
class RecordingFileAttributes {
public:
    RecordingFileAttributes() {
        Platform::FileAttributes::SetRecorder(
            [this](Platform::FileAttributes::Call call, const QString& path, quint32 value) {
                calls << (call == Platform::FileAttributes::Call::SetAttributes
                              ? QStringLiteral("set %1 %2").arg(path).arg(value)
                              : QStringLiteral("notify ") + path);
            });
    }
    ~RecordingFileAttributes() { Platform::FileAttributes::SetRecorder({}); }
    RecordingFileAttributes(const RecordingFileAttributes&) = delete;
    RecordingFileAttributes& operator=(const RecordingFileAttributes&) = delete;

    QStringList calls;
};

}  // namespace TestSupport
