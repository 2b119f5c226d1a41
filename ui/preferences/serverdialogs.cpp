/*
 * Builds the delete, add and edit windows for the relay and discovery lists of the preferences
 * window. Each window holds the preferences window as its parent and reaches the list through
 * ServersContainer(kind) only when a button is pressed. It therefore changes only that panel's
 * rows and the preferences window's changed flag; the configuration is never touched here. The
 * per-kind subclasses only set an object name, while the two bases take titles, checks and names
 * from the kind and the edit flag. The delete and edit actions check again that their row is still
 * in the list, and then accept.
 */
#include "ui/preferences/serverdialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "config/options.h"
#include "core/app.h"
#include "core/extensions.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "ui/common/alerticons.h"
#include "ui/common/listview.h"
#include "ui/common/okcancelbutton.h"
#include "ui/preferences/preferenceswindow.h"

namespace {

// Every window has the same fixed size, and the button pair sits at its lower right: 187 + 212 =
// 399 of the 400 pixels across, 75 + 54 = 129 of the 130 down.
constexpr QSize kWindowSize(400, 130);
constexpr QRect kButtonsPlace(187, 75, 212, 54);
// CustomizeWindowHint with WindowTitleHint alone gives a title bar with no close button, so the
// only way out is the pair of buttons.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// "Relay" or "Discovery", as the titles and labels name the kind.
QString kindName(ServerKind kind) {
    return kind == ServerKind::Relay ? QStringLiteral("Relay") : QStringLiteral("Discovery");
}

// The host of a server's address; the text itself when it is a bare host.
QString hostOf(const QString& address) {
    // QUrl finds no host in a text with no authority part, such as a bare host name, so that text
    // is returned as it stands.
    const QString host = QUrl(address).host();
    return host.isEmpty() ? address : host;
}

// Shared by both bases, so every server window is modal and cannot be resized.
void setUpWindow(QDialog* window, const QString& title) {
    window->setWindowTitle(title);
    window->setModal(true);
    window->setFixedSize(kWindowSize);
}

// The pair is made a child of the window, so it is deleted with the window; only the action text
// differs between windows.
OKCancelButton* makeButtons(const QString& actionText, QDialog* window) {
    auto* buttons = new OKCancelButton(window);
    buttons->setGeometry(kButtonsPlace);
    buttons->SetActionButtonText(actionText);
    buttons->SetCancelButtonText(Corvel::kCancelLS());
    return buttons;
}

}  // namespace

// --- Delete. ---

DeleteServerWindow::DeleteServerWindow(ServerKind kind, int index, const QString& original,
                                       PreferencesWindow* parent)
    : QDialog(parent, kDialogFlags),
      index(index),
      original(original),
      StatusCanvas(new QLabel(this)),
      DeleteLabel(new QLabel(this)),
      DeleteButton(makeButtons(QStringLiteral("Delete"), this)),
      mKind(kind),
      mPreferences(parent) {
    // The window title is also the start of the question: "Delete Relay Server" becomes "Delete
    // Relay Server:", a line break, the address and "?".
    const QString prefix = QStringLiteral("Delete %1 Server").arg(kindName(kind));
    setUpWindow(this, prefix);

    StatusCanvas->setObjectName(QStringLiteral("StatusCanvas"));
    StatusCanvas->setGeometry(20, 20, 64, 64);
    StatusCanvas->setFocusPolicy(Qt::NoFocus);
    StatusCanvas->setAttribute(Qt::WA_TranslucentBackground);
    // The same stop sign in either appearance.
    StatusCanvas->setPixmap(AlertIconPicture(QStringLiteral("stop64dk")));
    StatusCanvas->setProperty("pictureName", QStringLiteral("stop64dk"));

    DeleteLabel->setObjectName(QStringLiteral("DeleteLabel"));
    DeleteLabel->setGeometry(96, 20, 284, 53);
    // Plain text, so an address is shown exactly as written and is never read as markup.
    DeleteLabel->setTextFormat(Qt::PlainText);
    DeleteLabel->setWordWrap(true);
    DeleteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DeleteLabel->setText(prefix + u':' + Corvel::CR() + original + u'?');

    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    connect(DeleteButton, &OKCancelButton::Action, this, &DeleteServerWindow::DeleteButton_Action);
    connect(DeleteButton, &OKCancelButton::CancelAction, this,
            &DeleteServerWindow::DeleteButton_CancelAction);
}

void DeleteServerWindow::DeleteButton_Action() {
    ListView* list = mPreferences->ServersContainer(mKind)->ServersListbox();
    // Checked rather than trusted: a row that is gone leaves the list alone.
    if (index >= 0 && index <= list->LastRowIndex()) {
        list->RemoveRowAt(index);
        // The flag is set only when a row was really removed; accept() below closes the window in
        // both cases.
        mPreferences->changed = true;
    }
    accept();
}

// Closes the window with the list and the changed flag left as they were.
void DeleteServerWindow::DeleteButton_CancelAction() {
    reject();
}

// The subclasses only name the window; the base does all the work.
DeleteRelayWindow::DeleteRelayWindow(int index, const QString& original, PreferencesWindow* parent)
    : DeleteServerWindow(ServerKind::Relay, index, original, parent) {
    setObjectName(QStringLiteral("DeleteRelayWindow"));
}

DeleteDiscoveryWindow::DeleteDiscoveryWindow(int index, const QString& original,
                                             PreferencesWindow* parent)
    : DeleteServerWindow(ServerKind::Discovery, index, original, parent) {
    setObjectName(QStringLiteral("DeleteDiscoveryWindow"));
}

// --- Add and edit. ---

ServerAddressWindow::ServerAddressWindow(ServerKind kind, bool edit, int index,
                                         const QString& original, PreferencesWindow* parent)
    : QDialog(parent, kDialogFlags),
      index(index),
      original(original),
      AddressLabel(new QLabel(this)),
      AddressTextField(new QLineEdit(original, this)),
      AddressButton(makeButtons(edit ? Corvel::kSaveLS() : Corvel::kAddLS(), this)),
      mKind(kind),
      mEdit(edit),
      mPreferences(parent) {
    // With edit and Discovery, the title is "Edit Discovery Server" and the name prefix is
    // "EditDiscovery", with no space, which gives "EditDiscoveryLabel" and
    // "EditDiscoveryTextField".
    const QString action = edit ? QStringLiteral("Edit") : QStringLiteral("Add");
    const QString title = QStringLiteral("%1 %2 Server").arg(action, kindName(kind));
    setUpWindow(this, title);
    const QString prefix = action + kindName(kind);

    AddressLabel->setObjectName(prefix + QStringLiteral("Label"));
    AddressLabel->setGeometry(20, 20, 360, 20);
    AddressLabel->setTextFormat(Qt::PlainText);
    AddressLabel->setText(title + u':');

    // The field was created holding `original`, so an edit window opens with the row's current
    // address and ChangesMade compares against that text.
    AddressTextField->setObjectName(prefix + QStringLiteral("TextField"));
    AddressTextField->setGeometry(20, 48, 360, 22);
    AddressTextField->setPlaceholderText(CueText(kind));

    // The add discovery window's pair has the short name of the first of its kind.
    AddressButton->setObjectName(edit
                                     ? prefix + QStringLiteral("Button")
                                     : (kind == ServerKind::Relay ? QStringLiteral("AddRelayButton")
                                                                  : QStringLiteral("AddButton")));
    connect(AddressButton, &OKCancelButton::Action, this,
            &ServerAddressWindow::AddressButton_Action);
    connect(AddressButton, &OKCancelButton::CancelAction, this,
            &ServerAddressWindow::AddressButton_CancelAction);

    // Tab goes from the left button to the right one, and from the right one back to the field.
    setTabOrder(AddressButton->LeftButton(), AddressButton->RightButton());
    setTabOrder(AddressButton->RightButton(), AddressTextField);
    // The user comes to type.
    AddressTextField->setFocus(Qt::OtherFocusReason);
}

QString ServerAddressWindow::CueText(ServerKind kind) {
    // Eight groups of seven X joined by hyphens, built once: 56 letters and 7 hyphens.
    static const QString deviceIdPattern = QStringList(8, QStringLiteral("XXXXXXX")).join(u'-');
    if (kind == ServerKind::Relay) {
        // Only the host is taken from the default addresses; the scheme, the port and the id
        // pattern are fixed text.
        return QStringLiteral("relay://") + hostOf(Corvel::Options::DefaultRelayAddress()) +
               QStringLiteral(":21027/?id=") + deviceIdPattern;
    }
    return QStringLiteral("https://") + hostOf(Corvel::Options::DefaultAnnounceServer()) +
           QStringLiteral(":443/?id=") + deviceIdPattern;
}

// An exact comparison, so adding only a space counts as a change.
bool ServerAddressWindow::ChangesMade() const {
    return AddressTextField->text() != original;
}

void ServerAddressWindow::AddressButton_Action() {
    const QString address = AddressTextField->text();
    const bool relay = mKind == ServerKind::Relay;
    // The text is checked exactly as typed, with no trimming. A refused address keeps the window
    // open with the focus back in the field.
    if (!(relay ? Corvel::VerifyRelayAddress(address) : Corvel::VerifyDiscoveryAddress(address))) {
        corvelApp->ShowWarning(relay ? Corvel::kValidRelayAddressRequiredLS()
                                     : Corvel::kValidDiscoveryAddressRequiredLS());
        AddressTextField->setFocus(Qt::OtherFocusReason);
        return;
    }
    ServersContainerControl* panel = mPreferences->ServersContainer(mKind);
    if (!mEdit) {
        panel->AppendServer(address);
        // AppendServer adds the row at the end, so the last row is the new one.
        panel->SelectServer(panel->ServersListbox()->LastRowIndex());
        mPreferences->changed = true;
    } else if (ChangesMade() && index >= 0 && index <= panel->ServersListbox()->LastRowIndex()) {
        panel->SetServer(index, address);
        panel->SelectServer(index);
        mPreferences->changed = true;
    }
    accept();
}

void ServerAddressWindow::AddressButton_CancelAction() {
    reject();
}

// Add windows pass -1 and an empty original; the add path never reads either one.
AddRelayWindow::AddRelayWindow(PreferencesWindow* parent)
    : ServerAddressWindow(ServerKind::Relay, false, -1, {}, parent) {
    setObjectName(QStringLiteral("AddRelayWindow"));
}

AddDiscoveryWindow::AddDiscoveryWindow(PreferencesWindow* parent)
    : ServerAddressWindow(ServerKind::Discovery, false, -1, {}, parent) {
    setObjectName(QStringLiteral("AddDiscoveryWindow"));
}

EditRelayWindow::EditRelayWindow(int index, const QString& original, PreferencesWindow* parent)
    : ServerAddressWindow(ServerKind::Relay, true, index, original, parent) {
    setObjectName(QStringLiteral("EditRelayWindow"));
}

EditDiscoveryWindow::EditDiscoveryWindow(int index, const QString& original,
                                         PreferencesWindow* parent)
    : ServerAddressWindow(ServerKind::Discovery, true, index, original, parent) {
    setObjectName(QStringLiteral("EditDiscoveryWindow"));
}
