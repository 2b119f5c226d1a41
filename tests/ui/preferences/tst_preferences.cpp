/*
 * Tests the preferences window on two levels. Its pure helpers (rate display and parsing,
 * listen-address splitting and joining, per-field checks) are called directly. Whole windows are
 * judged by what their OK and Cancel send to the daemon run by mDaemon. Edit and DocumentChange
 * pair a user action with the JSON change it must cause, and each test applies the expected change
 * to the model's own dictionary to get the one post OK must make. Slots run in declaration order,
 * which the early tests need: they open windows before anything is read, and
 * okBeforeTheFirstReadingIsKept must read first.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "config/configuration.h"
#include "tests/support/recordingfolderchooser.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/selectablepopupmenu.h"
#include "ui/common/windowhooks.h"
#include "ui/preferences/preferenceswindow.h"

using namespace DialogsFixture;
using TestSupport::RecordingPresenter;

// A change made in the open window, and what it must change in the posted document.
using Edit = std::function<void(PreferencesWindow&)>;
using DocumentChange = std::function<void(QJsonObject&)>;
// Registering both function types lets them be QTest data columns, fetched with QFETCH.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(DocumentChange)

namespace {

// A missing or non-object section yields an empty QJsonObject, so setKey creates the section when
// the document lacks it.
QJsonObject section(const QJsonObject& doc, const char* name) {
    return doc.value(QLatin1String(name)).toObject();
}

// Sets one key of the "options" or "gui" section.
DocumentChange setKey(const char* sectionName, const char* key, const QJsonValue& value) {
    // QJsonObject hands out copies, so the section is edited as a copy and inserted back. Without
    // the last insert, doc would stay as it was.
    return [=](QJsonObject& doc) {
        QJsonObject changed = section(doc, sectionName);
        changed.insert(QLatin1String(key), value);
        doc.insert(QLatin1String(sectionName), changed);
    };
}

DocumentChange setMinDiskFree(const char* key, const QJsonValue& value) {
    // The same copy-and-reinsert, two levels down: options, then its minHomeDiskFree object, then
    // the key. For example, setMinDiskFree("unit", "GB") sets options.minHomeDiskFree.unit.
    return [=](QJsonObject& doc) {
        QJsonObject options = section(doc, "options");
        QJsonObject minimum = options.value(QStringLiteral("minHomeDiskFree")).toObject();
        minimum.insert(QLatin1String(key), value);
        options.insert(QStringLiteral("minHomeDiskFree"), minimum);
        doc.insert(QStringLiteral("options"), options);
    };
}

DocumentChange rename(const QString& name) {
    // Renames only the device entries whose deviceID is kMe, which the first-reading tests also
    // set as Corvel::mMyID. With no such entry the array is written back unchanged, and a document
    // without devices gains an empty array.
    return [=](QJsonObject& doc) {
        QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
        for (qsizetype i = 0; i < devices.size(); ++i) {
            QJsonObject device = devices.at(i).toObject();
            if (device.value(QStringLiteral("deviceID")).toString() == kMe) {
                device.insert(QStringLiteral("name"), name);
                devices.replace(i, device);
            }
        }
        doc.insert(QStringLiteral("devices"), devices);
    };
}

DocumentChange nothing() {
    // The identity change: the document as the daemon serves it.
    return [](QJsonObject&) {};
}

Edit typeName(const QString& name) {
    // setText fills the field without any focus change, so no check on leaving runs. Only OK
    // checks it.
    return [=](PreferencesWindow& w) { w.GeneralContainer->DeviceNameField->setText(name); };
}

Edit typeRate(bool upload, const QString& text, int unitRow) {
    // unitRow indexes the unit popup: 0 is Kbps, 1 is Mbps and 2 is Gbps, as bandwidthGetter's
    // rows show, where "10" with row 1 is 10000.
    return [=](PreferencesWindow& w) {
        auto* panel = w.BandwidthContainer;
        (upload ? panel->MaxUploadField : panel->MaxDownloadField)->setText(text);
        (upload ? panel->MaxUploadPopUp : panel->MaxDownloadPopUp)->setCurrentIndex(unitRow);
    };
}

// Types into the address and port fields; a null text leaves its field alone.
Edit typeAddress(const QString& host, const QString& port) {
    return [=](PreferencesWindow& w) {
        // A null QString ({} in the rows) differs from an empty one: QLatin1String("") types an
        // empty address, while {} leaves the field as shown.
        if (!host.isNull()) {
            w.AdvancedContainer->ListenAddressField->setText(host);
        }
        if (!port.isNull()) {
            w.AdvancedContainer->ListenPortField->setText(port);
        }
    };
}

// Chooses the folder with Default Path.
Edit chooseDefaultPath(const QString& path) {
    return [=](PreferencesWindow& w) {
        // The chooser lives only for the click, and its one answer is the folder the button
        // receives.
        TestSupport::RecordingFolderChooser chooser;
        chooser.answers = {path};
        w.DiskUseContainer->DefaultPathPushButton->click();
    };
}

// The fixture's configuration, the daemon listening on 127.0.0.1:8384, with a change. It has
// an API key, as the daemon's has: every reading of a document without one makes a new one,
// and a post after a second reading would differ from the model of the first in that key.
QJsonObject storedDocument(const QString& folderRoot, const DocumentChange& change) {
    QJsonObject doc = standardDocument(folderRoot);
    setKey("gui", "address", QStringLiteral("127.0.0.1:8384"))(doc);
    setKey("gui", "apiKey", QStringLiteral("served-api-key"))(doc);
    // The change runs last, so a row's own address or key replaces the two set here.
    change(doc);
    return doc;
}

QStringList pushed(const PreferencesWindow& window) {
    // Collects the object names of the checked toolbar actions in toolbar order. A page switch
    // must leave exactly its own button pushed.
    QStringList names;
    for (const QAction* item : window.Toolbar->Items()) {
        if (item->isChecked()) {
            names << item->objectName();
        }
    }
    return names;
}

QAction* item(const PreferencesWindow& window, const QString& name) {
    for (QAction* action : window.Toolbar->Items()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    // Null when the toolbar lacks the action, as with ConnectionsButton and AdvancedButton when
    // advanced preferences are off.
    return nullptr;
}

}  // namespace

// mDaemon and mRecorder serve every test. The slots before the first reading depend on running in
// the order declared.
class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does at start, before any window and before anything has been read: the
    // first tests make windows before the stand-in is started.
    void initTestCase() { corvelApp->config = config(); }

    void init() {
        // Advanced preferences are on by default, so the toolbar holds all four buttons.
        // okRefusesAFailingField needs this to see AdvancedButton pushed, while toolbars and
        // hookOpensTheWindow set the flag themselves.
        corvelApp->advancedPrefsAvailable = true;
        mRecorder.received.clear();
    }

    // Undoes the RegisterObserver made by the tests that listen, so the recorder hears nothing of
    // a later test.
    void cleanup() { config()->RemoveObserver(&mRecorder); }

    // Before the first reading: nothing to show but the design values. The user only looks
    // and cancels: an OK would make an edit that waits for the first reading.
    void designValuesBeforeTheFirstConfiguration() {
        // Neither section exists before a reading, so every field checked below shows the window's
        // design value.
        QVERIFY(!config()->options && !config()->gui);
        PreferencesWindow window;
        const auto* bandwidth = window.BandwidthContainer;
        QCOMPARE(window.GeneralContainer->DeviceNameField->text(), QString());
        QVERIFY(window.GeneralContainer->RestartOnWakeCheckBox->isChecked());
        QCOMPARE(bandwidth->MaxUploadField->text(), QStringLiteral("0"));
        QCOMPARE(bandwidth->MaxDownloadPopUp->currentText(), QStringLiteral("Kbps"));
        QCOMPARE(window.DiskUseContainer->MinDiskSpaceField->text(), QStringLiteral("10"));
        QCOMPARE(window.DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->currentText(),
                 QStringLiteral("%"));
        QCOMPARE(window.DiskUseContainer->DefaultPathTextField->text(), QString());
        QCOMPARE(window.AdvancedContainer->listenAddress(), QStringLiteral("127.0.0.1:8443"));
        QVERIFY(!window.CheckFieldChanges());
        // Two edits make the window changed, so Cancel is tried on real edits. AwaitsAnswer then
        // confirms the configuration is left waiting for nothing.
        window.AdvancedContainer->ListenPortField->setText(QStringLiteral("9000"));
        window.BandwidthContainer->MaxUploadField->setText(QStringLiteral("5"));
        QVERIFY(window.CheckFieldChanges());
        window.SavePreferencesButton_CancelAction();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!config()->AwaitsAnswer());
    }

    void ratesShown_data() {
        // RateDisplay picks the unit by size and rounds halves up: 1500 Kbps is row 1 shown as 2,
        // and 2500 is shown as 3. 999999 stays in Mbps as 1000 even though the number reaches a
        // thousand. Negatives stay in Kbps as they are, and qint64's largest value divided by a
        // million shows as 9223372036855 Gbps.
        QTest::addColumn<qint64>("kbps");
        QTest::addColumn<int>("unitRow");
        QTest::addColumn<qint64>("number");
        QTest::newRow("0") << qint64(0) << 0 << qint64(0);
        QTest::newRow("999") << qint64(999) << 0 << qint64(999);
        QTest::newRow("1000") << qint64(1000) << 1 << qint64(1);
        QTest::newRow("1500 rounds up") << qint64(1500) << 1 << qint64(2);
        QTest::newRow("2500 rounds up") << qint64(2500) << 1 << qint64(3);
        QTest::newRow("999999") << qint64(999999) << 1 << qint64(1000);
        QTest::newRow("1000000") << qint64(1000000) << 2 << qint64(1);
        QTest::newRow("negative") << qint64(-5) << 0 << qint64(-5);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 2
                                 << qint64(9223372036855);
    }

    void ratesShown() {
        QFETCH(qint64, kbps);
        QFETCH(int, unitRow);
        QFETCH(qint64, number);
        // A static function: no window is made.
        const PreferencesWindow::RateShown shown = PreferencesWindow::RateDisplay(kbps);
        QCOMPARE(shown.unitRow, unitRow);
        QCOMPARE(shown.number, number);
    }

    void addressSplit_data() {
        // ListenAddressSplit fills the fields with IP literals only. A host name, a bare IPv6
        // without brackets, or text with no colon leaves the IP empty. A bracketed IPv6 keeps its
        // brackets even without a port. Port 0 and a missing port both show as an empty port.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::newRow("IPv4") << "127.0.0.1:8384"
                              << "127.0.0.1"
                              << "8384";
        QTest::newRow("IPv6 keeps its brackets") << "[::1]:8384"
                                                 << "[::1]"
                                                 << "8384";
        QTest::newRow("port 0") << "0.0.0.0:0"
                                << "0.0.0.0"
                                << "";
        QTest::newRow("host name") << "localhost:8384"
                                   << ""
                                   << "8384";
        QTest::newRow("no port") << "127.0.0.1:"
                                 << "127.0.0.1"
                                 << "";
        QTest::newRow("no colon") << "127.0.0.1"
                                  << ""
                                  << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("IPv6 without port") << "[::1]"
                                           << "[::1]"
                                           << "";
        QTest::newRow("bare IPv6") << "fe80::1"
                                   << ""
                                   << "";
    }

    void addressSplit() {
        QFETCH(QString, address);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        const PreferencesWindow::ShownListenAddress parts =
            PreferencesWindow::ListenAddressSplit(address);
        QCOMPARE(parts.ip, ip);
        QCOMPARE(parts.port, port);
    }

    // The gui address as host and port, which join back into the daemon's own text.
    void hostAndPortOfTheListenAddress_data() {
        // port is optional: absent when no colon follows the host, present and empty for "[::1]:".
        // Text that is not a well-formed bracketed host, such as "[::1:8384" or "[::1]x:8384",
        // stays whole as the host, and so does a bare IPv6 like "fe80::1".
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("hasPort");
        QTest::addColumn<QString>("port");
        QTest::newRow("IPv4 and port") << "127.0.0.1:8384"
                                       << "127.0.0.1" << true << "8384";
        QTest::newRow("IPv6 and port") << "[::1]:8384"
                                       << "[::1]" << true << "8384";
        QTest::newRow("IPv6 without port") << "[::1]"
                                           << "[::1]" << false << "";
        QTest::newRow("IPv6, empty port") << "[::1]:"
                                          << "[::1]" << true << "";
        QTest::newRow("bare IPv6") << "fe80::1"
                                   << "fe80::1" << false << "";
        QTest::newRow("IPv4 without port") << "127.0.0.1"
                                           << "127.0.0.1" << false << "";
        QTest::newRow("port without host") << ":8384"
                                           << "" << true << "8384";
        QTest::newRow("unclosed bracket is all host") << "[::1:8384"
                                                      << "[::1:8384" << false << "";
        QTest::newRow("text after the bracket is all host") << "[::1]x:8384"
                                                            << "[::1]x:8384" << false << "";
        QTest::newRow("empty") << ""
                               << "" << false << "";
    }

    void hostAndPortOfTheListenAddress() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(bool, hasPort);
        QFETCH(QString, port);
        const PreferencesWindow::HostAndPort parts = PreferencesWindow::HostAndPortOf(address);
        QCOMPARE(parts.host, host);
        QCOMPARE(parts.port.has_value(), hasPort);
        QCOMPARE(parts.port.value_or(QString()), port);
        // Joining the parts must give back the exact text for every row, so an address whose parts
        // are left alone is written back as the daemon's own string.
        QCOMPARE(PreferencesWindow::JoinListenAddress(parts), address);
    }

    void bandwidthGetter_data() {
        // LimitKbps multiplies by 1, 1000 or 1000000 according to the unit row and rounds halves
        // away from zero: "1.5" Kbps is 2, "-1.5" is -2, and "2.5" Mbps is 2500. Text that does
        // not parse, an empty field, or unit row -1 gives 0. A product past 64 bits is held at
        // qint64's largest value.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("unitRow");
        QTest::addColumn<qint64>("kbps");
        QTest::newRow("0 Kbps") << "0" << 0 << qint64(0);
        QTest::newRow("10 Mbps") << "10" << 1 << qint64(10000);
        QTest::newRow("1 Gbps") << "1" << 2 << qint64(1000000);
        QTest::newRow("1.5 Kbps rounds away from zero") << "1.5" << 0 << qint64(2);
        QTest::newRow("-1.5 Kbps rounds away from zero") << "-1.5" << 0 << qint64(-2);
        QTest::newRow("2.5 Mbps") << "2.5" << 1 << qint64(2500);
        QTest::newRow("negative passes") << "-5" << 0 << qint64(-5);
        QTest::newRow("letters") << "abc" << 0 << qint64(0);
        QTest::newRow("empty") << "" << 1 << qint64(0);
        QTest::newRow("no unit row") << "5" << -1 << qint64(0);
        QTest::newRow("beyond 64 bits is held at the end")
            << "9223372036854775807" << 2 << std::numeric_limits<qint64>::max();
    }

    void bandwidthGetter() {
        QFETCH(QString, text);
        QFETCH(int, unitRow);
        QFETCH(qint64, kbps);
        QCOMPARE(BandwidthContainerControl::LimitKbps(text, unitRow), kbps);
        // The panel's maxSendKbps, read from the upload field and its popup, must give the same
        // number as the static function.
        BandwidthContainerControl panel;
        panel.MaxUploadField->setText(text);
        panel.MaxUploadPopUp->setCurrentIndex(unitRow);
        QCOMPARE(panel.maxSendKbps(), kbps);
    }

    // The check of each field when it is left; an empty message passes.
    void fieldChecks_data() {
        // Rows name a QLineEdit by objectName. Blanks pass as a name, and negatives pass as rates
        // and free space; fractions pass as free space but not as ports. An address needs an IPv4
        // or a bracketed IPv6, so "::1" and host names get the IPv4 message and text starting with
        // a bracket gets the IPv6 one. Ports must be whole numbers from 1 to 65535.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString name = GeneralContainerControl::kDeviceNameRequiredLS();
        const QString upload = BandwidthContainerControl::kMaxUploadRequiresNumericLS();
        const QString download = BandwidthContainerControl::kMaxDownloadRequiresNumericLS();
        const QString space = DiskUseContainerControl::kMinDiskFreeRequiresNumericLS();
        const QString ipv4 = AdvancedContainerControl::kListenAddressRequiresIPv4LS();
        const QString ipv6 = AdvancedContainerControl::kListenAddressRequiresIPv6LS();
        const QString port = AdvancedContainerControl::kListenPortRequiresValidRangeLS();
        const QString pass;
        QTest::newRow("empty name") << "DeviceNameField"
                                    << "" << name;
        QTest::newRow("name of blanks") << "DeviceNameField"
                                        << "   " << pass;
        QTest::newRow("upload letters") << "MaxUploadField"
                                        << "fast" << upload;
        QTest::newRow("upload negative") << "MaxUploadField"
                                         << "-5" << pass;
        QTest::newRow("download empty: its own message") << "MaxDownloadField"
                                                         << "" << download;
        QTest::newRow("space fraction") << "MinDiskSpaceField"
                                        << "1.5" << pass;
        QTest::newRow("space negative") << "MinDiskSpaceField"
                                        << "-3" << pass;
        QTest::newRow("space letters") << "MinDiskSpaceField"
                                       << "ten" << space;
        QTest::newRow("space empty") << "MinDiskSpaceField"
                                     << "" << space;
        // An empty address passes the check on leaving, while OK refuses a typed empty address, as
        // okRefusesAFailingField shows.
        QTest::newRow("address empty") << "ListenAddressField"
                                       << "" << pass;
        QTest::newRow("address any") << "ListenAddressField"
                                     << "0.0.0.0" << pass;
        QTest::newRow("address 256") << "ListenAddressField"
                                     << "256.1.1.1" << ipv4;
        QTest::newRow("address IPv6") << "ListenAddressField"
                                      << "[::1]" << pass;
        QTest::newRow("IPv6 without brackets") << "ListenAddressField"
                                               << "::1" << ipv4;
        QTest::newRow("bracket, no IPv6") << "ListenAddressField"
                                          << "[zz]" << ipv6;
        QTest::newRow("unclosed bracket") << "ListenAddressField"
                                          << "[::1" << ipv6;
        QTest::newRow("host name") << "ListenAddressField"
                                   << "localhost" << ipv4;
        QTest::newRow("port 1") << "ListenPortField"
                                << "1" << pass;
        QTest::newRow("port 65535") << "ListenPortField"
                                    << "65535" << pass;
        QTest::newRow("port 0") << "ListenPortField"
                                << "0" << port;
        QTest::newRow("port 65536") << "ListenPortField"
                                    << "65536" << port;
        QTest::newRow("port -1") << "ListenPortField"
                                 << "-1" << port;
        QTest::newRow("port fraction") << "ListenPortField"
                                       << "8443.5" << port;
        QTest::newRow("port empty") << "ListenPortField"
                                    << "" << port;
    }

    void fieldChecks() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        RecordingPresenter presenter;
        PreferencesWindow window;
        // findChild finds the field anywhere under the window by its objectName.
        auto* edit = window.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setText(text);
        // The field's grandparent widget must be the FieldCheckingPanel that checks it; a null
        // cast fails the test.
        auto* panel = qobject_cast<FieldCheckingPanel*>(edit->parentWidget()->parentWidget());
        QVERIFY(panel);
        // CheckField returns true exactly when the row expects no message, and a failure shows one
        // Warning alert.
        QCOMPARE(panel->CheckField(edit), message.isEmpty());
        QCOMPARE(presenter.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(presenter.shown.first().message, message);
            QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
        }
        // A failing check leaves the text as typed.
        QCOMPARE(edit->text(), text);
    }

    // Leaving a field runs its check once the focus has settled; pressing OK does not add a
    // second warning to the one OK gives.
    void lostFocusWarnsOnce() {
        RecordingPresenter presenter;
        PreferencesWindow window;
        // A valid name leaves the upload field as the only failing check when the focus first
        // moves.
        window.GeneralContainer->DeviceNameField->setText(QStringLiteral("Desk"));
        showActive(window);
        QLineEdit* upload = window.BandwidthContainer->MaxUploadField;
        // Tab focus stands for the user moving through the fields, which is what runs the check on
        // leaving. QTRY waits because the check runs only after the focus settles.
        upload->setFocus(Qt::TabFocusReason);
        upload->setText(QStringLiteral("fast"));
        window.BandwidthContainer->MaxDownloadField->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().message,
                 BandwidthContainerControl::kMaxUploadRequiresNumericLS());
        // The failing field takes the focus back after its warning.
        QTRY_VERIFY(upload->hasFocus());
        // Moved by the program, the focus checks nothing.
        window.GeneralContainer->DeviceNameField->clear();
        window.GeneralContainer->DeviceNameField->setFocus(Qt::OtherFocusReason);
        upload->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(presenter.shown.size(), 1);

        // Cleared, the name is back to the empty value it showed at open, since nothing has been
        // read yet. OK's single warning therefore concerns the changed upload field, the focus
        // returns there, losing focus to the OK button adds no second warning, and the window
        // stays open.
        presenter.shown.clear();
        window.SavePreferencesButton->LeftButton()->setFocus(Qt::MouseFocusReason);
        window.SavePreferencesButton->LeftButton()->click();
        QTRY_VERIFY(upload->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(window.isVisible());
    }

    void toolbars_data() {
        // Each entry is objectName=pictureName. Shift at opening adds Connections and Advanced
        // after the regular two.
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("regular") << false
                                 << QStringList{"GeneralButton=cog32dk",
                                                "IgnoredButton=devicefolder32dk"};
        QTest::newRow("with Shift")
            << true
            << QStringList{"GeneralButton=cog32dk", "IgnoredButton=devicefolder32dk",
                           "ConnectionsButton=chartnetwork32dk", "AdvancedButton=tools32dk"};
    }

    void toolbars() {
        QFETCH(bool, shift);
        QFETCH(QStringList, items);
        // The window reads the flag when it is built.
        corvelApp->advancedPrefsAvailable = shift;
        PreferencesWindow window;
        QStringList shown;
        for (const QAction* action : window.Toolbar->Items()) {
            shown << action->objectName() + u'=' + action->property("pictureName").toString();
        }
        QCOMPARE(shown, items);
        QCOMPARE(window.windowTitle(), QStringLiteral("Preferences"));
        // The stack always holds four pages, even when the toolbar shows two buttons.
        QCOMPARE(window.PreferencesPanel->count(), 4);
        QCOMPARE(window.PreferencesPanel->currentIndex(), int(PreferencesWindow::GeneralPage));
        QCOMPARE(pushed(window), QStringList{QStringLiteral("GeneralButton")});
        QCOMPARE(window.PreferencesPanel->parentWidget()->size(), QSize(600, 468));
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));

        // Ignored is clicked twice, so a second trigger of the pushed button must leave it the
        // only one pushed.
        const QList<std::pair<QString, PreferencesWindow::Page>> clicks{
            {QStringLiteral("IgnoredButton"), PreferencesWindow::IgnoredPage},
            {QStringLiteral("IgnoredButton"), PreferencesWindow::IgnoredPage},
            {QStringLiteral("ConnectionsButton"), PreferencesWindow::ConnectionsPage},
            {QStringLiteral("AdvancedButton"), PreferencesWindow::AdvancedPage},
            {QStringLiteral("GeneralButton"), PreferencesWindow::GeneralPage}};
        for (const auto& [name, page] : clicks) {
            QAction* button = item(window, name);
            if (!button) {
                continue;  // not on the regular toolbar
            }
            button->trigger();
            QCOMPARE(window.PreferencesPanel->currentIndex(), int(page));
            QCOMPARE(pushed(window), QStringList{name});
        }
    }

    // The command's hook opens a window that reads the Shift state of the command.
    void hookOpensTheWindow() {
        WindowHooks hooks;
        RegisterPreferencesWindow(hooks);
        QVERIFY(hooks.preferences);
        corvelApp->advancedPrefsAvailable = false;
        int items = 0;
        // hooks.preferences() runs the window modally and returns only once it closes, so this
        // check is queued to run inside the window's event loop. It counts the toolbar items and
        // presses Cancel to end that loop.
        QTimer::singleShot(0, this, [&items] {
            auto* window = qobject_cast<PreferencesWindow*>(QApplication::activeModalWidget());
            QVERIFY(window);
            items = int(window->Toolbar->Items().size());
            window->SavePreferencesButton->RightButton()->click();
        });
        hooks.preferences();
        // Two items means the flag was off when the hook built the window.
        QCOMPARE(items, 2);
    }

    void defaultPathChooser() {
        TestSupport::RecordingFolderChooser chooser;
        PreferencesWindow window;
        QLineEdit* path = window.DiskUseContainer->DefaultPathTextField;
        // The path field is read-only, so the button's chooser is the only way to set it. A
        // chooser with no answer leaves the field empty but still records the request.
        QVERIFY(path->isReadOnly());
        window.DiskUseContainer->DefaultPathPushButton->click();
        QCOMPARE(path->text(), QString());
        QCOMPARE(chooser.requests.size(), 1);
        QCOMPARE(chooser.requests.first().title, QStringLiteral("Title Property"));
        QCOMPARE(chooser.requests.first().prompt, QStringLiteral("Prompt Text"));
        QCOMPARE(chooser.requests.first().actionText, QStringLiteral("Select"));
        QCOMPARE(chooser.requests.first().startFolder, Platform::DocumentsFolder());
        chooser.answers = {QStringLiteral("/srv/sync/")};
        window.DiskUseContainer->DefaultPathPushButton->click();
        // A chosen folder is shown with the platform's native separators.
        QCOMPARE(path->text(), QDir::toNativeSeparators(QStringLiteral("/srv/sync/")));
        // Starts in Documents whatever the field holds.
        window.DiskUseContainer->DefaultPathPushButton->click();
        QCOMPARE(path->text(), QDir::toNativeSeparators(QStringLiteral("/srv/sync/")));
        QCOMPARE(chooser.requests.last().startFolder, Platform::DocumentsFolder());
    }

    // --- Against the stand-in. ---

    // The user opens the preferences while the first reading is on its way, so the window shows
    // its design values: a bad address is refused as it is later, and OK keeps what the user
    // changed, which reaches the daemon after that reading beside everything it held. The
    // first test to read: the configuration has read nothing yet.
    void okBeforeTheFirstReadingIsKept() {
        QVERIFY(!config()->configLoaded());
        QVERIFY(mDaemon.start());
        // kMe is made this device's ID, so rename finds its entry in the devices array.
        Corvel::mMyID = kMe;
        QJsonObject doc = storedDocument(mDaemon.folderRoot.path(), nothing());
        // The download limit and the theme are values no edit touches; they must reach the post
        // unchanged.
        setKey("options", "maxRecvKbps", 1500)(doc);
        setKey("gui", "theme", QStringLiteral("black"))(doc);
        mDaemon.daemon.setConfig(doc);
        // What the posted document must be: the daemon's as the client reads it, the changes
        // made on it.
        QJsonObject want;
        {
            Corvel::Configuration reader;
            QVERIFY(reader.ParseGetRequest(200, QJsonDocument(doc).toJson()));
            want = QJsonObject::fromVariantMap(reader.GetDict());
        }
        setKey("options", "maxSendKbps", 5)(want);
        setKey("gui", "debugging", true)(want);
        setKey("gui", "address", QStringLiteral("127.0.0.2:8384"))(want);
        rename(QStringLiteral("Studio"))(want);
        // The GET is held back 300 ms, so the window opens and OK is pressed while the reading is
        // pending.
        mDaemon.daemon.script("GET", QStringLiteral("/rest/system/config"),
                              StandIn::Script::Delayed(300));
        config()->RequestConfiguration();

        RecordingPresenter presenter;
        PreferencesWindow window;
        typeAddress(QStringLiteral("127.0.0.300"), {})(window);
        window.SavePreferencesButton->LeftButton()->click();
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().message,
                 AdvancedContainerControl::kListenAddressRequiresIPv4LS());
        QCOMPARE(window.result(), 0);
        QVERIFY(!config()->AwaitsAnswer());

        // Only the host is typed, so the post joins it to the daemon's port 8384, not to the 8443
        // the design value showed.
        typeAddress(QStringLiteral("127.0.0.2"), {})(window);
        typeRate(true, QStringLiteral("5"), 0)(window);
        typeName(QStringLiteral("Studio"))(window);
        window.AdvancedContainer->DebuggingCheckBox->setChecked(true);
        window.SavePreferencesButton->LeftButton()->click();
        // Still only the first warning: the corrected fields pass.
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // Accepted before the reading arrived, so the edit waits and is posted after it.
        QVERIFY(!config()->configLoaded());

        QTRY_VERIFY(config()->configLoaded());
        // The post equals the daemon's document as read with the four changes on it, so design
        // values shown in untouched fields were not written.
        QCOMPARE(mDaemon.onlyPost(), want);
        QCOMPARE(config()->options->maxSendKbps, 5);
        QCOMPARE(config()->gui->address, QStringLiteral("127.0.0.2:8384"));
    }

    // A first window's OK, made while the first reading is on its way, sets the upload limit
    // to 5, turns debugging on and names this device; a second window opened before that
    // reading shows all three, with the design values besides, and its OK is judged against
    // what it shows: the limit set back to 0 is a change, which the daemon ends with; an
    // untouched window changes nothing, and the daemon ends with 5. The daemon's own values of
    // the fields nobody changed stay. Each row must be the first to read, so CTest runs each
    // in a process of its own.
    void secondWindowShowsWhatTheFirstKept_data() {
        QTest::addColumn<bool>("setBack");
        QTest::addColumn<int>("limit");  // the daemon's at the end
        QTest::newRow("limit set back to 0") << true << 0;
        QTest::newRow("nothing changed") << false << 5;
    }

    void secondWindowShowsWhatTheFirstKept() {
        if (config()->configLoaded()) {
            QSKIP("Needs a process that has read no configuration yet: CTest runs each row so");
        }
        QFETCH(bool, setBack);
        QFETCH(int, limit);
        QVERIFY(mDaemon.start());
        Corvel::mMyID = kMe;
        QJsonObject doc = storedDocument(mDaemon.folderRoot.path(), nothing());
        // 250 is the daemon's upload limit, which both rows replace. The 1500 download limit must
        // stay.
        setKey("options", "maxSendKbps", 250)(doc);
        setKey("options", "maxRecvKbps", 1500)(doc);
        mDaemon.daemon.setConfig(doc);
        QJsonObject want;
        {
            Corvel::Configuration reader;
            QVERIFY(reader.ParseGetRequest(200, QJsonDocument(doc).toJson()));
            want = QJsonObject::fromVariantMap(reader.GetDict());
        }
        setKey("options", "maxSendKbps", limit)(want);
        setKey("gui", "debugging", true)(want);
        rename(QStringLiteral("Studio"))(want);
        // Held back 1000 ms, so both windows open and close before the reading arrives.
        mDaemon.daemon.script("GET", QStringLiteral("/rest/system/config"),
                              StandIn::Script::Delayed(1000));
        config()->RequestConfiguration();
        {
            // The first window is destroyed before the second opens, so its edit is held by the
            // configuration, not by the window.
            PreferencesWindow first;
            typeRate(true, QStringLiteral("5"), 0)(first);
            typeName(QStringLiteral("Studio"))(first);
            first.AdvancedContainer->DebuggingCheckBox->setChecked(true);
            first.SavePreferencesButton->LeftButton()->click();
            QCOMPARE(first.result(), int(QDialog::Accepted));
        }

        PreferencesWindow second;
        const auto* bandwidth = second.BandwidthContainer;
        // The second window shows the first window's three edits, and design values everywhere
        // else.
        QCOMPARE(bandwidth->MaxUploadField->text() + bandwidth->MaxUploadPopUp->currentText(),
                 QStringLiteral("5Kbps"));
        QVERIFY(second.AdvancedContainer->DebuggingCheckBox->isChecked());
        QCOMPARE(second.GeneralContainer->DeviceNameField->text(), QStringLiteral("Studio"));
        QCOMPARE(bandwidth->MaxDownloadField->text(), QStringLiteral("0"));
        QCOMPARE(second.DiskUseContainer->MinDiskSpaceField->text(), QStringLiteral("10"));
        QCOMPARE(second.AdvancedContainer->listenAddress(), QStringLiteral("127.0.0.1:8443"));
        // Judged against what it shows, 5 Kbps, the untouched window has no change.
        QVERIFY(!second.CheckFieldChanges());
        if (setBack) {
            // Setting the limit back to 0 is a change against the 5 shown, even though 0 is also
            // the design value.
            typeRate(true, QStringLiteral("0"), 0)(second);
            QVERIFY(second.CheckFieldChanges());
        }
        QVERIFY(!config()->configLoaded());
        second.SavePreferencesButton->LeftButton()->click();
        QCOMPARE(second.result(), int(QDialog::Accepted));

        QTRY_VERIFY(config()->configLoaded());
        // settle gives any second post time to appear before onlyPost demands exactly one.
        QVERIFY(ServiceTestSupport::settle());
        QCOMPARE(mDaemon.onlyPost(), want);
    }

    void loadsTheConfiguration() {
        QJsonObject doc = standardDocument(mDaemon.folderRoot.path());
        setKey("options", "maxRecvKbps", 1500)(doc);
        setKey("options", "maxSendKbps", 2000000)(doc);
        setMinDiskFree("unit", QStringLiteral("KB"))(doc);
        setMinDiskFree("value", 2.5)(doc);
        setKey("gui", "address", QStringLiteral("[::1]:8385"))(doc);
        setKey("gui", "debugging", true)(doc);
        QVERIFY(mDaemon.read(doc));
        // The window shows the read values rounded and by unit: 1500 Kbps as 2 Mbps, 2000000 Kbps
        // as 2 Gbps, 2.5 in kB, and the IPv6 address split into host and port.
        PreferencesWindow window;
        const auto* bandwidth = window.BandwidthContainer;
        QCOMPARE(window.GeneralContainer->DeviceNameField->text(), QStringLiteral("This computer"));
        QVERIFY(window.GeneralContainer->RestartOnWakeCheckBox->isChecked());
        QCOMPARE(bandwidth->MaxDownloadField->text() + bandwidth->MaxDownloadPopUp->currentText(),
                 QStringLiteral("2Mbps"));
        QCOMPARE(bandwidth->MaxUploadField->text() + bandwidth->MaxUploadPopUp->currentText(),
                 QStringLiteral("2Gbps"));
        QCOMPARE(window.DiskUseContainer->MinDiskSpaceField->text(), QStringLiteral("2.5"));
        QCOMPARE(window.DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->currentText(),
                 QStringLiteral("kB"));
        QCOMPARE(window.DiskUseContainer->DefaultPathTextField->text(),
                 PreferencesWindow::HomeFolder());
        QCOMPARE(window.AdvancedContainer->ListenAddressField->text(), QStringLiteral("[::1]"));
        QCOMPARE(window.AdvancedContainer->ListenPortField->text(), QStringLiteral("8385"));
        QVERIFY(window.AdvancedContainer->DebuggingCheckBox->isChecked());
        QVERIFY(!window.AdvancedContainer->UseTLSCheckBox->isChecked());
        // Shown rounded, "KB" as "kB", "~" as the home folder: none of it is a change.
        QVERIFY(!window.CheckFieldChanges());
    }

    void showsAnIPv6HostHeldWithoutPort() {
        QVERIFY(mDaemon.read(storedDocument(mDaemon.folderRoot.path(),
                                            setKey("gui", "address", QStringLiteral("[::1]")))));
        PreferencesWindow window;
        // An IPv6 host held without a port shows an empty port field, and that empty field is no
        // change.
        QCOMPARE(window.AdvancedContainer->ListenAddressField->text(), QStringLiteral("[::1]"));
        QCOMPARE(window.AdvancedContainer->ListenPortField->text(), QString());
        QVERIFY(!window.CheckFieldChanges());
    }

    void okUntouchedOrCancelPostsNothing() {
        // Two windows in turn: an OK with no edit, then a Cancel after edits on every page,
        // including a folder chosen through the chooser and TLS turned on. Neither may post,
        // notify or alter the model, and a new window must show the stored values.
        QVERIFY(mDaemon.read(storedDocument(mDaemon.folderRoot.path(), nothing())));
        config()->RegisterObserver(&mRecorder);
        const QVariantMap before = config()->GetDict();
        {
            PreferencesWindow window;
            // OK with nothing changed is accepted but posts nothing.
            window.SavePreferencesButton->LeftButton()->click();
            QCOMPARE(window.result(), int(QDialog::Accepted));
        }
        {
            RecordingPresenter presenter;
            TestSupport::RecordingFolderChooser chooser;
            chooser.answers = {mDaemon.folderRoot.path()};
            PreferencesWindow window;
            typeName(QStringLiteral("Abandoned"))(window);
            typeRate(true, QStringLiteral("7"), 2)(window);
            typeAddress(QStringLiteral("10.0.0.1"), QStringLiteral("1"))(window);
            window.DiskUseContainer->DefaultPathPushButton->click();
            window.AdvancedContainer->UseTLSCheckBox->setChecked(true);
            window.SavePreferencesButton->RightButton()->click();
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
        QVERIFY(mRecorder.received.isEmpty());
        QCOMPARE(config()->GetDict(), before);
        PreferencesWindow next;
        QCOMPARE(next.GeneralContainer->DeviceNameField->text(), QStringLiteral("This computer"));
        QCOMPARE(next.BandwidthContainer->MaxUploadField->text(), QStringLiteral("0"));
        QVERIFY(!next.AdvancedContainer->UseTLSCheckBox->isChecked());
    }

    // Each preference changed alone: one post that differs from the model's own document
    // in that value only, then the observers hear of it.
    void writesOnlyWhatChanged_data() {
        // stored changes the daemon's document before the read, edit acts on the window, and
        // expected turns the model's dictionary into the one post wanted.
        QTest::addColumn<DocumentChange>("stored");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<DocumentChange>("expected");
        const DocumentChange asServed = nothing();
        const QString home = PreferencesWindow::HomeFolder();
        const auto elsewhere = setKey("options", "defaultFolderPath", QStringLiteral("/srv/sync"));

        QTest::newRow("rename") << asServed << typeName(QStringLiteral("Studio"))
                                << rename(QStringLiteral("Studio"));
        QTest::newRow("upload in Kbps") << asServed << typeRate(true, QStringLiteral("250"), 0)
                                        << setKey("options", "maxSendKbps", 250);
        QTest::newRow("download in Mbps") << asServed << typeRate(false, QStringLiteral("3"), 1)
                                          << setKey("options", "maxRecvKbps", 3000);
        // 2 in Gbps is 2000000 Kbps.
        QTest::newRow("upload in Gbps") << asServed << typeRate(true, QStringLiteral("2"), 2)
                                        << setKey("options", "maxSendKbps", 2000000);
        // The stored 5 Kbps shows as 5 in Kbps. Picking Mbps with the text unchanged makes 5000.
        QTest::newRow("unit alone")
            << setKey("options", "maxRecvKbps", 5) << typeRate(false, QStringLiteral("5"), 1)
            << setKey("options", "maxRecvKbps", 5000);
        QTest::newRow("restart on wake") << asServed << Edit([](PreferencesWindow& w) {
            w.GeneralContainer->RestartOnWakeCheckBox->setChecked(false);
        }) << setKey("options", "restartOnWakeup", false);
        QTest::newRow("limit on the LAN") << asServed << Edit([](PreferencesWindow& w) {
            w.BandwidthContainer->LimitLanBandwidthCheckBox->setChecked(true);
        }) << setKey("options", "limitBandwidthInLan", true);
        // The typed 12.4 is written as the whole number 12.
        QTest::newRow("free space 12.4 stored as 12") << asServed << Edit([](PreferencesWindow& w) {
            w.DiskUseContainer->MinDiskSpaceField->setText(QStringLiteral("12.4"));
        }) << setMinDiskFree("value", 12);
        QTest::newRow("free space unit") << asServed << Edit([](PreferencesWindow& w) {
            w.DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->SelectRow(QStringLiteral("GB"));
        }) << setMinDiskFree("unit", QStringLiteral("GB"));
        QTest::newRow("chosen folder") << asServed << Edit([](PreferencesWindow& w) {
            TestSupport::RecordingFolderChooser chooser;
            chooser.answers = {QStringLiteral("/srv/shared")};
            w.DiskUseContainer->DefaultPathPushButton->click();
        }) << setKey("options", "defaultFolderPath", QStringLiteral("/srv/shared"));
        // The path is stored elsewhere first, so choosing the home folder is a change, written as
        // "~".
        QTest::newRow("home folder chosen is stored as ~")
            << elsewhere << Edit([home](PreferencesWindow& w) {
                   TestSupport::RecordingFolderChooser chooser;
                   chooser.answers = {home};
                   w.DiskUseContainer->DefaultPathPushButton->click();
               })
            << setKey("options", "defaultFolderPath", QStringLiteral("~"));
        const auto homeNative = setKey("options", "defaultFolderPath", home);
        // Choosing the home folder over its own native path is still a change, because it is
        // written as "~" rather than as stored.
        QTest::newRow("home folder chosen over its native path is stored as ~")
            << homeNative << chooseDefaultPath(home)
            << setKey("options", "defaultFolderPath", QStringLiteral("~"));
        QTest::newRow("home folder typed is stored as ~")
            << elsewhere << Edit([home](PreferencesWindow& w) {
                   w.DiskUseContainer->DefaultPathTextField->setText(home);
               })
            << setKey("options", "defaultFolderPath", QStringLiteral("~"));
        QTest::newRow("address") << asServed << typeAddress(QStringLiteral("127.0.0.2"), {})
                                 << setKey("gui", "address", QStringLiteral("127.0.0.2:8384"));
        QTest::newRow("port") << asServed << typeAddress({}, QStringLiteral("9999"))
                              << setKey("gui", "address", QStringLiteral("127.0.0.1:9999"));
        // The field shows no host for a name like localhost, yet typing a port replaces only the
        // port of the stored address.
        QTest::newRow("port keeps a stored host name")
            << setKey("gui", "address", QStringLiteral("localhost:8384"))
            << typeAddress({}, QStringLiteral("9000"))
            << setKey("gui", "address", QStringLiteral("localhost:9000"));
        const auto heldIPv6 = setKey("gui", "address", QStringLiteral("[::1]"));
        QTest::newRow("port joins an IPv6 host held without one")
            << heldIPv6 << typeAddress({}, QStringLiteral("9999"))
            << setKey("gui", "address", QStringLiteral("[::1]:9999"));
        // With no port held, a typed host is written alone, with no port added.
        QTest::newRow("host over an IPv6 host held without port is written alone")
            << heldIPv6 << typeAddress(QStringLiteral("127.0.0.2"), {})
            << setKey("gui", "address", QStringLiteral("127.0.0.2"));
        // A bare IPv6 gains brackets when a port is joined to it.
        QTest::newRow("port puts a bare IPv6 host in brackets")
            << setKey("gui", "address", QStringLiteral("fe80::1"))
            << typeAddress({}, QStringLiteral("9999"))
            << setKey("gui", "address", QStringLiteral("[fe80::1]:9999"));
        QTest::newRow("TLS") << asServed << Edit([](PreferencesWindow& w) {
            w.AdvancedContainer->UseTLSCheckBox->setChecked(true);
        }) << setKey("gui", "useTLS", true);
        QTest::newRow("debugging") << asServed << Edit([](PreferencesWindow& w) {
            w.AdvancedContainer->DebuggingCheckBox->setChecked(true);
        }) << setKey("gui", "debugging", true);
        // A rename leaves alone what the load could only show approximately.
        const Edit renameStudio = typeName(QStringLiteral("Studio"));
        const DocumentChange renamed = rename(QStringLiteral("Studio"));
        QTest::newRow("rename keeps a host name")
            << setKey("gui", "address", QStringLiteral("localhost:8384")) << renameStudio
            << renamed;
        QTest::newRow("rename keeps a rate shown rounded")
            << setKey("options", "maxRecvKbps", 1500) << renameStudio << renamed;
        QTest::newRow("rename keeps the home folder's path")
            << setKey("options", "defaultFolderPath", home) << renameStudio << renamed;
        QTest::newRow("rename keeps a fraction of free space")
            << setMinDiskFree("value", 2.5) << renameStudio << renamed;
        // PB is an unknown unit; left unedited, it is written back as stored.
        QTest::newRow("rename keeps an unknown unit")
            << setMinDiskFree("unit", QStringLiteral("PB")) << renameStudio << renamed;
    }

    void writesOnlyWhatChanged() {
        QFETCH(DocumentChange, stored);
        QFETCH(Edit, edit);
        QFETCH(DocumentChange, expected);
        // The document is read before the recorder is registered, so only OK's notification is
        // counted.
        QVERIFY(mDaemon.read(storedDocument(mDaemon.folderRoot.path(), stored)));
        config()->RegisterObserver(&mRecorder);
        // The model's own dictionary after the read is the base, so the post may differ from it
        // only in the expected value.
        QJsonObject want = QJsonObject::fromVariantMap(config()->GetDict());
        expected(want);

        RecordingPresenter presenter;
        PreferencesWindow window;
        edit(window);
        QVERIFY(window.CheckFieldChanges());
        window.SavePreferencesButton->LeftButton()->click();
        // On failure the message names the first alert. QList::value(0) yields a default entry
        // when there is no alert, so the expression can always be built.
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.value(0).message));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(mRecorder.received.size(), 1);
        // The one notification carries the options section, even for a rename.
        QVERIFY(mRecorder.received.first().contains(QStringLiteral("options")));
        QCOMPARE(mDaemon.onlyPost(), want);
    }

    // A default path that would be written as it is stored is no change: OK posts nothing.
    void defaultPathWrittenAsStoredIsNoChange_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Edit>("edit");
        const QString home = PreferencesWindow::HomeFolder();
        const Edit untouched = [](PreferencesWindow&) {};
        // A "~" or a native home path left alone, the home folder chosen over "~", and a path
        // chosen again all write the text already stored.
        QTest::newRow("~ untouched") << QStringLiteral("~") << untouched;
        QTest::newRow("~ with the home folder chosen")
            << QStringLiteral("~") << chooseDefaultPath(home);
        QTest::newRow("native home untouched") << home << untouched;
        QTest::newRow("a path chosen again")
            << QStringLiteral("/srv/sync") << chooseDefaultPath(QStringLiteral("/srv/sync"));
    }

    void defaultPathWrittenAsStoredIsNoChange() {
        QFETCH(QString, stored);
        QFETCH(Edit, edit);
        QVERIFY(mDaemon.read(storedDocument(mDaemon.folderRoot.path(),
                                            setKey("options", "defaultFolderPath", stored))));
        PreferencesWindow window;
        edit(window);
        QVERIFY(!window.CheckFieldChanges());
        window.SavePreferencesButton->LeftButton()->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
    }

    // A save while the configuration is being fetched is posted once the fetch has ended.
    void saveDuringAFetchIsPostedAfterIt() {
        QVERIFY(mDaemon.read(storedDocument(mDaemon.folderRoot.path(), nothing())));
        QJsonObject want = QJsonObject::fromVariantMap(config()->GetDict());
        rename(QStringLiteral("Studio"))(want);
        mDaemon.daemon.script("GET", QStringLiteral("/rest/system/config"),
                              StandIn::Script::Delayed(300));
        config()->RequestConfiguration();
        // Busy means the reading is still pending when OK is pressed.
        QCOMPARE(config()->state(), Corvel::States::Busy);
        PreferencesWindow window;
        typeName(QStringLiteral("Studio"))(window);
        window.SavePreferencesButton->LeftButton()->click();
        // Nothing is posted by the time OK returns; onlyPost then gives the one post, made once
        // the fetch ended.
        QVERIFY(mDaemon.configPosts().isEmpty());
        QCOMPARE(mDaemon.onlyPost(), want);
    }

    // The daemon changes its configuration and announces it while the window is open, and
    // its reading arrives while OK's post waits: the post holds the daemon's change and,
    // over it, what the user changed.
    void keepsWhatTheDaemonChangedMeanwhile_data() {
        QTest::addColumn<DocumentChange>("daemon");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<DocumentChange>("expected");
        const auto address = [](const char* text) {
            return setKey("gui", "address", QString::fromLatin1(text));
        };
        const QString port = QStringLiteral("9999");
        QTest::newRow("port typed, the daemon moved its host")
            << address("127.0.0.5:8384") << typeAddress({}, port) << address("127.0.0.5:9999");
        QTest::newRow("host typed, the daemon moved its port")
            << address("127.0.0.1:8500") << typeAddress(QStringLiteral("127.0.0.2"), {})
            << address("127.0.0.2:8500");
        QTest::newRow("port typed, the daemon moved to an IPv6 host")
            << address("[fe80::1]:8384") << typeAddress({}, port) << address("[fe80::1]:9999");
        QTest::newRow("IPv6 host typed, the daemon moved its port")
            << address("127.0.0.1:8500") << typeAddress(QStringLiteral("[::1]"), {})
            << address("[::1]:8500");
        QTest::newRow("port typed, the daemon moved to an IPv6 host without port")
            << address("[::1]") << typeAddress({}, port) << address("[::1]:9999");
        QTest::newRow("host typed, the daemon moved to an IPv6 host without port")
            << address("[fe80::1]") << typeAddress(QStringLiteral("127.0.0.2"), {})
            << address("127.0.0.2");
        QTest::newRow("port typed, the daemon moved to a bare IPv6 host")
            << address("fe80::1") << typeAddress({}, port) << address("[fe80::1]:9999");
        // When both sides changed the port, the typed 9999 wins over the daemon's 8500.
        QTest::newRow("port typed, the daemon moved its port too")
            << address("127.0.0.1:8500") << typeAddress({}, port) << address("127.0.0.1:9999");
        // The two free-space keys merge separately: the daemon's new value stays beside the unit
        // picked.
        QTest::newRow("free-space unit picked, the daemon changed the value")
            << setMinDiskFree("value", 5) << Edit([](PreferencesWindow& w) {
                   w.DiskUseContainer->MinDiskSpaceSystemUnitPopupMenu->SelectRow(
                       QStringLiteral("GB"));
               })
            << setMinDiskFree("unit", QStringLiteral("GB"));
    }

    void keepsWhatTheDaemonChangedMeanwhile() {
        QFETCH(DocumentChange, daemon);
        QFETCH(Edit, edit);
        QFETCH(DocumentChange, expected);
        QVERIFY(mDaemon.read(storedDocument(mDaemon.folderRoot.path(), nothing())));
        // want is the model as first read, with the daemon's change and then the expected edit
        // applied.
        QJsonObject want = QJsonObject::fromVariantMap(config()->GetDict());
        daemon(want);
        expected(want);

        RecordingPresenter presenter;
        PreferencesWindow window;
        edit(window);
        // changeAndAnnounce changes the daemon's document and announces it, with the reading
        // delayed 300 ms. The configuration is therefore Busy when OK is pressed, and the post
        // must wait for that reading.
        mDaemon.changeAndAnnounce(daemon, 300);
        QCOMPARE(config()->state(), Corvel::States::Busy);
        window.SavePreferencesButton->LeftButton()->click();
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.value(0).message));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(mDaemon.configPosts().isEmpty());
        QCOMPARE(mDaemon.onlyPost(), want);
    }

    // OK refuses the first changed field that fails: its warning, its page, the focus; the
    // window stays open and nothing is written.
    void okRefusesAFailingField_data() {
        // button is the toolbar item the refusal must push. The bandwidth and free-space fields
        // sit on the General page, and the address and port on Advanced.
        QTest::addColumn<DocumentChange>("stored");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        const DocumentChange asServed = nothing();
        const QString ipv4 = AdvancedContainerControl::kListenAddressRequiresIPv4LS();
        const QString ipv6 = AdvancedContainerControl::kListenAddressRequiresIPv6LS();
        const QString port = AdvancedContainerControl::kListenPortRequiresValidRangeLS();
        QTest::newRow("empty name")
            << asServed << typeName({}) << "DeviceNameField"
            << GeneralContainerControl::kDeviceNameRequiredLS() << "GeneralButton";
        QTest::newRow("upload letters")
            << asServed << typeRate(true, QStringLiteral("lots"), 0) << "MaxUploadField"
            << BandwidthContainerControl::kMaxUploadRequiresNumericLS() << "GeneralButton";
        // A comma is not read as a decimal mark.
        QTest::newRow("download comma")
            << asServed << typeRate(false, QStringLiteral("1,5"), 0) << "MaxDownloadField"
            << BandwidthContainerControl::kMaxDownloadRequiresNumericLS() << "GeneralButton";
        QTest::newRow("free space empty")
            << asServed
            << Edit([](PreferencesWindow& w) { w.DiskUseContainer->MinDiskSpaceField->clear(); })
            << "MinDiskSpaceField" << DiskUseContainerControl::kMinDiskFreeRequiresNumericLS()
            << "GeneralButton";
        QTest::newRow("empty address") << asServed << typeAddress(QLatin1String(""), {})
                                       << "ListenAddressField" << ipv4 << "AdvancedButton";
        QTest::newRow("unclosed IPv6") << asServed << typeAddress(QStringLiteral("[::1"), {})
                                       << "ListenAddressField" << ipv6 << "AdvancedButton";
        QTest::newRow("host name typed") << asServed << typeAddress(QStringLiteral("localhost"), {})
                                         << "ListenAddressField" << ipv4 << "AdvancedButton";
        QTest::newRow("port 0") << asServed
                                << typeAddress(QStringLiteral("127.0.0.1"), QStringLiteral("0"))
                                << "ListenPortField" << port << "AdvancedButton";
        // Only the host is typed, but the joined address keeps the stored port 0, so the port
        // field is refused.
        QTest::newRow("new address, stored port 0")
            << setKey("gui", "address", QStringLiteral("127.0.0.1:0"))
            << typeAddress(QStringLiteral("127.0.0.2"), {}) << "ListenPortField" << port
            << "AdvancedButton";
        // A port typed over a stored address with no host is refused on the address field.
        QTest::newRow("new port, stored without host")
            << setKey("gui", "address", QStringLiteral(":8384"))
            << typeAddress({}, QStringLiteral("9000")) << "ListenAddressField" << ipv4
            << "AdvancedButton";
        // "[::1" and ":9999" would read back as one host.
        QTest::newRow("new port, stored host lost its bracket")
            << setKey("gui", "address", QStringLiteral("[::1"))
            << typeAddress({}, QStringLiteral("9999")) << "ListenAddressField" << ipv6
            << "AdvancedButton";
    }

    void okRefusesAFailingField() {
        QFETCH(DocumentChange, stored);
        QFETCH(Edit, edit);
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(QString, button);
        QVERIFY(mDaemon.read(storedDocument(mDaemon.folderRoot.path(), stored)));
        config()->RegisterObserver(&mRecorder);
        const QVariantMap before = config()->GetDict();
        RecordingPresenter presenter;
        PreferencesWindow window;
        showActive(window);
        // Elsewhere at first, so the refusal has to bring the page and the focus.
        item(window, QStringLiteral("IgnoredButton"))->trigger();
        edit(window);
        window.SavePreferencesButton->LeftButton()->click();
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().message, message);
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
        QVERIFY(window.isVisible());
        QCOMPARE(pushed(window), QStringList{button});
        // QTRY is needed because the focus reaches the refused field only after the event loop
        // runs.
        QTRY_COMPARE(QApplication::focusWidget(), window.findChild<QLineEdit*>(field));
        // Neither the model, the observers nor the daemon saw anything of the refused OK.
        QCOMPARE(config()->GetDict(), before);
        QVERIFY(mRecorder.received.isEmpty());
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
    }

private:
    // The same daemon serves every test, and each reading test loads its own document into it.
    ConfiguredDaemon mDaemon;
    ServiceTestSupport::Recorder mRecorder;
};

CORVEL_TEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
