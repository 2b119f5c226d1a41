/*
 * Fills and keeps the folder status window's two progress lists. The shared base writes each row
 * as a name, a percent kept as the tag of the progress cell, and a "N%" text, and records in
 * RowLookupDict the row each record was written to, so one row can be refreshed without a rebuild.
 * The receiving controller observes daemon events from construction until StopListening:
 * ItemStarted and DownloadProgress for this folder add file records, while ItemFinished or a
 * complete download removes them, and needed-files replies add names neither listed nor finished,
 * then sort by percent. The sending controller keeps one record per device from completion data
 * and drops it at 100. SetUpProgressListView installs a paint hook that draws the bar from the
 * cell tag.
 */
#include "ui/folderstatus/progresslists.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "config/configuration.h"
#include "config/jsonreaders.h"
#include "core/app.h"
#include "polling/eventitem.h"
#include "polling/events.h"
#include "polling/replyvalues.h"
#include "ui/common/listview.h"

namespace {

// A double of whole percent as a 64-bit integer, its fraction dropped toward zero; values
// beyond the integer's range stop at its ends instead of overflowing.
qint64 TruncatedPercent(double value) {
    // NaN has no integer value, so it counts as 0 rather than reaching the cast.
    if (std::isnan(value)) {
        return 0;
    }
    // Just below 2^63 (about 9.22e18), so even the clamped ends fit in qint64 once truncated.
    constexpr double kLimit = 9.2e18;
    return qint64(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// An event without data reads as an empty object, so the handlers' lookups find nothing instead of
// failing.
QJsonObject DataOf(const Corvel::EventItem& event) {
    return event.data.value_or(QJsonObject());
}

// Starts empty, so a key that Take does not fill yields an empty text.
QString TextOr(const QJsonObject& data, const QString& key) {
    QString text;
    Corvel::ReplyValue::Take(data, key, text);
    return text;
}

}  // namespace

// --- Shared by both lists ---

ProgressListController::ProgressListController(ListView* view)
    : FilteredListController(view, ViewBinding::LeaveToOwner) {}

// The progress column holds the percent only as a tag with no text, for the paint hook to draw;
// column 2 shows it as text, e.g. 42 gives tag 42 and "42%".
void ProgressListController::FillStatusCell(const ProgressListItem& item, int row) {
    const qint64 percent = item.percentComplete();
    View->SetCellTag(row, 1, percent);
    View->SetCellText(row, 1, QString());
    View->SetCellText(row, 2, QString::number(percent) + u'%');
}

void ProgressListController::UpdateProgress(const std::shared_ptr<ProgressListItem>& item) {
    if (!item || !View) {
        return;
    }
    // -1 when the record was never written to a row.
    const int row = RowLookupDict.value(item.get(), -1);
    // A row index from before the last rebuild may name another record's row now.
    if (row >= 0 && row < View->rowCount() && View->RowItem(row).get() == item.get()) {
        FillStatusCell(*item, row);
    }
}

// Rows of other item types stay blank; the row is recorded so UpdateProgress can later refresh
// this row alone.
void ProgressListController::Event_FillRow(const ListItemPtr& item, int row) {
    const auto* progress = dynamic_cast<const ProgressListItem*>(item.get());
    if (!progress) {
        return;
    }
    View->SetCellText(row, 0, progress->shownName());
    View->SetRowTag(row, item);
    RowLookupDict.insert(item.get(), row);
    FillStatusCell(*progress, row);
}

// Drops the record from the model and from the row index; callers also remove it from their own
// name or ID index.
void ProgressListController::Forget(const ListItemPtr& item) {
    Model->RemoveItem(item);
    RowLookupDict.remove(item.get());
}

// --- Receiving ---

qint64 FileProgressListItem::percentComplete() const {
    // A zero total would divide by zero; e.g. 512 of 2048 bytes gives 25.
    if (bytesDone == 0 || bytesTotal == 0) {
        return 0;
    }
    return TruncatedPercent(double(bytesDone) / double(bytesTotal) * 100.0);
}

FileProgressListController::FileProgressListController(ListView* view)
    : ProgressListController(view) {
    // From here Update receives the event notifications; mListening keeps StopListening from
    // removing the observer twice.
    Corvel::Events::GetInstance()->RegisterObserver(this);
    mListening = true;
}

FileProgressListController::~FileProgressListController() = default;

void FileProgressListController::StopListening() {
    if (mListening) {
        mListening = false;
        Corvel::Events::GetInstance()->RemoveObserver(this);
    }
}

void FileProgressListController::Update(const QVariantMap& notification) {
    const Corvel::EventList events = Corvel::EventsOf(notification);
    // Set only by ItemStarted, so several started files in one notification cost a single rebuild
    // after the loop.
    shouldPopulateView = false;
    for (const Corvel::EventItem& event : events) {
        switch (event.type) {
            case Corvel::EventTypes::DownloadProgress:
                HandleDownloadProgress(event);
                break;
            case Corvel::EventTypes::ItemFinished:
                HandleItemfinished(event);
                break;
            case Corvel::EventTypes::ItemStarted:
                HandleItemStarted(event);
                break;
            default:
                break;  // FolderSummary and RemoteDownloadProgress change nothing here either
        }
    }
    if (shouldPopulateView) {
        PopulateView();
    }
}

// Only events of this window's folder whose action is "update" count.
bool FileProgressListController::IsOwnUpdate(const QJsonObject& data) const {
    return TextOr(data, QStringLiteral("folder")) == folderID &&
           TextOr(data, QStringLiteral("action")) == u"update";
}

// The caller decides when the view is rebuilt.
std::shared_ptr<FileProgressListItem> FileProgressListController::NewRecord(const QString& name) {
    auto record = std::make_shared<FileProgressListItem>(name);
    ItemLookupDict.insert(name, record);
    Model->AddItem(record);
    return record;
}

void FileProgressListController::HandleItemStarted(const Corvel::EventItem& event) {
    const QJsonObject data = DataOf(event);
    if (!IsOwnUpdate(data)) {
        return;
    }
    const QString name = TextOr(data, QStringLiteral("item"));
    // A second start of a listed file changes nothing.
    if (ItemLookupDict.contains(name)) {
        return;
    }
    // A name that finished before is listed again: the daemon updates it once more.
    NewRecord(name);
    shouldPopulateView = true;
}

void FileProgressListController::HandleItemfinished(const Corvel::EventItem& event) {
    const QJsonObject data = DataOf(event);
    if (!IsOwnUpdate(data)) {
        return;
    }
    // The removal shows the list without the file itself; a name not listed changes nothing.
    RemoveFileFromProgressList(ItemLookupDict.value(TextOr(data, QStringLiteral("item"))));
}

void FileProgressListController::HandleDownloadProgress(const Corvel::EventItem& event) {
    const QJsonObject data = DataOf(event);
    // The data maps folder IDs to objects that map file names to their byte counters.
    const auto folder = data.constFind(folderID);
    if (folder == data.constEnd()) {
        return;
    }
    const QJsonObject files = Corvel::ReplyValue::Object(*folder, folderID);
    for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
        const QString name = file.key();
        const QJsonObject counters = Corvel::ReplyValue::Object(*file, name);
        std::shared_ptr<FileProgressListItem> record = ItemLookupDict.value(name);
        if (!record) {
            record = NewRecord(name);
            // Rebuilt at once so the new record has a row before UpdateProgress looks it up.
            PopulateView();
        }
        // Reset so a counter missing from this event reads 0 instead of keeping the last value.
        record->bytesTotal = 0;
        record->bytesDone = 0;
        Corvel::ReplyValue::Take(counters, QStringLiteral("bytesTotal"), record->bytesTotal);
        Corvel::ReplyValue::Take(counters, QStringLiteral("bytesDone"), record->bytesDone);
        UpdateProgress(record);
        // A finished download leaves the list, e.g. 2048 of 2048 bytes gives 1.0; a zero total is
        // never taken as finished.
        if (record->bytesTotal != 0 &&
            double(record->bytesDone) / double(record->bytesTotal) == 1.0) {
            RemoveFileFromProgressList(record);
        }
    }
}

void FileProgressListController::HandleDBNeedUpdate(const QVariantMap& reply) {
    // Names from all three groups are listed alike; a missing group is skipped.
    for (const QString& group :
         {QStringLiteral("progress"), QStringLiteral("queued"), QStringLiteral("rest")}) {
        const auto entries = reply.constFind(group);
        if (entries == reply.constEnd()) {
            continue;
        }
        for (const QVariant& entry : Corvel::Json::ReadArray(*entries, group)) {
            const QVariantMap file = Corvel::Json::ReadObject(entry, group);
            const auto name = file.constFind(QStringLiteral("name"));
            if (name == file.constEnd()) {
                continue;
            }
            const QString fileName = Corvel::Json::ReadText(*name, QStringLiteral("name"));
            // Names removed as finished are not brought back by later need replies; only an
            // ItemStarted, which checks the listed names alone, lists them again.
            if (!ItemLookupDict.contains(fileName) && !FinishedItems.contains(fileName)) {
                NewRecord(fileName);
            }
        }
    }
    // Highest percent first; equal percents keep their order.
    Model->Sort([](const ListItem& a, const ListItem& b) {
        // The comparator returns -1 when a should come first, e.g. 80 against 30 gives -1.
        const qint64 pa = static_cast<const ProgressListItem&>(a).percentComplete();
        const qint64 pb = static_cast<const ProgressListItem&>(b).percentComplete();
        return pb < pa ? -1 : (pa < pb ? 1 : 0);
    });
    PopulateView();
}

void FileProgressListController::RemoveFileFromProgressList(
    const std::shared_ptr<FileProgressListItem>& item) {
    if (!item) {
        return;
    }
    Forget(item);
    ItemLookupDict.remove(item->name);
    // Remembered so HandleDBNeedUpdate will not list the file again.
    FinishedItems.insert(item->name);
    PopulateView();
}

void FileProgressListController::Empty() {
    // FinishedItems is kept, so files finished before still stay out of later need replies.
    Model->Items.clear();
    Model->FilteredSet.clear();
    ItemLookupDict.clear();
    RowLookupDict.clear();
    PopulateView();
}

// --- Sending ---

DeviceProgressListController::DeviceProgressListController(ListView* view)
    : ProgressListController(view) {}

void DeviceProgressListController::UpdateFolderCompletion(const QVariantMap& data) {
    const QString deviceID =
        Corvel::Json::ReadText(data.value(QStringLiteral("device")), QStringLiteral("device"));
    // A missing completion counts as 0; the fraction is dropped, so 99.7 stays listed as 99 while
    // 100.4 becomes 100 and removes the device.
    const qint64 completion = TruncatedPercent(Corvel::Json::ReadNumber(
        data.value(QStringLiteral("completion"), 0), QStringLiteral("completion")));
    std::shared_ptr<DeviceProgressListItem> record = ItemLookupDict.value(deviceID);
    // Also reached for a device never listed; the removal then does nothing.
    if (completion == 100) {
        RemoveDeviceFromProgressList(record);
        return;
    }
    if (record) {
        record->percent = completion;
    } else {
        record = std::make_shared<DeviceProgressListItem>();
        record->id = deviceID;
        // The name comes from the configuration only when the app and its configuration exist;
        // otherwise it stays empty.
        const App* app = corvelApp;
        if (app && app->config) {
            record->name = app->config->GetDeviceNameForID(deviceID);
        }
        record->percent = completion;
        ItemLookupDict.insert(deviceID, record);
        Model->AddItem(record);
        PopulateView();
    }
    // A new record is refreshed too, which finds the row the rebuild just wrote.
    UpdateProgress(record);
}

void DeviceProgressListController::RemoveDeviceFromProgressList(
    const std::shared_ptr<DeviceProgressListItem>& item) {
    if (!item) {
        return;
    }
    Forget(item);
    ItemLookupDict.remove(item->id);
    PopulateView();
}

// --- Painting ---

void PaintProgressCell(QPainter& g, const QSize& cell, qint64 percent) {
    // A 4 px margin on each side, e.g. a 200 px wide cell gives a 192 px track.
    const int trackWidth = cell.width() - 8;
    const int height = cell.height() - 8;
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x22, 0x22, 0x22));
    g.drawRoundedRect(QRect(4, 4, trackWidth, height), 8, 8);
    // Bounded, so an absurd percent neither overflows nor asks for a giant rectangle: the
    // painter is clipped to the cell anyway.
    const double bar = std::clamp(double(trackWidth) * (double(percent) / 100.0), 0.0,
                                  double(std::numeric_limits<int>::max() / 2));
    // E.g. a 192 px track at 50 gives 96 px; at 0 or below only the dark track is drawn.
    const int barWidth = int(bar);
    if (barWidth > 0) {
        g.setBrush(QColor(0x32, 0xD7, 0x4B));
        g.drawRoundedRect(QRect(4, 4, barWidth, height), 8, 8);
    }
}

void SetUpProgressListView(ListView& view, const QString& nameHeading) {
    view.setColumnCount(3);
    view.setHorizontalHeaderLabels({nameHeading, QStringLiteral("Progress"), QStringLiteral("%")});
    view.SetColumnWidths(QStringLiteral("*,200,36"));
    view.SetColumnAlignment(2, Qt::AlignRight);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view.horizontalHeader()->setSortIndicatorShown(false);
    view.setShowGrid(false);
    view.setAttribute(Qt::WA_MacShowFocusRect, false);
    view.showCellTips = true;
    // Only the progress column of an existing row is painted here; for any other cell the hook
    // returns false.
    view.SetCellTextPaint([&view](QPainter& g, const QSize& cell, int row, int column) {
        if (row >= view.rowCount() || column != 1) {
            return false;
        }
        PaintProgressCell(g, cell, view.CellTag(row, 1).toLongLong());
        return true;
    });
}
