/*
 * Builds the preferences window's General, Bandwidth, Disk use and Advanced panels, and the checks
 * their text fields run. Each panel's constructor places its controls at fixed coordinates inside
 * group boxes, sets tooltips and tab order, and hands each checked field to
 * FieldCheckingPanel::WatchField. The base class filters the fields' focus-out events, queues the
 * check so it runs after the focus change has settled, and CheckField shows the warning and puts
 * the focus back. The static checks and the Kbps conversion turn a text into a result without
 * touching any widget, so the window or a test can call them directly. The message functions at
 * the end pass an ID and an English text to Corvel::Text.
 */
#include "ui/preferences/preferencespanels.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "core/app.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "platform/userfolders.h"
#include "ui/common/folderchooser.h"
#include "ui/common/selectablepopupmenu.h"
#include "ui/preferences/preferencespictures.h"

using Corvel::Text;

namespace {

// Shared layout in pixels: labels start at x 20 and are 104 wide, ending at 124, and fields start
// at x 130, leaving a 6 px gap; every row is 24 high.
constexpr int kPanelWidth = 560;
constexpr int kLabelLeft = 20;
constexpr int kLabelWidth = 104;
constexpr int kFieldLeft = 130;
constexpr int kRowHeight = 24;

QGroupBox* makeGroup(const QString& caption, const QRect& place, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setGeometry(place);
    return group;
}

// Plain text, so a caption is never read as rich text.
QLabel* makeLabel(const QString& caption, const QRect& place, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QLineEdit* makeField(const char* name, const QString& text, const QRect& place, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    return field;
}

QCheckBox* makeCheckBox(const char* name, const QString& caption, bool checked, const QRect& place,
                        QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    box->setGeometry(place);
    return box;
}

// Row 0 is chosen up front, so a popup the user never touches reports row 0, which LimitKbps reads
// as Kbps.
SelectablePopupMenu* makePopup(const char* name, const QStringList& rows, const QRect& place,
                               QWidget* parent) {
    auto* popup = new SelectablePopupMenu(parent);
    popup->setObjectName(QLatin1String(name));
    popup->addItems(rows);
    popup->setCurrentIndex(0);
    popup->setGeometry(place);
    return popup;
}

// An empty result means the text passes; any text NumericValue cannot read as a number gets the
// given message.
QString numericCheck(const QString& text, const QString& message) {
    return Corvel::NumericValue(text).has_value() ? QString() : message;
}

}  // namespace

// --- The settled loss of focus. ---

FieldCheckingPanel::FieldCheckingPanel(QWidget* parent) : QWidget(parent) {}

// QHash::insert replaces an earlier check for the same field, and the panel becomes the field's
// event filter so that eventFilter sees its focus events.
void FieldCheckingPanel::WatchField(QLineEdit* field, FieldCheck check) {
    mChecks.insert(field, std::move(check));
    field->installEventFilter(this);
}

// The event is always passed on to QWidget::eventFilter, so a focus-out is never swallowed; a
// check is only queued when it comes from a watched field.
bool FieldCheckingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the user leaves a field: a warning window or a menu takes the focus for a
        // while, and the program moves it back after a warning. Checking then would let two
        // failing fields hand the focus and their warnings back and forth without end.
        const bool userMoved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                               reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        if (field && mChecks.contains(field) && userMoved) {
            // The queued call runs after the current event has been handled, once the focus has
            // landed on its new widget, so QApplication::focusWidget can tell where it went. The
            // QPointer turns null if the field is deleted first, and the call is then dropped.
            QMetaObject::invokeMethod(
                this,
                [this, guarded = QPointer<QLineEdit>(field)] {
                    if (guarded) {
                        checkAfterFocusLoss(guarded);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FieldCheckingPanel::checkAfterFocusLoss(QLineEdit* field) {
    // The check is skipped when the focus has come back to the field, went to an exempt button (OK
    // or Cancel), or went to another window. When no widget has the focus, focus is null and the
    // check still runs.
    const QWidget* focus = QApplication::focusWidget();
    // A field whose page the user left is checked by OK, which shows the page again.
    if (!field->isVisible() || field->hasFocus() || mExempt.contains(focus) ||
        (focus && focus->window() != window())) {
        return;
    }
    CheckField(field);
}

// The field must have been given to WatchField first, because its check is looked up here.
bool FieldCheckingPanel::CheckField(QLineEdit* field) {
    const QString message = mChecks.value(field)(field->text());
    if (message.isEmpty()) {
        return true;
    }
    corvelApp->ShowWarning(message);
    // OtherFocusReason is not a user reason. The widget that loses the focus to this call, perhaps
    // another watched field, therefore queues no check of its own.
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

// --- General. ---

GeneralContainerControl::GeneralContainerControl(QWidget* parent)
    : FieldCheckingPanel(parent),
      GeneralSettingsGroupBox(
          makeGroup(QStringLiteral("General Settings"), {0, 0, kPanelWidth, 110}, this)),
      DeviceNameField(makeField("DeviceNameField", QStringLiteral("Computer Name"),
                                {kFieldLeft, 34, 408, kRowHeight}, GeneralSettingsGroupBox)),
      DeviceNameLabel(makeLabel(QStringLiteral("Device Name"),
                                {kLabelLeft, 34, kLabelWidth, kRowHeight},
                                GeneralSettingsGroupBox)),
      RestartOnWakeCheckBox(
          makeCheckBox("RestartOnWakeCheckBox", QStringLiteral(" Restart On Wake"), true,
                       {kLabelLeft, 70, 520, kRowHeight}, GeneralSettingsGroupBox)) {
    setObjectName(QStringLiteral("GeneralContainer"));
    // Resized to the 110 px height of its single group box.
    resize(kPanelWidth, 110);
    GeneralSettingsGroupBox->setObjectName(QStringLiteral("GeneralSettingsGroupBox"));
    DeviceNameField->setToolTip(Corvel::kDeviceNameHelpLS());
    RestartOnWakeCheckBox->setToolTip(Corvel::kRestartOnWakeHelpLS());
    setTabOrder(DeviceNameField, RestartOnWakeCheckBox);
    // A static member function converts to FieldCheck like a free function.
    WatchField(DeviceNameField, &DeviceNameCheck);
}

QString GeneralContainerControl::DeviceNameCheck(const QString& text) {
    // Only the empty text fails: "" gets the message, while " " passes.
    return text.isEmpty() ? kDeviceNameRequiredLS() : QString();
}

// --- Bandwidth. ---

BandwidthContainerControl::BandwidthContainerControl(QWidget* parent)
    : FieldCheckingPanel(parent),
      BandwidthGroupBox(
          makeGroup(QStringLiteral("Bandwidth Throttling"), {0, 0, kPanelWidth, 136}, this)),
      MaxUploadLabel(makeLabel(QStringLiteral("Max Upload"),
                               {kLabelLeft, 32, kLabelWidth, kRowHeight}, BandwidthGroupBox)),
      MaxUploadField(makeField("MaxUploadField", QStringLiteral("0"),
                               {kFieldLeft, 32, 80, kRowHeight}, BandwidthGroupBox)),
      MaxUploadPopUp(makePopup("MaxUploadPopUp", UnitRows(), {kFieldLeft + 90, 32, 80, kRowHeight},
                               BandwidthGroupBox)),
      MaxDownloadLabel(makeLabel(QStringLiteral("Max Download"),
                                 {kLabelLeft, 64, kLabelWidth, kRowHeight}, BandwidthGroupBox)),
      MaxDownloadField(makeField("MaxDownloadField", QStringLiteral("0"),
                                 {kFieldLeft, 64, 80, kRowHeight}, BandwidthGroupBox)),
      MaxDownloadPopUp(makePopup("MaxDownloadPopUp", UnitRows(),
                                 {kFieldLeft + 90, 64, 80, kRowHeight}, BandwidthGroupBox)),
      LimitLanBandwidthCheckBox(
          makeCheckBox("LimitLanBandwidthCheckBox", QStringLiteral("Limit Bandwidth on LAN"), false,
                       {kLabelLeft, 98, 520, kRowHeight}, BandwidthGroupBox)) {
    setObjectName(QStringLiteral("BandwidthContainer"));
    // The panel is as tall as its group box, 136. Each unit popup sits at x 220, 10 px right of
    // its 80 px field.
    resize(kPanelWidth, 136);
    BandwidthGroupBox->setObjectName(QStringLiteral("BandwidthGroupBox"));
    for (QLineEdit* field : {MaxUploadField, MaxDownloadField}) {
        field->setToolTip(Corvel::kMaxBandwidthFieldHelpLS());
    }
    for (SelectablePopupMenu* popup : {MaxUploadPopUp, MaxDownloadPopUp}) {
        popup->setToolTip(Corvel::kMaxBandwidthPopupdHelpLS());
    }
    LimitLanBandwidthCheckBox->setToolTip(Corvel::kLimitBandwidthOnLANHelpLS());
    // Tab goes upload field, its unit, download field, its unit, then the LAN box.
    setTabOrder(MaxUploadField, MaxUploadPopUp);
    setTabOrder(MaxUploadPopUp, MaxDownloadField);
    setTabOrder(MaxDownloadField, MaxDownloadPopUp);
    setTabOrder(MaxDownloadPopUp, LimitLanBandwidthCheckBox);
    // Both fields share the numeric test, but each gets its own message.
    WatchField(MaxUploadField, [](const QString& text) {
        return numericCheck(text, kMaxUploadRequiresNumericLS());
    });
    WatchField(MaxDownloadField, [](const QString& text) {
        return numericCheck(text, kMaxDownloadRequiresNumericLS());
    });
}

const QStringList& BandwidthContainerControl::UnitRows() {
    // A function-local static is built once, on the first call, and both popups get the same list.
    static const QStringList rows{QStringLiteral("Kbps"), QStringLiteral("Mbps"),
                                  QStringLiteral("Gbps")};
    return rows;
}

// Example: "1.5" with row 1 gives 1.5 × 1000 = 1500. "2.5" with row 0 rounds to 3. "abc", row -1
// or row 3 gives 0. A negative number is not rejected: "-5" with row 0 gives -5.
qint64 BandwidthContainerControl::LimitKbps(const QString& text, int unitRow) {
    static constexpr double kFactors[] = {1, 1000, 1000000};
    const std::optional<double> number = Corvel::NumericValue(text);
    if (!number || unitRow < 0 || unitRow > 2) {
        return 0;
    }
    // Example: "1e20" with row 2 gives 1e26, which is at least 2^63, so the result is the qint64
    // maximum.
    const double kbps = std::round(*number * kFactors[unitRow]);
    // 2^63 is the first double beyond the range; the largest below it is exact.
    constexpr double kBeyond = 9223372036854775808.0;
    if (kbps >= kBeyond) {
        return std::numeric_limits<qint64>::max();
    }
    // -2^63 itself is exact in a double and in range, so only values below it are clamped to the
    // minimum.
    if (kbps < -kBeyond) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(kbps);
}

qint64 BandwidthContainerControl::maxSendKbps() const {
    // The popup's current index goes in unchanged; an index of -1, when no row is chosen, gives 0.
    return LimitKbps(MaxUploadField->text(), MaxUploadPopUp->currentIndex());
}

qint64 BandwidthContainerControl::maxRecvKbps() const {
    return LimitKbps(MaxDownloadField->text(), MaxDownloadPopUp->currentIndex());
}

// --- Disk use. ---

DiskUseContainerControl::DiskUseContainerControl(QWidget* parent)
    : FieldCheckingPanel(parent),
      DiskSettingsGroupBox(
          makeGroup(QStringLiteral("Disk Settings"), {0, 0, kPanelWidth, 110}, this)),
      MinDiskSpaceField(makeField("MinDiskSpaceField", QStringLiteral("10"),
                                  {kFieldLeft, 34, 80, kRowHeight}, DiskSettingsGroupBox)),
      MinDiskSpaceSystemLabel(makeLabel(QStringLiteral("Min Disk Space"),
                                        {kLabelLeft, 34, kLabelWidth, kRowHeight},
                                        DiskSettingsGroupBox)),
      MinDiskSpaceSystemUnitPopupMenu(
          makePopup("MinDiskSpaceSystemUnitPopupMenu",
                    {QStringLiteral("%"), QStringLiteral("kB"), QStringLiteral("MB"),
                     QStringLiteral("GB"), QStringLiteral("TB")},
                    {kFieldLeft + 90, 34, 80, kRowHeight}, DiskSettingsGroupBox)),
      DefaultPathPushButton(new QPushButton(QStringLiteral("Default Path"), DiskSettingsGroupBox)),
      DefaultPathTextField(makeField("DefaultPathTextField", QString(),
                                     {kFieldLeft, 70, 408, kRowHeight}, DiskSettingsGroupBox)) {
    setObjectName(QStringLiteral("DiskUseContainer"));
    // The popup rows are %, kB, MB, GB and TB, in that index order.
    resize(kPanelWidth, 110);
    DiskSettingsGroupBox->setObjectName(QStringLiteral("DiskSettingsGroupBox"));
    DefaultPathPushButton->setObjectName(QStringLiteral("DefaultPathPushButton"));
    // The button sits 4 px left of and 1 px above the label column, and is 4 px wider and 2 px
    // taller than a label: 16, 69, 108 × 26.
    DefaultPathPushButton->setGeometry(kLabelLeft - 4, 69, kLabelWidth + 4, kRowHeight + 2);
    // The button never becomes the dialog's default when it takes the focus, so Return keeps going
    // to the window's default button.
    DefaultPathPushButton->setAutoDefault(false);
    // Read-only, so only DefaultPathPushButton_Action writes the path; it gets no lost-focus
    // check.
    DefaultPathTextField->setReadOnly(true);
    MinDiskSpaceField->setToolTip(Corvel::kMinDiskSpaceFieldHelpLS());
    MinDiskSpaceSystemUnitPopupMenu->setToolTip(Corvel::kMinDiskSpacePopupHelpLS());
    DefaultPathPushButton->setToolTip(Corvel::kDefaultPathHelpLS());
    DefaultPathTextField->setToolTip(Corvel::kDefaultPathHelpLS());
    setTabOrder(MinDiskSpaceField, MinDiskSpaceSystemUnitPopupMenu);
    setTabOrder(MinDiskSpaceSystemUnitPopupMenu, DefaultPathPushButton);
    setTabOrder(DefaultPathPushButton, DefaultPathTextField);
    connect(DefaultPathPushButton, &QPushButton::clicked, this,
            &DiskUseContainerControl::DefaultPathPushButton_Action);
    // Only the number field is watched; the unit comes from the popup.
    WatchField(MinDiskSpaceField, [](const QString& text) {
        return numericCheck(text, kMinDiskFreeRequiresNumericLS());
    });
}

void DiskUseContainerControl::DefaultPathPushButton_Action() {
    FolderRequest request;
    request.title = QStringLiteral("Title Property");
    request.prompt = QStringLiteral("Prompt Text");
    request.actionText = QStringLiteral("Select");
    // An empty result from the chooser means the user cancelled, and both the field and
    // DefaultPathChosen stay as they were.
    request.startFolder = Platform::DocumentsFolder();
    const QString chosen = FolderChooser::Current().ChooseFolder(request, window());
    if (!chosen.isEmpty()) {
        DefaultPathTextField->setText(QDir::toNativeSeparators(chosen));
        // Set even when the chosen path equals the one already shown.
        DefaultPathChosen = true;
    }
}

// --- Advanced. ---

AdvancedContainerControl::AdvancedContainerControl(QWidget* parent)
    : FieldCheckingPanel(parent),
      ListenSettingsGroupBox(
          makeGroup(QStringLiteral("Listener Settings"), {0, 122, kPanelWidth, 110}, this)),
      ListenAddressField(makeField("ListenAddressField", QStringLiteral("127.0.0.1"),
                                   {kFieldLeft, 34, 245, kRowHeight}, ListenSettingsGroupBox)),
      ListenAddressLabel(makeLabel(QStringLiteral("Listen Address"),
                                   {kLabelLeft, 34, kLabelWidth, kRowHeight},
                                   ListenSettingsGroupBox)),
      UseTLSCheckBox(makeCheckBox("UseTLSCheckBox", QStringLiteral(" Use TLS"), false,
                                  {kLabelLeft, 70, 520, kRowHeight}, ListenSettingsGroupBox)),
      ListenPortField(makeField("ListenPortField", QStringLiteral("8443"),
                                {453, 34, 87, kRowHeight}, ListenSettingsGroupBox)),
      ListenPortLabel(
          makeLabel(QStringLiteral("Port"), {385, 34, 58, kRowHeight}, ListenSettingsGroupBox)),
      DebuggingGroupBox(makeGroup(QStringLiteral("Debugging"), {0, 248, kPanelWidth, 86}, this)),
      DebuggingCheckBox(makeCheckBox("DebuggingCheckBox", QStringLiteral(" Debug Logging Enabled"),
                                     false, {kLabelLeft, 38, 520, kRowHeight}, DebuggingGroupBox)),
      WarningGroupBox(makeGroup(QStringLiteral("Warning"), {0, 0, kPanelWidth, 106}, this)),
      WarningLabel(makeLabel(kAdvancedSettingsWarningLS(), {72, 28, 468, 67}, WarningGroupBox)),
      WarningCanvas(new QLabel(WarningGroupBox)) {
    setObjectName(QStringLiteral("AdvancedContainer"));
    // The height is the bottom of the Debugging group, 248 + 86 = 334. The three groups stack top
    // to bottom: warning 0–106, listener 122–232, debugging 248–334, with 16 px gaps.
    resize(kPanelWidth, 334);
    ListenSettingsGroupBox->setObjectName(QStringLiteral("ListenSettingsGroupBox"));
    DebuggingGroupBox->setObjectName(QStringLiteral("DebuggingGroupBox"));
    WarningGroupBox->setObjectName(QStringLiteral("WarningGroupBox"));
    ListenPortLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    WarningLabel->setWordWrap(true);
    WarningLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WarningLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString picture = QStringLiteral("exclamationtriangle32dk");
    WarningCanvas->setObjectName(QStringLiteral("WarningCanvas"));
    WarningCanvas->setGeometry(20, 32, 32, 32);
    WarningCanvas->setPixmap(PreferencesPicture(picture));
    // The picture's name is kept on the canvas as a dynamic property, next to the pixmap drawn
    // from it.
    WarningCanvas->setProperty("pictureName", picture);
    WarningCanvas->setFocusPolicy(Qt::NoFocus);

    ListenAddressField->setToolTip(Corvel::kListenAddressHelpLS());
    ListenPortField->setToolTip(Corvel::kListenPortHelpLS());
    UseTLSCheckBox->setToolTip(Corvel::kUseTLSHelpLS());
    DebuggingCheckBox->setToolTip(Corvel::kDebuggingHelpLS());
    // Tab goes address, port, TLS, then debugging.
    setTabOrder(ListenAddressField, ListenPortField);
    setTabOrder(ListenPortField, UseTLSCheckBox);
    setTabOrder(UseTLSCheckBox, DebuggingCheckBox);
    WatchField(ListenAddressField, &AddressCheck);
    WatchField(ListenPortField, &PortCheck);
}

QString AdvancedContainerControl::listenAddress() const {
    return ListenAddressField->text() + u':' + ListenPortField->text();
}

bool AdvancedContainerControl::IsListenHost(const QString& text) {
    // Example: "[::1]" starts and ends with a bracket and holds one of each, so the whole
    // bracketed text goes to VerifyIPv6. A bare "::1" goes to VerifyIPv4 and fails.
    if (text.startsWith(u'[')) {
        // The validator alone drops one bracket of each kind wherever it stands: "[::1"
        // would pass and make an address the daemon cannot listen on.
        return text.endsWith(u']') && text.count(u'[') == 1 && text.count(u']') == 1 &&
               Corvel::VerifyIPv6(text);
    }
    return Corvel::VerifyIPv4(text);
}

QString AdvancedContainerControl::HostWarning(const QString& text) {
    return text.startsWith(u'[') ? kListenAddressRequiresIPv6LS() : kListenAddressRequiresIPv4LS();
}

QString AdvancedContainerControl::AddressCheck(const QString& text) {
    // An empty field passes here, so leaving it blank raises no warning on focus loss.
    return text.isEmpty() || IsListenHost(text) ? QString() : HostWarning(text);
}

QString AdvancedContainerControl::PortCheck(const QString& text) {
    // Any text VerifyPort rejects gets the range message.
    return Corvel::VerifyPort(text) ? QString() : kListenPortRequiresValidRangeLS();
}

// --- Texts. ---

QString GeneralContainerControl::kDeviceNameRequiredLS() {
    //% "Please enter a name for this device."
    return Text(QT_TRID_NOOP("GeneralContainerControl.kDeviceNameRequiredLS"),
                u"Please enter a name for this device.");
}

QString BandwidthContainerControl::kMaxUploadRequiresNumericLS() {
    //% "The upload limit must be a number. Use 0 for unlimited."
    return Text(QT_TRID_NOOP("BandwidthContainerControl.kMaxUploadRequiresNumericLS"),
                u"The upload limit must be a number. Use 0 for unlimited.");
}

QString BandwidthContainerControl::kMaxDownloadRequiresNumericLS() {
    //% "The download limit must be a number. Use 0 for unlimited."
    return Text(QT_TRID_NOOP("BandwidthContainerControl.kMaxDownloadRequiresNumericLS"),
                u"The download limit must be a number. Use 0 for unlimited.");
}

QString DiskUseContainerControl::kMinDiskFreeRequiresNumericLS() {
    //% "The minimum free disk space must be a number."
    return Text(QT_TRID_NOOP("DiskUseContainerControl.kMinDiskFreeRequiresNumericLS"),
                u"The minimum free disk space must be a number.");
}

QString AdvancedContainerControl::kAdvancedSettingsWarningLS() {
    //% "The settings below are only to be used in advanced use cases.  Please do not alter "
    //% "these settings unless you are fully aware of the impact or have been instructed to "
    //% "do so by support."
    return Text(
        QT_TRID_NOOP("AdvancedContainerControl.kAdvancedSettingsWarningLS"),
        u"The settings below are only to be used in advanced use cases.  Please do not alter "
        u"these settings unless you are fully aware of the impact or have been instructed to "
        u"do so by support.");
}

// Used for every failing host that does not start with "[".
QString AdvancedContainerControl::kListenAddressRequiresIPv4LS() {
    //% "Please enter an IPv4 address such as 127.0.0.1, or an IPv6 address in brackets."
    return Text(QT_TRID_NOOP("AdvancedContainerControl.kListenAddressRequiresIPv4LS"),
                u"Please enter an IPv4 address such as 127.0.0.1, or an IPv6 address in brackets.");
}

QString AdvancedContainerControl::kListenAddressRequiresIPv6LS() {
    //% "Please enter an IPv6 address in brackets, such as [::1]."
    return Text(QT_TRID_NOOP("AdvancedContainerControl.kListenAddressRequiresIPv6LS"),
                u"Please enter an IPv6 address in brackets, such as [::1].");
}

QString AdvancedContainerControl::kListenPortRequiresValidRangeLS() {
    //% "Please enter a port number from 1 to 65535."
    return Text(QT_TRID_NOOP("AdvancedContainerControl.kListenPortRequiresValidRangeLS"),
                u"Please enter a port number from 1 to 65535.");
}
