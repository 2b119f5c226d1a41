#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "ui/common/listmodel.h"

// The folder states the client itself tells apart; the daemon may send others, which are
// kept as they come.
namespace FolderStates {
inline constexpr QStringView Idle = u"idle";
inline constexpr QStringView Scanning = u"scanning";
inline constexpr QStringView Syncing = u"syncing";
inline constexpr QStringView Error = u"error";
inline constexpr QStringView Paused = u"paused";
}  // namespace FolderStates

// One row of the main window's folder list: the folder's configuration as the row was made
// from it, the texts the list shows and searches, and the live state that folder events,
// status replies and daemon errors write into it. FolderListController makes the rows anew
// at every configuration notification; the folder status window keeps rows of its own.
class FolderListItem : public ListItem {
public:
    // The folder's configuration dictionary ("id", "label", "path", "type", "paused" …).
    QVariantMap data;
    // Why the daemon stopped the folder; shown while State is "error".
    QString ErrorMessage;
    QString id;
    // Whether the last figures had nothing left to fetch and matched the global state.
    bool InSync = false;
    // Shown in the list; "<unknown>" when the configuration has none.
    QString Label;
    // Seconds since 1970 of the last DownloadProgress and RemoteDownloadProgress events
    // for the folder; 0 for none.
    qint64 LastDownloadProgressEvent = 0;
    qint64 LastRemoteDownloadProgressEvent = 0;
    QString Path;
    bool Paused = false;
    QString PausedReason;
    // The daemon's folder state ("idle", "scanning", "syncing", "error", "paused" or any
    // other word it sends) or the client's "syncing"; empty until something tells.
    QString State;
    // The "summary" of the last FolderSummary event; none before one came.
    std::optional<QJsonObject> Summary;
    QString Type;

    virtual ~FolderListItem() = default;

    // expandedText := the lines "Label: ", "ID: ", "Path: " and "Type: ", each with its
    // value, joined by the platform's line end.
    virtual void SetExpandedText();

    // The four lines' texts, each split where its value goes: looked up once for all the
    // rows of a fill instead of once per row.
    struct ExpandedTextLines {
        struct Line {
            QString before, after;
        };
        Line label, id, path, type;
        static ExpandedTextLines Current();
    };
    void WriteExpandedText(const ExpandedTextLines& lines);

    // True for 30 seconds after the last DownloadProgress (RemoteDownloadProgress) event
    // for the folder. Setting true stamps the time of that event; setting false does
    // nothing, the flag falls back by itself.
    bool CurrentlyDownloading() const;
    void SetCurrentlyDownloading(bool value);
    bool CurrentlyUploading() const;
    void SetCurrentlyUploading(bool value);
    // Either of the two.
    bool CurrentlySyncing() const;

    static constexpr qint64 kActivitySeconds = 30;

    // Seconds since 1970, truncated; the system clock unless a test sets another. An empty
    // function restores the system clock.
    using Clock = std::function<qint64()>;
    static void SetClock(Clock clock);
    static qint64 Now();
};
