#pragma once

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "core/app.h"

class DialogKeys;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWebEnginePage;
class QWebEngineView;

namespace Corvel {
class NetworkException;
}

namespace Zazi {
class BinaryInformation;
class HTTPSocketAsync;
class UpdateChecker;
class UpdateInformation;
class UpdateInitiater;
class ZipShell;
}  // namespace Zazi

// The update window, one at a time. The checker hands it the updates it may offer
// (ChooseUpdate); the window shows the newest, lets the user skip it, postpone it or
// install it. Installing downloads the archive (progress, a time-out after five seconds
// without progress), checks its MD5 digest against the signed entry's, unpacks it beside
// the running executable into "<AppName>- decompressed" and prepares a Zazi::UpdateInitiater;
// "Quit && Install" then hands that to the application and quits, and its release at close
// writes and starts the replacement script. Every failure shows in the window (Failed) and
// leaves the installed program as it was; Cancel abandons the update at any stage.
//
// Names of the packet are used as file names only when each is one plain name (FileName,
// AppName, ExecutableName); the unpacked program must hold its executable as a runnable
// file. The window closes only through its own buttons (it has no close box) and is
// deleted when it closes; the files it made go then (DeleteOnClose, and DeleteOnCancel
// after a cancel).
class ZaziUpdateWindow : public QWidget, public QuitQuestion {
    Q_OBJECT

public:
    enum class Stage : qint64 {
        ChoosingUpdate = 0,
        Downloading = 1,
        ReadyToInstall = 2,
        Failed = 3,
        Cancelled = 4,
    };

    // The open window, or a new one, shown.
    static ZaziUpdateWindow* Instance();
    // The window when there is one, without making one.
    static ZaziUpdateWindow* Existing();

    ~ZaziUpdateWindow() override;

    // Keeps the checker (which the window then holds alive) and offers the updates, newest
    // first; the newest is shown.
    void ChooseUpdate(std::shared_ptr<Zazi::UpdateChecker> checker,
                      QList<std::shared_ptr<Zazi::UpdateInformation>> updates);
    // Abandons the update at whatever stage, then closes the window, or quits the program
    // when the update was required and the checker says so (not after a dry run).
    void Cancel();
    // Shows the message (a blank one as "An error has occurred.") and enters Failed.
    void ShowError(const QString& message);
    // Install Update: starts the download; Quit && Install: hands the update over and quits.
    void HandleOKButton();

    Stage CurrentStage() const { return mStage; }
    // The offered updates in the order of the list, newest first.
    QList<std::shared_ptr<Zazi::UpdateInformation>> OfferedUpdates() const;
    std::shared_ptr<Zazi::UpdateChecker> Checker;
    std::shared_ptr<Zazi::UpdateInformation> CurrentUpdate() const { return mCurrentUpdate; }
    std::shared_ptr<Zazi::UpdateInformation> SelectedUpdate;
    std::shared_ptr<Zazi::BinaryInformation> SelectedBinary;
    std::shared_ptr<Zazi::UpdateInitiater> Initiater;
    // The application's name for the main notice; "this application" while none is set.
    QString AppName();
    void SetAppName(const QString& name) { mAppName = name; }
    QPixmap BackgroundImage() const { return mBackgroundImage; }
    void SetBackgroundImage(const QPixmap& picture);
    // Files and folders removed when the window closes after a cancel, and whenever it
    // closes.
    QStringList DeleteOnCancel;
    QStringList DeleteOnClose;
    QString DownloadFile;
    QString RelativeToFolderItem;
    // True from showing an update until the notes viewer's next load: lets that one load
    // through and no other.
    bool Loading() const { return mLoading; }

    // The bar's value and maximum for the bytes received of the total: totals above 1000
    // are divided down to between 1000 and 1999 steps.
    static std::pair<qint64, qint64> ProgressSteps(qint64 received, qint64 total);

    // The notes viewer asks before every load (true refuses it), and gives a page that
    // asks for a new window to the hidden viewer, which opens http and https addresses in
    // the user's browser and loads nothing.
    bool hvNotes_CancelLoad(const QUrl& url);
    QWebEnginePage* hvNotes_NewWindow();
    bool hvNewWindow_CancelLoad(const QUrl& url);

    // Asked before the program quits: a prepared update goes to App::UpdateInitiater, so
    // that its release at close installs it, whichever way the user quits. Never refuses.
    bool Event_CancelClose(bool appQuitting) override;

    // How the window quits the program ("Quit && Install", a cancelled required update);
    // empty: App::QuitUnasked. Tests record it.
    static std::function<void(int exitCode)>& QuitHook();

signals:
    // The stage changed.
    void StageChanged(ZaziUpdateWindow::Stage stage);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ZaziUpdateWindow();

    void Event_Open();
    void Event_Close();
    void SetStage(Stage stage);
    void SetCurrentUpdate(const std::shared_ptr<Zazi::UpdateInformation>& update);
    std::shared_ptr<Zazi::UpdateInformation> UpdateAt(int row) const;
    void DisplayVersionInfo(const std::shared_ptr<Zazi::UpdateInformation>& update);
    void ChangeBackgroudImage(Zazi::UpdateInformation& update);
    std::shared_ptr<Zazi::BinaryInformation> UserSelectsBinary(Zazi::UpdateInformation& update);
    void StartDownload();
    void Install();
    void QuitProgram();
    void HandOverUpdate();
    void SetProgress(qint64 value, qint64 maximum);

    void pumUpdates_Change(int row);
    void btnSkipVersion_Action();
    void tmrTimeout_Action();
    void hsSocket_ReceiveProgress(qint64 received, qint64 total);
    void hsSocket_Error(const Corvel::NetworkException& error);
    void hsSocket_FileReceived(const QString& url, qint64 status, const QString& file);
    void shZipper_DecompressCompleted(const QString& zipFile, const QString& folder);
    void shZipper_Error();
    void CurrentUpdate_ImageReceived(Zazi::UpdateInformation* update);
    void CurrentUpdate_ReleaseNotesReceived(Zazi::UpdateInformation* update);

    QLabel* lblInstallMessage;
    QWebEngineView* hvNotes;
    QPushButton* btnOK;
    QPushButton* btnSkipVersion;
    QProgressBar* pbProgress;
    QLabel* lblMain;
    QLabel* lblSecondary;
    QLabel* Label1;
    Zazi::ZipShell* shZipper;
    QWebEnginePage* hvNewWindow;
    QLabel* lblVersions;
    QComboBox* pumUpdates;
    QTimer* tmrTimeout;
    Zazi::HTTPSocketAsync* hsSocket;
    QLabel* Canvas1;
    QPushButton* btnCancel;
    DialogKeys* mKeys;

    // The list's rows, row for row.
    QList<std::shared_ptr<Zazi::UpdateInformation>> mOffered;
    std::shared_ptr<Zazi::UpdateInformation> mCurrentUpdate;
    QString mAppName;
    QPixmap mBackgroundImage;
    Stage mStage = Stage::ChoosingUpdate;
    bool mLoading = false;
    bool mClosed = false;
};
