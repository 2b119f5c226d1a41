#include "ui/preferences/preferenceswindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "config/configuration.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "platform/volumes.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/selectablepopupmenu.h"
#include "ui/common/showmodal.h"
#include "ui/common/windowhooks.h"
#include "ui/preferences/preferencespictures.h"

namespace {

// The changes of one section of the configuration, gathered as values to set.
template <class Section>
class SectionChanges {
public:
    template <typename Value, typename Given>
    void Set(Value Section::*field, Given&& value) {
        Add([field, value = Value(std::forward<Given>(value))](Section& section) {
            section.*field = value;
        });
    }
    void Add(std::function<void(Section&)> set) { mSets.append(std::move(set)); }
    bool IsEmpty() const { return mSets.isEmpty(); }
    // One change that sets them all.
    std::function<void(Section&)> Take() {
        return [sets = std::move(mSets)](Section& section) {
            for (const auto& set : sets) {
                set(section);
            }
        };
    }

private:
    QList<std::function<void(Section&)>> mSets;
};

// The area under the toolbar.
constexpr QSize kContentSize(600, 468);
// Places in that area; the panels' places are on their page.
constexpr QRect kPanelPlace(20, 20, 560, 395);
constexpr QRect kButtonsPlace(368, 414, 212, 54);

// The page each toolbar item shows, by the item's name.
const QHash<QString, PreferencesWindow::Page>& buttonPages() {
    static const QHash<QString, PreferencesWindow::Page> pages{
        {QStringLiteral("GeneralButton"), PreferencesWindow::GeneralPage},
        {QStringLiteral("ConnectionsButton"), PreferencesWindow::ConnectionsPage},
        {QStringLiteral("AdvancedButton"), PreferencesWindow::AdvancedPage},
        {QStringLiteral("IgnoredButton"), PreferencesWindow::IgnoredPage}};
    return pages;
}

QString homeFolderAsStored() {
    return QStringLiteral("~");
}

// The host as it stands before a ":port": a bare IPv6 host in brackets, or its last group
// would read as the port.
QString hostBeforePort(const QString& host) {
    return host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
}

}  // namespace

// --- Toolbars. ---

PreferencesToolbar2::PreferencesToolbar2(QWidget* parent)
    : PictureToolbar([](const QString& name) { return PreferencesPicture(name); }, parent),
      GeneralButton(AddItem("GeneralButton", QStringLiteral("General"), QStringLiteral("cog32lt"))),
      IgnoredButton(
          AddItem("IgnoredButton", QStringLiteral("Ignored"), QStringLiteral("devicefolder32lt"))) {
    setObjectName(QStringLiteral("PreferencesToolbar"));
    GeneralButton->setChecked(true);
}

void PreferencesToolbar2::Open() {
    for (QAction* item : Items()) {
        QString picture = item->property("pictureName").toString();
        picture.replace(picture.size() - 2, 2, QStringLiteral("dk"));
        SetPicture(item, picture);
    }
    GeneralButton->setChecked(true);
}

AdvancedPreferencesToolbar::AdvancedPreferencesToolbar(QWidget* parent)
    : PreferencesToolbar2(parent),
      ConnectionsButton(AddItem("ConnectionsButton", QStringLiteral("Connections"),
                                QStringLiteral("chartnetwork32lt"))),
      AdvancedButton(
          AddItem("AdvancedButton", QStringLiteral("Advanced"), QStringLiteral("tools32lt"))) {}

// --- The window. ---

PreferencesWindow::PreferencesWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Toolbar(corvelApp && corvelApp->advancedPrefsAvailable ? new AdvancedPreferencesToolbar
                                                             : new PreferencesToolbar2),
      SavePreferencesButton(new OKCancelButton),
      PreferencesPanel(new QStackedWidget),
      GeneralContainer(new GeneralContainerControl),
      BandwidthContainer(new BandwidthContainerControl),
      DiskUseContainer(new DiskUseContainerControl),
      AdvancedContainer(new AdvancedContainerControl),
      ConnectionsContainer(new QWidget),
      RelayServersContainer(new RelayServersContainerControl(ConnectionsContainer)),
      DiscoveryServersContainer(new DiscoveryServersContainerControl(ConnectionsContainer)),
      IgnoredContainer(new IgnoredContainerControl) {
    setObjectName(QStringLiteral("PreferencesWindow"));
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("PreferencesContent"));
    content->setFixedSize(kContentSize);
    layout->addWidget(content);

    PreferencesPanel->setObjectName(QStringLiteral("PreferencesPanel"));
    PreferencesPanel->setParent(content);
    PreferencesPanel->setGeometry(kPanelPlace);
    auto* generalPage = new QWidget;
    auto* advancedPage = new QWidget;
    for (QWidget* page : std::initializer_list<QWidget*>{generalPage, ConnectionsContainer,
                                                         advancedPage, IgnoredContainer}) {
        PreferencesPanel->addWidget(page);
    }
    ConnectionsContainer->setObjectName(QStringLiteral("ConnectionsContainer"));
    IgnoredContainer->setObjectName(QStringLiteral("IgnoredContainer"));
    // Three panels stacked on the General page, the advanced one alone on its page.
    GeneralContainer->setParent(generalPage);
    GeneralContainer->move(0, 0);
    BandwidthContainer->setParent(generalPage);
    BandwidthContainer->move(0, 129);
    DiskUseContainer->setParent(generalPage);
    DiskUseContainer->move(0, 285);
    AdvancedContainer->setParent(advancedPage);
    AdvancedContainer->move(0, 0);
    RelayServersContainer->move(0, 0);
    DiscoveryServersContainer->move(0, 229);
    PreferencesPanel->setCurrentIndex(GeneralPage);

    SavePreferencesButton->setObjectName(QStringLiteral("SavePreferencesButton"));
    SavePreferencesButton->setParent(content);
    SavePreferencesButton->setGeometry(kButtonsPlace);
    SavePreferencesButton->SetActionButtonText(Corvel::kOk());
    SavePreferencesButton->SetCancelButtonText(Corvel::kCancelLS());
    connect(SavePreferencesButton, &OKCancelButton::Action, this,
            &PreferencesWindow::SavePreferencesButton_Action);
    connect(SavePreferencesButton, &OKCancelButton::CancelAction, this,
            &PreferencesWindow::SavePreferencesButton_CancelAction);
    const QList<QWidget*> buttons{SavePreferencesButton->LeftButton(),
                                  SavePreferencesButton->RightButton()};
    for (FieldCheckingPanel* panel : std::initializer_list<FieldCheckingPanel*>{
             GeneralContainer, BandwidthContainer, DiskUseContainer, AdvancedContainer}) {
        panel->SetCheckExemptions(buttons);
    }

    Toolbar->Open();
    connect(Toolbar, &QToolBar::actionTriggered, this, &PreferencesWindow::ButtonPushed);
    IgnoredContainer->SetUpIgnoredItems();
    LoadConfiguration();
    setFixedSize(sizeHint());
    GeneralContainer->DeviceNameField->setFocus(Qt::OtherFocusReason);
}

PreferencesWindow::~PreferencesWindow() = default;

ServersContainerControl* PreferencesWindow::ServersContainer(ServerKind kind) const {
    if (kind == ServerKind::Relay) {
        return RelayServersContainer;
    }
    return DiscoveryServersContainer;
}

void PreferencesWindow::ButtonPushed(QAction* item) {
    if (const auto page = buttonPages().constFind(item->objectName());
        page != buttonPages().constEnd()) {
        PreferencesPanel->setCurrentIndex(*page);
    }
    // setChecked raises no action, so pushing the states cannot come back here.
    for (QAction* button : Toolbar->Items()) {
        button->setChecked(button == item);
    }
}

void PreferencesWindow::showPage(Page page) {
    for (QAction* button : Toolbar->Items()) {
        if (buttonPages().value(button->objectName(), Page(-1)) == page) {
            ButtonPushed(button);
            return;
        }
    }
    PreferencesPanel->setCurrentIndex(page);
}

void PreferencesWindow::SavePreferencesButton_Action() {
    // Read once: nothing changes the controls between the check and the commit.
    const Changes changed = changes();
    if (!checkChangedFields(changed)) {
        return;
    }
    if (changed.any()) {
        commit(changed);
    }
    accept();
}

void PreferencesWindow::SavePreferencesButton_CancelAction() {
    reject();
}

// --- Load. ---

PreferencesWindow::HostAndPort PreferencesWindow::HostAndPortOf(const QString& address) {
    // The colons of an IPv6 host are its own: only a ":" after its "]" starts a port.
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close >= 0 && address.sliced(close + 1).startsWith(u':')) {
            return {address.left(close + 1), address.mid(close + 2)};
        }
        return {address, std::nullopt};
    }
    if (address.count(u':') != 1) {
        return {address, std::nullopt};
    }
    const qsizetype colon = address.indexOf(u':');
    return {address.left(colon), address.mid(colon + 1)};
}

QString PreferencesWindow::JoinListenAddress(const HostAndPort& parts) {
    return parts.port ? hostBeforePort(parts.host) + u':' + *parts.port : parts.host;
}

PreferencesWindow::ShownListenAddress PreferencesWindow::ListenAddressSplit(
    const QString& address) {
    const auto [host, port] = HostAndPortOf(address);
    const bool bracketed = host.startsWith(u'[');
    if (!port && !bracketed) {
        return {};
    }
    const bool hostValid = bracketed ? Corvel::VerifyIPv6(host) : Corvel::VerifyIPv4(host);
    const QString shownPort = port.value_or(QString());
    return {hostValid ? host : QString(), Corvel::VerifyPort(shownPort) ? shownPort : QString()};
}

PreferencesWindow::RateShown PreferencesWindow::RateDisplay(qint64 kbps) {
    // Positive in both larger units, so the halves round up; no sum can overflow.
    const auto rounded = [kbps](qint64 unit) {
        return kbps / unit + (kbps % unit >= unit / 2 ? 1 : 0);
    };
    if (kbps < 1000) {
        return {0, kbps};
    }
    if (kbps < 1000000) {
        return {1, rounded(1000)};
    }
    return {2, rounded(1000000)};
}

QStringList PreferencesWindow::MergeServerList(const QStringList& loaded, const QStringList& window,
                                               const QStringList& reading) {
    // Counted rather than looked up: the lists may hold an address twice, and a duplicate
    // the user added or deleted is a change of that count.
    const auto count = [](const QStringList& list) {
        QHash<QString, qsizetype> counts;
        for (const QString& address : list) {
            ++counts[address];
        }
        return counts;
    };
    const QHash<QString, qsizetype> inLoaded = count(loaded);
    const QHash<QString, qsizetype> inWindow = count(window);
    const QHash<QString, qsizetype> inReading = count(reading);
    const auto wanted = [&](const QString& address) {
        const qsizetype shown = inWindow.value(address);
        return shown != inLoaded.value(address) ? shown : inReading.value(address);
    };
    QStringList merged;
    QHash<QString, qsizetype> kept;
    for (const QString& address : window) {
        qsizetype& taken = kept[address];
        if (taken < wanted(address)) {
            merged << address;
            ++taken;
        }
    }
    // The reading's first rows of an address stand for those the window kept, so that the
    // rows appended are the same when the reading is this very result.
    QHash<QString, qsizetype> seen;
    for (const QString& address : reading) {
        const qsizetype index = seen[address]++;
        if (index >= kept.value(address) && index < wanted(address)) {
            merged << address;
        }
    }
    return merged;
}

QString PreferencesWindow::HomeFolder() {
    return QDir::toNativeSeparators(QDir::homePath());
}

void PreferencesWindow::LoadConfiguration() {
    const Corvel::Configuration* config = Corvel::Configuration::GetInstance();

    std::shared_ptr<const Corvel::Options> options = config->options;
    std::shared_ptr<const Corvel::Gui> gui = config->gui;
    if (config->configLoaded()) {
        const auto device = config->FindDevice(Corvel::mMyID);
        GeneralContainer->DeviceNameField->setText(device ? device->name : QString());
    } else {
        // Before the first reading the design values show, with what an earlier OK keeps for
        // that reading on top: a field that OK set shows what the daemon will be sent, and a
        // change is judged against that.
        GeneralContainer->DeviceNameField->setText(
            config->KeptDeviceName(Corvel::mMyID).value_or(QString()));
        auto keptOptions = std::make_shared<Corvel::Options>(QVariantMap());
        // A record of its own, never posted: no key is made for it.
        auto keptGui =
            std::make_shared<Corvel::Gui>(QVariantMap{{QStringLiteral("apiKey"), QString()}});
        putShown(*keptOptions, *keptGui);
        config->ApplyKeptChanges(*keptOptions);
        config->ApplyKeptChanges(*keptGui);
        options = std::move(keptOptions);
        gui = std::move(keptGui);
    }

    if (options) {
        const auto showRate = [](qint64 kbps, QLineEdit* field, SelectablePopupMenu* popup) {
            const RateShown shown = RateDisplay(kbps);
            popup->setCurrentIndex(shown.unitRow);
            field->setText(QString::number(shown.number));
        };
        showRate(options->maxRecvKbps, BandwidthContainer->MaxDownloadField,
                 BandwidthContainer->MaxDownloadPopUp);
        showRate(options->maxSendKbps, BandwidthContainer->MaxUploadField,
                 BandwidthContainer->MaxUploadPopUp);
        BandwidthContainer->LimitLanBandwidthCheckBox->setChecked(options->limitBandwidthInLan);
        GeneralContainer->RestartOnWakeCheckBox->setChecked(options->restartOnWakeup);
        DiskUseContainer->MinDiskSpaceField->setText(options->minHomeDiskFree.ValueText());
        DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->SelectRow(options->minHomeDiskFree.unit);
        mStoredDefaultFolderPath = options->defaultFolderPath;
        DiskUseContainer->DefaultPathTextField->setText(
            options->defaultFolderPath == homeFolderAsStored() ? HomeFolder()
                                                               : options->defaultFolderPath);
        DiskUseContainer->DefaultPathChosen = false;
        RelayServersContainer->EnableRelaysCheckBox->setChecked(options->relaysEnabled);
        for (const QString& address : options->listenAddresses) {
            RelayServersContainer->AppendServer(address);
        }
        for (const QString& address : options->globalAnnounceServers) {
            DiscoveryServersContainer->AppendServer(address);
        }
    }
    if (gui) {
        const ShownListenAddress parts = ListenAddressSplit(gui->address);
        AdvancedContainer->ListenAddressField->setText(parts.ip);
        AdvancedContainer->ListenPortField->setText(parts.port);
        AdvancedContainer->UseTLSCheckBox->setChecked(gui->useTLS);
        AdvancedContainer->DebuggingCheckBox->setChecked(gui->debugging);
    }

    mLoaded = shownNow();
    // The unit as stored, also one the popup does not offer.
    if (options) {
        mLoaded.minDiskSpaceUnit = options->minHomeDiskFree.unit;
    }
}

void PreferencesWindow::putShown(Corvel::Options& options, Corvel::Gui& gui) const {
    options.restartOnWakeup = GeneralContainer->RestartOnWakeCheckBox->isChecked();
    options.maxSendKbps = BandwidthContainer->maxSendKbps();
    options.maxRecvKbps = BandwidthContainer->maxRecvKbps();
    options.limitBandwidthInLan = BandwidthContainer->LimitLanBandwidthCheckBox->isChecked();
    options.minHomeDiskFree.value =
        Corvel::NumericValue(DiskUseContainer->MinDiskSpaceField->text()).value_or(0);
    options.minHomeDiskFree.unit = DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->currentText();
    options.defaultFolderPath = defaultFolderPathToWrite();
    options.relaysEnabled = RelayServersContainer->EnableRelaysCheckBox->isChecked();
    options.listenAddresses = RelayServersContainer->GetContents();
    options.globalAnnounceServers = DiscoveryServersContainer->GetContents();
    gui.address = JoinListenAddress({AdvancedContainer->ListenAddressField->text(),
                                     AdvancedContainer->ListenPortField->text()});
    gui.useTLS = AdvancedContainer->UseTLSCheckBox->isChecked();
    gui.debugging = AdvancedContainer->DebuggingCheckBox->isChecked();
}

PreferencesWindow::Shown PreferencesWindow::shownNow() const {
    const auto* bandwidth = BandwidthContainer;
    const auto* advanced = AdvancedContainer;
    return {GeneralContainer->DeviceNameField->text(),
            GeneralContainer->RestartOnWakeCheckBox->isChecked(),
            bandwidth->MaxUploadField->text(),
            bandwidth->MaxUploadPopUp->currentIndex(),
            bandwidth->MaxDownloadField->text(),
            bandwidth->MaxDownloadPopUp->currentIndex(),
            bandwidth->LimitLanBandwidthCheckBox->isChecked(),
            DiskUseContainer->MinDiskSpaceField->text(),
            DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->currentText(),
            DiskUseContainer->DefaultPathTextField->text(),
            advanced->ListenAddressField->text(),
            advanced->ListenPortField->text(),
            advanced->UseTLSCheckBox->isChecked(),
            advanced->DebuggingCheckBox->isChecked(),
            RelayServersContainer->EnableRelaysCheckBox->isChecked(),
            RelayServersContainer->GetContents(),
            DiscoveryServersContainer->GetContents()};
}

// --- Change check. ---

bool PreferencesWindow::Changes::any() const {
    return deviceName || restartOnWakeup || maxSendKbps || maxRecvKbps || limitBandwidthInLan ||
           minDiskSpaceValue || minDiskSpaceUnit || defaultFolderPath || listenAddress || useTLS ||
           debugging || relaysEnabled || relayServers || discoveryServers || ignoredItems;
}

PreferencesWindow::Changes PreferencesWindow::changes() const {
    const Shown now = shownNow();
    Changes changed;
    changed.deviceName = now.deviceName != mLoaded.deviceName;
    changed.restartOnWakeup = now.restartOnWakeup != mLoaded.restartOnWakeup;
    changed.maxSendKbps = now.upload != mLoaded.upload || now.uploadUnit != mLoaded.uploadUnit;
    changed.maxRecvKbps =
        now.download != mLoaded.download || now.downloadUnit != mLoaded.downloadUnit;
    changed.limitBandwidthInLan = now.limitBandwidthInLan != mLoaded.limitBandwidthInLan;
    // By value: "12.40" is the 12.4 that was loaded.
    changed.minDiskSpaceValue =
        Corvel::NumericValue(now.minDiskSpace) != Corvel::NumericValue(mLoaded.minDiskSpace);
    // No row selected: the stored unit is none of the rows and stays until one is picked.
    changed.minDiskSpaceUnit =
        !now.minDiskSpaceUnit.isEmpty() &&
        now.minDiskSpaceUnit.compare(mLoaded.minDiskSpaceUnit, Qt::CaseInsensitive) != 0;
    // Judged by what would be written, once the user chose or changed the path: choosing
    // the home folder writes "~" also over its stored native path, which stays as it is
    // while the field is left alone.
    changed.defaultFolderPath = (now.defaultFolderPath != mLoaded.defaultFolderPath ||
                                 DiskUseContainer->DefaultPathChosen) &&
                                defaultFolderPathToWrite() != mStoredDefaultFolderPath;
    changed.listenAddress =
        now.listenAddress != mLoaded.listenAddress || now.listenPort != mLoaded.listenPort;
    changed.useTLS = now.useTLS != mLoaded.useTLS;
    changed.debugging = now.debugging != mLoaded.debugging;
    changed.relaysEnabled = now.relaysEnabled != mLoaded.relaysEnabled;
    // Only the server windows change the lists; an edit that put back what was there is none.
    changed.relayServers = this->changed && now.relayServers != mLoaded.relayServers;
    changed.discoveryServers = this->changed && now.discoveryServers != mLoaded.discoveryServers;
    changed.ignoredItems = IgnoredContainer->ItemsWereUnIgnored();
    return changed;
}

bool PreferencesWindow::CheckFieldChanges() const {
    return changes().any();
}

PreferencesWindow::ListenEdit PreferencesWindow::listenEdit() const {
    const QString hostField = AdvancedContainer->ListenAddressField->text();
    const QString portField = AdvancedContainer->ListenPortField->text();
    ListenEdit edit;
    if (hostField != mLoaded.listenAddress) {
        edit.host = hostField;
    }
    if (portField != mLoaded.listenPort) {
        edit.port = portField;
    }
    return edit;
}

PreferencesWindow::HostAndPort PreferencesWindow::ListenEdit::Over(const QString& held) const {
    HostAndPort parts = HostAndPortOf(held);
    if (host) {
        parts.host = *host;
    }
    if (port) {
        parts.port = port;
    }
    return parts;
}

QString PreferencesWindow::defaultFolderPathToWrite() const {
    const QString path = DiskUseContainer->DefaultPathTextField->text();
    return Platform::SamePath(path, HomeFolder()) ? homeFolderAsStored() : path;
}

bool PreferencesWindow::checkChangedFields(const Changes& changed) {
    QString message;
    if (changed.deviceName && !(message = GeneralContainerControl::DeviceNameCheck(
                                    GeneralContainer->DeviceNameField->text()))
                                   .isEmpty()) {
        refuse(GeneralPage, GeneralContainer->DeviceNameField, message);
        return false;
    }
    const struct {
        bool changed;
        QLineEdit* field;
        QString message;
    } numbers[] = {
        {changed.maxSendKbps, BandwidthContainer->MaxUploadField,
         BandwidthContainerControl::kMaxUploadRequiresNumericLS()},
        {changed.maxRecvKbps, BandwidthContainer->MaxDownloadField,
         BandwidthContainerControl::kMaxDownloadRequiresNumericLS()},
        {changed.minDiskSpaceValue, DiskUseContainer->MinDiskSpaceField,
         DiskUseContainerControl::kMinDiskFreeRequiresNumericLS()},
    };
    for (const auto& number : numbers) {
        if (number.changed && !Corvel::NumericValue(number.field->text())) {
            refuse(GeneralPage, number.field, number.message);
            return false;
        }
    }
    if (changed.listenAddress) {
        // Before the first reading the edit waits for the daemon's address; what the user
        // typed is checked against the address the fields showed.
        const auto& gui = Corvel::Configuration::GetInstance()->gui;
        const ListenEdit edit = listenEdit();
        const HostAndPort target = edit.Over(
            gui ? gui->address : JoinListenAddress({mLoaded.listenAddress, mLoaded.listenPort}));
        const auto refuseHost = [&] {
            refuse(AdvancedPage, AdvancedContainer->ListenAddressField,
                   AdvancedContainerControl::HostWarning(target.host));
        };
        // A host the user left alone is kept as the daemon has it (a host name included),
        // but never empty: ":port" listens on every interface.
        const bool hostOk = edit.host ? AdvancedContainerControl::IsListenHost(target.host)
                                      : !target.host.isEmpty();
        if (!hostOk) {
            refuseHost();
            return false;
        }
        // A host held without a port is written alone, as the daemon has it; a port that
        // is there, typed or kept, must be one.
        if (target.port && !Corvel::VerifyPort(*target.port)) {
            refuse(AdvancedPage, AdvancedContainer->ListenPortField,
                   AdvancedContainerControl::kListenPortRequiresValidRangeLS());
            return false;
        }
        // A kept host the daemon holds malformed ("[::1" without its "]") runs into a typed
        // port: the daemon would read another host and port than the window meant.
        const HostAndPort meant{target.port ? hostBeforePort(target.host) : target.host,
                                target.port};
        if (HostAndPortOf(JoinListenAddress(target)) != meant) {
            refuseHost();
            return false;
        }
    }
    return true;
}

void PreferencesWindow::refuse(Page page, QLineEdit* field, const QString& message) {
    showPage(page);
    corvelApp->ShowWarning(message);
    field->setFocus(Qt::OtherFocusReason);
}

// --- Commit. ---

void PreferencesWindow::CommitChanges() {
    commit(changes());
}

void PreferencesWindow::commit(const Changes& changed) {
    Corvel::Configuration* config = Corvel::Configuration::GetInstance();

    // Each change is taken from the window now, as a value the configuration sets again on
    // a reading that comes before the daemon has taken it.
    SectionChanges<Corvel::Gui> gui;
    if (changed.debugging) {
        gui.Set(&Corvel::Gui::debugging, AdvancedContainer->DebuggingCheckBox->isChecked());
    }
    if (changed.listenAddress) {
        // The part the user left alone is taken from the address as the record holds it when
        // the change is applied: a reading may bring a new one of the daemon's.
        gui.Add([edit = listenEdit()](Corvel::Gui& g) {
            g.address = JoinListenAddress(edit.Over(g.address));
        });
    }
    if (changed.useTLS) {
        gui.Set(&Corvel::Gui::useTLS, AdvancedContainer->UseTLSCheckBox->isChecked());
    }
    if (!gui.IsEmpty()) {
        config->EditGui(gui.Take());
    }
    if (changed.deviceName) {
        config->UpdateDeviceName(Corvel::mMyID, GeneralContainer->DeviceNameField->text());
    }
    using Corvel::Options;
    SectionChanges<Options> options;
    if (changed.restartOnWakeup) {
        options.Set(&Options::restartOnWakeup,
                    GeneralContainer->RestartOnWakeCheckBox->isChecked());
    }
    if (changed.minDiskSpaceValue) {
        // A typed fraction is stored whole; an untouched one stays as the daemon has it.
        const double value = std::round(
            Corvel::NumericValue(DiskUseContainer->MinDiskSpaceField->text()).value_or(0));
        options.Add([value](Options& o) { o.minHomeDiskFree.value = value; });
    }
    if (changed.minDiskSpaceUnit) {
        const QString unit = DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->currentText();
        options.Add([unit](Options& o) { o.minHomeDiskFree.unit = unit; });
    }
    if (changed.defaultFolderPath) {
        options.Set(&Options::defaultFolderPath, defaultFolderPathToWrite());
    }
    if (changed.limitBandwidthInLan) {
        options.Set(&Options::limitBandwidthInLan,
                    BandwidthContainer->LimitLanBandwidthCheckBox->isChecked());
    }
    if (changed.maxRecvKbps) {
        options.Set(&Options::maxRecvKbps, BandwidthContainer->maxRecvKbps());
    }
    if (changed.maxSendKbps) {
        options.Set(&Options::maxSendKbps, BandwidthContainer->maxSendKbps());
    }
    if (changed.relaysEnabled) {
        options.Set(&Options::relaysEnabled,
                    RelayServersContainer->EnableRelaysCheckBox->isChecked());
    }
    // A list is merged into the one the section holds when the change is applied, so that
    // a server the daemon added or deleted since the load stays added or deleted.
    const auto mergeList = [&options](QStringList Options::*list, const QStringList& loaded,
                                      const QStringList& shown) {
        options.Add([list, loaded, shown](Options& o) {
            o.*list = MergeServerList(loaded, shown, o.*list);
        });
    };
    if (changed.discoveryServers) {
        mergeList(&Options::globalAnnounceServers, mLoaded.discoveryServers,
                  DiscoveryServersContainer->GetContents());
    }
    if (changed.relayServers) {
        mergeList(&Options::listenAddresses, mLoaded.relayServers,
                  RelayServersContainer->GetContents());
    }
    if (!options.IsEmpty()) {
        config->EditOptions(options.Take());
    }
    if (changed.ignoredItems) {
        IgnoredContainer->UnIgnoreMarked(*config);
    }
    config->PostConfiguration();
    config->ForceNotifyObservers();
}

void RegisterPreferencesWindow(WindowHooks& hooks) {
    hooks.preferences = [] { ShowModal<PreferencesWindow>(QApplication::activeWindow()); };
}
