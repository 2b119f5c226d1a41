#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "core/app.h"
#include "tests/support/testfiles.h"

namespace TestSupport {

// The test process's trace log, in its temporary data folder.
class TraceLog {
public:
    // Starts the trace log afresh, as start-up does; false when it could not be made.
    static bool Start() {
        QDir().mkpath(QFileInfo(App::TraceLogPath()).path());
        corvelApp->initTraceLog();
        corvelApp->tracingOn = true;
        return corvelApp->traceLogFile != nullptr;
    }

    // The texts written since Start, without their time stamps.
    static QStringList Lines() {
        QStringList texts;
        const QString log = QString::fromUtf8(ReadFile(App::TraceLogPath()));
        for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts)) {
            texts << line.section(u'\t', 1);
        }
        return texts;
    }
};

}  // namespace TestSupport
