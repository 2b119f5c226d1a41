#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "polling/eventitem.h"
#include "ui/lists/folderlistitem.h"
#include "ui/lists/statuslistcontroller.h"

// The main window's folder list: one row per folder of the daemon configuration, the
// folder's label (its ID when the label is empty) in column 0 and its status cell in
// column 1, which the window paints from the row's State, InSync, Paused and
// CurrentlySyncing.
//
// A row's state comes by three roads, each ending in a refresh of its status cell: the
// daemon's folder events (HandleEvent, from the activity tracker), the one-folder-at-a-
// time status check (FolderStatusCheck, started by the first configuration notification
// and by ForceUpdateFolderStatuses) and the daemon's error list (HandleErrors). The last
// write wins. Every configuration notification after the first rebuilds all rows from
// scratch: they start without state, keeping the user's sort and search; the main window
// then forces a status check when it shows the folders page.
//
// The context menu views the folder's status, shows it in the file manager, pauses or
// resumes it, edits it and removes it; the row action views its status. The status and
// edit windows open through WindowHooks.
class FolderListController : public StatusListController {
public:
    explicit FolderListController(ListView* view);
    ~FolderListController() override;

    // The row made last for each folder ID of the current configuration.
    QHash<QString, std::shared_ptr<FolderListItem>> ItemLookupDict;

    // A configuration notification: its "folders" holds the folder dictionaries, in
    // configuration order. The first fills the list and starts a status check of every
    // folder; every later one rebuilds the list (UpdateReload) and checks nothing. Without
    // "folders" it throws KeyNotFoundException.
    void Update(const QVariantMap& notification);
    void UpdateReload(const QVariantMap& notification);
    // True once the first notification has filled the list: the next one rebuilds it.
    bool Filled() const { return !firstUpdate; }
    // A new row for the folder dictionary, registered in ItemLookupDict. Absent keys give
    // an empty ID, "<unknown>" label, path and type, and not paused.
    std::shared_ptr<FolderListItem> FolderDictToItem(const QVariantMap& folder);
    // The same, with the expanded text's lines looked up by the caller.
    std::shared_ptr<FolderListItem> FolderDictToItem(
        const QVariantMap& folder, const FolderListItem::ExpandedTextLines& lines);

    // The folder events: StateChanged, FolderSummary, DownloadProgress and
    // RemoteDownloadProgress change the rows of their folders; other types nothing.
    // An event of these types without data, and a StateChanged or FolderSummary event
    // without "folder", without "to" or without a "summary" object, throws before it
    // changes a row. Events for folders without a row are dropped.
    void HandleEvent(const Corvel::EventItem& event) override;
    void StateChanged(const Corvel::EventItem& event);
    void FolderSummary(const Corvel::EventItem& event);
    // A DownloadProgress event's data holds a key per folder with downloads; each listed
    // folder among them, and the one under "folder" if any, is marked downloading.
    void HandleDownloadProgress(const Corvel::EventItem& event);
    void HandleRemoteDownloadProgress(const Corvel::EventItem& event);
    // Marks the row paused, with the reason when the folder's drive is at or below the
    // folder's minimum free space.
    void HandlePause(FolderListItem& row);
    // The user paused or resumed the folder: shows the new paused value until the next
    // configuration notification brings it.
    void PauseStatusUpdate(const QString& folderID, bool paused);

    // Asks the daemon for the status of every folder of the list, hidden rows included,
    // one at a time from the bottom row up.
    void ForceUpdateFolderStatuses();
    // A database status reply for the folder: InSync and State from its figures.
    void HandleForcedStatusUpdate(const QString& folderID, const QJsonObject& status);
    // The errors notification: every "Stopping folder" error of a listed folder (its ID
    // between the first parentheses) puts that row into "error" with a short reason.
    void HandleErrors(const QVariantMap& notification);

    QString GetLabelOrID(const FolderListItem& item) const;

    // The row actions; rows out of range or without a folder do nothing.
    void ViewFolderStatus(int row);
    void ShowFolderEdit(int row);
    // Pauses the folder when the configuration has it running, resumes it when paused.
    void PauseOrResumeFolder(const FolderListItem& item);
    // Asks the user, then removes the folder; the list follows the configuration's
    // notification.
    void RemoveFolder(const FolderListItem& item);

    // The menu captions, in menu order but for the file manager's (Corvel::kShowFolderMsg).
    static QString kViewStatus();
    static QString kPauseFolder();
    static QString kUnpauseFolder();
    static QString kEditFolder();
    static QString kRemoveFolder();
    // The status cell's tip texts and the errors' short reasons.
    static QString kInSync();
    static QString kIdleNotInSync();
    static QString kPausedTip();
    static QString kSyncingTip();
    static QString kPathMissing();
    static QString kNotEnoughSpace();
    static QString kInsufficientFreeDiskSpace();

    // The short reason of a "Stopping folder" error message.
    static QString ErrorDetail(const QString& message);
    // The status cell's tip for the row.
    static QString StatusTip(const FolderListItem& item);

protected:
    void Event_FillRow(const ListItemPtr& item, int row) override;
    std::optional<::CellTip> Event_CellTipRequested(int row, int column) override;
    void Event_ContextMenuRequested(QMenu* base, int row, int column) override;
    void Event_ContextMenuItemSelected(QAction* item, int row, int column) override;
    void Event_RowActionRequested(int row) override;

    QString SortName(const ListItem& item) const override;
    QString SortState(const ListItem& item) const override;
    void FillStatusCell(const ListItem& item, int row) override;

private:
    // The notification's folder dictionaries; throws when it has none.
    static QVariantList FolderDictionaries(const QVariantMap& notification);
    // Makes the rows of the folder dictionaries, in order, and hands each to take as soon as
    // it is made.
    void MakeRows(const QVariantList& folders,
                  const std::function<void(const std::shared_ptr<FolderListItem>&)>& take);
    // The row's folder item, or null for a row out of range or without one.
    std::shared_ptr<FolderListItem> RowFolder(int row) const;
    FolderListItem* FindRow(const QString& folderID) const;
    // The row of the event's "folder"; null when the folder has no row. Throws when the
    // event has no data or no "folder".
    FolderListItem* EventRow(const Corvel::EventItem& event) const;
};
