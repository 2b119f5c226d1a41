/*
 * Builds and feeds the main window's status box: seven label rows on a fixed grid inside a group
 * box, a hidden status line below them, and a 2000 ms timer that steps the disk row. The
 * constructor makes every label, _CreateControls0 places them and starts the timer, and Event_Open
 * swaps in the pictures shown once open. The Set… operations only write texts and figures the
 * window passes in. Only showNextDrive keeps state between calls, the drive position and the pass,
 * and it is reached only through the timer's handler.
 */
#include "ui/main/systemstatusbox.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <cmath>

#include "config/configuration.h"
#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/formatting.h"
#include "core/texts.h"
#include "ui/common/statuspictures.h"

namespace {

// Row n's top is 36 + 32·n, so the seven rows start at 36, 68, 100, 132, 164, 196 and 228, and the
// last ends at 248, above the hidden status line at 284.
constexpr int kRowHeight = 20;
constexpr int kFirstRowTop = 36;
constexpr int kRowPitch = 32;
constexpr int kCanvasLeft = 20;
// The columns hold y at 0 and are shifted down to each row's top; the caption spans 52 to 182 and
// the value 194 to 294, inside the 300-pixel box.
constexpr QRect kCaptionColumn(52, 0, 130, kRowHeight);
constexpr QRect kValueColumn(194, 0, 100, kRowHeight);

// Labels are made without a parent and take no focus; _CreateControls0 reparents them into the
// box.
QLabel* makeLabel(const char* name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// The canvases only show their picture; tests read its name.
void showPicture(QLabel* canvas, const QString& picture) {
    canvas->setPixmap(StatusBoxPicture(picture));
    canvas->setProperty("pictureName", picture);
}

QLabel* makeCanvas(const char* name, const QString& picture) {
    QLabel* canvas = makeLabel(name, QString());
    showPicture(canvas, picture);
    return canvas;
}

// Free bytes against decimal limits, written in binary units: 10^12 bytes free is
// "931.32 GB", one byte more ".91 TB". At or below 10^9 bytes the figure is in MB, also
// for small ones ("9.54 MB", "0 MB"), so the row never shows a stale value.
QString freeBytesText(qint64 bytes) {
    // The limits compare the integer and the division uses a double: 2,000,000,000 bytes is over
    // 10^9, so it is divided by 1024^3 and shows "1.86 GB".
    const double free = double(bytes);
    const auto shown = [free](double divisor, const char16_t* unit) {
        return Corvel::DecimalDisplay(free / divisor, 2, Corvel::DecimalPoint::Locale) +
               QString::fromUtf16(unit);
    };
    if (bytes > 1'000'000'000'000) {
        return shown(1024.0 * 1024 * 1024 * 1024, u" TB");
    }
    if (bytes > 1'000'000'000) {
        return shown(1024.0 * 1024 * 1024, u" GB");
    }
    return shown(1024.0 * 1024, u" MB");
}

}  // namespace

QString SystemStatusContainerControl::kAllDiscoveryAvailableTip() {
    //% "All discovery servers are connected"
    return Corvel::Text(QT_TRID_NOOP("SystemStatusContainerControl.kAllDiscoveryAvailableTip"),
                        u"All discovery servers are connected");
}

QString SystemStatusContainerControl::kAvailableDiskSpaceLS() {
    //% "Disk Space Available"
    return Corvel::Text(QT_TRID_NOOP("SystemStatusContainerControl.kAvailableDiskSpaceLS"),
                        u"Disk Space Available");
}

QString SystemStatusContainerControl::kMissingDiscoveryServersTip() {
    //% "These discovery servers are unavailable:"
    return Corvel::Text(QT_TRID_NOOP("SystemStatusContainerControl.kMissingDiscoveryServersTip"),
                        u"These discovery servers are unavailable:");
}

// Members are initialised in declaration order, which this list follows. Each row starts with its
// construction picture and a placeholder value until a notification or the disk cycle replaces it.
SystemStatusContainerControl::SystemStatusContainerControl(QWidget* parent)
    : QWidget(parent),
      StatusGroupBox(new QGroupBox(QStringLiteral("System Status"))),
      DiscoveryServersValues(makeLabel("DiscoveryServersValues", QStringLiteral("1/1"))),
      DiscoveryServersLabel(
          makeLabel("DiscoveryServersLabel", QStringLiteral("Discovery Servers"))),
      DiscoveryServersCanvas(
          makeCanvas("DiscoveryServersCanvas", QStringLiteral("directions20lt"))),
      RelayServersValue(makeLabel("RelayServersValue", QStringLiteral("1/1"))),
      RelayServersLabel(makeLabel("RelayServersLabel", QStringLiteral("Relay Servers"))),
      RelayServersCanvas(makeCanvas("RelayServersCanvas", QStringLiteral("chartnetwork20lt"))),
      FreeDiskSpaceValue(makeLabel("FreeDiskSpaceValue", QStringLiteral(". . ."))),
      FreeDiskSpaceLabel(makeLabel("FreeDiskSpaceLabel", kAvailableDiskSpaceLS())),
      FreeDiskSpaceCanvas(makeCanvas("FreeDiskSpaceCanvas", QStringLiteral("hdd20lt"))),
      CpuValue(makeLabel("CpuValue", QStringLiteral("0 %"))),
      CpuLabel(makeLabel("CpuLabel", QStringLiteral("CPU"))),
      CpuCanvas(makeCanvas("CpuCanvas", QStringLiteral("microchip20lt"))),
      RamValue(makeLabel("RamValue", QStringLiteral("0 MB"))),
      RamLabel(makeLabel("RamLabel", QStringLiteral("RAM"))),
      RamCanvas(makeCanvas("RamCanvas", QStringLiteral("memory20lt"))),
      UploadRateValue(makeLabel("UploadRateValue", QStringLiteral(". . ."))),
      UploadRateLabel(makeLabel("UploadRateLabel", QStringLiteral("Send Rate"))),
      UploadRateCanvas(makeCanvas("UploadRateCanvas", QStringLiteral("outbound20lt"))),
      DownloadRateValue(makeLabel("DownloadRateValue", QStringLiteral(". . ."))),
      DownloadRateLabel(makeLabel("DownloadRateLabel", QStringLiteral("Receive Rate"))),
      DownloadRateCanvas(makeCanvas("DownloadRateCanvas", QStringLiteral("inbound20lt"))),
      StatusLabel(makeLabel("StatusLabel", QStringLiteral("Starting Fernbridge"))),
      StatusCanvas(makeCanvas("StatusCanvas", QStringLiteral("info20lt"))),
      DiskSpaceDisplayTimer(new QTimer(this)) {
    _CreateControls0();
    Event_Open();
}

void SystemStatusContainerControl::_CreateControls0() {
    // Fixed at the design size, since every child's place is an absolute position inside it.
    setFixedSize(kDesignSize);
    setFocusPolicy(Qt::NoFocus);

    StatusGroupBox->setObjectName(QStringLiteral("StatusGroupBox"));
    StatusGroupBox->setParent(this);
    StatusGroupBox->setGeometry(0, 0, kDesignSize.width(), 304);

    // Top to bottom; each row's picture, caption and value.
    const struct {
        QLabel* canvas;
        QLabel* caption;
        QLabel* value;
    } rows[] = {
        {UploadRateCanvas, UploadRateLabel, UploadRateValue},
        {DownloadRateCanvas, DownloadRateLabel, DownloadRateValue},
        {RamCanvas, RamLabel, RamValue},
        {CpuCanvas, CpuLabel, CpuValue},
        {RelayServersCanvas, RelayServersLabel, RelayServersValue},
        {DiscoveryServersCanvas, DiscoveryServersLabel, DiscoveryServersValues},
        {FreeDiskSpaceCanvas, FreeDiskSpaceLabel, FreeDiskSpaceValue},
    };
    int top = kFirstRowTop;
    for (const auto& row : rows) {
        for (QLabel* control : {row.canvas, row.caption, row.value}) {
            // Reparenting into the group box makes the rows' geometry relative to the box, and the
            // box owns and deletes them.
            control->setParent(StatusGroupBox);
        }
        row.canvas->setGeometry(kCanvasLeft, top, kRowHeight, kRowHeight);
        // translated moves the column rectangle down to this row: the first caption lands at (52,
        // 36, 130, 20).
        row.caption->setGeometry(kCaptionColumn.translated(0, top));
        row.value->setGeometry(kValueColumn.translated(0, top));
        top += kRowPitch;
    }
    FreeDiskSpaceLabel->setToolTip(
        QStringLiteral("Main drive free disk space.  Secondary volumes not displayed."));

    // Never shown: kept below the rows, as the box was designed.
    StatusCanvas->setParent(this);
    StatusCanvas->setGeometry(kCanvasLeft, 284, kRowHeight, kRowHeight);
    StatusLabel->setParent(this);
    StatusLabel->setGeometry(52, 284, 242, kRowHeight);
    // Hidden and disabled, the status pair remains a child of this widget and is deleted with it.
    for (QLabel* hidden : {StatusCanvas, StatusLabel}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }

    DiskSpaceDisplayTimer->setObjectName(QStringLiteral("DiskSpaceDisplayTimer"));
    DiskSpaceDisplayTimer->setInterval(kDiskDisplayInterval);
    // The timer is a child of the box, so it goes with it; started here, its first tick comes 2000
    // ms after construction.
    connect(DiskSpaceDisplayTimer, &QTimer::timeout, this,
            &SystemStatusContainerControl::DiskSpaceDisplayTimer_Action);
    DiskSpaceDisplayTimer->start();
}

void SystemStatusContainerControl::Event_Open() {
    SetStatusIcon();
}

// Replaces each canvas's construction picture with the dark-named set, including the hidden status
// canvas; the two rate rows also change from outbound and inbound to upload and download.
void SystemStatusContainerControl::SetStatusIcon() {
    showPicture(CpuCanvas, QStringLiteral("microchip20dk"));
    showPicture(DiscoveryServersCanvas, QStringLiteral("directions20dk"));
    showPicture(DownloadRateCanvas, QStringLiteral("download20dk"));
    showPicture(FreeDiskSpaceCanvas, QStringLiteral("hdd20dk"));
    showPicture(RamCanvas, QStringLiteral("memory20dk"));
    showPicture(RelayServersCanvas, QStringLiteral("chartnetwork20dk"));
    showPicture(StatusCanvas, QStringLiteral("info20dk"));
    showPicture(UploadRateCanvas, QStringLiteral("upload20dk"));
}

void SystemStatusContainerControl::SetUploadRate(const QString& rate) {
    UploadRateValue->setText(rate);
}

void SystemStatusContainerControl::SetDownloadRate(const QString& rate) {
    DownloadRateValue->setText(rate);
}

void SystemStatusContainerControl::SetCpu(double percent) {
    CpuValue->setText(Corvel::DecimalDisplay(percent, 2, Corvel::DecimalPoint::Locale) + u'%');
}

void SystemStatusContainerControl::SetRam(qint64 bytes) {
    RamValue->setText(Corvel::DataDisplay(double(bytes)));
}

void SystemStatusContainerControl::SetDiscovery(const QVariantMap& status) {
    // A missing key reads as false, so a status without discoveryEnabled also shows 0/0 and keeps
    // the previous figure of methods.
    if (!status.value(QStringLiteral("discoveryEnabled")).toBool()) {
        DiscoveryServersValues->setText(QStringLiteral("0/0"));
        return;
    }
    mDiscoveryMethods = status.value(QStringLiteral("discoveryMethods")).toLongLong();
    const QVariantMap errors = status.value(QStringLiteral("discoveryErrors")).toMap();
    // Each error key counts as one failing method, clamped at zero: 5 methods with 2 errors shows
    // "3/5", and 5 with 7 errors shows "0/5".
    const qint64 available = std::max<qint64>(mDiscoveryMethods - errors.size(), 0);
    DiscoveryServersValues->setText(QString::number(available) + u'/' +
                                    QString::number(mDiscoveryMethods));
    if (errors.isEmpty()) {
        DiscoveryServersValues->setToolTip(kAllDiscoveryAvailableTip());
        return;
    }
    // The names are the daemon's and shown as they are, never read as markup.
    QString tip = kMissingDiscoveryServersTip();
    // Each failing server is appended after Corvel::CR(), in the map's sorted key order.
    for (auto error = errors.keyBegin(); error != errors.keyEnd(); ++error) {
        tip += Corvel::CR() + *error;
    }
    DiscoveryServersValues->setToolTip(Extensions::PlainTooltip(tip));
}

void SystemStatusContainerControl::DiskSpaceDisplayTimer_Action() {
    QString failure;
    // Because of the return inside try, the trace runs only when showNextDrive throws.
    // mDrivePosition advances last, so a throw leaves the cycle on the same drive for the next
    // tick. Exceptions of other types are not caught here.
    try {
        showNextDrive();
        return;
    } catch (const Corvel::RuntimeException& error) {
        failure = error.Message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    Corvel::Trace(QStringLiteral("ERROR: ") + failure +
                  QStringLiteral(" in SystemStatusContainerControl.DiskSpaceDisplayTimer.Action"));
}

void SystemStatusContainerControl::showNextDrive() {
    // A copy: the records stay alive for this tick whatever a reading does to the list.
    const QList<std::shared_ptr<Corvel::Drive>> drives =
        Corvel::Configuration::GetInstance()->drives;
    // Past the end, including an empty list, one tick shows the caption and dots, restarts at the
    // first drive and flips the pass. With two drives the ticks run: A %, B %, caption, A bytes, B
    // bytes, caption, then A % again.
    if (mDrivePosition >= drives.size()) {
        FreeDiskSpaceLabel->setText(kAvailableDiskSpaceLS());
        FreeDiskSpaceValue->setText(QStringLiteral(". . ."));
        mDrivePosition = 0;
        mPercentPass = !mPercentPass;
        return;
    }
    const Corvel::Drive& drive = *drives.at(mDrivePosition);
    QString value;
    if (mPercentPass) {
        // Not measured yet (no size: not a number, or infinite): wait on this drive.
        const double percent = drive.percentFree();
        if (!std::isfinite(percent)) {
            // Returning before the position advances keeps this drive in place, so the next tick
            // tries it again.
            return;
        }
        value = Corvel::DecimalDisplay(percent, 1, Corvel::DecimalPoint::Fixed) + u'%';
    } else {
        value = freeBytesText(drive.bytesFree);
    }
    FreeDiskSpaceValue->setText(value);
    // The caption names the drive being shown, so value and name change together; the past-end
    // tick puts the generic caption back.
    FreeDiskSpaceLabel->setText(drive.name);
    ++mDrivePosition;
}
