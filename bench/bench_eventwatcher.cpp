// Passes notifications of 10,000 watched events (the shapes of the shared event samples,
// mixed) through EventTracker::Update with both outputs on: the same tracker and text area
// take one notification per round, so the area grows from round to round. Beside it a bare
// baseline adds the same lines, rendered beforehand, to a fresh text area at its end and
// writes them to a file with a flush per line.
//
// Prints the median times and their ratio (tracker against baseline), and the last round's
// tracker time against the first's: a long text area must not slow appending.
//
//     build/bench/bench_eventwatcher [rounds]   (10 by default)

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextStream>

#include "bench/benchsupport.h"
#include "config/configuration.h"
#include "core/app.h"
#include "core/extensions.h"
#include "devtools/eventlines.h"
#include "devtools/eventtracker.h"
#include "platform/userfolders.h"
#include "polling/events.h"
#include "tests/devtools/eventsamples.h"

namespace {

constexpr qsizetype kEvents = 10000;

// Samples the tracker writes every time: a line of a watched type, and no rejection (the
// tracker writes each rejection once) and no idle/scanning flip.
Corvel::EventList notificationEvents() {
    Corvel::EventList shapes;
    for (const TestSupport::EventSample& sample : TestSupport::EventSamples()) {
        if (!sample.line || sample.line->isEmpty()) {
            continue;
        }
        const Corvel::EventItem event =
            Corvel::EventItem::Read(QJsonDocument::fromJson(sample.element).object());
        if (EventTracker::DefaultTypes().contains(event.type) &&
            event.type != Corvel::EventTypes::FolderRejected &&
            event.type != Corvel::EventTypes::DeviceRejected &&
            !EventTracker::IdleScanningChange(event)) {
            shapes << event;
        }
    }
    Corvel::EventList events;
    for (qsizetype i = 0; i < kEvents; ++i) {
        events << shapes.at(i % shapes.size());
    }
    return events;
}

double baseline(const QStringList& lines, const QString& path) {
    QPlainTextEdit area;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qFatal("Cannot write %s", qPrintable(path));
    }
    QElapsedTimer clock;
    clock.start();
    for (const QString& line : lines) {
        QTextCursor end(area.document());
        end.movePosition(QTextCursor::End);
        end.insertText(line);
        file.write(line.toUtf8());
        file.flush();
    }
    return Bench::Milliseconds(clock);
}

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    const int rounds = Bench::Rounds(argc, argv, 10);
    QTemporaryDir documents;
    Platform::OverrideDocumentsFolder(documents.path());
    app.config = Corvel::Configuration::GetInstance();

    const Corvel::EventList events = notificationEvents();
    const QVariantMap notification = Corvel::EventsNotification(events);
    QStringList lines;
    for (const Corvel::EventItem& event : events) {
        lines << Corvel::EventItemTST::GetTST(event) + Corvel::CR();
    }

    QPlainTextEdit area;
    EventTracker tracker;
    tracker.outputField = &area;
    tracker.startFileOutput();

    QList<double> trackerTimes;
    QList<double> baselineTimes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        tracker.Update(notification);
        trackerTimes << Bench::Milliseconds(clock);
        baselineTimes << baseline(lines, documents.filePath(QStringLiteral("baseline.txt")));
    }

    QTextStream out(stdout);
    const double trackerMedian = Bench::Median(trackerTimes);
    const double baselineMedian = Bench::Median(baselineTimes);
    out << "events per notification: " << events.size() << ", rounds: " << rounds << '\n'
        << "tracker (median):  " << trackerMedian << " ms\n"
        << "baseline (median): " << baselineMedian << " ms\n"
        << "ratio: " << trackerMedian / baselineMedian << '\n'
        << "first notification: " << trackerTimes.first() << " ms, last (" << trackerTimes.size()
        << "): " << trackerTimes.last()
        << " ms, ratio: " << trackerTimes.last() / trackerTimes.first() << '\n'
        << "text area: " << area.document()->blockCount() << " lines\n";
    return 0;
}
