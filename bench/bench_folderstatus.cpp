// The receiving list of the folder status window, on a shown list view:
//  (1) 100,000 DownloadProgress events for files listed in a 100-row list, through the
//      controller's Update (one event per batch, one file each), beside a bare loop writing
//      the same two status cells (a tag and a text) of a QTableWidget of 100 rows;
//  (2) 1,000 needed-files replies of 100 names each, merged, sorted and shown
//      (HandleDBNeedUpdate), beside a bare fill of the same 100 rows, three cells each.
// Each side's time includes handling the events it leaves (layout and painting). Prints the
// median times of the rounds and their ratios.
//
//     build/bench/bench_folderstatus [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTableWidget>
#include <QTextStream>

#include "bench/benchsupport.h"
#include "core/app.h"
#include "polling/eventitem.h"
#include "polling/events.h"
#include "ui/common/listview.h"
#include "ui/folderstatus/progresslists.h"

namespace {

constexpr int kRows = 100;
constexpr int kProgressEvents = 100'000;
constexpr int kReplies = 1'000;
const QString kFolder = QStringLiteral("photos");

QString FileName(int index) {
    return QStringLiteral("2024/IMG_%1.jpg").arg(1000 + index);
}

// One batch per event, as the event poll delivers a reply of one event.
QList<QVariantMap> ProgressBatches() {
    QList<QVariantMap> batches;
    batches.reserve(kProgressEvents);
    for (int index = 0; index < kProgressEvents; ++index) {
        const QJsonObject counters{{QStringLiteral("bytesDone"), index % 997},
                                   {QStringLiteral("bytesTotal"), 1000}};
        const QJsonObject data{{kFolder, QJsonObject{{FileName(index % kRows), counters}}}};
        const Corvel::EventItem event = Corvel::EventItem::Read(
            QJsonObject{{QStringLiteral("id"), index + 1},
                        {QStringLiteral("type"), QStringLiteral("DownloadProgress")},
                        {QStringLiteral("data"), data}});
        batches << Corvel::EventsNotification({event});
    }
    return batches;
}

QVariantMap NeededReply() {
    QVariantList rest;
    for (int index = 0; index < kRows; ++index) {
        rest << QVariantMap{{QStringLiteral("name"), FileName(index)},
                            {QStringLiteral("size"), 1024}};
    }
    return {{QStringLiteral("progress"), QVariantList()},
            {QStringLiteral("queued"), QVariantList()},
            {QStringLiteral("rest"), rest}};
}

template <typename Work>
double Timed(Work work) {
    QElapsedTimer clock;
    clock.start();
    work();
    QApplication::processEvents();
    return Bench::Milliseconds(clock);
}

void FillBare(QTableWidget& table) {
    table.setRowCount(0);
    table.setRowCount(kRows);
    for (int row = 0; row < kRows; ++row) {
        table.setItem(row, 0, new QTableWidgetItem(FileName(row)));
        auto* bar = new QTableWidgetItem(QString());
        bar->setData(Qt::UserRole, qint64(0));
        table.setItem(row, 1, bar);
        table.setItem(row, 2, new QTableWidgetItem(QStringLiteral("0%")));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    const int rounds = Bench::Rounds(argc, argv, 5);

    ListView view;
    SetUpProgressListView(view, QStringLiteral("File"));
    view.resize(468, 480);
    view.show();
    FileProgressListController files(&view);
    files.folderID = kFolder;
    view.setController(&files);
    view.allowSorting = false;

    QTableWidget bare(0, 3);
    bare.resize(468, 480);
    bare.show();
    QApplication::processEvents();

    const QList<QVariantMap> batches = ProgressBatches();
    const QVariantMap reply = NeededReply();
    QList<double> progressTimes, bareProgressTimes, mergeTimes, bareFillTimes;
    for (int round = 0; round < rounds; ++round) {
        files.Empty();
        files.FinishedItems.clear();
        files.HandleDBNeedUpdate(reply);
        FillBare(bare);
        QApplication::processEvents();

        progressTimes << Timed([&] {
            for (const QVariantMap& batch : batches) {
                files.Update(batch);
            }
        });
        bareProgressTimes << Timed([&] {
            for (int index = 0; index < kProgressEvents; ++index) {
                const int row = index % kRows;
                const qint64 percent = qint64(double(index % 997) / 1000.0 * 100.0);
                bare.item(row, 1)->setData(Qt::UserRole, percent);
                bare.item(row, 2)->setText(QString::number(percent) + u'%');
            }
        });

        mergeTimes << Timed([&] {
            for (int index = 0; index < kReplies; ++index) {
                files.HandleDBNeedUpdate(reply);
            }
        });
        bareFillTimes << Timed([&] {
            for (int index = 0; index < kReplies; ++index) {
                FillBare(bare);
            }
        });
    }

    const double progress = Bench::Median(progressTimes);
    const double bareProgress = Bench::Median(bareProgressTimes);
    const double merge = Bench::Median(mergeTimes);
    const double bareFill = Bench::Median(bareFillTimes);
    QTextStream out(stdout);
    out << "rows " << view.rowCount() << ", rounds " << rounds << "\n";
    out << "progress updates: list " << progress << " ms, bare " << bareProgress << " ms, ratio "
        << progress / bareProgress << "\n";
    out << "needed-files replies: list " << merge << " ms, bare " << bareFill << " ms, ratio "
        << merge / bareFill << "\n";
    return 0;
}
