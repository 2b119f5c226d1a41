#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/app.h"

namespace SignInTest {

// Turns the trace log on in the test's own data folder, from an empty file, and reads back
// the texts of its lines (what follows the timestamp and the tab).
class TraceCapture {
public:
    TraceCapture() {
        QDir().mkpath(QFileInfo(App::TraceLogPath()).path());
        corvelApp->initTraceLog();
        corvelApp->tracingOn = true;
    }
    ~TraceCapture() { corvelApp->tracingOn = false; }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    QString whole() const {
        QFile file(App::TraceLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QStringList lines() const {
        QStringList texts;
        for (const QString& line : whole().split(u'\n', Qt::SkipEmptyParts)) {
            texts << line.section(u'\t', 1);
        }
        return texts;
    }
};

}  // namespace SignInTest
