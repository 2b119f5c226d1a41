#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "polling/folderstatusview.h"
#include "ui/common/folderstatuswindowinterface.h"

class BytesLabel;
class DeviceListItem;
class DeviceProgressListController;
class FileProgressListController;
class ListView;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
struct WindowHooks;

namespace Corvel {
class Folder;
class FolderDBNeedSocket;
class FolderDBNeedTimer;
class FolderDBStatusSocket;
class FolderDBStatusTimer;
}  // namespace Corvel

// The half-transparent cover that hides a paused folder's progress lists, with
// "< folder is paused >" in its middle. It lies on the window, above the tab panel, over the
// list area; the tabs stay clickable.
class PausedCover : public QWidget {
    Q_OBJECT

public:
    explicit PausedCover(QWidget* parent);

    static QString kPausedText() { return QStringLiteral("< folder is paused >"); }
    // The alpha of the grey fill and of the white text alike: half transparent.
    static constexpr int kCoverAlpha = 128;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The status window of one folder, not modal; several may be open for the same folder and
// are treated alike. It shows the folder's name, ID and path, its last scan and last
// received file, its file and byte figures on this device, globally and their difference,
// the remote devices sharing it with their status dots, and two lists: "Receiving" (the
// files coming to this device) and "Sending" (each device's completion).
//
// While open it polls the daemon itself: the folder's database status at once and every
// 3000 ms, its needed files every 2000 ms from one period after opening (not while the
// folder is in sync), and it observes the shared folder statistics (2000 ms, while any such
// window is open) and the daemon's events. Pausing the folder, here or in the folder list,
// goes through App::PauseOrResumeFolder, which stops or starts both own polls of every open
// window of the folder and shows or hides the paused cover. Closing stops its polls, its
// share of the statistics and its events, and takes it out of App::FolderStatusWindows.
class FolderStatusWindow : public QMainWindow,
                           public FolderStatusWindowInterface,
                           public Corvel::FolderStatusView {
    Q_OBJECT

public:
    // The folder's configuration dictionary as the folder list holds it: "id", "path",
    // "label", "devices" (objects with "deviceID").
    explicit FolderStatusWindow(const QVariantMap& folder, QWidget* parent = nullptr);
    ~FolderStatusWindow() override;

    // Fills WindowHooks::folderStatus: each call shows a new window, deleted when closed.
    static void Register(WindowHooks& hooks);

    // --- What the shell and the polls reach. ---
    QString folderID() const override { return mFolderID; }
    bool folderIsSynced() const override { return mFolderIsSynced; }
    void setPausedStatus(bool paused) override;
    void updateDeviceStatus(const QString& deviceID, const QString& status) override;
    void UpdateFolderCompletion(const QVariantMap& data) override;
    // A reply of /rest/stats/folder: this folder's "lastFile" ("at", "filename") and
    // "lastScan". A reply without the folder, or whose times cannot be read, changes what it
    // reached no further than the failure.
    void Update(const QVariantMap& notification) override;
    // A reply of /rest/db/status. Each counter the reply holds is shown; the difference of
    // two counters once both are known. Only a reply holding both byte counts decides
    // whether the folder is in sync (equal counts); then the receiving list is emptied. The
    // byte figures switch between the exact and the scaled form with every reply that holds
    // one of them.
    void UpdateStateNumbers(const QVariantMap& status) override;
    void HandleDBNeedUpdate(const QVariantMap& neededFiles) override;

    // The configuration's record of this folder; none when the configuration has none.
    std::shared_ptr<Corvel::Folder> folderObject() const;

    // The File menu's Close: closes the window. Returns true, handled.
    bool _FileClose_Action();
    // The pause button: asks the shell to pause a running folder or resume a paused one;
    // nothing when the configuration holds no such folder.
    void PauseFolderButton_Action();
    // A tick of SetTabPanelOnActivity: shows "Receiving" when only it has rows, "Sending"
    // when only that has rows; nothing while the folder is paused or unknown.
    void SetTabPanelOnActivity_Action();

    // The date texts of the figures, in the user's locale and local time: the short form is
    // the locale's short date and short time, the long form its long date and long time.
    static QString ShortDateText(const QDateTime& date);
    static QString LongDateText(const QDateTime& date);
    // A count with "," between groups of three digits, whatever the locale; 0 is empty.
    static QString GroupedCount(qint64 count);

    QVariantMap folder;
    QHash<QString, int> deviceRowLookupDict;

    std::unique_ptr<FileProgressListController> progressListController;
    std::unique_ptr<DeviceProgressListController> deviceProgressController;
    // Made with the window, released when it closes.
    QPointer<Corvel::FolderDBStatusSocket> dbStatusSocket;
    QPointer<Corvel::FolderDBStatusTimer> dbStatusTimer;
    QPointer<Corvel::FolderDBNeedSocket> dbNeedSocket;
    QPointer<Corvel::FolderDBNeedTimer> dbNeedTimer;

    // --- Controls, by their design names. ---
    QGroupBox* FolderInfoGroupBox;
    QLabel* FolderCanvas;
    QLabel* FolderName;
    QLabel* FolderIdText;
    QLabel* Path;
    QLabel* LastScan;
    QLabel* LastChange;
    QLabel* GlobalFoldersCanvas;
    QLabel* FilesDeviceValue;
    QLabel* FilesGlobalValue;
    QLabel* FilesDifferenceValue;
    QLabel* LocalHddCanvas;
    BytesLabel* SizeDeviceValue;
    BytesLabel* SizeGlobalValue;
    BytesLabel* SizeDifferenceValue;
    QLabel* DevicesCanvas;
    ListView* DevicesListbox;
    QPushButton* PauseFolderButton;
    QTabWidget* TabPanel1;
    ListView* ProgressListbox;
    ListView* SendingProgressListbox;
    PausedCover* ListboxPausedCover;
    QTimer* SetTabPanelOnActivity;
    QWidget* Content;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void ClearFieldContents();
    void LoadFolderData(const QVariantMap& folderDictionary);
    void LoadDeviceList(const QVariantMap& folderDictionary);
    void PauseFolder();
    void ResumeFolder();
    void ShowCover(bool shown);
    void Event_Open();
    void Event_Close();
    // Follows a resize of the content area: the group and the device list grow in height,
    // the tab panel in both directions, and a shown cover with the lists; everything else
    // keeps its place.
    void FollowResize(QSize content);

    QString mFolderID;
    bool mFolderIsSynced = false;
    bool mOpened = false;
    bool mClosed = false;
    // The last known figures of the status replies, each once a reply held it.
    std::optional<qint64> mGlobalBytes, mLocalBytes, mGlobalFiles, mLocalFiles;
};
