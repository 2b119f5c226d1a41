#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class ListView;
class PreferencesWindow;
class QCheckBox;
class QFrame;
class QGroupBox;
class QPushButton;

// The two kinds of server the Connections page lists.
enum class ServerKind { Relay, Discovery };

// One server list of the preferences window's Connections page: an "Add Server" button over a
// list of addresses, one per row, whose second column deletes its row. A click in that column
// opens the delete window for the row; a double click opens the edit window for the row of
// the last click (the delete window when that click was in the delete column). The windows
// open over the preferences window that holds the panel and change its lists; nothing is
// opened for a row that no longer exists, nor outside a preferences window.
//
// The panel never reads or writes the configuration: the preferences window fills the list
// and reads it back with GetContents. Every row has one form, whoever writes it: column 0
// the address as text and tip, column 1 no text and the delete help with the address as tip.
class ServersContainerControl : public QWidget {
    Q_OBJECT

public:
    ServerKind Kind() const { return mKind; }
    ListView* ServersListbox() const { return mList; }

    // Appends a row for the address.
    void AppendServer(const QString& address);
    // Puts the address into an existing row; the delete column's text is left as it is.
    void SetServer(int row, const QString& address);
    // Gives the list the focus and selects the row alone.
    void SelectServer(int row);
    // The addresses of the rows, top to bottom, exactly as shown.
    QStringList GetContents() const;

    // The user's gestures, as the list reports them.
    void AddPushButton_Action();
    void ServersListbox_CellClick(int row, int column);
    void ServersListbox_DoubleClick();

    // The cross in the delete column: light on the dark appearance, dark on the light one.
    static QString DeleteGlyphName(bool dark);

    QPushButton* AddPushButton;

protected:
    ServersContainerControl(ServerKind kind, const QString& caption, const QString& header,
                            int height, int top, QWidget* parent);

    QGroupBox* mGroup;

private:
    // Shows the window of the panel's kind for a row that exists, over the preferences window.
    using RowWindow = void (*)(PreferencesWindow* over, int row, const QString& address);
    void openDelete(int row);
    void openEdit(int row);
    void openFor(int row, RowWindow relay, RowWindow discovery);

    ServerKind mKind;
    ListView* mList;
    // The cell of the last click, which a double click acts on.
    int mRow = 0;
    int mColumn = 0;
};

// The relay servers, with the switch that lets the daemon use relays at all.
class RelayServersContainerControl : public ServersContainerControl {
    Q_OBJECT

public:
    explicit RelayServersContainerControl(QWidget* parent = nullptr);

    QGroupBox* RelayServersGroupBox;
    QCheckBox* EnableRelaysCheckBox;
    QFrame* Separator1;
    ListView* RelayServersListbox;
};

// The global discovery servers.
class DiscoveryServersContainerControl : public ServersContainerControl {
    Q_OBJECT

public:
    explicit DiscoveryServersContainerControl(QWidget* parent = nullptr);

    QGroupBox* DiscoveryServersGroupBox;
    ListView* DiscoveryServersListbox;
};
