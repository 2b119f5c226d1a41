/*
 * Shows the updates a check found, downloads the chosen binary, checks its MD5, unpacks it beside
 * the running executable and arms an UpdateInitiater for the program's quit. ChooseUpdate fills
 * the list newest first, and pumUpdates_Change shows one update's texts, picture and notes. OK in
 * the choosing stage starts the download; each progress report restarts a five-second timeout.
 * When the file arrives it is verified and unpacked; shZipper_DecompressCompleted then checks the
 * new folder and arms Initiater. OK in the ready stage hands the initiator over and quits. mStage
 * makes late network and unpacking callbacks do nothing after Cancel, and DeleteOnCancel and
 * DeleteOnClose list what closing removes.
 */
#include "updater/zaziupdatewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "core/app.h"
#include "core/exceptions.h"
#include "core/urlopener.h"
#include "ui/common/appicons.h"
#include "ui/common/dialogkeys.h"
#include "ui/common/imagestore.h"
#include "updater/binaryinformation.h"
#include "updater/checkentry.h"
#include "updater/fileutils.h"
#include "updater/httpsockets.h"
#include "updater/updatechecker.h"
#include "updater/updateinformation.h"
#include "updater/updateinitiater.h"
#include "updater/versions.h"
#include "updater/zazilocale.h"
#include "updater/zipshell.h"

namespace {

// The guarded pointer becomes null when the window is deleted on close, so the next Instance call
// builds a new window.
QPointer<ZaziUpdateWindow> gWindow;

constexpr int kWidth = 732;
constexpr int kHeight = 124;
// When five seconds pass with no progress report, the download is dropped and a time-out error is
// shown.
constexpr int kTimeoutMs = 5000;
// What opening the window adds to the buttons, the list and the window.
constexpr int kTaller = 10;

// A viewer page that asks its window before it loads anything, runs no script, and hands
// a page that wants a new window to the window.
class AskingPage : public QWebEnginePage {
public:
    AskingPage(std::function<bool(const QUrl&)> cancelLoad,
               std::function<QWebEnginePage*()> newWindow, QObject* parent)
        : QWebEnginePage(parent),
          mCancelLoad(std::move(cancelLoad)),
          mNewWindow(std::move(newWindow)) {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    }

protected:
    // Every navigation asks the callback, including the page's own setHtml load; a true answer
    // refuses it.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return !mCancelLoad(url);
    }
    QWebEnginePage* createWindow(WebWindowType) override {
        // With no new-window callback the request is refused, so a page opened from hvNewWindow
        // cannot open further windows.
        return mNewWindow ? mNewWindow() : nullptr;
    }

private:
    std::function<bool(const QUrl&)> mCancelLoad;
    std::function<QWebEnginePage*()> mNewWindow;
};

QLabel* makeLabel(const QString& name, const QString& text, QRect place, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Texts here come from the update packet: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(place);
    return label;
}

QPushButton* makeButton(const QString& name, const QString& caption, QRect place, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    // Focus on a button does not make it the Enter button; btnOK is made the default explicitly in
    // the constructor.
    button->setAutoDefault(false);
    return button;
}

QFont smallBold(const QFont& base) {
    QFont font = base;
    // A 13-point base font gives 11.05 points, in bold.
    font.setPointSizeF(base.pointSizeF() * 0.85);
    font.setBold(true);
    return font;
}

// One MD5 digest in hexadecimal: nothing else can equal a file's digest.
bool IsMd5Hex(const QString& text) {
    // The pattern is anchored and needs exactly 32 hex digits in either case; the digest
    // comparison later ignores case.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return hex.match(text).hasMatch();
}

}  // namespace

// Only this method creates the window, and only when none exists; Existing never creates one.
ZaziUpdateWindow* ZaziUpdateWindow::Instance() {
    if (!gWindow) {
        gWindow = new ZaziUpdateWindow();
        gWindow->show();
    }
    return gWindow;
}

ZaziUpdateWindow* ZaziUpdateWindow::Existing() {
    return gWindow;
}

// When set, QuitProgram calls this instead of App::QuitUnasked, with exit code 0.
std::function<void(int)>& ZaziUpdateWindow::QuitHook() {
    static std::function<void(int)> hook;
    return hook;
}

ZaziUpdateWindow::ZaziUpdateWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ZaziUpdateWindow"));
    // Closing deletes the window, which clears gWindow. mClosed keeps the destructor from running
    // Event_Close a second time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ZaziLocale::kWindowTitle());
    // 732 × 124 here; Event_Open then adds kTaller, which gives 132 × ... a final size of 732 ×
    // 134.
    setFixedSize(kWidth, kHeight);

    lblInstallMessage = makeLabel(QStringLiteral("lblInstallMessage"),
                                  ZaziLocale::kDownloadingMessage(), {240, 81, 152, 20}, this);
    lblInstallMessage->setWordWrap(true);
    lblInstallMessage->hide();

    hvNotes = new QWebEngineView(this);
    hvNotes->setObjectName(QStringLiteral("hvNotes"));
    // Loads into the notes are allowed only while hvNotes_CancelLoad permits them, and links that
    // want a new window are given hvNewWindow.
    hvNotes->setPage(new AskingPage([this](const QUrl& url) { return hvNotes_CancelLoad(url); },
                                    [this] { return hvNotes_NewWindow(); }, hvNotes));
    hvNotes->setGeometry(149, 84, 0, 0);
    hvNotes->hide();

    btnOK =
        makeButton(QStringLiteral("btnOK"), ZaziLocale::kInstallButton(), {566, 81, 150, 20}, this);
    btnSkipVersion = makeButton(QStringLiteral("btnSkipVersion"), ZaziLocale::kSkipVersionButton(),
                                {149, 81, 150, 20}, this);

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setGeometry(153, 98, 117, 20);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    pbProgress->hide();

    lblMain =
        makeLabel(QStringLiteral("lblMain"), QStringLiteral("Untitled"), {149, 14, 563, 20}, this);
    QFont bold = lblMain->font();
    bold.setBold(true);
    lblMain->setFont(bold);
    lblSecondary = makeLabel(QStringLiteral("lblSecondary"), QStringLiteral("Untitled"),
                             {149, 39, 563, 25}, this);
    lblSecondary->setWordWrap(true);
    lblSecondary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = makeLabel(QStringLiteral("Label1"), ZaziLocale::kReleaseNotesLabel(), {149, 64, 0, 0},
                       this);
    Label1->setFont(smallBold(font()));
    Label1->setEnabled(false);
    Label1->hide();

    shZipper = new Zazi::ZipShell(1, this);
    shZipper->setObjectName(QStringLiteral("shZipper"));

    // Nothing ever loads in this page: hvNewWindow_CancelLoad refuses every address and passes
    // http and https addresses to the browser.
    hvNewWindow = new AskingPage([this](const QUrl& url) { return hvNewWindow_CancelLoad(url); },
                                 nullptr, this);
    hvNewWindow->setObjectName(QStringLiteral("hvNewWindow"));

    lblVersions = makeLabel(QStringLiteral("lblVersions"), ZaziLocale::kVersionsLabel(),
                            {20, 64, 117, 20}, this);
    lblVersions->setFont(smallBold(font()));
    lblVersions->setEnabled(false);
    lblVersions->hide();
    pumUpdates = new QComboBox(this);
    pumUpdates->setObjectName(QStringLiteral("pumUpdates"));
    pumUpdates->setGeometry(36, 87, 101, 20);
    pumUpdates->setEnabled(false);
    pumUpdates->hide();

    tmrTimeout = new QTimer(this);
    tmrTimeout->setObjectName(QStringLiteral("tmrTimeout"));
    tmrTimeout->setSingleShot(true);
    // The timer is single-shot: StartDownload and each progress report restart it, and a received
    // file or an error stops it.
    tmrTimeout->setInterval(kTimeoutMs);

    hsSocket = new Zazi::HTTPSocketAsync(this);
    hsSocket->setObjectName(QStringLiteral("hsSocket"));

    AppIcons::RegisterPictures();
    Canvas1 = new QLabel(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(20, 9, 101, 100);
    Canvas1->setAlignment(Qt::AlignCenter);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1->setPixmap(ImageStore::Picture(QStringLiteral("appicongold128"), QSize(100, 100)));

    btnCancel = makeButton(QStringLiteral("btnCancel"), ZaziLocale::kRemindMeLaterButton(),
                           {404, 81, 150, 20}, this);

    // Keyboard order: the notes, then OK, Cancel, Skip; the rest is hidden or takes no focus.
    setTabOrder(hvNotes, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnSkipVersion);
    setTabOrder(btnSkipVersion, lblMain);
    btnOK->setDefault(true);
    mKeys = new DialogKeys(btnOK, btnCancel, this);
    mKeys->watch(this);

    connect(btnOK, &QPushButton::clicked, this, [this] { HandleOKButton(); });
    connect(btnSkipVersion, &QPushButton::clicked, this, [this] { btnSkipVersion_Action(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(shZipper, &Zazi::ZipShell::DecompressCompleted, this,
            &ZaziUpdateWindow::shZipper_DecompressCompleted);
    connect(shZipper, &Zazi::ZipShell::Error, this, &ZaziUpdateWindow::shZipper_Error);
    // Only index changes made outside the QSignalBlocker sections reach pumUpdates_Change;
    // ChooseUpdate and btnSkipVersion_Action call it themselves once the list is complete.
    connect(pumUpdates, &QComboBox::currentIndexChanged, this,
            &ZaziUpdateWindow::pumUpdates_Change);
    connect(tmrTimeout, &QTimer::timeout, this, &ZaziUpdateWindow::tmrTimeout_Action);
    connect(hsSocket, &Zazi::HTTPSocketAsync::ReceiveProgress, this,
            [this](qint64 received, qint64 total, const QByteArray&) {
                hsSocket_ReceiveProgress(received, total);
            });
    connect(hsSocket, &Zazi::HTTPSocketAsync::Error, this, &ZaziUpdateWindow::hsSocket_Error);
    connect(hsSocket, &Zazi::HTTPSocketAsync::FileReceived, this,
            &ZaziUpdateWindow::hsSocket_FileReceived);

    // This has to come after all the controls exist, because Event_Open moves and resizes them.
    Event_Open();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window is centred in the free area of the primary screen; with no screen it stays
        // where it was placed.
        move(screen->availableGeometry().center() - rect().center());
    }
}

ZaziUpdateWindow::~ZaziUpdateWindow() {
    // A window deleted without closing still removes what it made.
    if (!mClosed) {
        Event_Close();
    }
}

void ZaziUpdateWindow::Event_Open() {
    // The file gets a unique name in the temp folder and survives this object because auto-removal
    // is off. Relative links in the notes resolve against it as their base, and it is deleted on
    // close. If it cannot be opened, nothing is added to the list.
    QTemporaryFile base(QDir::temp().filePath(QStringLiteral("zazi-notes-XXXXXX.html")));
    base.setAutoRemove(false);
    if (base.open()) {
        RelativeToFolderItem = base.fileName();
        DeleteOnClose << RelativeToFolderItem;
    }
    // The install button stands left of the postpone button.
    const int okLeft = btnOK->x();
    // Swaps the two buttons' places: OK moves from x 566 to 404, and the postpone button moves
    // from 404 to 566.
    btnOK->move(btnCancel->x(), btnOK->y());
    btnCancel->move(okLeft, btnCancel->y());
    for (QWidget* control :
         std::initializer_list<QWidget*>{btnCancel, btnOK, btnSkipVersion, pumUpdates}) {
        // Each of the four controls grows from 20 to 30 points in height.
        control->resize(control->width(), control->height() + kTaller);
    }
    setFixedSize(width(), height() + kTaller);
}

void ZaziUpdateWindow::closeEvent(QCloseEvent* event) {
    // No close box: the window closes through its buttons, or with the program.
    if (event->spontaneous() && !App::isClosing()) {
        event->ignore();
        return;
    }
    Event_Close();
    QWidget::closeEvent(event);
}

void ZaziUpdateWindow::Event_Close() {
    mClosed = true;
    // The download folder and the unpacked folder are removed only after a cancel. In the ready
    // stage the unpacked folder has to survive, because the replacement script copies from it
    // after the quit.
    if (mStage == Stage::Cancelled) {
        for (const QString& item : std::as_const(DeleteOnCancel)) {
            Zazi::DeleteRecursive(item);
        }
    }
    for (const QString& item : std::as_const(DeleteOnClose)) {
        Zazi::DeleteRecursive(item);
    }
    // Disconnects from the shown update, so its later signals no longer reach this window.
    SetCurrentUpdate(nullptr);
}

void ZaziUpdateWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!mBackgroundImage.isNull()) {
        // The background is stretched over the whole window.
        painter.drawPixmap(rect(), mBackgroundImage);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A frame just outside the notes viewer.
    const QRect notes = hvNotes->geometry();
    // Qt's 1-pixel pen covers one pixel beyond the width and height. A viewer at (149, 84) of 300
    // × 200 gets a frame from (148, 83) that covers x 148 to 449, just around the viewer's pixels
    // 149 to 448.
    painter.drawRect(notes.x() - 1, notes.y() - 1, notes.width() + 1, notes.height() + 1);
}

void ZaziUpdateWindow::SetStage(Stage stage) {
    mStage = stage;
    // The signal is sent on every call, even when the stage does not change.
    emit StageChanged(stage);
}

QString ZaziUpdateWindow::AppName() {
    // With no name set, the localized "this application" is used and kept.
    if (mAppName.isEmpty()) {
        mAppName = ZaziLocale::kThisApplication();
    }
    return mAppName;
}

void ZaziUpdateWindow::SetBackgroundImage(const QPixmap& picture) {
    mBackgroundImage = picture;
    update();
}

// ---- Choosing an update ----

void ZaziUpdateWindow::ChooseUpdate(std::shared_ptr<Zazi::UpdateChecker> checker,
                                    QList<std::shared_ptr<Zazi::UpdateInformation>> updates) {
    // The checker is kept for its default picture, for IgnoreVersion and for the required-update
    // quit in Cancel.
    Checker = std::move(checker);
    SetStage(Stage::ChoosingUpdate);
    // Newest first; equal versions keep the packet's order.
    std::stable_sort(updates.begin(), updates.end(), [](const auto& a, const auto& b) {
        return a->VersionAsDouble() > b->VersionAsDouble();
    });
    {
        // The first row is shown once all are in: the notice depends on their number.
        const QSignalBlocker quiet(pumUpdates);
        // mOffered and the list rows are kept in the same order, so a row number is also an index
        // into mOffered; UpdateAt relies on this.
        for (const auto& update : std::as_const(updates)) {
            mOffered << update;
            pumUpdates->addItem(update->Version);
        }
        pumUpdates->setCurrentIndex(0);
    }
    // With an empty list the index is -1, and pumUpdates_Change shows nothing.
    pumUpdates_Change(pumUpdates->currentIndex());
    if (updates.size() == 1) {
        lblVersions->hide();
        pumUpdates->hide();
    }
}

QList<std::shared_ptr<Zazi::UpdateInformation>> ZaziUpdateWindow::OfferedUpdates() const {
    return mOffered;
}

std::shared_ptr<Zazi::UpdateInformation> ZaziUpdateWindow::UpdateAt(int row) const {
    // value() returns a null pointer for a row out of range, such as -1.
    return mOffered.value(row);
}

void ZaziUpdateWindow::pumUpdates_Change(int row) {
    // Letting go of the previous update first means a picture or notes that arrive for it change
    // nothing.
    SetCurrentUpdate(nullptr);
    if (row < 0) {
        // Row -1 means the selection was lost; the first row is selected again, and that selection
        // change shows it.
        if (pumUpdates->count() > 0) {
            pumUpdates->setCurrentIndex(0);
        }
        return;
    }
    const auto update = UpdateAt(row);
    if (!update) {
        return;
    }
    DisplayVersionInfo(update);
    SetCurrentUpdate(update);
}

void ZaziUpdateWindow::DisplayVersionInfo(const std::shared_ptr<Zazi::UpdateInformation>& update) {
    // mLoading lets exactly one navigation through, which is the setHtml load at the end;
    // hvNotes_CancelLoad refuses any link followed later.
    mLoading = true;
    SetAppName(update->AppName);
    QString secondary;
    // The notice depends on the number of rows: with one row it names the new version, with
    // several it asks the user to choose.
    if (pumUpdates->count() == 1) {
        secondary = ZaziLocale::kSecondaryNoticeOne();
        secondary.replace(QStringLiteral("<<NewVersion>>"), update->Version);
    } else {
        secondary = ZaziLocale::kSecondaryNoticeMultiple();
    }
    lblMain->setText(ZaziLocale::kMainNotice().replace(QStringLiteral("<<AppName>>"), AppName()));
    secondary.replace(QStringLiteral("<<ThisVersion>>"), Zazi::AppVersionString());
    lblSecondary->setText(secondary);
    ChangeBackgroudImage(*update);
    hvNotes->setHtml(update->DisplayReleaseNotes(), QUrl::fromLocalFile(RelativeToFolderItem));
}

void ZaziUpdateWindow::ChangeBackgroudImage(Zazi::UpdateInformation& update) {
    QPixmap picture = update.Image();
    QSize points = update.ImageSize();
    bool transparent = update.UseTransparency;
    // An update with no picture of its own uses the checker's default picture and its transparency
    // setting.
    if (picture.isNull() && Checker) {
        picture = Checker->DefaultImage;
        points = picture.deviceIndependentSize().toSize();
        transparent = Checker->DefaultUseTransparency;
    }
    if (!picture.isNull() && transparent) {
        // The copy has the picture's size in points, whole: a scaled picture's own size may
        // keep a fraction of a point.
        const qreal ratio = picture.devicePixelRatio();
        // A picture of 200 × 100 points at ratio 2 gives a 400 × 200 pixel copy, which is drawn
        // into at half opacity.
        QPixmap faded(points * ratio);
        faded.setDevicePixelRatio(ratio);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.5);
        painter.drawPixmap(QRect(QPoint(0, 0), points), picture);
        painter.end();
        picture = faded;
    }
    SetBackgroundImage(picture);
}

void ZaziUpdateWindow::SetCurrentUpdate(const std::shared_ptr<Zazi::UpdateInformation>& update) {
    if (mCurrentUpdate) {
        // Drops every connection from the old update to this window.
        disconnect(mCurrentUpdate.get(), nullptr, this, nullptr);
    }
    mCurrentUpdate = update;
    if (mCurrentUpdate) {
        connect(mCurrentUpdate.get(), &Zazi::UpdateInformation::ImageReceived, this,
                &ZaziUpdateWindow::CurrentUpdate_ImageReceived);
        connect(mCurrentUpdate.get(), &Zazi::UpdateInformation::ReleaseNotesReceived, this,
                &ZaziUpdateWindow::CurrentUpdate_ReleaseNotesReceived);
    }
}

void ZaziUpdateWindow::CurrentUpdate_ImageReceived(Zazi::UpdateInformation* update) {
    // Only the update currently shown redraws the background.
    if (mCurrentUpdate && update == mCurrentUpdate.get()) {
        ChangeBackgroudImage(*mCurrentUpdate);
    }
}

void ZaziUpdateWindow::CurrentUpdate_ReleaseNotesReceived(Zazi::UpdateInformation* update) {
    if (mCurrentUpdate && update == mCurrentUpdate.get()) {
        // New notes run DisplayVersionInfo again, which sets mLoading once more so that the new
        // notes can load.
        DisplayVersionInfo(mCurrentUpdate);
    }
}

bool ZaziUpdateWindow::hvNotes_CancelLoad(const QUrl&) {
    // Answers false (allow) once after DisplayVersionInfo, then true; each call clears mLoading.
    const bool cancel = !mLoading;
    mLoading = false;
    return cancel;
}

QWebEnginePage* ZaziUpdateWindow::hvNotes_NewWindow() {
    return hvNewWindow;
}

bool ZaziUpdateWindow::hvNewWindow_CancelLoad(const QUrl& url) {
    // The notes may send the user to a page in the browser; nothing else leaves from here.
    if (url.scheme() == u"http" || url.scheme() == u"https") {
        Corvel::UrlOpener::Open(url);
    }
    // Always refuses, so the page itself never shows anything.
    return true;
}

void ZaziUpdateWindow::btnSkipVersion_Action() {
    const auto update = UpdateAt(pumUpdates->currentIndex());
    if (!update) {
        return;
    }
    // Skipping is refused while the running version is below the update's minimum: with a minimum
    // of "2.0" (2000000.4), running "1.9.5" (1009005.4) cannot skip.
    if (!update->MinimumRequiredVersion.isEmpty() &&
        Zazi::VersionToDouble(update->MinimumRequiredVersion) >
            Zazi::VersionToDouble(Zazi::AppVersionString())) {
        if (App* app = App::instance()) {
            app->ShowInfo(ZaziLocale::kCannotSkipVersionsMessage().replace(
                QStringLiteral("<<Version>>"), update->MinimumRequiredVersion));
        }
        return;
    }
    if (Checker) {
        Checker->IgnoreVersion(update->Version);
    }
    // When the last offered update is skipped, nothing is left to offer, so any pending update is
    // dropped and the window closes.
    if (pumUpdates->count() == 1) {
        SelectedUpdate.reset();
        Zazi::CancelUpdate();
        close();
        return;
    }
    {
        const QSignalBlocker quiet(pumUpdates);
        // The entry is removed from mOffered and from the list at the same index to keep them
        // aligned, with signals blocked until both are done.
        mOffered.removeAt(pumUpdates->currentIndex());
        pumUpdates->removeItem(pumUpdates->currentIndex());
        pumUpdates->setCurrentIndex(0);
    }
    pumUpdates_Change(pumUpdates->currentIndex());
}

std::shared_ptr<Zazi::BinaryInformation> ZaziUpdateWindow::UserSelectsBinary(
    Zazi::UpdateInformation& update) {
    // The binary for this platform and bitness; a null result makes StartDownload do nothing.
    return update.SharedPlatformBinarySameBitness();
}

// ---- Download, verification and unpacking ----

void ZaziUpdateWindow::HandleOKButton() {
    // OK downloads while choosing and installs when ready; in other stages it does nothing.
    switch (mStage) {
        case Stage::ChoosingUpdate:
            StartDownload();
            break;
        case Stage::ReadyToInstall:
            Install();
            break;
        default:
            break;
    }
}

void ZaziUpdateWindow::StartDownload() {
    SelectedUpdate.reset();
    SelectedBinary.reset();
    const auto update = UpdateAt(pumUpdates->currentIndex());
    if (!update) {
        return;
    }
    const auto binary = UserSelectsBinary(*update);
    if (!binary) {
        return;
    }
    SelectedUpdate = update;
    SelectedBinary = binary;
    // These names become a file, a folder and a word of the replacement script.
    if (!Zazi::IsPlainFileName(binary->FileName()) || !Zazi::IsPlainFileName(update->AppName) ||
        !Zazi::IsPlainFileName(binary->ExecutableName)) {
        // A name such as ".." or one containing "/" or a line end stops here with the generic
        // error.
        ShowError(QString());
        return;
    }

    btnOK->setEnabled(false);
    btnCancel->setText(ZaziLocale::kStopButton());
    btnSkipVersion->hide();
    pbProgress->show();
    lblInstallMessage->show();
    pumUpdates->setEnabled(false);
    SetStage(Stage::Downloading);
    lblInstallMessage->setText(ZaziLocale::kDownloadingMessage());

    QString folder;
    try {
        // The folder is listed under DeleteOnCancel, so it is removed only after a cancel.
        folder = Zazi::GetTemporaryFolder();
    } catch (const Corvel::RuntimeException& error) {
        ShowError(error.Message());
        return;
    }
    DeleteOnCancel << folder;
    DownloadFile = QDir(folder).filePath(binary->FileName());
    DeleteOnClose << DownloadFile;
    // The timer starts with the request, so a server that never answers also times out after five
    // seconds.
    hsSocket->Get(binary->URL, DownloadFile);
    tmrTimeout->start();
}

void ZaziUpdateWindow::Install() {
    // The update is handed over before the quit, so the initiator's release starts the script as
    // the program ends.
    HandOverUpdate();
    // The other windows end in front of this one, in their order among themselves.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The other visible windows are raised in listing order.
    for (QWidget* window : windows) {
        if (window != this && window->isVisible()) {
            window->raise();
        }
    }
    QuitProgram();
}

bool ZaziUpdateWindow::Event_CancelClose(bool appQuitting) {
    // Never stops the closing; when the program quits while an update is ready, the update is
    // handed over so it installs on the way out.
    if (appQuitting) {
        HandOverUpdate();
    }
    return false;
}

void ZaziUpdateWindow::HandOverUpdate() {
    // Only a ready update is handed over; the window's reference is dropped so a second call does
    // nothing.
    if (Initiater && mStage == Stage::ReadyToInstall) {
        Zazi::StartUpdate(Initiater);
        Initiater.reset();
    }
}

void ZaziUpdateWindow::QuitProgram() {
    if (const auto& hook = QuitHook()) {
        hook(0);
    } else if (App* app = App::instance()) {
        app->QuitUnasked(0);
    }
}

std::pair<qint64, qint64> ZaziUpdateWindow::ProgressSteps(qint64 received, qint64 total) {
    // Scales the values to about 1000 steps so they fit a progress bar's int range: total
    // 5,000,000 and received 1,234,567 give a divisor of 5000, so 246 of 1000. Totals up to 1999
    // keep a divisor of 1.
    if (total > 1000) {
        const qint64 divisor = total / 1000;
        return {received / divisor, total / divisor};
    }
    return {received, total};
}

void ZaziUpdateWindow::SetProgress(qint64 value, qint64 maximum) {
    // A maximum of zero or less shows work without a measure.
    const int top = maximum > 0 ? int(maximum) : 0;
    pbProgress->setRange(0, top);
    pbProgress->setValue(top > 0 ? int(std::clamp<qint64>(value, 0, top)) : 0);
}

void ZaziUpdateWindow::hsSocket_ReceiveProgress(qint64 received, qint64 total) {
    // Progress reports arriving after a cancel are ignored.
    if (mStage == Stage::Cancelled) {
        return;
    }
    const auto [value, maximum] = ProgressSteps(received, total);
    SetProgress(value, maximum);
    tmrTimeout->start();
}

void ZaziUpdateWindow::tmrTimeout_Action() {
    // Dropping the connection first keeps a late file from arriving after the error is shown.
    hsSocket->Disconnect();
    ShowError(ZaziLocale::kTimedOutMessage());
}

void ZaziUpdateWindow::hsSocket_Error(const Corvel::NetworkException& error) {
    tmrTimeout->stop();
    QString message = error.Message();
    if (message.isEmpty()) {
        message = ZaziLocale::kGenericErrorMessage();
    }
    // The message is followed by two spaces and the error number in parentheses.
    ShowError(message + QStringLiteral("  (") + QString::number(error.ErrorNumber()) + u')');
}

void ZaziUpdateWindow::hsSocket_FileReceived(const QString&, qint64 status, const QString& file) {
    if (mStage == Stage::Cancelled) {
        return;
    }
    // Shows busy while the file is checked and unpacked.
    SetProgress(0, -1);
    tmrTimeout->stop();
    // Any HTTP status other than 200 fails with the generic message.
    if (status != 200) {
        ShowError(QString());
        return;
    }
    // An entry without a digest proves nothing about the file.
    const QString expected = SelectedBinary ? SelectedBinary->Hash : QString();
    if (!IsMd5Hex(expected) || Zazi::HashOfFile(file).compare(expected, Qt::CaseInsensitive) != 0) {
        ShowError(ZaziLocale::kBadDownloadMessage());
        return;
    }
    lblInstallMessage->setText(ZaziLocale::kProcessingFileMessage());
    const QFileInfo executable(Zazi::TrueExecutableFile());
    // Unpacks beside the running executable: an AppName of "Notes" gives "Notes- decompressed".
    // Removing the folder first keeps files from an earlier attempt out of the new program.
    const QString decompressed = executable.dir().filePath(
        (SelectedUpdate ? SelectedUpdate->AppName : QString()) + QStringLiteral("- decompressed"));
    Zazi::DeleteRecursive(decompressed);
    DeleteOnCancel << decompressed;
    shZipper->Decompress(file, decompressed);
}

void ZaziUpdateWindow::shZipper_DecompressCompleted(const QString& zipFile, const QString& folder) {
    // The archive is deleted in every case, including after a cancel.
    Zazi::DeleteRecursive(zipFile);
    if (mStage == Stage::Cancelled) {
        return;
    }
    if (!SelectedUpdate || !SelectedBinary) {
        ShowError(QString());
        return;
    }
    // .DS_Store files are removed before the first entry is chosen.
    Zazi::DeleteDSStoreRecursive(folder);
    // An empty folder leaves no application, refused below.
    QString application;
    // Takes the first entry in unsorted listing order whose name starts with neither "." nor "_";
    // when there are several such entries, whichever the file system lists first wins.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (!entry.fileName().startsWith(u'.') && !entry.fileName().startsWith(u'_')) {
            application = entry.filePath();
            break;
        }
    }
    // The script would back up the program and start nothing without a runnable
    // executable in the new folder.
    const QFileInfo newExecutable(QDir(application).filePath(SelectedBinary->ExecutableName));
    if (application.isEmpty() || !QFileInfo(application).isDir() ||
        QFileInfo(application).isSymLink() || !newExecutable.isFile() ||
        newExecutable.isSymLink() || !newExecutable.isExecutable()) {
        ShowError(QString());
        return;
    }
    // From here on, releasing the initiator starts the installation. The window keeps it until
    // HandOverUpdate, or until Cancel disarms it.
    Initiater = std::make_shared<Zazi::UpdateInitiater>();
    Initiater->ReplacementAppFolder = application;
    Initiater->ReplacementExecutableName = SelectedBinary->ExecutableName;

    btnOK->setEnabled(true);
    btnOK->setText(ZaziLocale::kQuitButton());
    btnCancel->show();
    btnCancel->setText(ZaziLocale::kCancelButton());
    pbProgress->hide();
    lblInstallMessage->show();
    lblInstallMessage->setText(ZaziLocale::kReadyMessage());
    // The stage is set last, so the next press of OK installs.
    SetStage(Stage::ReadyToInstall);
}

void ZaziUpdateWindow::shZipper_Error() {
    // Unpacking errors caused by closing the unpacker in Cancel are not shown.
    if (mStage != Stage::Cancelled) {
        ShowError(QString());
    }
}

void ZaziUpdateWindow::ShowError(const QString& message) {
    // A blank or whitespace-only message is replaced by the generic one. The window stays open,
    // and the postpone button becomes "Try Later".
    lblInstallMessage->setText(message.trimmed().isEmpty() ? ZaziLocale::kGenericErrorMessage()
                                                           : message);
    lblInstallMessage->show();
    pbProgress->hide();
    btnOK->setEnabled(false);
    btnCancel->setText(ZaziLocale::kTryLaterButton());
    btnSkipVersion->hide();
    SetStage(Stage::Failed);
}

void ZaziUpdateWindow::Cancel() {
    // The stage is set first, so callbacks fired during the teardown below return early, and
    // Event_Close removes the DeleteOnCancel items.
    SetStage(Stage::Cancelled);
    SelectedUpdate.reset();
    if (Initiater) {
        // Disarming before the reset keeps the release from starting the script.
        Initiater->Cancel();
        Initiater.reset();
    }
    Zazi::CancelUpdate();
    hsSocket->Disconnect();
    if (shZipper->IsRunning()) {
        shZipper->Close();
    }
    tmrTimeout->stop();
    // A required update may not be put off: the program ends instead (not after a dry run,
    // which only shows what a check would offer).
    const bool quit = Checker && Checker->QuitOnCancelIfRequired &&
                      Checker->Result() == Zazi::UpdateChecker::RequiredUpdateFound &&
                      !Checker->DryRun();
    // Closing before quitting runs Event_Close's cleanup first; this close is not spontaneous, so
    // closeEvent accepts it.
    close();
    if (quit) {
        QuitProgram();
    }
}
