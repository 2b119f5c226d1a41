#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace TestSupport {

// The bytes of the file; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file anew; false when it could not be written whole. Callers check the result
// with QVERIFY themselves: a QVERIFY inside a helper ends only the helper, not the test.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace TestSupport
