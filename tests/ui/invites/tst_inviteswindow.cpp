// The invite lists in the main window, with the program's own application object (which
// stores the invites and opens the add windows), against the stand-in's demo: its timeline
// stepped by hand and the polls asked directly. The slots build on each other in order.

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/corvelapplication.h"
#include "config/configuration.h"
#include "core/identifiers.h"
#include "polling/events.h"
#include "tests/support/demoapp.h"
#include "tests/support/dialogtesting.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standin/demo.h"
#include "tests/support/testmain.h"
#include "ui/common/invites.h"
#include "ui/common/listview.h"
#include "ui/dialogs/devicewindows.h"
#include "ui/invites/invitelists.h"
#include "ui/main/mainnav.h"
#include "ui/main/mainwindow.h"

namespace {

QStringList rowsOf(const ListView* list) {
    QStringList texts;
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        texts << list->CellText(row, 0);
    }
    return texts;
}

// Asks the daemon for the rejections it holds and waits until they have been routed.
bool rejectionsPolled() {
    QSignalSpy spy(Corvel::Events::GetInstance(), &Corvel::DaemonSubject::observersNotified);
    Corvel::RejectedEvents::GetInstance()->Check();
    return spy.wait(10000);
}

void clickCell(ListView* list, int row, int column) {
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

class InvitesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(mRoot.isValid());
        mDemo = TestSupport::StartDemo(mDaemon, mRoot.path());
        QVERIFY(mDemo);
        mWindow = MainWindow::GetInstance();
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        QTRY_COMPARE(mWindow->FoldersListBox->rowCount(), 3);
    }

    void cleanupTestCase() { delete mWindow.data(); }

    // About 10 s into the demo a tablet asks to connect, about 14 s in the laptop offers
    // "Recipes": the shell stores both and the window's lists show them at once.
    void theDemoInvitesReachTheLists() {
        QCOMPARE(rowsOf(mWindow->DeviceInvitesListBox), QStringList());
        while (mTicks < 15) {
            mDemo->tick();
            ++mTicks;
        }
        QVERIFY(rejectionsPolled());
        QTRY_COMPARE(rowsOf(mWindow->DeviceInvitesListBox), QStringList{"Tablet"});
        QTRY_COMPARE(rowsOf(mWindow->FolderInvitesListbox), QStringList{"Recipes"});
        QVERIFY(mWindow->FolderInvitesController->HandleCellTipRequest(0, 0)->Content.contains(
            QStringLiteral("Device: Laptop")));

        mWindow->LoadPanel(mWindow->MainToolbar->InvitesItem);
        const QString folder = qEnvironmentVariable("CORVEL_SHOTS_DIR");
        if (!folder.isEmpty()) {
            QVERIFY(mWindow->grab().save(folder + QStringLiteral("/invites-page.png")));
        }
        mWindow->LoadPanel(mWindow->MainToolbar->FoldersItem);
    }

    // Only the accept button's column accepts; the add-device window comes for the invite.
    void aClickOnTheAcceptButtonAccepts() {
        ListView* list = mWindow->DeviceInvitesListBox;
        mWindow->LoadPanel(mWindow->MainToolbar->InvitesItem);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QCOMPARE(rowsOf(list), QStringList{"Tablet"});
        {
            TestSupport::ModalAnswer none([](QDialog* window) { window->reject(); });
            clickCell(list, 0, 0);
            QCOMPARE(list->SelectedRow(), 0);
            QVERIFY(!none.answered());
        }
        QString shown;
        TestSupport::ModalAnswer cancel([&shown](QDialog* dialog) {
            if (auto* window = qobject_cast<AddDeviceWindow*>(dialog)) {
                shown = window->AddDeviceNameTextField()->text();
            }
            dialog->reject();
        });
        clickCell(list, 0, 1);
        QVERIFY(cancel.answered());
        QCOMPARE(shown, QStringLiteral("Tablet"));
        QCOMPARE(rowsOf(list), QStringList{"Tablet"});
        mWindow->LoadPanel(mWindow->MainToolbar->FoldersItem);
    }

    // Five seconds after opening, both lists load once more, dropping what was settled.
    void theListsLoadAgainLater() {
        QTimer* later = mWindow->InvitesLoadTimer;
        QCOMPARE(later->interval(), 5000);
        auto desk = std::make_shared<DeviceInvite>();
        desk->id =
            QStringLiteral("DESK123-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG");
        desk->name = QStringLiteral("Desk");
        corvelApp->DeviceInvites << desk;
        corvelApp->config->IgnoreFolder(corvelApp->FolderInvites.first()->id);
        later->start(0);
        QTRY_COMPARE(rowsOf(mWindow->DeviceInvitesListBox), (QStringList{"Desk", "Tablet"}));
        QCOMPARE(rowsOf(mWindow->FolderInvitesListbox), QStringList());
        QVERIFY(corvelApp->FolderInvites.isEmpty());
    }

    // Ignoring a device from the window's list settles the folders it offered as well.
    void ignoringADeviceSettlesItsFolders() {
        auto offered = std::make_shared<FolderInvite>();
        offered->id = QStringLiteral("cakes-2k");
        offered->name = QStringLiteral("Cakes");
        offered->deviceID = corvelApp->DeviceInvites.first()->id;  // the tablet
        corvelApp->FolderInvites << offered;
        mWindow->FolderInvitesController->LoadInvites();
        QCOMPARE(rowsOf(mWindow->FolderInvitesListbox), QStringList{"Cakes"});
        QAction ignore(InviteListController::kIgnoreInviteLS());
        mWindow->DeviceInvitesController->HandleContextMenuSelection(&ignore, 1, 0);
        QCOMPARE(rowsOf(mWindow->DeviceInvitesListBox), QStringList{"Desk"});
        QCOMPARE(rowsOf(mWindow->FolderInvitesListbox), QStringList());
    }

private:
    StandIn::Daemon mDaemon;
    QTemporaryDir mRoot;
    std::unique_ptr<StandIn::Demo> mDemo;
    QPointer<MainWindow> mWindow;
    int mTicks = 0;
};

CORVEL_TEST_MAIN_WITH(CorvelApplication, InvitesWindowTest)
#include "tst_inviteswindow.moc"
