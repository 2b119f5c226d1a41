// Fills the folder chooser with 5,000 folder dictionaries (Update, then the presets of one
// device) and the device chooser with 1,000 device dictionaries, shown offscreen, beside a
// bare QTableWidget filled with the same texts and check states. Prints both processor
// times and their ratio.
//
//     build/bench/bench_choosers [rounds]

#include <QApplication>
#include <QTableWidget>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>

#include "bench/benchsupport.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "ui/common/listview.h"
#include "ui/dialogs/choosedevices.h"
#include "ui/dialogs/choosefolders.h"

namespace {

using Bench::DeviceID;
using Bench::Median;

constexpr int kFolders = 5000;
constexpr int kDevices = 1000;
constexpr int kSharesPerFolder = 3;

QVariantList deviceDictionaries() {
    QVariantList devices;
    for (int i = 0; i < kDevices; ++i) {
        devices << QVariantMap{
            {QStringLiteral("deviceID"), DeviceID(i)},
            {QStringLiteral("name"), QStringLiteral("Device %1").arg(i)},
            {QStringLiteral("addresses"), QStringList{QStringLiteral("dynamic")}},
            {QStringLiteral("introducedBy"), QString()},
        };
    }
    return devices;
}

QVariantList folderDictionaries() {
    QVariantList folders;
    for (int i = 0; i < kFolders; ++i) {
        QVariantList shares;
        for (int share = 0; share < kSharesPerFolder; ++share) {
            shares << QVariantMap{
                {QStringLiteral("deviceID"), DeviceID((i * kSharesPerFolder + share) % kDevices)},
                {QStringLiteral("introducedBy"), QString()},
            };
        }
        const QString id = QStringLiteral("fld%1-bench").arg(i, 5, 10, QLatin1Char('0'));
        folders << QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("label"), QStringLiteral("Folder %1").arg(i)},
            {QStringLiteral("path"), QStringLiteral("/nonexistent/bench/") + id},
            {QStringLiteral("type"), QStringLiteral("sendreceive")},
            {QStringLiteral("devices"), shares},
        };
    }
    return folders;
}

// One row per entry: its check state and its text.
struct Row {
    bool checked;
    QString text;
};

void fillBare(QTableWidget& table, const QList<Row>& rows) {
    for (const Row& row : rows) {
        const int index = table.rowCount();
        table.insertRow(index);
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        box->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
        table.setItem(index, 0, box);
        table.setItem(index, 1, new QTableWidgetItem(row.text));
    }
}

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times a fill, the events it leaves behind included, in processor time of this thread: on
// a machine shared with other work, wall time mostly measures the neighbours.
double timed(const std::function<void()>& fill) {
    const double start = threadMilliseconds();
    fill();
    QApplication::processEvents();
    return threadMilliseconds() - start;
}

void report(QTextStream& out, const QString& title, const QList<double>& chooser,
            const QList<double>& bare) {
    const double ours = Median(chooser);
    const double plain = Median(bare);
    out << title << "\n";
    out << "  chooser: " << QString::number(ours, 'f', 1) << " ms\n";
    out << "  bare QTableWidget: " << QString::number(plain, 'f', 1) << " ms\n";
    out << "  ratio: " << QString::number(ours / plain, 'f', 2) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    const int rounds = Bench::Rounds(argc, argv, 7);
    Corvel::mMyID = DeviceID(kDevices);  // not among the listed devices
    const QString sharedWith = DeviceID(7);

    const QVariantList folders = folderDictionaries();
    const QVariantList devices = deviceDictionaries();
    QList<Row> folderRows;
    for (const QVariant& folder : folders) {
        bool checked = false;
        for (const QVariant& share : folder.toMap().value(QStringLiteral("devices")).toList()) {
            checked = checked || share.toMap().value(QStringLiteral("deviceID")) == sharedWith;
        }
        folderRows << Row{checked, folder.toMap().value(QStringLiteral("label")).toString()};
    }
    QList<Row> deviceRows;
    for (const QVariant& device : devices) {
        deviceRows << Row{false, device.toMap().value(QStringLiteral("name")).toString()};
    }

    QList<double> folderTimes, bareFolderTimes, deviceTimes, bareDeviceTimes;
    qsizetype checkedFolders = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            ChooseFoldersContainerControl panel;
            panel.show();
            CheckedFolderListController controller(panel.FolderListbox());
            panel.SetController(&controller);
            folderTimes << timed([&] {
                controller.Update(folders);
                controller.SetCheckedFoldersForDevice(sharedWith);
            });
            checkedFolders = controller.GetCheckedFolderIDs().size();
        }
        {
            ChooseDevicesContainerControl panel;
            panel.show();
            CheckedDeviceListController controller(panel.DeviceListbox());
            panel.SetController(&controller);
            deviceTimes << timed([&] { controller.Update(devices); });
        }
        {
            QTableWidget table(0, 2);
            table.resize(440, 200);
            table.show();
            bareFolderTimes << timed([&] { fillBare(table, folderRows); });
        }
        {
            QTableWidget table(0, 2);
            table.resize(362, 410);
            table.show();
            bareDeviceTimes << timed([&] { fillBare(table, deviceRows); });
        }
    }

    QTextStream out(stdout);
    out << "median of " << rounds << " rounds\n";
    report(
        out,
        QStringLiteral("%1 folders, %2 checked for one device").arg(kFolders).arg(checkedFolders),
        folderTimes, bareFolderTimes);
    report(out, QStringLiteral("%1 devices").arg(kDevices), deviceTimes, bareDeviceTimes);
    return 0;
}
