/*
 * Qt Test cases for SystemStatusContainerControl: each case builds a box, feeds it figures through
 * its setters or drives its disk row by calling the timer slot directly, then compares label
 * texts, tooltips, pictures and the saved discovery count. The box reads process-wide state: the
 * Configuration singleton's drive list, the default QLocale and the application palette. init()
 * resets all three before every case so that one row cannot leak into the next. The disk row is a
 * cycle that keeps its position between ticks, so cases that tick it check the whole sequence of
 * rows shown, not only one value.
 */
#include <QGroupBox>
#include <QLabel>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "config/configuration.h"
#include "tests/support/darkpalette.h"
#include "tests/support/testmain.h"
#include "ui/main/systemstatusbox.h"

using Box = SystemStatusContainerControl;

namespace {

// Plain figures for one drive, turned into Corvel::Drive objects by setDrives; the rows use a
// totalSize of 0 for a volume that has not been measured yet.
struct DriveFigures {
    QString name;
    qint64 totalSize;
    qint64 bytesFree;
};

// Replaces the singleton's drive list with fresh shared drives, and an empty list clears it; boxes
// already built see the new list on their next tick.
void setDrives(const QList<DriveFigures>& figures) {
    QList<std::shared_ptr<Corvel::Drive>> drives;
    for (const DriveFigures& figure : figures) {
        auto drive = std::make_shared<Corvel::Drive>();
        drive->name = figure.name;
        drive->totalSize = figure.totalSize;
        drive->bytesFree = figure.bytesFree;
        drives << drive;
    }
    Corvel::Configuration::GetInstance()->drives = drives;
}

// The disk row as the user reads it: caption, a blank, value.
QString diskRow(const Box& box) {
    return box.FreeDiskSpaceLabel->text() + u' ' + box.FreeDiskSpaceValue->text();
}

// Calls the timer slot by hand count times and records the row after each call, so the cycle is
// checked step by step without waiting on the timer; the box keeps its place in the cycle between
// calls.
QStringList ticks(Box& box, int count) {
    QStringList shown;
    for (int tick = 0; tick < count; ++tick) {
        box.DiskSpaceDisplayTimer_Action();
        shown << diskRow(box);
    }
    return shown;
}

// A tooltip's lines as the user sees them, whether Qt takes it for markup or not.
QStringList tipLines(const QLabel* label) {
    const QString tip = label->toolTip();
    // Markup is rendered through a QTextDocument and its plain text is compared, so tags and
    // entities in the tip are checked as displayed text, not as raw HTML.
    if (!Qt::mightBeRichText(tip)) {
        return tip.split(u'\n');
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().split(QChar::LineSeparator);
}

// The caption row as diskRow builds it: the available-space caption with ". . ." as its value,
// shown between passes and whenever no drive can be shown.
const QString kReset = Box::kAvailableDiskSpaceLS() + QStringLiteral(" . . .");

}  // namespace

// QtTest runs the private slots in declaration order and calls init() before each one; a slot
// ending in _data supplies the rows for the slot of the same name.
class SystemStatusBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Restores the palette captured when this object was built and reports the appearance change,
    // so a dark row cannot leave the next case dark; C locale and an empty drive list are the
    // baseline every case changes from.
    void init() {
        QApplication::setPalette(mLightPalette);
        corvelApp->Event_AppearanceChanged();
        QLocale::setDefault(QLocale::c());
        setDrives({});
    }

    // Until the first figures the design texts show; the pictures are the open set in
    // either appearance, and the status line stays hidden.
    void opens_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void opens() {
        QFETCH(bool, dark);
        if (dark) {
            QApplication::setPalette(TestSupport::DarkPalette());
        }
        // The dark-mode flag must follow the palette before the Box is built, or the light and
        // dark rows would test the same state.
        QCOMPARE(corvelApp->InDarkMode, dark);
        Box box;
        const QStringList values{box.UploadRateValue->text(),    box.DownloadRateValue->text(),
                                 box.RamValue->text(),           box.CpuValue->text(),
                                 box.RelayServersValue->text(),  box.DiscoveryServersValues->text(),
                                 box.FreeDiskSpaceValue->text(), box.FreeDiskSpaceLabel->text()};
        QCOMPARE(values, (QStringList{". . .", ". . .", "0 MB", "0 %", "1/1", "1/1", ". . .",
                                      "Disk Space Available"}));
        QStringList pictures;
        for (const QLabel* canvas :
             {box.CpuCanvas, box.DiscoveryServersCanvas, box.DownloadRateCanvas,
              box.FreeDiskSpaceCanvas, box.RamCanvas, box.RelayServersCanvas, box.StatusCanvas,
              box.UploadRateCanvas}) {
            pictures << canvas->property("pictureName").toString();
            // Each canvas must hold a loaded pixmap; the picture name is the failure message, so a
            // missing image is named.
            QVERIFY2(!canvas->pixmap().isNull(), qPrintable(pictures.constLast()));
        }
        QCOMPARE(pictures,
                 (QStringList{"microchip20dk", "directions20dk", "download20dk", "hdd20dk",
                              "memory20dk", "chartnetwork20dk", "info20dk", "upload20dk"}));
        // isVisible() is false for any widget that was never shown, so the hidden-status checks
        // below mean something only after show().
        box.show();
        QVERIFY(!box.StatusLabel->isVisible() && !box.StatusLabel->isEnabled());
        QVERIFY(!box.StatusCanvas->isVisible() && !box.StatusCanvas->isEnabled());
        // The disk timer is already running from construction, with the box's own interval.
        QCOMPARE(box.DiskSpaceDisplayTimer->interval(), Box::kDiskDisplayInterval);
        QVERIFY(box.DiskSpaceDisplayTimer->isActive());
        QCOMPARE(box.DiscoveryServersLabel->toolTip(), QString());
    }

    void figures_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("cpu");
        QTest::addColumn<qint64>("ram");
        QTest::addColumn<QStringList>("shown");  // send, receive, RAM, CPU

        // Memory is shown in powers of ten: 123,456,789 bytes is 123.46 MB, and CPU 12.346 rounds
        // to 12.35%. Rates are passed through exactly as given.
        QTest::newRow("two places") << "C" << 12.346 << qint64(123'456'789)
                                    << QStringList{"1.23 Mbps", "98 bps", "123.46 MB", "12.35%"};
        // CPU drops the leading zero (0.5 shows ".5%") while memory keeps it (450 bytes shows
        // "0.45 KB").
        QTest::newRow("no leading zero")
            << "C" << 0.5 << qint64(450) << QStringList{"1.23 Mbps", "98 bps", "0.45 KB", ".5%"};
        QTest::newRow("whole, giga") << "C" << 7.0 << qint64(2'500'000'000)
                                     << QStringList{"1.23 Mbps", "98 bps", "2.5 GB", "7%"};
        QTest::newRow("rounds to zero")
            << "C" << 0.004 << qint64(0) << QStringList{"1.23 Mbps", "98 bps", "0 KB", "0%"};
        // The CPU figure is the user's number; memory and rates come as the daemon's figures.
        QTest::newRow("user's decimal comma")
            << "de_DE" << 12.346 << qint64(123'456'789)
            << QStringList{"1.23 Mbps", "98 bps", "123.46 MB", "12,35%"};
    }
    void figures() {
        QFETCH(QString, locale);
        QFETCH(double, cpu);
        QFETCH(qint64, ram);
        QFETCH(QStringList, shown);
        // The default locale is set before the Box exists, so every figure it formats uses it.
        QLocale::setDefault(QLocale(locale));
        Box box;
        box.SetUploadRate(QStringLiteral("1.23 Mbps"));
        box.SetDownloadRate(QStringLiteral("98 bps"));
        box.SetRam(ram);
        box.SetCpu(cpu);
        QCOMPARE((QStringList{box.UploadRateValue->text(), box.DownloadRateValue->text(),
                              box.RamValue->text(), box.CpuValue->text()}),
                 shown);
    }

    // Each status follows an earlier one with discovery on (3 methods, one failing), so
    // the rows show what a status leaves alone.
    void discovery_data() {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("tip");
        QTest::addColumn<qint64>("methods");

        // Tip left from the seeded status in discovery(): the missing-servers line followed by its
        // one failing method.
        const QStringList earlierTip{Box::kMissingDiscoveryServersTip(), "IPv6 local"};
        const QStringList allTip{Box::kAllDiscoveryAvailableTip()};
        const QVariantMap noErrors;
        // Discovery off, or no discovery keys at all, shows "0/0" but leaves the earlier tip and
        // the saved method count of 3 alone.
        QTest::newRow("off") << QVariantMap{{"discoveryEnabled", false},
                                            {"discoveryMethods", 4},
                                            {"discoveryErrors", noErrors}}
                             << "0/0" << earlierTip << qint64(3);
        QTest::newRow("no word of it")
            << QVariantMap{{"cpuPercent", 1.5}} << "0/0" << earlierTip << qint64(3);
        QTest::newRow("all there") << QVariantMap{{"discoveryEnabled", true},
                                                  {"discoveryMethods", 4},
                                                  {"discoveryErrors", noErrors}}
                                   << "4/4" << allTip << qint64(4);
        // Named in key order, whatever order the daemon wrote them in.
        QTest::newRow("two failing")
            << QVariantMap{{"discoveryEnabled", true},
                           {"discoveryMethods", 4},
                           {"discoveryErrors",
                            QVariantMap{{"global@https://disco.example/v2/", "connection refused"},
                                        {"IPv4 local", "no interface"}}}}
            << "2/4"
            << QStringList{Box::kMissingDiscoveryServersTip(), "IPv4 local",
                           "global@https://disco.example/v2/"}
            << qint64(4);
        // Three errors against two methods shows "0/2", not a negative count, while the tip still
        // names all three.
        QTest::newRow("more failing than there are")
            << QVariantMap{{"discoveryEnabled", true},
                           {"discoveryMethods", 2},
                           {"discoveryErrors", QVariantMap{{"a", ""}, {"b", ""}, {"c", ""}}}}
            << "0/2" << QStringList{Box::kMissingDiscoveryServersTip(), "a", "b", "c"} << qint64(2);
        QTest::newRow("on, nothing else")
            << QVariantMap{{"discoveryEnabled", true}} << "0/0" << allTip << qint64(0);
        // The status poll passes a missing errors section on as a null value.
        QTest::newRow("errors null") << QVariantMap{{"discoveryEnabled", true},
                                                    {"discoveryMethods", 4},
                                                    {"discoveryErrors", QVariant()}}
                                     << "4/4" << allTip << qint64(4);
        QTest::newRow("a name like markup")
            << QVariantMap{{"discoveryEnabled", true},
                           {"discoveryMethods", 1},
                           {"discoveryErrors", QVariantMap{{"<b>relay</b> & co", ""}}}}
            << "0/1" << QStringList{Box::kMissingDiscoveryServersTip(), "<b>relay</b> & co"}
            << qint64(1);
    }
    void discovery() {
        QFETCH(QVariantMap, status);
        QFETCH(QString, value);
        QFETCH(QStringList, tip);
        QFETCH(qint64, methods);
        Box box;
        // Seeds a status with 3 methods and "IPv6 local" failing, so 3 - 1 gives "2/3"; each row
        // is then applied over this state.
        box.SetDiscovery({{"discoveryEnabled", true},
                          {"discoveryMethods", 3},
                          {"discoveryErrors", QVariantMap{{"IPv6 local", "down"}}}});
        QCOMPARE(box.DiscoveryServersValues->text(), QStringLiteral("2/3"));

        box.SetDiscovery(status);
        QCOMPARE(box.DiscoveryServersValues->text(), value);
        QCOMPARE(tipLines(box.DiscoveryServersValues), tip);
        // mDiscoveryMethods is compared as well, because the rows for discovery off keep the count
        // from the seeded status.
        QCOMPARE(box.mDiscoveryMethods, methods);
        // The tip belongs to the value label; the caption label must carry none.
        QCOMPARE(box.DiscoveryServersLabel->toolTip(), QString());
    }

    // One tick at a time: a pass of percentages, the caption, a pass of free bytes, the
    // caption, and round again.
    void diskCycle_data() {
        QTest::addColumn<QList<DriveFigures>>("drives");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("no drives")
            << QList<DriveFigures>{} << QStringList{kReset, kReset, kReset, kReset};
        // 45.67% free of 1,094,810,597,767 bytes.
        QTest::newRow("one drive")
            << QList<DriveFigures>{{"/", 1'094'810'597'767, 500'000'000'000}}
            << QStringList{"/ 45.7%", kReset, "/ 465.66 GB", kReset, "/ 45.7%"};
        // 50/200 is 25% and 3/4 is 75%; as free space, 50e9 / 1024^3 is 46.57 GB and 3e12 / 1024^4
        // is 2.73 TB.
        QTest::newRow("two drives")
            << QList<DriveFigures>{{"/ (system)", 200'000'000'000, 50'000'000'000},
                                   {"/media/usb (Backup)", 4'000'000'000'000, 3'000'000'000'000}}
            << QStringList{"/ (system) 25%",      "/media/usb (Backup) 75%",     kReset,
                           "/ (system) 46.57 GB", "/media/usb (Backup) 2.73 TB", kReset,
                           "/ (system) 25%"};
        // A volume not measured yet is waited on, its name unshown, in every percentage pass.
        QTest::newRow("unmeasured")
            << QList<DriveFigures>{{"/srv", 0, 0}} << QStringList{kReset, kReset, kReset};
    }
    void diskCycle() {
        QFETCH(QList<DriveFigures>, drives);
        QFETCH(QStringList, shown);
        // The drives are set before the Box is built, so its first tick already sees them.
        setDrives(drives);
        Box box;
        QCOMPARE(ticks(box, int(shown.size())), shown);
    }

    // Limits in powers of ten, figures in powers of 1024; the MB form for small figures too.
    void freeBytes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("bytesFree");
        QTest::addColumn<QString>("value");

        QTest::newRow("terabytes") << "C" << qint64(1'500'000'000'000) << "1.36 TB";
        // Just over 10^12 switches to TB, dividing by 1024^4: 1,000,000,000,001 /
        // 1,099,511,627,776 is .91 TB, with no leading zero.
        QTest::newRow("a byte over 10^12") << "C" << qint64(1'000'000'000'001) << ".91 TB";
        // At exactly 10^12 the GB form is used: 10^12 / 1024^3 is 931.32 GB.
        QTest::newRow("10^12") << "C" << qint64(1'000'000'000'000) << "931.32 GB";
        QTest::newRow("a byte over 10^9") << "C" << qint64(1'000'000'001) << ".93 GB";
        QTest::newRow("10^9") << "C" << qint64(1'000'000'000) << "953.67 MB";
        QTest::newRow("10^7") << "C" << qint64(10'000'000) << "9.54 MB";
        QTest::newRow("a little") << "C" << qint64(1234) << "0 MB";
        QTest::newRow("full") << "C" << qint64(0) << "0 MB";
        QTest::newRow("user's decimal comma") << "de_DE" << qint64(1'500'000'000'000) << "1,36 TB";
    }
    void freeBytes() {
        QFETCH(QString, locale);
        QFETCH(qint64, bytesFree);
        QFETCH(QString, value);
        QLocale::setDefault(QLocale(locale));
        setDrives({{"/data", 2'000'000'000'000, bytesFree}});
        Box box;
        // With one drive, tick 1 shows the percentage, tick 2 the caption and tick 3 the free
        // bytes, so the last row holds the value under test.
        QCOMPARE(ticks(box, 3).constLast(), QStringLiteral("/data ") + value);
    }

    // The drive list is read at every tick: a volume measured late is shown from then on,
    // and a shorter list ends the pass at once.
    void diskCycleFollowsTheDrives() {
        setDrives({{"/", 100, 40}, {"/srv", 0, 0}});
        Box box;
        // The unmeasured /srv is skipped without changing the row, so "/ 40%" stays for all three
        // ticks.
        QCOMPARE(ticks(box, 3), (QStringList{"/ 40%", "/ 40%", "/ 40%"}));
        // Writes to the shared Drive objects in place; the box reads them at its next tick, so no
        // new list is needed.
        Corvel::Configuration::GetInstance()->drives.at(1)->totalSize = 1000;
        Corvel::Configuration::GetInstance()->drives.at(1)->bytesFree = 125;
        // 125 of 1000 shows "/srv 12.5%", and the caption follows; the next tick shows "/" free 40
        // bytes, which rounds to "0 MB".
        QCOMPARE(ticks(box, 2), (QStringList{"/srv 12.5%", kReset}));
        QCOMPARE(ticks(box, 1), QStringList{"/ 0 MB"});
        setDrives({{"/", 100, 40}});
        // The box was on the free-bytes pass at /srv, which no longer exists, so the caption comes
        // at once and the next pass starts again with "/".
        QCOMPARE(ticks(box, 2), (QStringList{kReset, "/ 40%"}));
    }

    // The timer drives the row by itself.
    void timerTicks() {
        setDrives({{"/", 100, 40}});
        Box box;
        // A 1 ms interval lets QTRY_COMPARE, which polls until its timeout, see the timer's own
        // first tick.
        box.DiskSpaceDisplayTimer->setInterval(1);
        QTRY_COMPARE(diskRow(box), QStringLiteral("/ 40%"));
    }

    // The box as it shows in the window, kept with the test's output.
    void screenshot_data() { opens_data(); }
    void screenshot() {
        QFETCH(bool, dark);
        if (dark) {
            QApplication::setPalette(TestSupport::DarkPalette());
        }
        setDrives({{"/ (system)", 512'000'000'000, 201'326'592'000}});
        QWidget window;
        window.resize(340, 330);
        window.setAutoFillBackground(true);
        Box box(&window);
        box.move(20, 12);
        box.SetUploadRate(QStringLiteral("1.37 Mbps"));
        box.SetDownloadRate(QStringLiteral("312.5 Kbps"));
        box.SetRam(96'000'000);
        box.SetCpu(2.375);
        box.SetDiscovery({{"discoveryEnabled", true},
                          {"discoveryMethods", 4},
                          {"discoveryErrors", QVariantMap{{"IPv6 local", "down"}}}});
        // One tick puts the first drive's percentage in the disk row, so the picture does not show
        // the caption.
        box.DiskSpaceDisplayTimer_Action();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        QSet<QRgb> colours;
        // Samples every third pixel in both directions; more than ten distinct colours tells a
        // drawn box from an empty grab.
        for (int y = 0; y < shot.height(); y += 3) {
            for (int x = 0; x < shot.width(); x += 3) {
                colours.insert(shot.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() > 10, "the box is blank");
        // Images go to CORVEL_SHOTS_DIR when that is set, or else to the working directory, named
        // status-box-light.png or status-box-dark.png.
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR", QDir::currentPath());
        QVERIFY(shot.save(shots + QStringLiteral("/status-box-") +
                          (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                          QStringLiteral(".png")));
    }

private:
    // Initialized when the test object is constructed, before any case sets the dark palette, so
    // it holds the palette the application started with.
    const QPalette mLightPalette = QApplication::palette();
};

CORVEL_TEST_MAIN(SystemStatusBoxTest)
#include "tst_systemstatusbox.moc"
