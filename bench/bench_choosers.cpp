// Fills the folder chooser with 5,000 folder dictionaries (Update, then the presets of one
// device) and the device chooser with 1,000 device dictionaries, shown offscreen, beside a
// bare QTableWidget filled with the same texts and check states. Prints both processor
// times and their ratio.
//
// Then opens the edit-folder window on a configuration of 1,000 and of 8,000 devices, ticks
// one more device and presses OK (the post goes to the stand-in daemon), beside the
// add-folder window doing the same: prints each window's times, the edit window's against
// the add window's, and how each grows from the smaller configuration to the larger.
//
//     build/bench/bench_choosers [rounds]

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>

#include "bench/benchsupport.h"
#include "config/configuration.h"
#include "config/configurationsync.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"
#include "ui/common/listview.h"
#include "ui/dialogs/choosedevices.h"
#include "ui/dialogs/choosefolders.h"
#include "ui/dialogs/folderwindows.h"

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

// --- The folder windows on a large configuration. ---

constexpr int kWindowSizes[] = {1000, 8000};
constexpr int kSharesOfTheEditedFolder = 10;

// This device first, then the others; the folder is shared with this device and a few more.
QJsonObject windowDocument(const StandIn::Daemon& daemon, int devices, const QString& path) {
    QJsonObject doc = daemon.config();
    QJsonArray deviceArray{StandIn::Daemon::DeviceEntry(Corvel::mMyID, QStringLiteral("Me"))};
    for (int i = 0; i < devices; ++i) {
        deviceArray << StandIn::Daemon::DeviceEntry(DeviceID(i),
                                                    QStringLiteral("Device %1").arg(i));
    }
    QStringList shares{Corvel::mMyID};
    for (int i = 0; i < kSharesOfTheEditedFolder; ++i) {
        shares << DeviceID(i * (devices / kSharesOfTheEditedFolder));
    }
    doc.insert(QStringLiteral("devices"), deviceArray);
    doc.insert(QStringLiteral("folders"),
               QJsonArray{StandIn::Daemon::FolderEntry(QStringLiteral("edited-bench"),
                                                       QStringLiteral("Edited"), path, shares)});
    return doc;
}

// Until the post, its in-sync check and what follows them are done.
bool settle() {
    const QDeadlineTimer deadline(30000);
    const auto busy = [] {
        return Corvel::Configuration::GetInstance()->state() == Corvel::States::Busy ||
               Corvel::ConfigurationSync::GetInstance()->state() == Corvel::States::Busy;
    };
    while (busy() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return !busy();
}

// The model and the daemon hold the document again.
bool reset(StandIn::Daemon& daemon, const QJsonObject& doc) {
    if (!settle()) {
        return false;
    }
    daemon.setConfig(doc);
    return Corvel::Configuration::GetInstance()->ParseGetRequest(200, QJsonDocument(doc).toJson());
}

// Ticks the first device the folder is not shared with.
void tickOne(FolderWindow& window) {
    ListView* list = window.ChooseDevicesContainer()->DeviceListbox();
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        if (!list->CellCheck(row, 0)) {
            window.controller()->HandleRowActionRequest(row);
            return;
        }
    }
}

struct WindowTimes {
    QList<double> open;
    QList<double> ok;
};

// Opens the window that `open` makes, shown, then ticks one device and presses OK.
template <class Window>
bool timeWindow(const std::function<Window*()>& open, WindowTimes& times) {
    Window* window = nullptr;
    times.open << timed([&] {
        window = open();
        window->show();
    });
    times.ok << timed([&] {
        tickOne(*window);
        window->SaveFolder();
    });
    const bool saved = !window->isVisible();
    delete window;
    return saved;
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

    // As the program does at start: a folder's drive is kept by the configuration.
    app.config = Corvel::Configuration::GetInstance();
    StandIn::Daemon daemon;
    if (!TestSupport::UseStandIn(daemon)) {
        out << "the stand-in daemon cannot listen\n";
        return 1;
    }
    QTemporaryDir disk;
    const QString editedPath = disk.filePath(QStringLiteral("edited"));
    const QString addedPath = disk.filePath(QStringLiteral("added"));
    QDir().mkpath(editedPath);
    QDir().mkpath(addedPath);
    const auto median = [](const QList<double>& times) { return Median(times); };
    double total[2][2] = {};  // [size][edit, add]
    for (int size = 0; size < 2; ++size) {
        const int devices = kWindowSizes[size];
        const QJsonObject doc = windowDocument(daemon, devices, editedPath);
        WindowTimes edit, add;
        for (int round = 0; round < rounds; ++round) {
            if (!reset(daemon, doc)) {
                out << "the configuration could not be read\n";
                return 1;
            }
            const QVariantMap folder =
                Corvel::Configuration::GetInstance()->GetFoldersDict()[0].toMap();
            const bool edited = timeWindow<EditFolderWindow>(
                [&] {
                    auto* window = new EditFolderWindow(folder);
                    window->setAttribute(Qt::WA_DeleteOnClose, false);
                    return window;
                },
                edit);
            if (!edited || !reset(daemon, doc)) {
                out << "the edit-folder window did not save\n";
                return 1;
            }
            const bool added = timeWindow<AddFolderWindow>(
                [&] { return new AddFolderWindow(addedPath, nullptr); }, add);
            if (!added) {
                out << "the add-folder window did not save\n";
                return 1;
            }
        }
        total[size][0] = median(edit.open) + median(edit.ok);
        total[size][1] = median(add.open) + median(add.ok);
        out << devices << " devices, one more ticked\n";
        out << "  edit-folder window: open " << QString::number(median(edit.open), 'f', 1)
            << " ms, OK " << QString::number(median(edit.ok), 'f', 1) << " ms\n";
        out << "  add-folder window: open " << QString::number(median(add.open), 'f', 1)
            << " ms, OK " << QString::number(median(add.ok), 'f', 1) << " ms\n";
        out << "  edit against add: " << QString::number(total[size][0] / total[size][1], 'f', 2)
            << "\n";
    }
    out << kWindowSizes[1] << " against " << kWindowSizes[0] << " devices: edit-folder window "
        << QString::number(total[1][0] / total[0][0], 'f', 1) << "x, add-folder window "
        << QString::number(total[1][1] / total[0][1], 'f', 1) << "x\n";
    settle();
    return 0;
}
