#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>

class QGroupBox;
class QLabel;
class QTimer;

// The main window's system status box: seven rows of picture, caption and value showing,
// top to bottom, the daemon's send and receive rates, its memory and CPU figures, the relay
// servers, the discovery servers and the free disk space. The window hands it the figures of
// each status and connections notification through the Set… operations; nothing in it takes
// input.
//
// On its own the box only cycles the disk row: every 2000 ms DiskSpaceDisplayTimer_Action
// shows the next drive of the configuration, a pass of percentages free, the row's caption
// and ". . .", a pass of free bytes, the caption again, and so on. The drive list is read
// afresh at each tick, and a drive whose percentage is not known yet (before the disk
// status poll has measured it) holds the cycle on it in a percentage pass.
//
// The relay row keeps its "1/1": nothing carries relay figures to the box.
class SystemStatusContainerControl : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kDesignSize{300, 306};
    static constexpr int kDiskDisplayInterval = 2000;

    explicit SystemStatusContainerControl(QWidget* parent = nullptr);

    // The rates arrive as display texts and are shown unchanged.
    void SetUploadRate(const QString& rate);
    void SetDownloadRate(const QString& rate);
    // Percent with at most two places in the user's decimal form, then "%": "12.35%", ".5%".
    void SetCpu(double percent);
    // The daemon's memory figure through Corvel::DataDisplay: "123.46 MB".
    void SetRam(qint64 bytes);
    // The discovery row from a status notification: "0/0" while discovery is off (the tip
    // stays), otherwise the methods that work over the methods there are, with a tip that
    // names the failing ones in key order.
    void SetDiscovery(const QVariantMap& status);
    // Gives the row pictures the set the box shows once open, in either appearance.
    void SetStatusIcon();
    // One step of the disk row. A failure is traced and leaves the row and the cycle as
    // they were.
    void DiskSpaceDisplayTimer_Action();

    // The figure of methods from the last status with discovery on.
    qint64 mDiscoveryMethods = 0;

    static QString kAllDiscoveryAvailableTip();
    static QString kAvailableDiskSpaceLS();
    static QString kMissingDiscoveryServersTip();

    QGroupBox* StatusGroupBox;
    QLabel* DiscoveryServersValues;
    QLabel* DiscoveryServersLabel;
    QLabel* DiscoveryServersCanvas;
    QLabel* RelayServersValue;
    QLabel* RelayServersLabel;
    QLabel* RelayServersCanvas;
    QLabel* FreeDiskSpaceValue;
    QLabel* FreeDiskSpaceLabel;
    QLabel* FreeDiskSpaceCanvas;
    QLabel* CpuValue;
    QLabel* CpuLabel;
    QLabel* CpuCanvas;
    QLabel* RamValue;
    QLabel* RamLabel;
    QLabel* RamCanvas;
    QLabel* UploadRateValue;
    QLabel* UploadRateLabel;
    QLabel* UploadRateCanvas;
    QLabel* DownloadRateValue;
    QLabel* DownloadRateLabel;
    QLabel* DownloadRateCanvas;
    QLabel* StatusLabel;
    QLabel* StatusCanvas;
    QTimer* DiskSpaceDisplayTimer;

private:
    void _CreateControls0();
    void Event_Open();
    void showNextDrive();

    // The disk row's cycle: the next drive to show, and whether this pass shows percentages.
    qsizetype mDrivePosition = 0;
    bool mPercentPass = true;
};
