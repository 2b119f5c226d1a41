/*
 * Builds and runs the fixed-size modal dialog that sets up the Tidewell partner folder. The user
 * either keeps the desktop default or picks a folder, which the chooser handler stores in folder
 * and userChoseFolder. OK runs AcceptFolder, which checks the App state, obtains a folder ID and
 * resolves the path. It then hands these to AddFolderToConfigXML, which writes config.xml and,
 * when a configuration is loaded, adds the folder in memory too. The artwork band at the top is
 * refreshed on every show and every appearance change.
 */
#include "app/tidewellsetupwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "app/partnerconfig.h"
#include "config/configuration.h"
#include "config/folder.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "platform/userfolders.h"
#include "ui/common/folderchooser.h"
#include "ui/common/imagestore.h"
#include "ui/common/okcancelbutton.h"
#include "ui/main/mainpictures.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 378;
// The artwork occupies the top 88 pixels; the first label starts below it at y = 100.
constexpr int kArtworkHeight = 88;

const QString kDefaultFolderName = QStringLiteral("Tidewell-delivery");
const QString kChooserTitle = QStringLiteral("Select or create Tidewell folder");

// Plain text keeps the quotes and slashes in the messages from being read as markup, and word wrap
// fits each message inside its fixed frame.
QLabel* makeLabel(QWidget* window, const QString& name, const QString& text, const QRect& frame) {
    auto* label = new QLabel(text, window);
    label->setObjectName(name);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

TidewellSetupWindow::TidewellSetupWindow(QWidget* parent)
    : QDialog(parent),
      mCanvas1(new QLabel(this)),
      mLabel1(makeLabel(
          this, QStringLiteral("Label1"),
          QStringLiteral(
              "You are about to share a folder and its entire contents with Tidewell. By default, "
              "a new folder called \"Tidewell-Delivery\" will be created on your desktop. If you "
              "would like to create the folder somewhere other than your desktop, or if you would "
              "like to use an existing folder instead, click the \"Select Folder\" button below."),
          QRect(20, 100, 560, 66))),
      mSelectFolderButton(new QPushButton(QStringLiteral("Select Folder"), this)),
      mTextField2(new QLineEdit(this)),
      mLabel2(makeLabel(
          this, QStringLiteral("Label2"),
          QStringLiteral("After you click the \"OK\" button, you will receive an email confirming "
                         "that your folder has been successfully connected to Tidewell. Once the "
                         "folder connection is complete, any files placed in the folder will "
                         "automatically transfer directly to Tidewell."),
          QRect(20, 210, 560, 50))),
      mOKCancelButton1(new OKCancelButton(this)),
      mLabel3(makeLabel(this, QStringLiteral("Label3"),
                        QStringLiteral("(Please do not move or rename your designated Tidewell "
                                       "folder unless you first read the instructions in the "
                                       "FAQ/Tutorial in the Help menu.)"),
                        QRect(20, 272, 560, 34))) {
    // A title bar to move the window by, but no button on it: OK and Cancel are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Tidewell Setup"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    mCanvas1->setObjectName(QStringLiteral("Canvas1"));
    mCanvas1->setGeometry(0, 0, kWidth, kArtworkHeight);
    mSelectFolderButton->setObjectName(QStringLiteral("selectFolderButton"));
    mSelectFolderButton->setGeometry(20, 172, 120, 28);
    mTextField2->setObjectName(QStringLiteral("TextField2"));
    mTextField2->setGeometry(150, 173, 430, 26);
    mTextField2->setReadOnly(true);
    QFont small = mLabel3->font();
    // Scales the current size by 0.85, so a 12-point font becomes 10.2 points, to set the
    // parenthesised warning apart from the main text.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    mLabel3->setFont(small);
    mOKCancelButton1->setObjectName(QStringLiteral("OKCancelButton1"));
    // Places the button pair's top-left corner at (387, 325), 213 pixels from the right edge and
    // 53 from the bottom of the 600×378 window.
    mOKCancelButton1->move(kWidth - 213, kHeight - 53);

    // Runs focus from Select Folder through the read-only path field to the left and then the
    // right button, matching their order on screen.
    setTabOrder(mSelectFolderButton, mTextField2);
    setTabOrder(mTextField2, mOKCancelButton1->LeftButton());
    setTabOrder(mOKCancelButton1->LeftButton(), mOKCancelButton1->RightButton());

    connect(mSelectFolderButton, &QPushButton::clicked, this,
            &TidewellSetupWindow::selectFolderButton_Action);
    connect(mOKCancelButton1, &OKCancelButton::Action, this,
            &TidewellSetupWindow::OKCancelButton1_Action);
    connect(mOKCancelButton1, &OKCancelButton::CancelAction, this,
            &TidewellSetupWindow::OKCancelButton1_CancelAction);
    if (App* app = App::instance()) {
        // Reloads the artwork when the appearance switches while the dialog is open.
        connect(app, &App::AppearanceChanged, this, &TidewellSetupWindow::Canvas1_Open);
    }
    // Sets the artwork once at construction so it is present before the first show.
    Canvas1_Open();
}

QString TidewellSetupWindow::DefaultFolderPath() {
    return QDir(Platform::DesktopFolder()).filePath(kDefaultFolderName);
}

QString TidewellSetupWindow::ArtworkName(bool dark) {
    return ImageStore::Variant(QStringLiteral("mainwindowtidewell"), dark);
}

void TidewellSetupWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The placeholder shows the default path only until a chosen folder fills in the text; the
    // path is recomputed on each show.
    mTextField2->setPlaceholderText(QDir::toNativeSeparators(DefaultFolderPath()));
    Canvas1_Open();
    if (App* app = App::instance()) {
        app->BringWindowToFront(this);
    }
}

void TidewellSetupWindow::Canvas1_Open() {
    const App* app = App::instance();
    // Without an App instance the light variant is used.
    mArtworkName = ArtworkName(app ? app->InDarkMode : false);
    mCanvas1->setPixmap(MainWindowPicture(mArtworkName));
}

void TidewellSetupWindow::selectFolderButton_Action() {
    FolderRequest request;
    request.title = kChooserTitle;
    request.prompt = kChooserTitle;
    request.actionText = QStringLiteral("Select");
    request.startFolder = Platform::DesktopFolder();
    request.suggestedName = QStringLiteral("Tidewell-Delivery");
    const QString chosen = FolderChooser::Current().ChooseFolder(request, this);
    // An empty result means the chooser was dismissed; a path that is not a directory is ignored
    // in the same way.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) {
        return;  // an earlier pick stays in force
    }
    userChoseFolder = true;
    folder = chosen;
    mTextField2->setText(QDir::toNativeSeparators(chosen));
}

void TidewellSetupWindow::OKCancelButton1_CancelAction() {
    reject();
}

void TidewellSetupWindow::OKCancelButton1_Action() {
    if (!AcceptFolder()) {
        if (App* app = App::instance()) {
            app->ShowWarning(
                QStringLiteral("The Tidewell folder could not be set up. You will be asked again "
                               "the next time the application starts."));
        }
    }
    // The dialog closes as accepted even when setup failed; the warning above is the user's only
    // sign of the failure.
    accept();
}

// Returns false so that callers can log and report failure in a single return statement.
bool TidewellSetupWindow::fail(const QString& reason) {
    Corvel::LogWhenReady(QStringLiteral("The Tidewell folder could not be set up: ") + reason,
                         Corvel::LogLevels::Error);
    return false;
}

bool TidewellSetupWindow::AcceptFolder() {
    App* app = App::instance();
    const QString support = app ? app->supportFolder() : QString();
    // An empty support folder also covers a missing App, so app is non-null from here on.
    if (support.isEmpty()) {
        return fail(QStringLiteral("the daemon folder does not exist"));
    }
    if (app->emailAddress.isEmpty()) {
        return fail(QStringLiteral("no e-mail address is known to label it with"));
    }
    const QString folderID =
        Partner::KeepFolderID(QDir(support).filePath(QStringLiteral("regfolderid")));
    // An empty ID stops setup before anything is written to config.xml.
    if (folderID.isEmpty()) {
        return fail(QStringLiteral("regfolderid could not be written"));
    }
    QString path = folder;
    if (!userChoseFolder) {
        path = DefaultFolderPath();
        // The result of mkpath is not checked here.
        QDir().mkpath(path);  // a failure shows when the daemon opens the folder
    }
    // The e-mail address becomes the folder label, and the path is passed with native separators.
    return AddFolderToConfigXML(folderID, app->emailAddress, QDir::toNativeSeparators(path));
}

bool TidewellSetupWindow::AddFolderToConfigXML(const QString& folderID, const QString& label,
                                               const QString& path) {
    App* app = App::instance();
    // Depends on the App and support-folder checks made in AcceptFolder; called alone, it
    // dereferences App::instance() unchecked.
    const QString configPath = QDir(app->supportFolder()).filePath(QStringLiteral("config.xml"));
    switch (Partner::AddPartnerFolder(configPath, folderID, label, path, app->TidewellDeviceID,
                                      Corvel::mMyID)) {
        // An existing partner folder counts as success: only the flag is set, and the in-memory
        // configuration is left unchanged.
        case Partner::Outcome::FolderExists:
            app->TidewellFolderExists = true;
            return true;
        case Partner::Outcome::Written:
            break;
        case Partner::Outcome::NoFile:
            return fail(QStringLiteral("config.xml does not exist"));
        case Partner::Outcome::Unusable:
            return fail(QStringLiteral("config.xml could not be read as XML"));
        // Unchanged is treated the same as a failed write.
        case Partner::Outcome::Unchanged:
        case Partner::Outcome::WriteFailed:
            return fail(QStringLiteral("config.xml could not be written"));
    }
    // When no configuration is loaded, the config.xml change alone is the result.
    if (!app->config) {
        return true;
    }
    // This device first, then the partner, as the folder's share list reads in memory.
    auto entry = std::make_shared<Corvel::Folder>(QVariantMap{{QStringLiteral("id"), folderID},
                                                              {QStringLiteral("label"), label},
                                                              {QStringLiteral("path"), path}});
    // An empty ID, for this device or the partner, is skipped rather than added as a share.
    for (const QString& deviceID : {Corvel::mMyID, app->TidewellDeviceID}) {
        if (!deviceID.isEmpty()) {
            entry->AddDevice(deviceID, QString(), app->config->devices);
        }
    }
    app->config->AddNewFolderSilent(entry);
    return true;
}
