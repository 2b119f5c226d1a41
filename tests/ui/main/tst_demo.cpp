// The main window against the stand-in's demo, as a user first sees it: the demo's
// timeline, the polls and the status box's disk row stepped by hand, the window grabbed in both
// appearances into PNGs kept with the test's output ($CORVEL_SHOTS_DIR, else the working
// folder).

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "config/configuration.h"
#include "core/identifiers.h"
#include "polling/connections.h"
#include "polling/diskstatus.h"
#include "polling/errors.h"
#include "polling/events.h"
#include "polling/status.h"
#include "tests/support/darkpalette.h"
#include "tests/support/demoapp.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standin/demo.h"
#include "tests/support/testmain.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"
#include "ui/lists/devicelistitem.h"
#include "ui/lists/folderlistitem.h"
#include "ui/lists/folderstatuscheck.h"
#include "ui/main/devicescontainer.h"
#include "ui/main/mainnav.h"
#include "ui/main/mainwindow.h"
#include "ui/main/systemstatusbox.h"

namespace {

// The dot each row of the list shows, by the row's text.
QStringList dots(const ListView* list) {
    QStringList shown;
    for (int row = 0; row < list->rowCount(); ++row) {
        QString dot;
        if (const auto folder = list->RowItemAs<FolderListItem>(row)) {
            dot = MainWindow::FolderDotName(*folder);
        } else if (const auto device = list->RowItemAs<DeviceListItem>(row)) {
            dot = DevicesContainerControl::DeviceDotName(device->State);
        }
        shown << list->CellText(row, 0) + u'=' + dot;
    }
    shown.sort();
    return shown;
}

// Waits until the poll has told its observers once more.
template <class Poll, class Ask>
bool told(Poll* poll, Ask ask) {
    QSignalSpy spy(poll, &Corvel::Poller::observersNotified);
    (poll->*ask)();
    return spy.wait(10000);
}

bool eventsTold() {
    auto* events = Corvel::Events::GetInstance();
    QSignalSpy spy(events, &Corvel::DaemonSubject::observersNotified);
    events->Check();
    return spy.wait(10000);
}

// Enough different colours that something was drawn.
bool notBlank(const QImage& shot) {
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 5) {
        for (int x = 0; x < shot.width(); x += 5) {
            colours.insert(shot.pixel(x, y));
        }
    }
    return colours.size() > 30;
}

}  // namespace

class DemoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(mRoot.isValid());
        mDemo = TestSupport::StartDemo(mDaemon, mRoot.path());
        QVERIFY(mDemo);
        mMenuBar = std::make_unique<MainMenuBar>();
    }

    void screenshots_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void screenshots() {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? TestSupport::DarkPalette() : mLightPalette);
        corvelApp->Event_AppearanceChanged();
        std::unique_ptr<MainWindow> window(MainWindow::GetInstance());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ListView* folders = window->FoldersListBox;
        ListView* devices = window->DevicesContainer->DevicesListBox;
        QTRY_COMPARE(folders->rowCount(), 3);
        QCOMPARE(devices->rowCount(), 2);
        QTRY_VERIFY(FolderStatusCheck::GetInstance()->state() == Corvel::States::Idle &&
                    FolderStatusCheck::GetInstance()->FoldersToCheck().isEmpty());

        // Into the Photos download of the first round, the laptop connected.
        while (mTicks < 12) {
            mDemo->tick();
            ++mTicks;
        }
        QVERIFY(eventsTold());
        // Rates need two connections replies apart; the third is what the user sees.
        for (int poll = 0; poll < 3; ++poll) {
            mDemo->tick();
            ++mTicks;
            QVERIFY(
                told(Corvel::Connections::GetInstance(), &Corvel::Connections::CheckConnections));
        }
        QVERIFY(told(Corvel::Status::GetInstance(), &Corvel::Status::Check));
        // The disk poll measures the drives, the box's tick shows the first.
        Corvel::DiskStatus::GetInstance()->Check();
        SystemStatusContainerControl* box = window->SystemStatusContainer;
        box->DiskSpaceDisplayTimer_Action();
        QVERIFY2(box->FreeDiskSpaceValue->text().endsWith(u'%'),
                 qPrintable(box->FreeDiskSpaceValue->text()));
        QCOMPARE(box->RamValue->text(), QStringLiteral("96 MB"));
        QCOMPARE(box->RelayServersValue->text(), QStringLiteral("1/1"));
        QCOMPARE(box->DiscoveryServersValues->text(), QStringLiteral("4/4"));

        QCOMPARE(dots(folders), (QStringList{"Documents=circle20green", "Music=circle20yellow",
                                             "Photos=circle20blue"}));
        QCOMPARE(dots(devices), (QStringList{"Laptop=circle20green", "Phone=circle20red"}));
        QCOMPARE(window->MainToolbar->FoldersItem->isChecked(), true);

        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString folder = qEnvironmentVariable("CORVEL_SHOTS_DIR", QDir::currentPath());
        for (const bool devicesPage : {false, true}) {
            if (devicesPage) {
                QVERIFY(mMenuBar->Choose(QStringLiteral("viewDevices")));
            }
            const QImage shot = window->grab().toImage();
            QVERIFY(shot.width() >= MainWindow::kContentSize.width());
            QVERIFY(shot.height() > MainWindow::kContentSize.height());
            QVERIFY2(notBlank(shot), "the window is blank");
            const QString name = (devicesPage ? QStringLiteral("/demo-devices-")
                                              : QStringLiteral("/demo-folders-")) +
                                 suffix + QStringLiteral(".png");
            QVERIFY(shot.save(folder + name));
        }
    }

private:
    StandIn::Daemon mDaemon;
    QTemporaryDir mRoot;
    std::unique_ptr<StandIn::Demo> mDemo;
    std::unique_ptr<MainMenuBar> mMenuBar;
    const QPalette mLightPalette = QApplication::palette();
    int mTicks = 0;
};

CORVEL_TEST_MAIN(DemoTest)
#include "tst_demo.moc"
