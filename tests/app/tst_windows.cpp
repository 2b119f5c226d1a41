/*
 * Tests the About and Device ID windows and the menu entries that open them. The build time is
 * fixed once, and after each test the installed daemon file, the daemon version and the device ID
 * are cleared. When the About window should show a daemon version line, the STANDIN_DAEMON_PROGRAM
 * binary is copied to the installed daemon path. Modal windows opened from the menu are handled by
 * onNextModal, which polls until one is active, runs a check and rejects the window so the menu
 * call returns. Layout checks measure texts against their labels and buttons in a light and a dark
 * palette, optionally saving screenshots.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QtTest>

#include "app/aboutwindow.h"
#include "app/corvelapplication.h"
#include "app/deviceidwindow.h"
#include "core/identifiers.h"
#include "daemon/daemoninstaller.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "ui/common/mainmenubar.h"

namespace {

// Eight dash-separated groups of seven, 63 characters, long enough to test that the label shows
// the ID whole and the clipboard gets all of it.
const QString kDeviceId =
    QStringLiteral("ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF-GHIJKLM-NOPQRST");

QString installedDaemon() {
    return Corvel::CorveldExecutablePath();
}

// An earlier copy is removed first because QFile::copy does not overwrite an existing file.
bool installStandInDaemon() {
    QDir().mkpath(QFileInfo(installedDaemon()).path());
    QFile::remove(installedDaemon());
    return QFile::copy(QStringLiteral(STANDIN_DAEMON_PROGRAM), installedDaemon());
}

// Runs the check on the next modal window once it is on the screen, then closes it.
void onNextModal(std::function<void(QDialog*)> check) {
    // Parented to qApp so it outlives the caller while the modal window runs; it deletes itself
    // once it finds a window.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, check = std::move(check)] {
        if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before check runs, so a check that keeps the window open cannot trigger a
            // second run; deleteLater defers the deletion until control returns to the event loop.
            poll->deleteLater();
            poll->stop();
            check(window);
            // Rejecting ends the modal loop, so the menu's Choose call can return.
            window->reject();
        }
    });
    poll->start();
}

template <typename T>
T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QLatin1String(name));
}

// Renders the window in the palette; saved when CORVEL_SHOTS_DIR names a folder.
QImage look(QWidget& window, const QString& shotName) {
    // The image is returned whether or not it is saved.
    const QImage image = window.grab().toImage();
    const QString folder = qEnvironmentVariable("CORVEL_SHOTS_DIR");
    if (!folder.isEmpty()) {
        image.save(QDir(folder).filePath(shotName + QStringLiteral(".png")));
    }
    return image;
}

QPalette darkPalette() {
    // Builds on Fusion's standard palette and overrides the window, button and base roles with
    // dark greys and their text roles with near-white.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion->standardPalette();
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    return palette;
}

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    // A fixed UTC build time, so the version lines end in 260307.
    void initTestCase() {
        corvelApp->BuildDateTime = QDateTime(QDate(2026, 3, 7), QTime(14, 5), Qt::UTC);
    }

    // Clears the installed daemon and the shared Corvel values, so each test starts with no daemon
    // version and no device ID.
    void cleanup() {
        QFile::remove(installedDaemon());
        Corvel::corveldVersion.clear();
        Corvel::mMyID.clear();
    }

    void aboutVersionLines_data() {
        QTest::addColumn<bool>("daemonInstalled");
        QTest::addColumn<QString>("secondLine");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("daemon installed")
            << true << QStringLiteral("corveld v1.4.2") << QRect(20, 216, 560, 36);
        QTest::newRow("no daemon") << false << QString() << QRect(20, 232, 560, 20);
    }

    void aboutVersionLines() {
        QFETCH(bool, daemonInstalled);
        QFETCH(QString, secondLine);
        QFETCH(QRect, frame);
        if (daemonInstalled) {
            QVERIFY(installStandInDaemon());
        }
        Corvel::corveldVersion.clear();  // it keeps the last reading

        AboutWindow about;
        const auto* label = child<QLabel>(&about, "VersionLabel");
        const QString firstLine = QStringLiteral("tst_app_windows v2.0.0 (260307)");
        // The first line is program name, version and yymmdd build date; the second appears only
        // when a daemon is installed.
        QCOMPARE(label->text(), secondLine.isEmpty() ? firstLine : firstLine + u'\n' + secondLine);
        QCOMPARE(label->geometry(), frame);
        QCOMPARE(about.size(), QSize(600, 400));
        QCOMPARE(about.windowTitle(), QString());
    }

    void versionLine_data() {
        QTest::addColumn<QDateTime>("built");
        QTest::addColumn<QString>("line");
        QTest::newRow("March") << QDateTime(QDate(2026, 3, 7), QTime(0, 0), Qt::UTC)
                               << "corvel v2.0.0 (260307)";
        QTest::newRow("December, year 2100")
            << QDateTime(QDate(2100, 12, 31), QTime(), Qt::UTC) << "corvel v2.0.0 (001231)";
    }

    void versionLine() {
        QFETCH(QDateTime, built);
        QFETCH(QString, line);
        QCOMPARE(AboutWindow::VersionLine(QStringLiteral("corvel"), QStringLiteral("2.0.0"), built),
                 line);
    }

    // Bold with its underline while the pointer is over it; a click writes a mail to the
    // support address and leaves it as it was.
    void aboutMailLink() {
        const TestSupport::RecordingUrlOpener opener;
        AboutWindow about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* link = child<QLabel>(&about, "EmailLabel1");
        const auto* underline = child<QWidget>(&about, "Line1");
        // Pairs bold font and underline visibility, so each check compares both at once.
        auto state = [&] { return std::pair{link->font().bold(), underline->isVisible()}; };
        QCOMPARE(state(), std::pair(false, false));

        // Local and window positions of 5,5 with the matching global point, as a real pointer
        // entry would carry.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(link, &enter);
        QCOMPARE(state(), std::pair(true, true));
        // The underline is 140 px wide at x 230; (600 - 140) / 2 = 230, so it sits centred in the
        // 600 px window.
        QCOMPARE(underline->geometry(), QRect(230, 345, 140, 1));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QCOMPARE(state(), std::pair(false, false));
        QVERIFY(opener.opened.isEmpty());

        QApplication::sendEvent(link, &enter);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:help@corvel.example"))});
        QCOMPARE(state(), std::pair(false, false));
    }

    // The menu's About opens a new window modally; Show Device ID the one window with the
    // ID whole, which copies exactly that, and reads the ID anew at its next showing.
    void windowsFromTheMenu() {
        MainMenuBar* bar = MainMenuBar::instance();
        QString aboutText;
        // The check is set up before Choose, since Choose does not return while the modal window
        // is open, and onNextModal's timer is what rejects it.
        onNextModal(
            [&](QDialog* window) { aboutText = child<QLabel>(window, "VersionLabel")->text(); });
        QVERIFY(bar->Choose(QStringLiteral("HelpAbout")));
        QVERIFY(aboutText.startsWith(QStringLiteral("tst_app_windows v2.0.0 (")));

        Corvel::mMyID = kDeviceId;
        QString shown;
        onNextModal([&](QDialog* window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Device ID"));
            shown = child<QLabel>(window, "idLabel")->text();
            // Clearing first proves that the text on the clipboard came from the button.
            QApplication::clipboard()->clear();
            child<QPushButton>(window, "PushButton2")->click();
            QVERIFY(window->isVisible());  // copying leaves it open
        });
        QVERIFY(bar->Choose(QStringLiteral("showDeviceID")));
        QCOMPARE(shown, kDeviceId);
        QCOMPARE(QApplication::clipboard()->text(), kDeviceId);

        Corvel::mMyID.clear();  // before the daemon has said it
        onNextModal([&](QDialog* window) {
            shown = child<QLabel>(window, "idLabel")->text();
            child<QPushButton>(window, "PushButton2")->click();
        });
        // With no ID the label is empty and the copy leaves an empty clipboard, replacing the ID
        // copied before.
        QVERIFY(bar->Choose(QStringLiteral("showDeviceID")));
        QCOMPARE(shown, QString());
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    void deviceIdWindowClosesWithItsKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void deviceIdWindowClosesWithItsKeys() {
        QFETCH(int, key);
        // QPointer becomes null once the window is deleted, which is how the end of the test sees
        // it gone.
        QPointer<winShowDeviceID> window = winShowDeviceID::GetInstance();
        // A second GetInstance returns the same window while that window lives.
        QCOMPARE(winShowDeviceID::GetInstance(), window.data());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(!window);  // gone, so the next showing makes it anew
    }

    // As a user sees them, in a light and a dark appearance: every text fits its control.
    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void looks() {
        QFETCH(bool, dark);
        // The palette and dark flag are set back at the end so later rows and tests start light.
        const QPalette previous = QApplication::palette();
        if (dark) {
            QApplication::setPalette(darkPalette());
        }
        // InDarkMode is set directly instead of derived from the palette.
        corvelApp->InDarkMode = dark;
        QVERIFY(installStandInDaemon());
        Corvel::mMyID = kDeviceId;
        const QString variant = dark ? QStringLiteral("-dark") : QStringLiteral("-light");

        AboutWindow about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Entering the mail link before grabbing puts its bold, underlined state into the
        // screenshot.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(child<QLabel>(&about, "EmailLabel1"), &enter);
        look(about, QStringLiteral("about") + variant);
        QPointer<winShowDeviceID> deviceId = winShowDeviceID::GetInstance();
        deviceId->show();
        QVERIFY(QTest::qWaitForWindowExposed(deviceId));
        look(*deviceId, QStringLiteral("device-id") + variant);

        // For every label, each line's width must fit the label's width and line count times font
        // height must fit its height; each button's text plus 8 px must fit its width.
        for (QWidget* window : {static_cast<QWidget*>(&about), static_cast<QWidget*>(deviceId)}) {
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                for (const QString& line : label->text().split(u'\n')) {
                    QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->width(),
                             qPrintable(line));
                }
                const qsizetype lines = label->text().count(u'\n') + 1;
                QVERIFY2(label->fontMetrics().height() * lines <= label->height(),
                         qPrintable(label->objectName()));
            }
            for (const QPushButton* button : window->findChildren<QPushButton*>()) {
                QVERIFY2(
                    button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
                    qPrintable(button->text()));
            }
        }
        const QColor underline = child<QWidget>(&about, "Line1")->palette().color(QPalette::Window);
        // The underline is drawn in the widget's window colour: white in the dark appearance and
        // black in the light one.
        QCOMPARE(underline, dark ? QColor(Qt::white) : QColor(Qt::black));
        deviceId->close();
        QApplication::setPalette(previous);
        corvelApp->InDarkMode = false;
    }
};

CORVEL_TEST_MAIN_WITH(CorvelApplication, WindowsTest)
#include "tst_windows.moc"
