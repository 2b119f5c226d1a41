// Reads one reply of the daemon's event stream of 10,000 events through the reply path of
// Corvel::Events, with the activity tracker registered and the main window's folder and
// device lists (filled from the demo's configuration, on shown list views) as its
// receivers, beside a bare QJsonDocument parse of the same bytes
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
#include "tests/support/standinaddress.h"
#include "ui/common/listview.h"
#include "ui/lists/activitytracker.h"
#include "ui/lists/devicelistcontroller.h"
#include "ui/lists/folderlistcontroller.h"

namespace {

constexpr qsizetype kEvents = 10000;

struct DemoData {
    QByteArray reply;
    // The folders and devices of the demo's configuration, as the lists get them.
    QVariantMap configuration;
};

DemoData demoData() {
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
    const QVariantMap configuration = daemon.config().toVariantMap();
    return {QJsonDocument(reply).toJson(QJsonDocument::Compact),
            {{QStringLiteral("folders"), configuration.value(QStringLiteral("folders"))},
             {QStringLiteral("devices"), configuration.value(QStringLiteral("devices"))}}};
}

// A list of the main window on a shown view, counting the events it is handed.
template <class Controller>
class CountingList : public Controller {
public:
    explicit CountingList(ListView* view) : Controller(view) {}
    qsizetype events = 0;
    void HandleEvent(const Corvel::EventItem& event) override {
        ++events;
        Controller::HandleEvent(event);
    }
};

std::unique_ptr<ListView> ShownList() {
    auto view = std::make_unique<ListView>();
    view->setColumnCount(2);
    view->resize(360, 400);
    view->show();
    return view;
}

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    app.initLogging();
    const int rounds = Bench::Rounds(argc, argv, 9);

    const DemoData demo = demoData();
    const QByteArray& reply = demo.reply;
    // The folder list's first fill asks for each folder's status: a stand-in that holds its
    // first answer keeps that walk from running beside the measurements.
    StandIn::Daemon daemon;
    if (!TestSupport::UseStandIn(daemon)) {
        QTextStream(stderr) << "the stand-in cannot listen\n";
        return 1;
    }
    StandIn::Script hold;
    hold.delayMs = 3'600'000;
    daemon.script("GET", QStringLiteral("/rest/db/status"), hold, -1);

    const auto folderView = ShownList();
    const auto deviceView = ShownList();
    CountingList<FolderListController> folders(folderView.get());
    CountingList<DeviceListController> devices(deviceView.get());
    folders.Update(demo.configuration);
    devices.Update(demo.configuration);
    ActivityTracker* tracker = ActivityTracker::GetInstance();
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
