#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SelectablePopupMenu;

// The panels of the preferences window's General and Advanced pages. A panel holds its
// controls and their own checks; the window fills the controls from the configuration,
// compares them with what it loaded and writes them back.
//
// A field's check runs when the user moves the focus out of the field (mouse, Tab, a
// shortcut), once that focus change has settled (never inside the focus event): a text that
// fails gets the field's warning, and the focus goes back to the field with the text as
// typed. A check is skipped when the focus has come
// back to the field meanwhile, went to the window's OK or Cancel button (the OK check or the
// cancel decides then) or to another window, and when the field is hidden (its page or the
// window closed): OK checks every changed field anyway.

// What a lost-focus check reports, for the window or a test to act on; empty means the text
// passes.
using FieldCheck = std::function<QString(const QString& text)>;

// Base of the panels: watches fields for the settled loss of focus.
class FieldCheckingPanel : public QWidget {
    Q_OBJECT

public:
    // The buttons whose focus stops a lost-focus check (the window's OK and Cancel).
    void SetCheckExemptions(QList<QWidget*> buttons) { mExempt = std::move(buttons); }

    // Runs a field's check now, as the settled loss of focus does: warns and refocuses on a
    // failure; true when the text passes.
    bool CheckField(QLineEdit* field);

protected:
    explicit FieldCheckingPanel(QWidget* parent);
    // The field's check runs whenever the field loses the focus.
    void WatchField(QLineEdit* field, FieldCheck check);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkAfterFocusLoss(QLineEdit* field);

    QHash<QLineEdit*, FieldCheck> mChecks;
    QList<QWidget*> mExempt;
};

// This device's name and the daemon's restart on wake.
class GeneralContainerControl : public FieldCheckingPanel {
    Q_OBJECT

public:
    explicit GeneralContainerControl(QWidget* parent = nullptr);

    QGroupBox* GeneralSettingsGroupBox;
    QLineEdit* DeviceNameField;
    QLabel* DeviceNameLabel;
    QCheckBox* RestartOnWakeCheckBox;

    // Empty for an empty name; a name of blanks passes.
    static QString DeviceNameCheck(const QString& text);
    static QString kDeviceNameRequiredLS();
};

// The daemon's upload and download limits, each a number and a unit, and whether they also
// apply on the local network.
class BandwidthContainerControl : public FieldCheckingPanel {
    Q_OBJECT

public:
    explicit BandwidthContainerControl(QWidget* parent = nullptr);

    // The limits in Kbps: the field's number times the unit's factor (1, 1000, 1000000),
    // rounded half away from zero; 0 for a text that is not a number or no unit row. A
    // value beyond 64 bits is held at the nearest end.
    qint64 maxSendKbps() const;
    qint64 maxRecvKbps() const;
    static qint64 LimitKbps(const QString& text, int unitRow);

    // The unit rows, "Kbps", "Mbps", "Gbps".
    static const QStringList& UnitRows();

    QGroupBox* BandwidthGroupBox;
    QLabel* MaxUploadLabel;
    QLineEdit* MaxUploadField;
    SelectablePopupMenu* MaxUploadPopUp;
    QLabel* MaxDownloadLabel;
    QLineEdit* MaxDownloadField;
    SelectablePopupMenu* MaxDownloadPopUp;
    QCheckBox* LimitLanBandwidthCheckBox;

    static QString kMaxUploadRequiresNumericLS();
    static QString kMaxDownloadRequiresNumericLS();
};

// The minimum free disk space (a number and a unit) and the default folder path, which only
// the folder chooser changes.
class DiskUseContainerControl : public FieldCheckingPanel {
    Q_OBJECT

public:
    explicit DiskUseContainerControl(QWidget* parent = nullptr);

    QGroupBox* DiskSettingsGroupBox;
    QLineEdit* MinDiskSpaceField;
    QLabel* MinDiskSpaceSystemLabel;
    SelectablePopupMenu* MinDiskSpaceSystemUnitPopupMenu;
    QPushButton* DefaultPathPushButton;
    QLineEdit* DefaultPathTextField;

    // Asks for a folder, starting in Documents; a choice goes into the path field in native
    // form and sets DefaultPathChosen, a cancel leaves both.
    void DefaultPathPushButton_Action();
    // The user chose a folder since the window loaded, perhaps the very path it shows.
    bool DefaultPathChosen = false;

    static QString kMinDiskFreeRequiresNumericLS();
};

// The daemon's listen address and port, TLS and debug logging, under a standing warning.
class AdvancedContainerControl : public FieldCheckingPanel {
    Q_OBJECT

public:
    explicit AdvancedContainerControl(QWidget* parent = nullptr);

    // The address field, ":" and the port field, as they stand.
    QString listenAddress() const;

    QGroupBox* ListenSettingsGroupBox;
    QLineEdit* ListenAddressField;
    QLabel* ListenAddressLabel;
    QCheckBox* UseTLSCheckBox;
    QLineEdit* ListenPortField;
    QLabel* ListenPortLabel;
    QGroupBox* DebuggingGroupBox;
    QCheckBox* DebuggingCheckBox;
    QGroupBox* WarningGroupBox;
    QLabel* WarningLabel;
    QLabel* WarningCanvas;

    // An address the daemon can listen on: an IPv4 address, or an IPv6 address inside "["
    // and "]". The lost-focus check lets an empty field pass; saving does not.
    static bool IsListenHost(const QString& text);
    // The warning for a host that is not one: the IPv6 text when it begins with "[".
    static QString HostWarning(const QString& text);
    static QString AddressCheck(const QString& text);
    static QString PortCheck(const QString& text);

    static QString kAdvancedSettingsWarningLS();
    static QString kListenAddressRequiresIPv4LS();
    static QString kListenAddressRequiresIPv6LS();
    static QString kListenPortRequiresValidRangeLS();
};
