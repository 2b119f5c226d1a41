// Reads one reply of the daemon's event stream of 10,000 events through the reply path of
// Corvel::Events, with the activity tracker registered and recording lists in place of the
// main window's folder and device lists, beside a bare QJsonDocument parse of the same bytes
// (each side lets its document go within its time). Prints both times, their ratio and the
// time of reading the records alone.
//
// The reply holds the stand-in demo's events in the order it makes them (a device
// connecting, a folder scanning and syncing with files started, progressing and finished,
// completion figures, invites) with, in every round of the demo, the index updates a daemon
// also sends, which the tracker drops.
//
//     build/bench/bench_events [rounds]

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "bench/benchsupport.h"
#include "core/app.h"
#include "polling/events.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standin/demo.h"
#include "ui/lists/activitytracker.h"

namespace {

constexpr qsizetype kEvents = 10000;

QByteArray demoReply() {
    const QTemporaryDir folders;
    StandIn::Daemon daemon;
    StandIn::Demo demo(daemon, folders.path());
    const QJsonObject index{{QStringLiteral("folder"), StandIn::Demo::PhotosFolderId()},
                            {QStringLiteral("items"), 3},
                            {QStringLiteral("version"), 42}};
    // The stand-in keeps a short history: take its events as they come.
    QJsonArray reply;
    qint64 taken = 0;
    for (qint64 tick = 1; reply.size() < kEvents; ++tick) {
        demo.tick();
        if (tick % StandIn::Demo::kRoundTicks == 0) {
            daemon.pushEvent(QStringLiteral("LocalIndexUpdated"), index);
            daemon.pushEvent(QStringLiteral("RemoteIndexUpdated"), index);
        }
        for (const StandIn::Event& event : daemon.events()) {
            if (event.id > taken && reply.size() < kEvents) {
                reply << event.toJson();
                taken = event.id;
            }
        }
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

class CountingList : public ActivityEventReceiver {
public:
    qsizetype events = 0;
    void HandleEvent(const Corvel::EventItem&) override { ++events; }
};

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    app.initLogging();
    const int rounds = Bench::Rounds(argc, argv, 9);

    const QByteArray reply = demoReply();
    ActivityTracker* tracker = ActivityTracker::GetInstance();
    CountingList folders;
    CountingList devices;
    tracker->SetReceivers(&folders, &devices);
    Corvel::Events* events = Corvel::Events::GetInstance();

    QList<double> pathTimes;
    QList<double> recordTimes;
    QList<double> bareTimes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        events->ParseEvents(reply);
        recordTimes << Bench::Milliseconds(clock);

        clock.restart();
        if (events->ParseEvents(reply)) {
            events->NotifyObservers(events->GetDictionary());
        }
        pathTimes << Bench::Milliseconds(clock);

        // The document is let go within the time, as the reply path lets the last reply go.
        clock.restart();
        qsizetype parsed = 0;
        {
            const QJsonDocument bare = QJsonDocument::fromJson(reply);
            parsed = bare.array().size();
        }
        bareTimes << Bench::Milliseconds(clock);
        if (parsed != kEvents || events->events().size() != kEvents) {
            QTextStream(stderr) << "the reply was not read whole\n";
            return 1;
        }
    }

    const double path = Bench::Median(pathTimes);
    const double bare = Bench::Median(bareTimes);
    QTextStream out(stdout);
    out << kEvents << " events, " << reply.size() << " bytes; median of " << rounds << " rounds\n";
    out << "  per round: " << folders.events / rounds << " to the folder list, "
        << devices.events / rounds << " to the device list, " << tracker->List->Items.size()
        << " activity rows kept\n";
    out << "  reply path (records, tracker, lists): " << QString::number(path, 'f', 1) << " ms\n";
    out << "  bare QJsonDocument parse:             " << QString::number(bare, 'f', 1) << " ms\n";
    out << "  ratio: " << QString::number(path / bare, 'f', 2) << "\n";
    out << "  records alone:                        "
        << QString::number(Bench::Median(recordTimes), 'f', 1) << " ms\n";
    return 0;
}
