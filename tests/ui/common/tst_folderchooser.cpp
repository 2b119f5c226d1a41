/*
 * Drives the real folder dialog behind DialogFolderChooser offscreen and checks what ChooseFolder
 * returns and what ends up on disk. ChooseFolder blocks in the dialog's modal loop, so each test
 * first schedules its user step with whenTheDialogShows, and a polling timer runs that step from
 * inside the loop once the dialog is up. init empties and remakes the desktop folder before every
 * test, so folders made or planted by one row cannot affect the next. The last test checks that
 * FolderChooser::Current yields the dialog chooser except while a RecordingFolderChooser is alive.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "platform/userfolders.h"
#include "tests/support/recordingfolderchooser.h"
#include "tests/support/testmain.h"
#include "ui/common/folderchooser.h"

namespace {

// Runs the step on the folder dialog once it is up, as a user would act on it.
void whenTheDialogShows(std::function<void(QFileDialog*)> step) {
    // The timer is parented to qApp so it outlives this function. It polls every 10 ms because the
    // caller schedules the step before ChooseFolder opens the dialog.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped before the step runs so it cannot fire again while the step
            // spins the event loop in qWaitFor. It is deleted later rather than now because this
            // lambda belongs to the timer and is still running.
            poll->deleteLater();
            poll->stop();
            step(dialog);
        }
    });
    poll->start(10);
}

QPushButton* selectButton(QFileDialog* dialog) {
    // This relies on the Qt widget dialog having a button box child, whose Open button carries the
    // request's actionText.
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
}

// The request shared by every test. The dialog opens on the desktop folder and prefills
// suggestedName, which need not exist yet.
FolderRequest partnerRequest() {
    FolderRequest request;
    request.title = QStringLiteral("Select or create Tidewell folder");
    request.prompt = QStringLiteral("Select or create Tidewell folder");
    request.actionText = QStringLiteral("Select");
    request.startFolder = Platform::DesktopFolder();
    request.suggestedName = QStringLiteral("Tidewell-Delivery");
    return request;
}

}  // namespace

// The folder dialog behind FolderChooser, driven offscreen.
class FolderChooserTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Removing and remaking the folder clears out "Photos" and "Tidewell-Delivery" left by
        // earlier rows.
        QDir(Platform::DesktopFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(Platform::DesktopFolder()));
    }

    void theDialogShowsTheRequest() {
        QString title, accept, prompt, directory, name;
        bool selectable = false;
        // The lambda fills these locals by reference while ChooseFolder's modal loop runs, and the
        // checks below read them once it returns.
        whenTheDialogShows([&](QFileDialog* dialog) {
            QPushButton* select = selectButton(dialog);
            // qWaitFor spins events until Select is enabled or it times out. The result is kept so
            // the test fails if a name that does not exist yet cannot be accepted.
            selectable = QTest::qWaitFor([select] { return select->isEnabled(); });
            title = dialog->windowTitle();
            accept = dialog->labelText(QFileDialog::Accept);
            prompt = dialog->labelText(QFileDialog::FileName);
            directory = dialog->directory().absolutePath();
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            // A screenshot is saved only when the environment variable names a directory.
            const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR");
            if (!shots.isEmpty()) {
                dialog->grab().save(shots + QStringLiteral("/folder-chooser.png"));
            }
            // Cancelling makes ChooseFolder return an empty string, and the check after it
            // confirms nothing was created on disk.
            dialog->reject();
        });
        const QString chosen = DialogFolderChooser().ChooseFolder(partnerRequest(), nullptr);
        QVERIFY(chosen.isEmpty());  // cancelled
        QVERIFY(selectable);        // the offered name can be chosen as it stands
        QCOMPARE(title, QStringLiteral("Select or create Tidewell folder"));
        QCOMPARE(accept, QStringLiteral("Select"));
        QCOMPARE(prompt, QStringLiteral("Select or create Tidewell folder"));
        QCOMPARE(directory, QDir(Platform::DesktopFolder()).absolutePath());
        QCOMPARE(name, QStringLiteral("Tidewell-Delivery"));
        QVERIFY(!QFileInfo::exists(
            QDir(Platform::DesktopFolder()).filePath(QStringLiteral("Tidewell-Delivery"))));
    }

    // Choosing the offered name makes the folder; an existing folder is taken as it is.
    void choosingGivesTheFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exists");
        QTest::newRow("offered name, made") << QString() << false;
        QTest::newRow("existing folder") << QStringLiteral("Photos") << true;
    }
    void choosingGivesTheFolder() {
        QFETCH(QString, typed);
        QFETCH(bool, exists);
        // For the first row this gives <desktop>/Tidewell-Delivery, which does not exist yet. For
        // the second row it gives <desktop>/Photos, created just below.
        const QString expected =
            QDir(Platform::DesktopFolder())
                .filePath(typed.isEmpty() ? QStringLiteral("Tidewell-Delivery") : typed);
        if (exists) {
            QVERIFY(QDir().mkpath(expected));
        }
        // The user presses the dialog's own button, which must be on for a name to be made.
        whenTheDialogShows([typed](QFileDialog* dialog) {
            if (!typed.isEmpty()) {
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            }
            QPushButton* select = selectButton(dialog);
            // If Select never turns on, the dialog is rejected so the test fails on the comparison
            // instead of hanging in the modal loop.
            if (QTest::qWaitFor([select] { return select->isEnabled(); })) {
                select->click();
            } else {
                dialog->reject();
            }
        });
        QCOMPARE(DialogFolderChooser().ChooseFolder(partnerRequest(), nullptr), expected);
        // The returned folder must exist as a directory, either because choosing created it or
        // because it was planted first.
        QVERIFY(QFileInfo(expected).isDir());
    }

    void aFakeTakesThePlaceOfTheDialog() {
        // Current yields a DialogFolderChooser while no fake is alive, both before and after the
        // scoped fake.
        QVERIFY(dynamic_cast<DialogFolderChooser*>(&FolderChooser::Current()));
        {
            TestSupport::RecordingFolderChooser chooser;
            // The fake answers with its queued values instead of showing a dialog, and records
            // each request it receives.
            chooser.answers = {QStringLiteral("/chosen")};
            QCOMPARE(FolderChooser::Current().ChooseFolder(partnerRequest(), nullptr),
                     QStringLiteral("/chosen"));
            QCOMPARE(chooser.requests.size(), 1);
        }
        QVERIFY(dynamic_cast<DialogFolderChooser*>(&FolderChooser::Current()));
    }
};

CORVEL_TEST_MAIN(FolderChooserTest)
#include "tst_folderchooser.moc"
