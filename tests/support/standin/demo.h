#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace StandIn {

class Daemon;

// Live-looking data for trying the client: a few folders and devices, and a repeating
// round of plausible events (a device connecting, a folder scanning and syncing with files
// started, progressing and finished, completion figures, an invite or two), and a device
// and a folder on the ignore lists.
class Demo : public QObject {
    Q_OBJECT

public:
    static constexpr int kRoundTicks = 30;

    // With addEntries, adds the folders (created under folderRoot) and devices to the
    // daemon's configuration; without, the timeline plays on the entries it already has.
    Demo(Daemon& daemon, const QString& folderRoot, bool addEntries = true,
         QObject* parent = nullptr);

    void start(int tickMs = 1000);
    // One step of the timeline; start() calls it on a timer.
    void tick();

    static QString LaptopId();
    static QString PhoneId();
    static QString PhotosFolderId();

private:
    void syncStep(qint64 step);
    QString fileName(qint64 file) const;

    Daemon& mDaemon;
    QTimer mTimer;
    qint64 mTick = 0;
    qint64 mRound = 0;
};

}  // namespace StandIn
