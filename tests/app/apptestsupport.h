#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include "app/corvelapplication.h"
#include "core/app.h"
#include "platform/paths.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

namespace TestSupport {

inline const QString kPartnerID =
    QStringLiteral("TDWL4P7-Q2M8XK3-R9B6N1V-H5C0J7E-W3Z8Y2F-K6T4G9S-P1D5U8A-M7R2L0X");
inline const QString kMyID =
    QStringLiteral("MYDEV12-3456789-ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF");
inline const QString kLaptopID =
    QStringLiteral("L4PT0P7-AB12CD3-EF45GH6-IJ78KL9-MN01OP2-QR34ST5-UV56WX7-YZ89AB0");

inline QString DaemonFile(const QString& name) {
    return QDir(Platform::DaemonFolder()).filePath(name);
}

// A fresh daemon folder and trace log for each test.
inline bool FreshDaemonFolder() {
    QDir(Platform::DaemonFolder()).removeRecursively();
    if (!QDir().mkpath(Platform::DaemonFolder())) {
        return false;
    }
    corvelApp->initTraceLog();
    corvelApp->tracingOn = true;
    return corvelApp->traceLogFile != nullptr;
}

// The texts of the trace lines written so far, without their time stamps; an empty line
// stands for a line end a text carried.
inline QStringList TraceTexts() {
    const QString text = QString::fromUtf8(ReadFile(App::TraceLogPath()));
    QStringList texts;
    for (const QString& line : text.split(u'\n')) {
        texts << (line.contains(u'\t') ? line.section(u'\t', 1) : line);
    }
    if (!texts.isEmpty() && texts.last().isEmpty()) {
        texts.removeLast();  // the file's own last line end
    }
    return texts;
}

// The texts in their order within the trace, each after the one before; empty when all are
// there, else the first one missing.
inline QString MissingInOrder(const QStringList& trace, const QStringList& expected) {
    qsizetype from = 0;
    for (const QString& text : expected) {
        const qsizetype at = trace.indexOf(text, from);
        if (at < 0) {
            return text;
        }
        from = at + 1;
    }
    return {};
}

}  // namespace TestSupport

// Tests of the application shell run with the program's own application object.
#define CORVEL_APPLICATION_TEST_MAIN(TestObject) \
    CORVEL_TEST_MAIN_WITH(CorvelApplication, TestObject)
