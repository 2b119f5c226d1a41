// Fills the main window's folder list from a configuration notification of 5,000 folders
// (the first Update) and rebuilds it (a second Update), on a shown list view, beside a bare
// QTableWidget of two columns and fixed 20-pixel rows filled with setRowCount and one
// setItem per cell with the same texts. Each side's time includes handling the events its
// fill leaves (layout and painting). Prints the median times and their ratios.
//
//     build/bench/bench_lists [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <QTextStream>

#include "bench/benchsupport.h"
#include "core/app.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"
#include "ui/common/listview.h"
#include "ui/lists/folderlistcontroller.h"

namespace {

constexpr int kFolders = 5000;

QVariantMap Notification() {
    QVariantList folders;
    folders.reserve(kFolders);
    for (int index = 0; index < kFolders; ++index) {
        const QString id = QStringLiteral("fld%1-bench").arg(index, 5, 10, QLatin1Char('0'));
        folders << StandIn::Daemon::FolderEntry(id, QStringLiteral("Folder %1").arg(index),
                                                QStringLiteral("/srv/sync/") + id)
                       .toVariantMap();
    }
    return {{QStringLiteral("folders"), folders}};
}

// Times the call and the handling of what it left for the event loop.
template <typename Fill>
double Timed(Fill fill) {
    QElapsedTimer clock;
    clock.start();
    fill();
    QApplication::processEvents();
    return Bench::Milliseconds(clock);
}

void FillBare(QTableWidget& table, const QStringList& labels) {
    table.setRowCount(0);
    table.setRowCount(int(labels.size()));
    for (int row = 0; row < labels.size(); ++row) {
        table.setItem(row, 0, new QTableWidgetItem(labels.at(row)));
        table.setItem(row, 1, new QTableWidgetItem(QString()));
    }
}

struct Times {
    QList<double> first;
    QList<double> rebuild;
};

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    const int rounds = Bench::Rounds(argc, argv, 7);

    // The first fill asks the daemon for each folder's status: a stand-in that holds its
    // first answer keeps that walk from running beside the measurements.
    StandIn::Daemon daemon;
    if (!TestSupport::UseStandIn(daemon)) {
        QTextStream(stderr) << "the stand-in cannot listen\n";
        return 1;
    }
    StandIn::Script hold;
    hold.delayMs = 3'600'000;
    daemon.script("GET", QStringLiteral("/rest/db/status"), hold, -1);

    const QVariantMap notification = Notification();
    QStringList labels;
    for (const QVariant& folder : notification.value(QStringLiteral("folders")).toList()) {
        labels << folder.toMap().value(QStringLiteral("label")).toString();
    }

    Times list;
    Times bare;
    for (int round = 0; round < rounds; ++round) {
        {
            ListView view;
            view.setColumnCount(2);
            view.resize(400, 600);
            view.show();
            FolderListController controller(&view);
            list.first << Timed([&] { controller.Update(notification); });
            list.rebuild << Timed([&] { controller.Update(notification); });
            if (view.rowCount() != kFolders || view.CellText(kFolders - 1, 0) != labels.last()) {
                QTextStream(stderr) << "the list was not filled whole\n";
                return 1;
            }
        }
        {
            QTableWidget table;
            table.setColumnCount(2);
            table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            table.verticalHeader()->setDefaultSectionSize(ListView::kRowHeight);
            table.resize(400, 600);
            table.show();
            bare.first << Timed([&] { FillBare(table, labels); });
            bare.rebuild << Timed([&] { FillBare(table, labels); });
        }
    }

    QTextStream out(stdout);
    const auto line = [&out](const char* what, const QList<double>& ours,
                             const QList<double>& theirs) {
        const double a = Bench::Median(ours);
        const double b = Bench::Median(theirs);
        out << what << QString::number(a, 'f', 1) << " ms, bare table "
            << QString::number(b, 'f', 1) << " ms, ratio " << QString::number(a / b, 'f', 2)
            << "\n";
    };
    out << kFolders << " folders; median of " << rounds << " rounds\n";
    line("  first fill: ", list.first, bare.first);
    line("  rebuild:    ", list.rebuild, bare.rebuild);
    return 0;
}
