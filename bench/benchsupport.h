#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <algorithm>

// What the benchmarks share: how they run, how many rounds, how they sum up a round's times.
namespace Bench {

// Without a display unless one is asked for.
inline void UseOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// The rounds given as the first argument; the fallback without one.
inline int Rounds(int argc, char** argv, int fallback) {
    return argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : fallback;
}

inline double Milliseconds(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// A made-up device ID: eight groups of seven characters, the last numbering the device.
inline QString DeviceID(int index) {
    QString id;
    for (int group = 0; group < 7; ++group) {
        id += QStringLiteral("ABCDEFG-");
    }
    return id + QStringLiteral("%1").arg(index, 7, 10, QLatin1Char('0'));
}

inline double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}  // namespace Bench
