/*
 * Builds the main window's folder rows from configuration notifications and keeps their status
 * current from daemon events, status-check replies and the errors poll. FolderDictToItem makes
 * each row and registers it in ItemLookupDict by folder ID. FindRow reaches rows only through that
 * lookup, so events, replies and errors for folders outside the current configuration are dropped.
 * The first Update adds all rows in one batch and starts a FolderStatusCheck; later updates clear
 * the rows and remake them. Events missing their data or a required key throw Corvel exceptions.
 */
#include "ui/lists/folderlistcontroller.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "config/configuration.h"
#include "config/jsonreaders.h"
#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/texts.h"
#include "polling/replyvalues.h"
#include "ui/common/dictionaryvalues.h"
#include "ui/common/listview.h"
#include "ui/common/windowhooks.h"
#include "ui/lists/folderstatuscheck.h"

using Corvel::EventItem;
using Corvel::EventTypes;
using Corvel::Text;

namespace {

// Case-insensitive comparison, used for state names and for the e-mail label match.
bool SameText(const QString& a, QStringView b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString Unknown() {
    return QStringLiteral("<unknown>");
}

// Null when there is no application or no configuration loaded; callers check the result before
// use.
std::shared_ptr<Corvel::Folder> ConfiguredFolder(const QString& folderID) {
    const App* app = corvelApp;
    return app && app->config ? app->config->GetFolderByID(folderID) : nullptr;
}

// Malformed events throw rather than being skipped; the message names the event type.
const QJsonObject& EventData(const EventItem& event) {
    if (!event.data) {
        throw Corvel::NilObjectException(
            QStringLiteral("FolderListController: a %1 event without data")
                .arg(Corvel::EventTypeToText(event.type)));
    }
    return *event.data;
}

// Returns the value under key, or throws KeyNotFoundException naming the event type and the key.
QJsonValue RequiredValue(const QJsonObject& data, const QString& key, const EventItem& event) {
    const auto it = data.constFind(key);
    if (it == data.constEnd()) {
        throw Corvel::KeyNotFoundException(
            QStringLiteral("FolderListController: a %1 event without \"%2\"")
                .arg(Corvel::EventTypeToText(event.type), key));
    }
    return *it;
}

// The in-sync rule of summaries and status replies alike: nothing needed and the local
// and synchronised figures equal the global one. Absent counters count as 0.
struct FolderFigures {
    bool inSync = false;
    QString state;

    // Example: global 500, inSync 500, local 500 and need 0 give inSync true; local 400 gives
    // false. Without a "state" key the state is idle.
    static FolderFigures Read(const QJsonObject& figures) {
        using Corvel::ReplyValue::Integer;
        const auto count = [&figures](const QString& key) {
            return Integer(figures.value(key), key);
        };
        const qint64 global = count(QStringLiteral("globalBytes"));
        const qint64 inSync = count(QStringLiteral("inSyncBytes"));
        const qint64 local = count(QStringLiteral("localBytes"));
        const qint64 need = count(QStringLiteral("needBytes"));
        const QString stateKey = QStringLiteral("state");
        const auto state = figures.constFind(stateKey);
        return {global == inSync && global == local && need == 0,
                state == figures.constEnd() ? FolderStates::Idle.toString()
                                            : Corvel::ReplyValue::Text(*state, stateKey)};
    }
};

}  // namespace

// --- Texts ---

QString FolderListController::kViewStatus() {
    //% "View Status"
    return Text(QT_TRID_NOOP("FolderListController.kViewStatus"), u"View Status");
}

QString FolderListController::kPauseFolder() {
    //% "Pause Folder"
    return Text(QT_TRID_NOOP("FolderListController.kPauseFolder"), u"Pause Folder");
}

QString FolderListController::kUnpauseFolder() {
    //% "Unpause Folder"
    return Text(QT_TRID_NOOP("FolderListController.kUnpauseFolder"), u"Unpause Folder");
}

QString FolderListController::kEditFolder() {
    //% "Edit Folder"
    return Text(QT_TRID_NOOP("FolderListController.kEditFolder"), u"Edit Folder");
}

QString FolderListController::kRemoveFolder() {
    //% "Remove Folder"
    return Text(QT_TRID_NOOP("FolderListController.kRemoveFolder"), u"Remove Folder");
}

QString FolderListController::kInSync() {
    //% "in sync"
    return Text(QT_TRID_NOOP("FolderListController.kInSync"), u"in sync");
}

QString FolderListController::kIdleNotInSync() {
    //% "idle — not in sync"
    return Text(QT_TRID_NOOP("FolderListController.kIdleNotInSync"), u"idle — not in sync");
}

QString FolderListController::kPausedTip() {
    //% "paused"
    return Text(QT_TRID_NOOP("FolderListController.kPausedTip"), u"paused");
}

QString FolderListController::kSyncingTip() {
    //% "syncing"
    return Text(QT_TRID_NOOP("FolderListController.kSyncingTip"), u"syncing");
}

QString FolderListController::kPathMissing() {
    //% "Folder path missing. Has folder been moved, renamed, or deleted?"
    return Text(QT_TRID_NOOP("FolderListController.kPathMissing"),
                u"Folder path missing. Has folder been moved, renamed, or deleted?");
}

QString FolderListController::kNotEnoughSpace() {
    //% "Not enough disk space remaining."
    return Text(QT_TRID_NOOP("FolderListController.kNotEnoughSpace"),
                u"Not enough disk space remaining.");
}

QString FolderListController::kInsufficientFreeDiskSpace() {
    //% "paused: insufficient free disk space available"
    return Text(QT_TRID_NOOP("FolderListController.kInsufficientFreeDiskSpace"),
                u"paused: insufficient free disk space available");
}

// --- Rows ---

FolderListController::FolderListController(ListView* view) : StatusListController(view) {}

// Calls FolderStatusCheck::Forget with this controller, the same pointer that Check is handed in
// Update and ForceUpdateFolderStatuses.
FolderListController::~FolderListController() {
    FolderStatusCheck::Forget(this);
}

void FolderListController::Update(const QVariantMap& notification) {
    if (!firstUpdate) {
        UpdateReload(notification);
        return;
    }
    // Cleared first: should this fill fail part-way, the rows made so far stay and the next
    // notification rebuilds the list.
    firstUpdate = false;
    const QVariantList folders = FolderDictionaries(notification);
    QStringList folderIDs;
    QList<ListItemPtr> rows;
    try {
        // IDs and rows are gathered side by side, so the status check below asks for exactly the
        // folders that were listed, in configuration order.
        MakeRows(folders, [&folderIDs, &rows](const std::shared_ptr<FolderListItem>& row) {
            folderIDs << row->id;
            rows << row;
        });
    } catch (...) {
        // Whatever rows were made before the failure are still added, then the exception goes on
        // to the caller.
        AddItems(rows);
        throw;
    }
    // The rows go in together, so that the view makes them at once.
    RowLookupDict.reserve(rows.size());
    AddItems(rows);
    // Asks FolderStatusCheck for the status of every folder just listed, passing this controller.
    FolderStatusCheck::GetInstance()->Check(folderIDs, this);
}

void FolderListController::UpdateReload(const QVariantMap& notification) {
    const QVariantList folders = FolderDictionaries(notification);
    // The old rows go before the new ones are made: a long list then needs room for one
    // list of rows, not two. The lookup lets go of them first, so that the view's row tags
    // hold the last references and the rows go in the order in which they were made.
    ItemLookupDict.clear();
    ClearRows();
    try {
        // Rows go into the model one by one, and ShowRows follows in both the normal and the
        // failing path.
        MakeRows(folders,
                 [this](const std::shared_ptr<FolderListItem>& row) { Model->AddItem(row); });
    } catch (...) {
        ShowRows();  // the rows made so far, as after a first update that fails part-way
        throw;
    }
    ShowRows();
}

QVariantList FolderListController::FolderDictionaries(const QVariantMap& notification) {
    const QString foldersKey = QStringLiteral("folders");
    const auto folders = notification.constFind(foldersKey);
    // A notification without "folders" is an error here, unlike in the device list, which ignores
    // it.
    if (folders == notification.constEnd()) {
        throw Corvel::KeyNotFoundException(
            QStringLiteral("FolderListController.Update: the notification has no \"folders\""));
    }
    return Corvel::Json::ReadArray(*folders, foldersKey);
}

void FolderListController::MakeRows(
    const QVariantList& folders,
    const std::function<void(const std::shared_ptr<FolderListItem>&)>& take) {
    const QString foldersKey = QStringLiteral("folders");
    // Only the rows of this configuration are looked up from now on.
    ItemLookupDict.clear();
    ItemLookupDict.reserve(folders.size());
    const QString emailAddress = corvelApp ? corvelApp->emailAddress : QString();
    // Read once for the whole batch and passed to every row, instead of once per row as the
    // one-argument FolderDictToItem does.
    const auto lines = FolderListItem::ExpandedTextLines::Current();
    for (const QVariant& dictionary : folders) {
        auto row = FolderDictToItem(Corvel::Json::ReadObject(dictionary, foldersKey), lines);
        // The partner delivery folder is labelled with the user's e-mail address: list it
        // under its directory name, while searches and tips keep the configured label.
        if (SameText(row->Label, emailAddress)) {
            const QFileInfo folder(row->Path);
            // Relabelled only when the path is an absolute, existing directory. "/data/Mail/"
            // becomes "Mail", since cleanPath drops the trailing slash.
            if (folder.isAbsolute() && folder.isDir()) {
                row->Label = QFileInfo(QDir::cleanPath(row->Path)).fileName();
            }
        }
        take(row);
    }
}

std::shared_ptr<FolderListItem> FolderListController::FolderDictToItem(const QVariantMap& folder) {
    // Convenience form that reads the current text lines for this single row.
    return FolderDictToItem(folder, FolderListItem::ExpandedTextLines::Current());
}

std::shared_ptr<FolderListItem> FolderListController::FolderDictToItem(
    const QVariantMap& folder, const FolderListItem::ExpandedTextLines& lines) {
    using namespace Corvel::Json;
    // Each value is a pointer, null when its key is absent, so an absent key takes a fallback
    // rather than failing the read.
    const auto [id, path, label, type, paused] = DictionaryValues(
        folder, {QLatin1StringView("id"), QLatin1StringView("path"), QLatin1StringView("label"),
                 QLatin1StringView("type"), QLatin1StringView("paused")});
    // Read in this order, so that a dictionary with several faults reports the same one.
    const auto text = [](const QVariant* value, const QString& key, const QString& fallback) {
        return value ? ReadText(*value, key) : fallback;
    };
    auto row = std::make_shared<FolderListItem>();
    // An absent ID becomes empty, and an absent path, label or type becomes "<unknown>"; an absent
    // "paused" means not paused.
    row->id = text(id, QStringLiteral("id"), QString());
    row->Path = text(path, QStringLiteral("path"), Unknown());
    row->Label = text(label, QStringLiteral("label"), Unknown());
    row->Type = text(type, QStringLiteral("type"), Unknown());
    row->Paused = paused && ReadBoolean(*paused, QStringLiteral("paused"));
    // Search text "Label id Path", for example "Docs abc /home/u/Docs"; the 2 reserved characters
    // are the two spaces.
    row->rowText.reserve(row->Label.size() + row->id.size() + row->Path.size() + 2);
    row->rowText.append(row->Label).append(u' ').append(row->id).append(u' ').append(row->Path);
    row->WriteExpandedText(lines);
    row->data = folder;
    // A later dictionary with the same ID replaces the earlier row in the lookup, while both rows
    // stay in the list.
    ItemLookupDict.insert(row->id, row);
    return row;
}

FolderListItem* FolderListController::FindRow(const QString& folderID) const {
    const auto it = ItemLookupDict.constFind(folderID);
    // The pointer is owned by the lookup's shared pointer and lasts at least until the lookup is
    // cleared for the next configuration.
    return it == ItemLookupDict.constEnd() ? nullptr : it->get();
}

// --- Events ---

void FolderListController::HandleEvent(const EventItem& event) {
    // Only these four types touch the folder rows; the rest fall through silently.
    switch (event.type) {
        case EventTypes::StateChanged:
            StateChanged(event);
            break;
        case EventTypes::FolderSummary:
            FolderSummary(event);
            break;
        case EventTypes::RemoteDownloadProgress:
            HandleRemoteDownloadProgress(event);
            break;
        case EventTypes::DownloadProgress:
            HandleDownloadProgress(event);
            break;
        default:
            break;
    }
}

FolderListItem* FolderListController::EventRow(const EventItem& event) const {
    const QString key = QStringLiteral("folder");
    // Throws when the event has no data or no "folder". An unlisted folder ID gives null, which
    // every caller treats as nothing to do.
    return FindRow(Corvel::ReplyValue::Text(RequiredValue(EventData(event), key, event), key));
}

void FolderListController::StateChanged(const EventItem& event) {
    FolderListItem* row = EventRow(event);
    if (!row) {
        return;
    }
    const QString key = QStringLiteral("to");
    // EventRow has already thrown if data was absent, so dereferencing it here is covered.
    row->State = Corvel::ReplyValue::Text(RequiredValue(*event.data, key, event), key);
    // A change to paused also sets the Paused flag and its reason through HandlePause before the
    // row is repainted.
    if (SameText(row->State, FolderStates::Paused)) {
        HandlePause(*row);
    }
    UpdateStatusDisplay(*row);
}

void FolderListController::FolderSummary(const EventItem& event) {
    FolderListItem* row = EventRow(event);
    if (!row) {
        return;
    }
    const QString key = QStringLiteral("summary");
    const QJsonValue summary = RequiredValue(*event.data, key, event);
    // A summary that is present but not an object throws, and the row is left as it was.
    if (!summary.isObject()) {
        throw Corvel::TypeMismatchException(
            QStringLiteral("FolderListController: a FolderSummary event whose \"summary\" is "
                           "no object"));
    }
    const FolderFigures figures = FolderFigures::Read(summary.toObject());
    // The raw summary is kept on the row alongside the derived in-sync flag and state.
    row->Summary = summary.toObject();
    row->InSync = figures.inSync;
    row->State = figures.state;
    if (SameText(row->State, FolderStates::Paused)) {
        HandlePause(*row);
    }
    UpdateStatusDisplay(*row);
}

void FolderListController::HandleDownloadProgress(const EventItem& event) {
    // The data maps each folder with downloads to its files.
    const QJsonObject& data = EventData(event);
    // Every key that names a listed folder marks that folder as downloading; keys that are not
    // folder IDs find no row and are skipped.
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (FolderListItem* row = FindRow(it.key())) {
            row->SetCurrentlyDownloading(true);
        }
    }
    // A string under "folder" is taken as one more folder ID.
    const QJsonValue folder = data.value(QStringLiteral("folder"));
    if (folder.isString()) {
        if (FolderListItem* row = FindRow(folder.toString())) {
            row->SetCurrentlyDownloading(true);
        }
    }
}

void FolderListController::HandleRemoteDownloadProgress(const EventItem& event) {
    const QString key = QStringLiteral("folder");
    const QJsonObject& data = EventData(event);
    const auto folder = data.constFind(key);
    // Unlike in EventRow, a missing "folder" is not an error here: the event is dropped.
    if (folder == data.constEnd()) {
        return;
    }
    if (FolderListItem* row = FindRow(Corvel::ReplyValue::Text(*folder, key))) {
        row->SetCurrentlyUploading(true);
    }
}

void FolderListController::HandlePause(FolderListItem& row) {
    // Forces the paused state and clears any earlier reason, so a folder unpaused and paused again
    // does not keep a stale disk-space note. Repainting is left to the caller.
    row.State = FolderStates::Paused.toString();
    row.Paused = true;
    row.PausedReason.clear();
    const auto folder = ConfiguredFolder(row.id);
    if (folder && folder->NotEnoughFreeDiskSpace()) {
        row.PausedReason = kInsufficientFreeDiskSpace();
    }
}

// Only the Paused flag changes; State is left as the last event or reply set it.
void FolderListController::PauseStatusUpdate(const QString& folderID, bool paused) {
    if (FolderListItem* row = FindRow(folderID)) {
        row->Paused = paused;
        UpdateStatusDisplay(*row);
    }
}

// --- Status check and errors ---

void FolderListController::ForceUpdateFolderStatuses() {
    QStringList folderIDs;
    // Collects the IDs of all rows currently in the model, then runs the same status check as the
    // first Update.
    folderIDs.reserve(Model->Items.size());
    for (const ListItemPtr& item : std::as_const(Model->Items)) {
        folderIDs << static_cast<const FolderListItem&>(*item).id;
    }
    FolderStatusCheck::GetInstance()->Check(folderIDs, this);
}

void FolderListController::HandleForcedStatusUpdate(const QString& folderID,
                                                    const QJsonObject& status) {
    // Replies for folders no longer listed are dropped.
    FolderListItem* row = FindRow(folderID);
    if (!row) {
        return;
    }
    // Unlike the events, a "paused" reply leaves Paused and PausedReason as they are.
    const FolderFigures figures = FolderFigures::Read(status);
    row->InSync = figures.inSync;
    row->State = figures.state;
    UpdateStatusDisplay(*row);
}

void FolderListController::HandleErrors(const QVariantMap& notification) {
    const QString errorsKey = QStringLiteral("errors");
    const QVariantList errors = Corvel::Json::ReadArray(notification.value(errorsKey), errorsKey);
    for (const QVariant& error : errors) {
        const QString message = error.toMap().value(QStringLiteral("message")).toString();
        // Only messages containing "Stopping folder" are considered; the folder ID is taken from
        // the text between parentheses.
        if (!Extensions::Contains(message, QStringLiteral("Stopping folder"))) {
            continue;
        }
        // The errors poll reports each error once: an error of a folder that is not listed
        // must not keep a later one from its folder.
        FolderListItem* row = FindRow(Extensions::ExtractBetweenParens(message));
        if (!row) {
            continue;
        }
        // The row's state becomes error, and its tip shows the short reason from ErrorDetail.
        row->State = FolderStates::Error.toString();
        row->ErrorMessage = ErrorDetail(message);
        UpdateStatusDisplay(*row);
    }
}

QString FolderListController::ErrorDetail(const QString& message) {
    // "Stopping folder "Label" (id) - reason - more": the reason.
    const QString separator = QStringLiteral("- ");
    // Example: "Stopping folder "Docs" (abc) - insufficient space - retry". The first "- " after
    // ")" starts the reason and the next one ends it, giving "insufficient space ", which becomes
    // kNotEnoughSpace. With no ")" or no "- " after it, the detail is empty.
    const qsizetype close = message.indexOf(u')');
    const qsizetype start = close < 0 ? -1 : message.indexOf(separator, close);
    if (start < 0) {
        return {};
    }
    const qsizetype from = start + separator.size();
    const qsizetype end = message.indexOf(separator, from);
    QString detail = end < 0 ? message.mid(from) : message.mid(from, end - from);
    // Both checks run in turn, so a reason that names both a missing path and space ends as
    // kNotEnoughSpace.
    if (Extensions::Contains(detail, QStringLiteral("path missing"))) {
        detail = kPathMissing();
    }
    if (Extensions::Contains(detail, QStringLiteral("insufficient")) ||
        Extensions::Contains(detail, QStringLiteral("space"))) {
        detail = kNotEnoughSpace();
    }
    return detail;
}

// --- Presentation ---

QString FolderListController::GetLabelOrID(const FolderListItem& item) const {
    return item.Label.isEmpty() ? item.id : item.Label;
}

QString FolderListController::SortName(const ListItem& item) const {
    return GetLabelOrID(static_cast<const FolderListItem&>(item));
}

QString FolderListController::SortState(const ListItem& item) const {
    return static_cast<const FolderListItem&>(item).State;
}

void FolderListController::Event_FillRow(const ListItemPtr& item, int row) {
    const auto& folder = static_cast<const FolderListItem&>(*item);
    View->SetCellText(row, 0, GetLabelOrID(folder));
    TagRow(row, item);
    FillStatusCell(folder, row);
}

void FolderListController::FillStatusCell(const ListItem&, int row) {
    // The window paints the mark from the row's fields.
    View->SetCellText(row, 1, QString());
}

std::shared_ptr<FolderListItem> FolderListController::RowFolder(int row) const {
    if (!View || Extensions::RowOutOfBounds(View, row)) {
        return nullptr;
    }
    return View->RowItemAs<FolderListItem>(row);
}

// Later checks override earlier ones: idle gives in sync or not in sync, then paused, then
// syncing, then the error message. An error row therefore shows its message even while paused or
// syncing.
QString FolderListController::StatusTip(const FolderListItem& item) {
    QString text = item.State;
    const bool idle = SameText(item.State, FolderStates::Idle);
    if (idle) {
        text = item.InSync ? kInSync() : kIdleNotInSync();
    }
    if (item.Paused) {
        text = kPausedTip();
    }
    if (item.CurrentlySyncing()) {
        text = kSyncingTip();
    }
    if (SameText(item.State, FolderStates::Error)) {
        text = item.ErrorMessage;
    }
    return text;
}

std::optional<::CellTip> FolderListController::Event_CellTipRequested(int row, int column) {
    const auto folder = RowFolder(row);
    if (!folder) {
        return CellTip();
    }
    // Column 0 shows the row's expanded text; every other column shows the status tip.
    CellTip().Content = column == 0 ? folder->expandedText : StatusTip(*folder);
    return CellTip();
}

void FolderListController::Event_ContextMenuRequested(QMenu* base, int row, int) {
    const auto folder = RowFolder(row);
    if (!folder) {
        return;
    }
    base->addAction(kViewStatus());
    base->addAction(Corvel::kShowFolderMsg());
    // The pause entry's caption follows the row's Paused flag.
    base->addAction(folder->Paused ? kUnpauseFolder() : kPauseFolder());
    base->addAction(kEditFolder());
    base->addSeparator();
    base->addAction(kRemoveFolder());
}

void FolderListController::Event_ContextMenuItemSelected(QAction* item, int row, int) {
    const auto folder = RowFolder(row);
    if (!folder || !item) {
        return;
    }
    const QString caption = item->text();
    // Actions are matched by caption against the same text functions that built the menu.
    if (caption == Corvel::kShowFolderMsg()) {
        corvelApp->RevealFolderOnDisk(folder->Path);
    } else if (caption == kEditFolder()) {
        ShowFolderEdit(row);
    } else if (caption == kRemoveFolder()) {
        RemoveFolder(*folder);
    } else if (caption == kViewStatus()) {
        ViewFolderStatus(row);
    } else if (caption == kPauseFolder() || caption == kUnpauseFolder()) {
        // Both captions lead to one toggle; which way it goes is decided from the configuration.
        PauseOrResumeFolder(*folder);
    }
}

void FolderListController::Event_RowActionRequested(int row) {
    // Activating a row opens its status window, as the View Status item does.
    ViewFolderStatus(row);
}

void FolderListController::ViewFolderStatus(int row) {
    const auto folder = RowFolder(row);
    const auto& open = WindowHooks::GetInstance().folderStatus;
    // Nothing opens when the row has no folder or no window hook is installed; the hook gets the
    // folder's configuration dictionary.
    if (folder && open) {
        open(folder->data);
    }
}

void FolderListController::ShowFolderEdit(int row) {
    const auto folder = RowFolder(row);
    const auto& open = WindowHooks::GetInstance().editFolder;
    if (folder && open) {
        open(folder->data);
    }
}

void FolderListController::PauseOrResumeFolder(const FolderListItem& item) {
    // The configuration says whether the folder runs, not the caption or the row.
    if (const auto folder = ConfiguredFolder(item.id)) {
        // Asks the application to set the opposite of the configured paused flag; a folder not in
        // the configuration is left alone.
        corvelApp->PauseOrResumeFolder(item.id, !folder->paused);
    }
}

void FolderListController::RemoveFolder(const FolderListItem& item) {
    // Hands only the folder ID to Corvel::AskUserRemoveFolder.
    Corvel::AskUserRemoveFolder(item.id);
}
