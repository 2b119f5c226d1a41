/*
 * Drives the preferences window's relay and discovery server lists through Qt Test and checks
 * rows, tooltips, painting, dialogs and what OK posts to the daemon fixture. initTestCase builds
 * one stored configuration with both lists and relays enabled. init feeds that configuration to
 * the daemon before every test, and cleanup undoes the palette, observer and recorder changes a
 * test may leave behind. Data-driven rows carry an Edit, applied to an open window through the
 * add, edit and delete windows, and an OptionsChange, applied to a copy of the configuration to
 * form the expected post. MergeServerList is also tested directly, outside any window.
 */
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QtTest>
#include <functional>

#include "config/configuration.h"
#include "config/options.h"
#include "core/extensions.h"
#include "core/texts.h"
#include "tests/support/darkpalette.h"
#include "tests/support/dialogtesting.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/listview.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/rowtint.h"
#include "ui/preferences/preferencespictures.h"
#include "ui/preferences/preferenceswindow.h"
#include "ui/preferences/serverdialogs.h"

using namespace DialogsFixture;
using TestSupport::ModalAnswer;
using TestSupport::RecordingPresenter;

// A change made in the open window, and what it must change in the posted options.
using Edit = std::function<void(PreferencesWindow&)>;
using OptionsChange = std::function<void(QJsonObject&)>;
// QTest::addColumn and QFETCH can only hold types registered as metatypes, so the two
// std::function aliases and ServerKind are declared here.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(OptionsChange)
Q_DECLARE_METATYPE(ServerKind)

namespace {

// The service's own relay is among them, as the client adds it to a configuration without it.
const QStringList kRelays{QStringLiteral("default"), QStringLiteral("relay://10.0.0.7:22067"),
                          QStringLiteral("tcp://<b>bold</b>:22067"),
                          Corvel::Options::DefaultRelayAddress()};
// Tests pick entries by index, so the order matters: deleting row 1 here leaves only the https
// address, and editing row 0 touches it.
const QStringList kDiscovery{QStringLiteral("https://disco.example:8443/"),
                             QStringLiteral("default")};

// Returns the help text that rowsFor puts ahead of the address in the delete column's tooltip.
QString deleteHelp(ServerKind kind) {
    return kind == ServerKind::Relay ? Corvel::kDeleteRelayServerHelpLS()
                                     : Corvel::kDeleteDiscoveryServerHelpLS();
}

// Each row as "address | tip of column 0 | text of column 1 | tip of column 1".
QStringList rows(const ListView* list) {
    // Each row becomes one joined string, so one QCOMPARE of two lists shows which row and which
    // field differ.
    QStringList shown;
    // The bound is inclusive: LastRowIndex is a row index, not a count.
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        const auto* address = list->item(row, 0);
        const auto* remove = list->item(row, 1);
        shown << QStringList{address->text(), address->toolTip(), remove->text(), remove->toolTip()}
                     .join(QStringLiteral(" | "));
    }
    return shown;
}

// The rows as the load and the server windows write them.
QStringList rowsFor(ServerKind kind, const QStringList& addresses) {
    QStringList shown;
    for (const QString& address : addresses) {
        // Expected row: the address as its text, its plain tooltip, an empty delete cell (the
        // cross is painted, not written) and a tooltip of help text, two spaces and the address.
        // Both tooltips go through PlainTooltip, which is why loadsTheLists finds the markup
        // address escaped.
        shown << QStringList{address, Extensions::PlainTooltip(address), QString(),
                             Extensions::PlainTooltip(deleteHelp(kind) + QStringLiteral("  ") +
                                                      address)}
                     .join(QStringLiteral(" | "));
    }
    return shown;
}

// Shortcut for the container of either kind, so data-driven tests need no branch on the kind.
ServersContainerControl* panel(const PreferencesWindow& window, ServerKind kind) {
    return window.ServersContainer(kind);
}

QPoint cellCentre(const ListView* list, int row, int column) {
    // visualRect returns viewport coordinates, so the point can be used directly as a mouse
    // position on list->viewport().
    return list->visualRect(list->model()->index(row, column)).center();
}

// The closure captures the key pointer by value, so it must outlive the closure; every caller
// passes a string literal.
OptionsChange setOption(const char* key, const QJsonValue& value) {
    return [=](QJsonObject& doc) {
        // QJsonObject::value returns a copy, so the options object is copied out, changed and
        // written back. A document without "options" yields an empty object and gains one.
        QJsonObject options = doc.value(QStringLiteral("options")).toObject();
        options.insert(QLatin1String(key), value);
        doc.insert(QStringLiteral("options"), options);
    };
}

QJsonArray array(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

// An address window of the kind over the window: adding, or editing the row.
std::unique_ptr<ServerAddressWindow> addressWindow(ServerKind kind, bool edit, int row,
                                                   PreferencesWindow& window) {
    // Editing reads the address at that row from the container. QList::value gives an empty string
    // for a row out of range, and Add windows get -1 and an empty address.
    const QString address = edit ? panel(window, kind)->GetContents().value(row) : QString();
    if (kind == ServerKind::Relay) {
        // The two branches of the conditional have different unique_ptr types, so one is built
        // explicitly as the base pointer to give the expression a common type.
        return edit ? std::unique_ptr<ServerAddressWindow>(
                          std::make_unique<EditRelayWindow>(row, address, &window))
                    : std::make_unique<AddRelayWindow>(&window);
    }
    return edit ? std::unique_ptr<ServerAddressWindow>(
                      std::make_unique<EditDiscoveryWindow>(row, address, &window))
                : std::make_unique<AddDiscoveryWindow>(&window);
}

// Adds the address with the Add window of its kind.
Edit addServer(ServerKind kind, const QString& address) {
    // kind and address are captured by value, so the Edit can still run after the data function
    // that built it has returned.
    return [=](PreferencesWindow& w) {
        // The window is never shown. It is destroyed when the closure returns, after its accepting
        // button has run.
        const auto dialog = addressWindow(kind, false, -1, w);
        dialog->AddressTextField->setText(address);
        // LeftButton is the accepting button (Add or Save, as the tests below show), and
        // RightButton cancels.
        dialog->AddressButton->LeftButton()->click();
    };
}

// Deletes the row with the Delete window of its kind.
Edit deleteServer(ServerKind kind, int row) {
    return [=](PreferencesWindow& w) {
        std::unique_ptr<DeleteServerWindow> dialog;
        if (kind == ServerKind::Relay) {
            // The address is passed empty. These edits are judged only by the lists that result,
            // not by the window's label.
            dialog = std::make_unique<DeleteRelayWindow>(row, QString(), &w);
        } else {
            dialog = std::make_unique<DeleteDiscoveryWindow>(row, QString(), &w);
        }
        // Delete is clicked without showing the window.
        dialog->DeleteButton->LeftButton()->click();
    };
}

}  // namespace

class ServerListsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The options are applied to the standard document one key at a time, then the result is
        // kept so that every init can feed the same starting point to the daemon.
        QJsonObject doc = standardDocument(mDaemon.folderRoot.path());
        setOption("listenAddresses", array(kRelays))(doc);
        setOption("globalAnnounceServers", array(kDiscovery))(doc);
        setOption("relaysEnabled", true)(doc);
        mStored = doc;
    }

    void init() {
        // Set before every test, as init runs ahead of each test function.
        corvelApp->advancedPrefsAvailable = true;
        // Rereading the stored document gives each test the same configuration, whatever an
        // earlier test posted.
        QVERIFY(mDaemon.read(mStored));
    }

    void cleanup() {
        // paintsBandsAndGlyphs switches to the dark palette. Without this reset, the dark mode it
        // turns on would carry into later tests.
        QApplication::setPalette(QPalette());
        // okWritesWhatChanged registers the recorder. Removing it and clearing what it received
        // lets the next test count notifications from zero.
        config()->RemoveObserver(&mRecorder);
        mRecorder.received.clear();
    }

    // Both lists in the stored order, each row with its two tips; the address, markup
    // included, shown as typed and escaped once.
    void loadsTheLists() {
        // Building the window loads both lists from the configuration; it does not need to be
        // shown for these checks.
        PreferencesWindow window;
        auto* relays = window.RelayServersContainer;
        auto* discovery = window.DiscoveryServersContainer;
        QCOMPARE(rows(relays->RelayServersListbox), rowsFor(ServerKind::Relay, kRelays));
        QCOMPARE(rows(discovery->DiscoveryServersListbox),
                 rowsFor(ServerKind::Discovery, kDiscovery));
        // Row 2 holds the address with markup. Its tooltip must hold the escaped tags, and "&amp;"
        // would appear only if the text were escaped twice.
        QVERIFY(relays->RelayServersListbox->item(2, 0)->toolTip().contains(u"&lt;b&gt;"));
        QVERIFY(!relays->RelayServersListbox->item(2, 0)->toolTip().contains(u"&amp;"));
        QCOMPARE(relays->GetContents(), kRelays);
        QCOMPARE(discovery->GetContents(), kDiscovery);
        QVERIFY(relays->EnableRelaysCheckBox->isChecked());
        QCOMPARE(relays->RelayServersListbox->horizontalHeaderItem(0)->text(),
                 QStringLiteral("Relay "));
        QCOMPARE(discovery->DiscoveryServersListbox->horizontalHeaderItem(0)->text(),
                 QStringLiteral("Discovery"));
        // Loading alone must neither set the flag nor count as a field change.
        QVERIFY(!window.changed);
        QVERIFY(!window.CheckFieldChanges());
    }

    // The bands follow the row (light: even rows, dark: odd rows); the cross is painted in
    // the delete column of each row that exists, and nothing below the last row.
    void paintsBandsAndGlyphs_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("glyph");
        // Each appearance pairs with the glyph name that DeleteGlyphName must return for it.
        QTest::newRow("light") << false << "timesdk";
        QTest::newRow("dark") << true << "timeslt";
    }

    void paintsBandsAndGlyphs() {
        QFETCH(bool, dark);
        QFETCH(QString, glyph);
        if (dark) {
            QApplication::setPalette(TestSupport::DarkPalette());
        }
        // Setting the palette must be enough to switch the app's dark mode, which decides the band
        // colour and the glyph below.
        QCOMPARE(corvelApp->InDarkMode, dark);
        QCOMPARE(ServersContainerControl::DeleteGlyphName(dark), glyph);
        PreferencesWindow window;
        // Going through the toolbar action brings up the Connections page, so the list is on
        // screen to be painted.
        window.ButtonPushed(window.findChild<QAction*>(QStringLiteral("ConnectionsButton")));
        showActive(window);
        ListView* list = window.DiscoveryServersContainer->DiscoveryServersListbox;
        // A selected row would be painted in the selection colour instead of its band, so the
        // selection is cleared before grabbing.
        list->clearSelection();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = list->viewport()->grab().toImage();
        // The grab is in device pixels and the points are logical, so they are scaled: at a ratio
        // of 2, point (10, 5) is read at (20, 10).
        const qreal ratio = image.devicePixelRatio();
        const auto at = [&](QPoint point) { return image.pixelColor(point * ratio).name(); };
        // Light bands row 0 and dark bands row 1, so RowTint is asked for that row's colour in
        // that appearance.
        const QString band = RowTint(dark ? 1 : 0, dark).name();
        const int banded = dark ? 1 : 0;
        for (int row = 0; row <= 1; ++row) {
            const QRect address = list->visualRect(list->model()->index(row, 0));
            // Three pixels inside the right edge of the address cell, clear of the text at its
            // left, so the point shows only the row's background.
            const QPoint plain(address.right() - 3, address.center().y());
            // The point has the band colour exactly when the row is the banded one.
            QCOMPARE(at(plain) == band, row == banded);
            // Twelve points, 15 left of the column's centre: its middle is drawn, its corner
            // shows the cell's background.
            const QRect remove = list->visualRect(list->model()->index(row, 1));
            // For a delete cell 40 wide and 24 high at (L, T), this gives the corner (L + 14 - 15,
            // T + 6). Offset (6, 6) is then the glyph's middle, and offset (-2, 6) is two pixels
            // left of its box.
            const QPoint corner(remove.left() + (remove.width() - 12) / 2 - 15,
                                remove.top() + (remove.height() - 12) / 2);
            // A middle that differs from the background beside it shows that the glyph was drawn
            // in this row.
            QVERIFY(at(corner + QPoint(6, 6)) != at(corner + QPoint(-2, 6)));
            QCOMPARE(at(corner + QPoint(-2, 6)) == band, row == banded);
        }
        // Below the last row (an even one, banded in the light appearance if it were
        // painted): the list's plain background, no glyph.
        const QRect below = list->visualRect(list->model()->index(1, 1)).translated(0, 20);
        const QPoint belowCorner(below.left() + (below.width() - 12) / 2 - 15, below.top() + 4);
        // The probe must still fall inside the viewport, or the grab would not cover it.
        QVERIFY(belowCorner.y() + 6 < list->viewport()->height());
        const QString base = list->viewport()->palette().color(QPalette::Base).name();
        // Both at the glyph's place and near the left edge, the empty area shows the Base colour:
        // no band and no glyph below the last row.
        QCOMPARE(at(belowCorner + QPoint(6, 6)), base);
        QCOMPARE(at(QPoint(10, below.top() + 4)), base);
        // The glyph named for this appearance must load as a picture.
        QVERIFY(!PreferencesPicture(glyph).isNull());
    }

    // A click in the delete column asks about that row at once; Delete removes it alone,
    // Cancel keeps it. A click on the address opens nothing.
    void clicksOpenTheDeleteWindow_data() {
        QTest::addColumn<ServerKind>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("middle relay, Delete")
            << ServerKind::Relay << 1 << 1 << true << "DeleteRelayWindow"
            << QStringList{kRelays.at(0), kRelays.at(2), kRelays.at(3)};
        QTest::newRow("discovery, Cancel")
            << ServerKind::Discovery << 0 << 1 << false << "DeleteDiscoveryWindow" << kDiscovery;
        QTest::newRow("last discovery, Delete") << ServerKind::Discovery << 1 << 1 << true
                                                << "DeleteDiscoveryWindow" << kDiscovery.mid(0, 1);
        // The address column opens nothing, so the list stays whole and the flag stays clear even
        // though remove is true.
        QTest::newRow("address column") << ServerKind::Relay << 1 << 0 << true << "" << kRelays;
    }

    void clicksOpenTheDeleteWindow() {
        QFETCH(ServerKind, kind);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, remove);
        QFETCH(QString, opened);
        QFETCH(QStringList, after);
        PreferencesWindow window;
        window.PreferencesPanel->setCurrentIndex(PreferencesWindow::ConnectionsPage);
        showActive(window);
        // Both kinds are reached through ServersListbox, so one test body serves either list.
        ListView* list = panel(window, kind)->ServersListbox();
        // Read before the click, because a deletion would remove it from the list before the label
        // is checked.
        const QString address = list->CellText(row, 0);
        QString seen;
        // The answer checks the modal window that the click opens, records its object name, then
        // clicks Delete or Cancel. If no window opens, seen stays empty.
        ModalAnswer answer([&](QDialog* dialog) {
            auto* asking = qobject_cast<DeleteServerWindow*>(dialog);
            QVERIFY(asking);
            seen = dialog->objectName();
            QCOMPARE(asking->index, row);
            const QString name =
                kind == ServerKind::Relay ? QStringLiteral("Relay") : QStringLiteral("Discovery");
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete %1 Server").arg(name));
            QCOMPARE(asking->DeleteLabel->text(),
                     QStringLiteral("Delete %1 Server:").arg(name) + Corvel::CR() + address + u'?');
            QCOMPARE(asking->StatusCanvas->property("pictureName").toString(),
                     QStringLiteral("stop64dk"));
            QCOMPARE(asking->DeleteButton->LeftButton()->text(), QStringLiteral("Delete"));
            // A fixed size and no close button, so Delete and Cancel are the only ways out.
            QCOMPARE(dialog->size(), QSize(400, 130));
            QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
            (remove ? asking->DeleteButton->LeftButton() : asking->DeleteButton->RightButton())
                ->click();
        });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(list, row, column));
        // Lets the events that follow the modal window run before the list is checked.
        QCoreApplication::processEvents();
        QCOMPARE(seen, opened);
        // The cut delete column stays cut: the list does not scroll sideways to show it.
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
        QCOMPARE(panel(window, kind)->GetContents(), after);
        QCOMPARE(rows(list), rowsFor(kind, after));
        // The flag is set only when a window opened and Delete was chosen; Cancel and the address
        // column leave it clear.
        QCOMPARE(window.changed, remove && !opened.isEmpty());
    }

    // A double click edits the row of the last click; a row gone since opens nothing.
    void doubleClickEditsTheRow() {
        PreferencesWindow window;
        window.PreferencesPanel->setCurrentIndex(PreferencesWindow::ConnectionsPage);
        showActive(window);
        ServersContainerControl* relays = window.RelayServersContainer;
        // Row 1 is edited throughout, which is the relay address at kRelays index 1.
        ListView* list = relays->ServersListbox();
        const QString edited = QStringLiteral("quic://10.0.0.8:22067");
        ModalAnswer answer([&](QDialog* dialog) {
            auto* editing = qobject_cast<EditRelayWindow*>(dialog);
            QVERIFY(editing);
            QCOMPARE(editing->index, 1);
            QCOMPARE(editing->original, kRelays.at(1));
            QCOMPARE(editing->AddressTextField->text(), kRelays.at(1));
            QCOMPARE(editing->AddressTextField->objectName(), QStringLiteral("EditRelayTextField"));
            QCOMPARE(editing->AddressLabel->text(), QStringLiteral("Edit Relay Server:"));
            QCOMPARE(editing->windowTitle(), QStringLiteral("Edit Relay Server"));
            QCOMPARE(editing->AddressButton->LeftButton()->text(), QStringLiteral("Save"));
            editing->AddressTextField->setText(edited);
            editing->AddressButton->LeftButton()->click();
        });
        // The single click records row 1 as the last clicked row, and the double click that
        // follows edits that row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(list, 1, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cellCentre(list, 1, 0));
        // Waits until the edit window has been opened and answered, since that may happen after
        // the click returns.
        QTRY_VERIFY(answer.answered());
        QCoreApplication::processEvents();
        const QStringList after{kRelays.at(0), edited, kRelays.at(2), kRelays.at(3)};
        QCOMPARE(rows(list), rowsFor(ServerKind::Relay, after));
        // The edited row stays selected after Save.
        QCOMPARE(list->SelectedRow(), 1);
        QVERIFY(window.changed);

        // The last click was on row 1; with the list down to one row, nothing opens.
        while (list->rowCount() > 1) {
            list->RemoveRowAt(1);
        }
        // Rejects any window that might open. answered() stays false only if none opens.
        ModalAnswer none([](QDialog* dialog) { dialog->reject(); });
        // Calls the handlers directly: a double click on the vanished row, then a click on row 5
        // of the delete column, which does not exist either. Neither may open a window.
        relays->ServersListbox_DoubleClick();
        relays->ServersListbox_CellClick(5, 1);
        QCoreApplication::processEvents();
        QVERIFY(!none.answered());
    }

    // Each address window checks the text exactly as typed with its kind's rule: a refusal
    // warns and keeps the window open with the list untouched; an accepted text is stored
    // as typed.
    void addressWindowsCheckTheText_data() {
        QTest::addColumn<ServerKind>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Each text carries its verdict for the relay rule and for the discovery rule. Case
        // matters, so "Default" is refused. A leading space is refused but a trailing one is
        // accepted.
        const struct {
            const char* text;
            bool relay;
            bool discovery;
        } cases[] = {
            {"default", true, true},
            {"", false, false},
            {" tcp://10.0.0.9:22000", false, false},
            {"tcp://10.0.0.9:22000 ", true, true},
            {"tcp://", true, true},
            {"quic://10.0.0.9:22000", true, true},
            {"dynamic+https://relays.example/endpoint", true, true},
            {"tcp4://10.0.0.9:22000", true, true},
            {"tcp6://[::1]:22000", true, true},
            {"relay://", true, false},
            {"relay://10.0.0.9:22067/?id=abc", true, false},
            {"http://disco.example", false, true},
            {"https://", false, true},
            {"Default", false, false},
            {"disco.example", false, false},
        };
        // Every text is expanded for both kinds and both windows, giving four rows per text. The
        // row name, such as: add relay "default", must be unique, which the kind, the window and
        // the text together make it.
        for (const auto& entry : cases) {
            for (const ServerKind kind : {ServerKind::Relay, ServerKind::Discovery}) {
                for (const bool edit : {false, true}) {
                    const QString name =
                        QStringLiteral("%1 %2 \"%3\"")
                            .arg(edit ? u"edit" : u"add",
                                 kind == ServerKind::Relay ? u"relay" : u"discovery",
                                 QLatin1String(entry.text));
                    QTest::newRow(qPrintable(name))
                        << kind << edit << QString::fromLatin1(entry.text)
                        << (kind == ServerKind::Relay ? entry.relay : entry.discovery);
                }
            }
        }
    }

    void addressWindowsCheckTheText() {
        QFETCH(ServerKind, kind);
        QFETCH(bool, edit);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Records alerts in shown for the checks below.
        RecordingPresenter presenter;
        PreferencesWindow window;
        const QStringList before = panel(window, kind)->GetContents();
        // Edit windows always work on row 0.
        const auto dialog = addressWindow(kind, edit, 0, window);
        // Shown so that isVisible afterwards tells whether the click closed the window.
        dialog->show();
        dialog->AddressTextField->setText(text);
        dialog->AddressButton->LeftButton()->click();

        QStringList after = before;
        if (accepted) {
            // An accepted edit replaces row 0, and an accepted add appends the text.
            edit ? after.replace(0, text) : after.append(text);
        }
        QCOMPARE(panel(window, kind)->GetContents(), after);
        QCOMPARE(rows(panel(window, kind)->ServersListbox()), rowsFor(kind, after));
        QCOMPARE(dialog->isVisible(), !accepted);
        // The flag follows a real change: editing "default" at row 0 into "default" is accepted
        // but leaves the list equal, so the flag stays clear.
        QCOMPARE(window.changed, accepted && after != before);
        QCOMPARE(presenter.shown.size(), accepted ? 0 : 1);
        if (!accepted) {
            QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
            QCOMPARE(presenter.shown.first().message,
                     kind == ServerKind::Relay ? Corvel::kValidRelayAddressRequiredLS()
                                               : Corvel::kValidDiscoveryAddressRequiredLS());
            // QTRY_VERIFY waits, since the focus may return to the field only after the warning
            // has been handled.
            QTRY_VERIFY(dialog->AddressTextField->hasFocus());
            QCOMPARE(dialog->AddressTextField->text(), text);
            // Corrected, it is taken once.
            const QString corrected = QStringLiteral("tcp://corrected.example");
            dialog->AddressTextField->setText(corrected);
            dialog->AddressButton->LeftButton()->click();
            QVERIFY(!dialog->isVisible());
            edit ? after.replace(0, corrected) : after.append(corrected);
            QCOMPARE(panel(window, kind)->GetContents(), after);
            // Still one alert: the corrected text brings no new warning.
            QCOMPARE(presenter.shown.size(), 1);
        }
    }

    // An edit that leaves the text as it was closes without touching the row, its tips, the
    // selection or the flag; one whose stored address fails the check cannot be saved as
    // it is.
    void unchangedEdit_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("closes");
        QTest::newRow("valid") << "relay://10.0.0.7:22067" << true;
        // An https address stored in the relay list fails the relay rule, so saving it unchanged
        // warns and keeps the window open.
        QTest::newRow("of another form") << "https://disco.example" << false;
    }

    void unchangedEdit() {
        QFETCH(QString, stored);
        QFETCH(bool, closes);
        RecordingPresenter presenter;
        PreferencesWindow window;
        ServersContainerControl* relays = window.RelayServersContainer;
        // Writing the cell directly gives the row an arbitrary stored text without setting the
        // window's flag.
        relays->ServersListbox()->SetCellText(1, 0, stored);
        const QStringList before = rows(relays->ServersListbox());
        EditRelayWindow dialog(1, stored, &window);
        dialog.show();
        // A window opened on the stored text reports no changes before anything is typed.
        QVERIFY(!dialog.ChangesMade());
        dialog.AddressButton->LeftButton()->click();
        QCOMPARE(dialog.isVisible(), !closes);
        QCOMPARE(presenter.shown.size(), closes ? 0 : 1);
        QCOMPARE(rows(relays->ServersListbox()), before);
        // No row was selected before, and an unchanged edit selects none.
        QCOMPARE(relays->ServersListbox()->SelectedRow(), -1);
        QVERIFY(!window.changed);
    }

    // An address already listed is appended again and selected; Cancel after typing leaves
    // everything as it was.
    void duplicateIsAppendedAndSelected() {
        PreferencesWindow window;
        ServersContainerControl* discovery = window.DiscoveryServersContainer;
        {
            AddDiscoveryWindow dialog(&window);
            QCOMPARE(dialog.AddressTextField->objectName(),
                     QStringLiteral("AddDiscoveryTextField"));
            QCOMPARE(dialog.AddressButton->objectName(), QStringLiteral("AddButton"));
            QCOMPARE(dialog.AddressButton->LeftButton()->text(), QStringLiteral("Add"));
            QCOMPARE(dialog.AddressTextField->placeholderText(),
                     QStringLiteral("https://discovery.corvel.example:443/?id=XXXXXXX-XXXXXXX-"
                                    "XXXXXXX-XXXXXXX-XXXXXXX-XXXXXXX-XXXXXXX-XXXXXXX"));
            dialog.show();
            dialog.AddressTextField->setText(QStringLiteral("tcp://typed.example"));
            // Cancel after typing: the window closes and neither the list nor the flag changes.
            dialog.AddressButton->RightButton()->click();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(discovery->GetContents(), kDiscovery);
            QVERIFY(!window.changed);
        }
        AddDiscoveryWindow dialog(&window);
        dialog.show();
        dialog.AddressTextField->setText(kDiscovery.at(0));
        dialog.AddressButton->LeftButton()->click();
        // The repeated address is appended rather than refused, so the list now holds it twice.
        QCOMPARE(discovery->GetContents(), kDiscovery + QStringList{kDiscovery.at(0)});
        // The new row, index 2, is selected.
        QCOMPARE(discovery->ServersListbox()->SelectedRow(), 2);
        QVERIFY(window.changed);
        // CueText of the relay kind gives the relay form of the placeholder shown in the discovery
        // window above.
        QCOMPARE(ServerAddressWindow::CueText(ServerKind::Relay),
                 QStringLiteral("relay://relay.corvel.example:21027/?id=XXXXXXX-XXXXXXX-XXXXXXX-"
                                "XXXXXXX-XXXXXXX-XXXXXXX-XXXXXXX-XXXXXXX"));
    }

    // --- What OK writes. ---

    // The edited list is written; the other keeps what the configuration holds. Edits that
    // come back to what was loaded, and Cancel, write nothing.
    void okWritesWhatChanged_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<OptionsChange>("expected");
        // Shorter names for the helper functions, used in the rows below.
        const auto add = addServer;
        const auto remove = deleteServer;
        const QString added = QStringLiteral("relay://192.168.1.5:22067");
        QTest::newRow("relay added")
            << Edit(add(ServerKind::Relay, added)) << true
            << setOption("listenAddresses", array(kRelays + QStringList{added}));
        QTest::newRow("discovery row deleted")
            << Edit(remove(ServerKind::Discovery, 1)) << true
            << setOption("globalAnnounceServers", array(kDiscovery.mid(0, 1)));
        QTest::newRow("both") << Edit([=](PreferencesWindow& w) {
            add(ServerKind::Relay, added)(w);
            remove(ServerKind::Discovery, 1)(w);
        }) << true << OptionsChange([=](QJsonObject& doc) {
            setOption("listenAddresses", array(kRelays + QStringList{added}))(doc);
            setOption("globalAnnounceServers", array(kDiscovery.mid(0, 1)))(doc);
        });
        QTest::newRow("relays switched off") << Edit([](PreferencesWindow& w) {
            w.RelayServersContainer->EnableRelaysCheckBox->setChecked(false);
        }) << true << setOption("relaysEnabled", false);
        // The relay added goes to row 4, after the four loaded ones. Deleting row 4 brings the
        // list back to what was loaded, so nothing is written.
        QTest::newRow("added, then deleted") << Edit([=](PreferencesWindow& w) {
            add(ServerKind::Relay, added)(w);
            remove(ServerKind::Relay, 4)(w);
        }) << true << OptionsChange();
        // Cancel after several changes writes nothing.
        QTest::newRow("Cancel") << Edit([=](PreferencesWindow& w) {
            add(ServerKind::Relay, added)(w);
            remove(ServerKind::Discovery, 0)(w);
            w.RelayServersContainer->EnableRelaysCheckBox->setChecked(false);
        }) << false << OptionsChange();
    }

    void okWritesWhatChanged() {
        QFETCH(Edit, edit);
        QFETCH(bool, ok);
        QFETCH(OptionsChange, expected);
        // Registered only here; cleanup removes it again.
        config()->RegisterObserver(&mRecorder);
        const QVariantMap before = config()->GetDict();
        // The expected post is the configuration as it stands, with the row's change applied. An
        // empty OptionsChange means nothing should be posted.
        QJsonObject want = QJsonObject::fromVariantMap(before);
        if (expected) {
            expected(want);
        }
        {
            // The block destroys the window before the checks, so they see only what OK or Cancel
            // left behind.
            PreferencesWindow window;
            edit(window);
            (ok ? window.SavePreferencesButton->LeftButton()
                : window.SavePreferencesButton->RightButton())
                ->click();
        }
        // One notification when a post is expected, none otherwise.
        QCOMPARE(mRecorder.received.size(), expected ? 1 : 0);
        if (!expected) {
            // settle must succeed before the test checks that no post reached the daemon and the
            // configuration kept its old dictionary.
            QVERIFY(ServiceTestSupport::settle());
            QVERIFY(mDaemon.configPosts().isEmpty());
            QVERIFY(mRecorder.received.isEmpty());
            QCOMPARE(config()->GetDict(), before);
            return;
        }
        // The single post must equal the loaded configuration with only the expected change.
        QCOMPARE(mDaemon.onlyPost(), want);
        // Opened again, the window shows what was written.
        PreferencesWindow next;
        // The lists and the checkbox of a new window are compared with the options that were
        // written.
        const QJsonObject options = want.value(QStringLiteral("options")).toObject();
        QCOMPARE(QJsonArray::fromStringList(next.RelayServersContainer->GetContents()),
                 options.value(QStringLiteral("listenAddresses")).toArray());
        QCOMPARE(QJsonArray::fromStringList(next.DiscoveryServersContainer->GetContents()),
                 options.value(QStringLiteral("globalAnnounceServers")).toArray());
        QCOMPARE(next.RelayServersContainer->EnableRelaysCheckBox->isChecked(),
                 options.value(QStringLiteral("relaysEnabled")).toBool());
    }

    // The daemon changes a list and announces it while the window is open, and its reading
    // arrives while OK's post waits: the rows the user added or deleted are added to or
    // deleted from the daemon's new list, which keeps the daemon's own changes.
    void okMergesIntoTheDaemonsNewList_data() {
        QTest::addColumn<OptionsChange>("daemon");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<OptionsChange>("expected");
        const QString daemonsRelay = QStringLiteral("relay://10.0.0.9:22067");
        const QString usersDiscovery = QStringLiteral("https://disco2.example/");
        QTest::newRow("relay deleted, the daemon added one")
            << setOption("listenAddresses", array(kRelays + QStringList{daemonsRelay}))
            << deleteServer(ServerKind::Relay, 1)
            << setOption("listenAddresses",
                         array({kRelays.at(0), kRelays.at(2), kRelays.at(3), daemonsRelay}));
        // The daemon drops the first discovery entry and the user adds one. The result keeps the
        // daemon's deletion and appends the user's address.
        QTest::newRow("discovery added, the daemon deleted one")
            << setOption("globalAnnounceServers", array(kDiscovery.mid(1)))
            << addServer(ServerKind::Discovery, usersDiscovery)
            << setOption("globalAnnounceServers", array({kDiscovery.at(1), usersDiscovery}));
        const QString edited = QStringLiteral("quic://10.0.0.8:22067");
        // The daemon drops kRelays[0] while the user edits row 1. The edited address stays in row
        // 1's place and the daemon's deletion also holds.
        QTest::newRow("relay edited, the daemon deleted another")
            << setOption("listenAddresses", array(kRelays.mid(1)))
            << Edit([=](PreferencesWindow& w) {
                   const auto dialog = addressWindow(ServerKind::Relay, true, 1, w);
                   dialog->AddressTextField->setText(edited);
                   dialog->AddressButton->LeftButton()->click();
               })
            << setOption("listenAddresses", array({edited, kRelays.at(2), kRelays.at(3)}));
    }

    void okMergesIntoTheDaemonsNewList() {
        QFETCH(OptionsChange, daemon);
        QFETCH(Edit, edit);
        QFETCH(OptionsChange, expected);
        // With a key of its own, as the daemon serves it: a reading without one makes a new one.
        QJsonObject stored = mStored;
        QJsonObject gui = stored.value(QStringLiteral("gui")).toObject();
        gui.insert(QStringLiteral("apiKey"), QStringLiteral("key"));
        stored.insert(QStringLiteral("gui"), gui);
        QVERIFY(mDaemon.read(stored));
        // The expected post starts from the reloaded configuration, takes the daemon's change,
        // then the expected list, which overrides that key.
        QJsonObject want = QJsonObject::fromVariantMap(config()->GetDict());
        daemon(want);
        expected(want);

        PreferencesWindow window;
        edit(window);
        // The daemon fixture applies the change and announces it while the window is open.
        mDaemon.changeAndAnnounce(daemon, 300);
        // The configuration is Busy, so OK is clicked while the new reading is still awaited.
        QCOMPARE(config()->state(), Corvel::States::Busy);
        window.SavePreferencesButton->LeftButton()->click();
        // The window closes with Accepted, even though its post has to wait for the reading.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(mDaemon.configPosts().isEmpty());
        // The one post carries the user's additions and deletions merged into the daemon's new
        // list.
        QCOMPARE(mDaemon.onlyPost(), want);
    }

    // The merge on its own, including lists that hold an address twice. Merged again over
    // its own result, as when the change meets a later reading that holds it already, a
    // list stays as it is.
    void mergeServerList_data() {
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QStringList>("reading");
        QTest::addColumn<QStringList>("merged");
        const QStringList ab{"a", "b"};
        QTest::newRow("the daemon changed nothing")
            << ab << QStringList{"b", "c"} << ab << QStringList{"b", "c"};
        // Loaded a,b; the user put c first; the daemon added x and y. The result is the window's
        // c,a,b, then x and y in the daemon's order.
        QTest::newRow("the daemon's additions follow, in its order")
            << ab << QStringList{"c", "a", "b"} << QStringList{"x", "a", "y", "b"}
            << QStringList{"c", "a", "b", "x", "y"};
        // The daemon removed a and the user added c, so the result is b,c.
        QTest::newRow("the daemon's deletion holds")
            << ab << QStringList{"a", "b", "c"} << QStringList{"b"} << QStringList{"b", "c"};
        QTest::newRow("the user's deletion holds")
            << ab << QStringList{"b"} << ab << QStringList{"b"};
        QTest::newRow("added by both, listed once")
            << ab << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"}
            << QStringList{"a", "b", "c"};
        QTest::newRow("deleted by both")
            << ab << QStringList{"a"} << QStringList{"a"} << QStringList{"a"};
        // The daemon only reordered, so the window's order wins.
        QTest::newRow("the window's order, not the daemon's")
            << ab << QStringList{"a", "b", "c"} << QStringList{"b", "a"}
            << QStringList{"a", "b", "c"};
        // The daemon removed a, but the user's list holds a twice, so both of the user's rows
        // stay: a,b,a.
        QTest::newRow("added again by the user, deleted by the daemon")
            << ab << QStringList{"a", "b", "a"} << QStringList{"b"} << QStringList{"a", "b", "a"};
        // Loaded a,b; window b,a; the daemon added a second a, which is appended: b,a,a.
        QTest::newRow("the daemon's second row of an address")
            << ab << QStringList{"b", "a"} << QStringList{"a", "b", "a"}
            << QStringList{"b", "a", "a"};
        // Loaded a; window a; the daemon's reading b,a,a adds b and a second a, and the result is
        // a,b,a.
        QTest::newRow("the daemon's rows among the kept ones")
            << QStringList{"a"} << QStringList{"a"} << QStringList{"b", "a", "a"}
            << QStringList{"a", "b", "a"};
        // The daemon emptied the list, and only the user's addition c remains.
        QTest::newRow("everything deleted by the daemon")
            << ab << QStringList{"b", "a", "c"} << QStringList{} << QStringList{"c"};
    }

    void mergeServerList() {
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, window);
        QFETCH(QStringList, reading);
        QFETCH(QStringList, merged);
        // Merges the loaded list, the window's list and the daemon's new reading, then compares
        // the result with the expected list.
        QCOMPARE(PreferencesWindow::MergeServerList(loaded, window, reading), merged);
        // Merging over its own result must leave the result unchanged.
        QCOMPARE(PreferencesWindow::MergeServerList(loaded, window, merged), merged);
        // Over what the window loaded, it is the window's list.
        QCOMPARE(PreferencesWindow::MergeServerList(loaded, window, loaded), window);
    }

private:
    // Daemon fixture shared by every test. init gives it mStored again before each one.
    ConfiguredDaemon mDaemon;
    // Collects configuration notifications while it is registered, which is only in
    // okWritesWhatChanged.
    ServiceTestSupport::Recorder mRecorder;
    // The configuration document built once in initTestCase.
    QJsonObject mStored;
};

// Entry point for the test class. The moc include that follows is required because the Q_OBJECT
// class is declared in this source file.
CORVEL_TEST_MAIN(ServerListsTest)
#include "tst_serverlists.moc"
