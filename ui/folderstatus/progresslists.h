#pragma once

#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "core/observer.h"
#include "ui/common/listcontroller.h"

class QPainter;

namespace Corvel {
class EventItem;
}  // namespace Corvel

// The two progress lists of the folder status window, "Receiving" (files coming to this
// device) and "Sending" (each device's completion of the folder). Both have three columns:
// the name, a drawn bar and the percent as text, right-aligned. The percent of a row lives
// in the cell tag of column 1, from which the bar is drawn (PaintProgressCell), and as
// "42%" in column 2.
//
// Their controllers are made on a view that their window binds itself (controller and
// allowSorting false): the lists only show, they have no row action, menu, tip or sort.

// A row of either list.
class ProgressListItem : public ListItem {
public:
    // The name in column 0.
    virtual QString shownName() const = 0;
    // The completion in whole percent; may lie outside 0 to 100 as the daemon reports it.
    virtual qint64 percentComplete() const = 0;
};

// What both lists share: the status cells of a row and the cache of where each record was
// last filled, so that a change of one record rewrites that row's two status cells alone
// and the list is rebuilt only when rows come or go.
class ProgressListController : public FilteredListController {
public:
    // Writes the percent into the cell tag of column 1 and as "42%" into column 2; column 1
    // has no text of its own.
    void FillStatusCell(const ProgressListItem& item, int row);
    // Rewrites the status cells of the item's row, when the row it was last filled into is
    // still in the view and still holds this very item; does nothing otherwise.
    void UpdateProgress(const std::shared_ptr<ProgressListItem>& item);

    // The view row at which each record was last filled.
    QHash<const ListItem*, int> RowLookupDict;

protected:
    explicit ProgressListController(ListView* view);

    void Event_FillRow(const ListItemPtr& item, int row) override;
    // Takes the item out of the model and out of the row cache.
    void Forget(const ListItemPtr& item);
};

// One file of the receiving list: its name within the folder exactly as the daemon reports
// it, and its download counters from the last DownloadProgress event (0 until one came).
class FileProgressListItem : public ProgressListItem {
public:
    explicit FileProgressListItem(QString fileName) : name(std::move(fileName)) {}

    QString name;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;

    QString shownName() const override { return name; }
    // 0 while either counter is 0; else done ÷ total × 100, divided first and truncated
    // toward zero (29 of 100 is 28), not capped at 100.
    qint64 percentComplete() const override;
};

// The receiving list of one folder. It listens to Corvel::Events from its making until
// StopListening (its window calls that when it closes) and takes its folder's ItemStarted,
// ItemFinished (action "update" only) and DownloadProgress events; and the window's
// needed-files poll hands it each reply. A file is listed when the daemon starts updating
// it, when a needed-files reply names it, or when progress arrives for it; it leaves when
// it finished or its download is complete. A finished name is kept in FinishedItems for the
// controller's life: needed-files replies never list it again, its events do.
class FileProgressListController : public ProgressListController, public Corvel::ObserverInterface {
public:
    explicit FileProgressListController(ListView* view);
    ~FileProgressListController() override;

    // The folder whose files are shown; set by the window right after making the list.
    QString folderID;

    QSet<QString> FinishedItems;
    QHash<QString, std::shared_ptr<FileProgressListItem>> ItemLookupDict;

    // An EventsNotification: the batch's events in order. A value of the wrong kind ends
    // the batch with TypeMismatchException, which the event poll discards; what was done
    // before stays.
    void Update(const QVariantMap& notification) override;
    // A reply of /rest/db/need ("progress", "queued", "rest": objects with a "name"): lists
    // the names neither known nor finished, then orders the list by percent, highest
    // first. An entry of the wrong kind ends the merge with TypeMismatchException.
    void HandleDBNeedUpdate(const QVariantMap& reply);

    void HandleItemStarted(const Corvel::EventItem& event);
    void HandleItemfinished(const Corvel::EventItem& event);
    void HandleDownloadProgress(const Corvel::EventItem& event);
    // Takes the file out of the list and marks its name finished; nothing for no item.
    void RemoveFileFromProgressList(const std::shared_ptr<FileProgressListItem>& item);

    // The folder is in sync: every row leaves, and the controller forgets the files it
    // listed, so one that starts again is listed again (FinishedItems stays).
    void Empty();
    // Leaves Corvel::Events: no later batch reaches this list.
    void StopListening();

private:
    // Whether the event is of this folder and about an update of its item.
    bool IsOwnUpdate(const QJsonObject& data) const;
    std::shared_ptr<FileProgressListItem> NewRecord(const QString& name);

    bool shouldPopulateView = false;
    bool mListening = false;
};

// One device of the sending list: its ID, its name as the configuration knew it when the
// row was made (empty when it did not know the device), and its last completion.
class DeviceProgressListItem : public ProgressListItem {
public:
    QString id;
    QString name;
    qint64 percent = 0;

    QString shownName() const override { return name; }
    qint64 percentComplete() const override { return percent; }
};

// The sending list of one folder: the remote devices still catching up, in the order of
// their first report, each until it reports exactly 100.
class DeviceProgressListController : public ProgressListController {
public:
    explicit DeviceProgressListController(ListView* view);

    QHash<QString, std::shared_ptr<DeviceProgressListItem>> ItemLookupDict;

    // The data of a FolderCompletion event of this list's folder: "device" (text) and
    // "completion" (a number of percent, its fraction dropped toward zero). Exactly 100
    // removes the device's row; any other value lists or updates it. Both are read before
    // anything changes: a value of the wrong kind throws TypeMismatchException and the list
    // stays as it was.
    void UpdateFolderCompletion(const QVariantMap& data);
    void RemoveDeviceFromProgressList(const std::shared_ptr<DeviceProgressListItem>& item);
};

// Draws the bar of a progress cell of the given size: a dark track inset by 4 on every side
// with round ends, and over it a green bar as wide as that percent of the track (a percent
// above 100 runs past the track, to the cell's edge; one below 0 draws no bar).
void PaintProgressCell(QPainter& g, const QSize& cell, qint64 percent);

// Makes the view one of the progress lists: its three headings (name column first), the
// widths "*,200,36", column 2 right-aligned, bars drawn in column 1 from the cell tags, no
// grid, no focus ring, columns the user may resize.
void SetUpProgressListView(ListView& view, const QString& nameHeading);
