#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "ui/common/picturetoolbar.h"

#include "ui/preferences/ignoredpage.h"
#include "ui/preferences/preferencespanels.h"
#include "ui/preferences/serverlists.h"

class OKCancelButton;
class QAction;
class QStackedWidget;
namespace Corvel {
class Gui;
class Options;
}  // namespace Corvel
struct WindowHooks;

// The preferences toolbar: checkable items named "GeneralButton" and "IgnoredButton" (push
// style: only the window pushes it), and in the advanced form also "ConnectionsButton" and
// "AdvancedButton". Made with the light pictures; Open gives them their dark pictures in
// either appearance and pushes General.
class PreferencesToolbar2 : public PictureToolbar {
    Q_OBJECT

public:
    explicit PreferencesToolbar2(QWidget* parent = nullptr);

    void Open();

    QAction* GeneralButton;
    QAction* IgnoredButton;
};

class AdvancedPreferencesToolbar : public PreferencesToolbar2 {
    Q_OBJECT

public:
    explicit AdvancedPreferencesToolbar(QWidget* parent = nullptr);

    QAction* ConnectionsButton;
    QAction* AdvancedButton;
};

// The modal window in which the user edits this device's name and the daemon's global
// options. It loads every control from the configuration when it is made; OK checks the
// changed fields, writes only the preferences that changed into the configuration records
// that exist at that moment, posts the configuration and notifies its observers, then
// closes; Cancel closes and writes nothing. The toolbar offers General and Ignored, and with
// App::advancedPrefsAvailable also Connections and Advanced; every page is loaded and saved
// whether its button is offered or not.
//
// What counts as changed is what differs from what the load showed: a field's text, a unit
// row, a check box. A stored value shown rounded (1500 Kbps as 2 Mbps) is therefore not
// rewritten by an OK that did not touch it, and a preference the user left alone keeps
// whatever the configuration holds at the save.
//
// What OK writes is applied again to every reading of the configuration that arrives before
// the daemon has taken the post, so where one value of the configuration is shown in several
// controls, OK writes only the parts the user changed: the host or the port of the listen
// address, the addresses added to or deleted from a server list. A part the daemon changed
// meanwhile stays as the daemon has it.
class PreferencesWindow : public QDialog {
    Q_OBJECT

public:
    explicit PreferencesWindow(QWidget* parent = nullptr);
    ~PreferencesWindow() override;

    // The pages of PreferencesPanel, in its order (not the toolbar's).
    enum Page { GeneralPage = 0, ConnectionsPage = 1, AdvancedPage = 2, IgnoredPage = 3 };

    // Shows the page of the item and pushes it alone. An item of another name leaves the page.
    void ButtonPushed(QAction* item);
    // OK: refuses a changed field that fails its check (its warning, its page, the focus),
    // else commits what changed and closes. Cancel: closes.
    void SavePreferencesButton_Action();
    void SavePreferencesButton_CancelAction();

    // Fills the controls from the configuration; a panel whose record is not there yet keeps
    // its design values, which then count as loaded. Before the first reading the fields
    // that an earlier OK kept for that reading show what it set.
    void LoadConfiguration();
    // Whether any preference differs from what the load showed.
    bool CheckFieldChanges() const;
    // Writes the changed preferences, then posts the configuration and notifies its
    // observers. The caller has checked the changed fields.
    void CommitChanges();

    // A gui address as the daemon holds it, parted into host and port, whatever they hold;
    // the edit writes each back (ListenAddressSplit below gives what the fields show). A host
    // in brackets keeps them and ends at the first "]": "[::1]:8384", and "[::1]" without a
    // port; a text that begins with "[" and has no "]:" there is all host. Unbracketed, one
    // ":" parts host and port, more make a bare IPv6 host, none a host. "127.0.0.1:" has an
    // empty port, which is not none.
    struct HostAndPort {
        QString host;
        std::optional<QString> port;
        bool operator==(const HostAndPort&) const = default;
    };
    static HostAndPort HostAndPortOf(const QString& address);
    // "host:port", with a bare IPv6 host put in brackets; a host without a port alone, so a
    // host changed alone keeps the daemon's form. Joined from its split, an address comes
    // back as it was.
    static QString JoinListenAddress(const HostAndPort& parts);

    // What the two fields show of a gui address: the host when it is an IPv4 address or a
    // bracketed IPv6 address (brackets kept), the port when it is 1 to 65535; each part
    // empty otherwise, both empty for an unbracketed address without a port.
    struct ShownListenAddress {
        QString ip;
        QString port;
    };
    static ShownListenAddress ListenAddressSplit(const QString& address);
    // A stored rate in Kbps as shown: the unit row (0 Kbps, 1 Mbps, 2 Gbps) and the number
    // in that unit, rounded half away from zero.
    struct RateShown {
        int unitRow;
        qint64 number;
    };
    static RateShown RateDisplay(qint64 kbps);
    // A server list as OK writes it over `reading`, the list the configuration holds then,
    // when the window loaded `loaded` and shows `window`: the window's rows in their order,
    // less those the daemon deleted since the load, then the rows the daemon added. An
    // address whose number of rows the user changed keeps the window's number; any other
    // takes the reading's. Merged again over its own result, it gives the same list.
    static QStringList MergeServerList(const QStringList& loaded, const QStringList& window,
                                       const QStringList& reading);
    // The user's home folder in native form, which a stored "~" stands for.
    static QString HomeFolder();

    PreferencesToolbar2* Toolbar;
    OKCancelButton* SavePreferencesButton;
    QStackedWidget* PreferencesPanel;
    GeneralContainerControl* GeneralContainer;
    BandwidthContainerControl* BandwidthContainer;
    DiskUseContainerControl* DiskUseContainer;
    AdvancedContainerControl* AdvancedContainer;
    // The Connections page: the relay servers over the discovery servers.
    QWidget* ConnectionsContainer;
    RelayServersContainerControl* RelayServersContainer;
    DiscoveryServersContainerControl* DiscoveryServersContainer;
    // Its unchecked rows count as a change; OK takes their IDs off the ignore lists.
    IgnoredContainerControl* IgnoredContainer;

    // Set by the server windows when they change a list. A list is written when this is set
    // and its addresses differ from what the load showed.
    bool changed = false;
    ServersContainerControl* ServersContainer(ServerKind kind) const;

private:
    // The state of every control the load fills, as shown.
    struct Shown {
        QString deviceName;
        bool restartOnWakeup = false;
        QString upload;
        int uploadUnit = 0;
        QString download;
        int downloadUnit = 0;
        bool limitBandwidthInLan = false;
        QString minDiskSpace;
        // The stored unit; the selected row's text after reading the controls (empty for none).
        QString minDiskSpaceUnit;
        QString defaultFolderPath;
        QString listenAddress;
        QString listenPort;
        bool useTLS = false;
        bool debugging = false;
        bool relaysEnabled = false;
        QStringList relayServers;
        QStringList discoveryServers;
    };
    // Which preferences differ from what the load showed. Address and port are one.
    struct Changes {
        bool deviceName = false;
        bool restartOnWakeup = false;
        bool maxSendKbps = false;
        bool maxRecvKbps = false;
        bool limitBandwidthInLan = false;
        bool minDiskSpaceValue = false;
        bool minDiskSpaceUnit = false;
        bool defaultFolderPath = false;
        bool listenAddress = false;
        bool useTLS = false;
        bool debugging = false;
        bool relaysEnabled = false;
        bool relayServers = false;
        bool discoveryServers = false;
        bool ignoredItems = false;
        bool any() const;
    };
    // The parts of the listen address the user typed: each field that differs from what the
    // load showed.
    struct ListenEdit {
        std::optional<QString> host;
        std::optional<QString> port;
        // The address they write over `held`, the address the gui record holds: the parts
        // the user left alone stay as `held` has them (a stored host name survives a new
        // port, a host held without a port stays without one).
        HostAndPort Over(const QString& held) const;
    };

    Shown shownNow() const;
    // Sets the records' fields that the window shows to what it shows.
    void putShown(Corvel::Options& options, Corvel::Gui& gui) const;
    Changes changes() const;
    ListenEdit listenEdit() const;
    // The default folder path as the commit writes it: the home folder as "~".
    QString defaultFolderPathToWrite() const;
    // False after refusing the first changed field that fails its check.
    bool checkChangedFields(const Changes& changed);
    void commit(const Changes& changed);
    void refuse(Page page, QLineEdit* field, const QString& message);
    void showPage(Page page);

    Shown mLoaded;
    // The options' default folder path as the load found it, "~" included.
    QString mStoredDefaultFolderPath;
};

// Puts the preferences window into the window hooks: a new window, modal over the active
// one, deleted when it has closed. The program calls it once at start.
void RegisterPreferencesWindow(WindowHooks& hooks);
