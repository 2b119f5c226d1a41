#pragma once

#include <QDialog>
#include <QString>

#include "ui/preferences/serverlists.h"

class OKCancelButton;
class PreferencesWindow;
class QLabel;
class QLineEdit;

// The small windows that change a server list of the preferences window they open over
// (their parent): they change only its list and mark it changed; the configuration hears of
// it when the user presses OK in the preferences window. Fixed-size dialogs without a close
// button, left through their two buttons (Return the action, Escape cancel); the caller
// shows them with exec() and passes a row that exists.

// Asks whether to remove one row; "Delete" removes row index, whatever it holds by then.
class DeleteServerWindow : public QDialog {
    Q_OBJECT

public:
    const int index;
    const QString original;

    QLabel* StatusCanvas;
    QLabel* DeleteLabel;
    OKCancelButton* DeleteButton;

    void DeleteButton_Action();
    void DeleteButton_CancelAction();

protected:
    DeleteServerWindow(ServerKind kind, int index, const QString& original,
                       PreferencesWindow* parent);

private:
    ServerKind mKind;
    PreferencesWindow* mPreferences;
};

class DeleteRelayWindow final : public DeleteServerWindow {
    Q_OBJECT

public:
    DeleteRelayWindow(int index, const QString& original, PreferencesWindow* parent);
};

class DeleteDiscoveryWindow final : public DeleteServerWindow {
    Q_OBJECT

public:
    DeleteDiscoveryWindow(int index, const QString& original, PreferencesWindow* parent);
};

// Takes an address for the list: an add window appends a row, an edit window replaces the
// address of row index. The typed text is taken exactly as typed; one the kind's check
// refuses draws a warning and keeps the window open. An edit that leaves the text as it was
// closes without touching the list.
class ServerAddressWindow : public QDialog {
    Q_OBJECT

public:
    // The row an edit window changes and the address it held; -1 and empty when adding.
    const int index;
    const QString original;

    QLabel* AddressLabel;
    QLineEdit* AddressTextField;
    OKCancelButton* AddressButton;

    // Whether the text differs from the address the row held (an edit window).
    bool ChangesMade() const;
    void AddressButton_Action();
    void AddressButton_CancelAction();

    // The example shown in the empty field: the form of an address of the kind.
    static QString CueText(ServerKind kind);

protected:
    ServerAddressWindow(ServerKind kind, bool edit, int index, const QString& original,
                        PreferencesWindow* parent);

private:
    ServerKind mKind;
    bool mEdit;
    PreferencesWindow* mPreferences;
};

class AddRelayWindow final : public ServerAddressWindow {
    Q_OBJECT

public:
    explicit AddRelayWindow(PreferencesWindow* parent);
};

class AddDiscoveryWindow final : public ServerAddressWindow {
    Q_OBJECT

public:
    explicit AddDiscoveryWindow(PreferencesWindow* parent);
};

class EditRelayWindow final : public ServerAddressWindow {
    Q_OBJECT

public:
    EditRelayWindow(int index, const QString& original, PreferencesWindow* parent);
};

class EditDiscoveryWindow final : public ServerAddressWindow {
    Q_OBJECT

public:
    EditDiscoveryWindow(int index, const QString& original, PreferencesWindow* parent);
};
