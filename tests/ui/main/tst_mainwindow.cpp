#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include "tests/support/darkpalette.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"
#include "ui/main/devicescontainer.h"
#include "ui/main/mainnav.h"
#include "ui/main/mainwindow.h"

using TestSupport::RecordingPresenter;

namespace {

// Which of the toolbar's items are pushed, by name.
QStringList pushed(const MainWindow& window) {
    QStringList names;
    for (const QAction* item : window.MainToolbar->Items()) {
        if (item->isChecked()) {
            names << item->objectName();
        }
    }
    return names;
}

// The window as the application makes it: one at a time, through the accessor.
struct OpenWindow {
    OpenWindow() : window(MainWindow::GetInstance()) {
        window->show();
        QApplication::setActiveWindow(window);
    }
    ~OpenWindow() { delete window.data(); }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;
    MainWindow* operator->() const { return window; }
    QPointer<MainWindow> window;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { mMenuBar = std::make_unique<MainMenuBar>(); }

    void init() {
        QApplication::setPalette(mLightPalette);
        corvelApp->Event_AppearanceChanged();
        corvelApp->IsClosing = false;
    }

    void opensOnTheFoldersPage() {
        OpenWindow window;
        QCOMPARE(MainWindow::Existing(), window.window.data());
        QCOMPARE(MainWindow::GetInstance(), window.window.data());
        QCOMPARE(window->MainPagePanel->currentIndex(), int(MainWindow::FoldersPage));
        QCOMPARE(window->MainPagePanel->count(), 4);
        QCOMPARE(pushed(*window.window), QStringList{QStringLiteral("FoldersItem")});
        // Devices and Folders on the bar with their dark pictures; Invites kept off it.
        QStringList onBar;
        for (const QAction* item : window->MainToolbar->Items()) {
            onBar << item->objectName() + u'=' + item->property("pictureName").toString();
        }
        QCOMPARE(onBar, (QStringList{QStringLiteral("DevicesItem=devices32dk"),
                                     QStringLiteral("FoldersItem=folders32dk")}));
        QVERIFY(window->MainToolbar->InvitesItem);
        QVERIFY(!window->ForcedFolderStatusUpdatesTimer->isActive());
        QVERIFY(!window->FoldersAddButton->isEnabled());
        QVERIFY(!window->DevicesContainer->DevicesAddButton->isEnabled());
        QCOMPARE(window->FoldersListBox->horizontalHeaderItem(0)->text(), QStringLiteral("Folder"));
        QVERIFY(window->windowTitle().isEmpty());
    }

    // Each way to a page: the page shown and the items pushed afterwards.
    void navigation_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("pushedAfter");
        const QStringList devices{QStringLiteral("DevicesItem")};
        const QStringList folders{QStringLiteral("FoldersItem")};
        QTest::newRow("toolbar Devices") << "toolbar"
                                         << "DevicesItem" << 0 << devices;
        // A click on the item of the shown page releases it in the bar; it is pushed again.
        QTest::newRow("toolbar Folders again") << "toolbar"
                                               << "FoldersItem" << 1 << folders;
        QTest::newRow("View > Devices") << "menu"
                                        << "viewDevices" << 0 << devices;
        QTest::newRow("View > Folders") << "menu"
                                        << "viewFolders" << 1 << folders;
        QTest::newRow("Ctrl+1") << "key"
                                << "1" << 0 << devices;
        QTest::newRow("invites item") << "load"
                                      << "InvitesItem" << 3 << QStringList();
        QTest::newRow("unknown item keeps the page") << "load"
                                                     << "other" << 1 << QStringList();
    }

    void navigation() {
        QFETCH(QString, how);
        QFETCH(QString, target);
        QFETCH(int, page);
        QFETCH(QStringList, pushedAfter);
        OpenWindow window;
        QVERIFY(QTest::qWaitForWindowActive(window.window));
        if (how == u"toolbar") {
            window->MainToolbar->findChild<QAction*>(target)->trigger();
        } else if (how == u"menu") {
            QVERIFY(mMenuBar->Choose(target));
        } else if (how == u"key") {
            QTest::keyClick(window.window, target.at(0).toLatin1(), Qt::ControlModifier);
        } else if (target == u"InvitesItem") {
            window->LoadPanel(window->MainToolbar->InvitesItem);
        } else {
            QAction other(QStringLiteral("Other"));
            other.setObjectName(target);
            window->LoadPanel(&other);
        }
        QCOMPARE(window->MainPagePanel->currentIndex(), page);
        QCOMPARE(pushed(*window.window), pushedAfter);
        QVERIFY(!window->TogglingToolButtons);
    }

    // Pictures chosen by the appearance when the window opens.
    void appearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("menuPictures");
        QTest::addColumn<QString>("banner");
        QTest::newRow("light") << false
                               << QStringList{QStringLiteral("devices20dk"),
                                              QStringLiteral("folders20dk")}
                               << "mainwindowtidewelllt";
        QTest::newRow("dark") << true
                              << QStringList{QStringLiteral("devices20lt"),
                                             QStringLiteral("folders20lt")}
                              << "mainwindowtidewelldk";
    }

    void appearance() {
        QFETCH(bool, dark);
        QFETCH(QStringList, menuPictures);
        QFETCH(QString, banner);
        if (dark) {
            QApplication::setPalette(TestSupport::DarkPalette());
        }
        QCOMPARE(corvelApp->InDarkMode, dark);
        OpenWindow window;
        const QStringList shown{
            MainMenuBar::ItemPictureName(mMenuBar->Item(QStringLiteral("viewDevices"))),
            MainMenuBar::ItemPictureName(mMenuBar->Item(QStringLiteral("viewFolders")))};
        QCOMPARE(shown, menuPictures);
        QCOMPARE(window->Canvas1->property("pictureName").toString(), banner);
        QVERIFY(!window->Canvas1->pixmap().isNull());
        QVERIFY(QTest::qWaitForWindowExposed(window.window));

        // The window as the user sees it, kept with the test's output.
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.width() >= MainWindow::kContentSize.width());
        QVERIFY(shot.height() > MainWindow::kContentSize.height());
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 7) {
                colours.insert(shot.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() > 20, "the window is blank");
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR", QDir::currentPath());
        QVERIFY(shot.save(shots + QStringLiteral("/main-window-") +
                          (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                          QStringLiteral(".png")));
    }

    // The area under the toolbar never gets smaller than the design; growing widens the pages,
    // and the lists grow in height except the device invites.
    void keepsItsSizeAndAnchors() {
        OpenWindow window;
        window->resize(200, 200);
        QCOMPARE(window->centralWidget()->size(), MainWindow::kContentSize);
        QCOMPARE(window->MainPagePanel->geometry(), QRect(332, 20, 300, 368));

        window->resize(window->width() + 100, window->height() + 50);
        QCOMPARE(window->MainPagePanel->geometry(), QRect(332, 20, 400, 418));
        QCOMPARE(window->FoldersListBox->geometry(), QRect(0, 34, 400, 384));
        QCOMPARE(window->FoldersSearchField->geometry(), QRect(124, 2, 276, 22));
        QCOMPARE(window->FoldersAddButton->geometry(), QRect(0, 2, 80, 22));
        // Hidden pages follow once shown.
        window->LoadPanel(window->MainToolbar->InvitesItem);
        QCOMPARE(window->DeviceInvitesListBox->geometry(), QRect(0, 0, 400, 176));
        QCOMPARE(window->FolderInvitesListbox->geometry(), QRect(0, 192, 400, 226));
        window->LoadPanel(window->MainToolbar->DevicesItem);
        QCOMPARE(window->DevicesContainer->DevicesListBox->geometry(), QRect(0, 32, 400, 384));
        QCOMPARE(window->Canvas1->geometry(), QRect(51, 7, 234, 74));
    }

    void adjustsTheFoldersPage() {
        OpenWindow window;
        window->adjustLinuxUI();
        QCOMPARE(window->FoldersListBox->geometry(), QRect(0, 42, 300, 326));
        QCOMPARE(window->FoldersAddButton->geometry(), QRect(0, 0, 80, 34));
        QCOMPARE(window->FoldersSearchField->geometry(), QRect(124, 2, 176, 30));
    }

    // Every way of closing asks once; Cancel leaves everything running.
    void cancelKeepsTheWindow_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close";
        QTest::newRow("File > Close") << "FileClose";
        QTest::newRow("application quit") << "quit";
    }

    void cancelKeepsTheWindow() {
        QFETCH(QString, how);
        RecordingPresenter presenter;
        presenter.answers = {false};
        OpenWindow window;
        QVERIFY(QTest::qWaitForWindowActive(window.window));
        if (how == u"close") {
            QVERIFY(!window->close());
        } else if (how == u"quit") {
            corvelApp->Quit(0);
        } else {
            QVERIFY(mMenuBar->Choose(how));
        }
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().message,
                 QStringLiteral("corvel interface is closing, but corvel will continue to "
                                "transfer files and sync folders"));
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Info);
        QVERIFY(window->isVisible());
        QVERIFY(!corvelApp->IsClosing);
    }

    // OK ends the event loop with exit code 0, asking once, whichever way the quit began.
    void okQuits_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close";
        QTest::newRow("File > Exit") << "FileQuit";
    }

    void okQuits() {
        QFETCH(QString, how);
        RecordingPresenter presenter;
        presenter.answers = {true, true};
        OpenWindow window;
        QTimer::singleShot(0, this, [&] {
            if (how == u"close") {
                window->close();
            } else {
                mMenuBar->Choose(how);
            }
        });
        // A quit the question did not take would leave the loop running: end it apart.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(7); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(corvelApp->IsClosing);
        QVERIFY(!window->isVisible());
    }

    // A quit the program makes itself asks nobody.
    void unaskedQuitAsksNothing() {
        RecordingPresenter presenter;
        OpenWindow window;
        corvelApp->QuitUnasked(0);
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(corvelApp->IsClosing);
    }

private:
    std::unique_ptr<MainMenuBar> mMenuBar;
    const QPalette mLightPalette = QApplication::palette();
};

CORVEL_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
