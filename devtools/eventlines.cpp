/*
 * Builds compact tab-separated event summaries, one line per event except download progress, which
 * writes several lines. GetTST looks up a renderer in kRenderings by type number, and a null slot
 * or an out-of-range number gives an empty string. Every line starts with a Cells head holding the
 * globalID, the time as HH:mm:ss and a type name; renderers then append labelled cells. Device IDs
 * are turned into names through the app's configuration, which must be set. Most renderers return
 * empty without data; item renderers throw when item, type or action is missing.
 */
#include "devtools/eventlines.h"

#include <QJsonArray>
#include <QStringList>
#include <array>

#include "config/configuration.h"
#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "devtools/eventvalues.h"
#include "polling/eventitem.h"

namespace Corvel::EventItemTST {

using namespace EventValues;

namespace {

// Fallback passed to TextOr where a missing value should still fill its cell.
const QString kMissing = QStringLiteral("--");

// The cells of one line, the common head first.
class Cells {
public:
    // An invalid time leaves the time cell empty but keeps its place, so the type name is always
    // the third cell.
    Cells(const EventItem& event, QLatin1String typeName) {
        mCells << QString::number(event.globalID)
               << (event.time.isValid() ? event.time.toString(QStringLiteral("HH:mm:ss"))
                                        : QString())
               << typeName;
    }

    // Returns itself so that cells can be chained with <<.
    Cells& operator<<(const QString& cell) {
        mCells << cell;
        return *this;
    }

    QString line() const { return mCells.join(u'\t'); }

private:
    QStringList mCells;
};

// Unlike TextOr, a missing key throws KeyNotFoundException naming the key, and no line is
// produced.
QString strictText(const QJsonObject& data, const QString& key) {
    const auto found = data.constFind(key);
    if (found == data.constEnd()) {
        throw KeyNotFoundException(QStringLiteral("The event's data has no \"%1\"").arg(key));
    }
    return Text(*found, key);
}

// label + count for each key the record holds, in the order given.
void addCounts(Cells& cells, const QJsonObject& record,
               std::initializer_list<std::pair<const char*, const char*>> keysAndLabels) {
    // An absent key adds no cell at all, so the cells that follow move left instead of leaving a
    // gap.
    for (const auto& [key, label] : keysAndLabels) {
        const QString name = QLatin1String(key);
        if (const auto found = record.constFind(name); found != record.constEnd()) {
            cells << QString(QLatin1String(label)) + IntegerText(*found, name);
        }
    }
}

// Throws NilObjectException when there is no app or the app has no config; otherwise returns
// whatever name the config holds for the ID.
QString configuredName(const QString& deviceID) {
    const App* app = corvelApp;
    if (!app || !app->config) {
        throw NilObjectException(QStringLiteral("App.config is not set"));
    }
    return app->config->GetDeviceNameForID(deviceID);
}

// The event's data, or none: every type's rendering but start-up's is empty without it.
const QJsonObject* dataOf(const EventItem& event) {
    // The pointer refers into event.data and stays valid only as long as the event does.
    return event.data ? &*event.data : nullptr;
}

// The head, then label + text (empty when missing) for each label and key; empty without
// data.
QString labelledLine(const EventItem& event, QLatin1String typeName,
                     std::initializer_list<std::pair<const char*, const char*>> labelsAndKeys) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    Cells cells(event, typeName);
    for (const auto& [label, key] : labelsAndKeys) {
        // Each cell is the label followed by the value, for example "id: " followed by the id.
        cells << QString(QLatin1String(label)) + TextOr(*data, QLatin1String(key));
    }
    return cells.line();
}

QString devicePausedOrResumed(const EventItem& event, QLatin1String typeName) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    // The name cell is left out when the config has no name, but the id cell is always written.
    const QString id = TextOr(*data, QStringLiteral("device"));
    const QString name = configuredName(id);
    Cells cells(event, typeName);
    if (!name.isEmpty()) {
        cells << QStringLiteral("device: ") + name;
    }
    cells << QStringLiteral("id: ") + id;
    return cells.line();
}

// A missing folder shows as "--", while a missing item, type or action throws through strictText.
Cells itemCells(const EventItem& event, const QJsonObject& data, QLatin1String typeName) {
    Cells cells(event, typeName);
    cells << QStringLiteral("folder: ") + TextOr(data, QStringLiteral("folder"), kMissing)
          << QStringLiteral("item: ") + strictText(data, QStringLiteral("item"))
          << QStringLiteral("type: ") + strictText(data, QStringLiteral("type"))
          << QStringLiteral("action: ") + strictText(data, QStringLiteral("action"));
    return cells;
}

// The head and the folder cell of the folder events.
Cells folderCells(const EventItem& event, const QJsonObject& data, QLatin1String typeName) {
    Cells cells(event, typeName);
    cells << QStringLiteral("folder: ") + TextOr(data, QStringLiteral("folder"), kMissing);
    return cells;
}

using Rendering = QString (*)(const EventItem&);

// In the order of EventTypes; null where a type has no line.
constexpr std::array<Rendering, 25> kRenderings{
    nullptr,  // ConfigSaved
    TSTDeviceConnected,
    TSTDeviceDisconnected,
    nullptr,  // DeviceDiscovered
    TSTDevicePaused,
    TSTDeviceRejected,
    TSTDeviceResumed,
    TSTDownloadProgress,
    TSTFolderCompletion,
    TSTFolderErrors,
    TSTFolderRejected,
    TSTFolderScanProgress,
    TSTFolderSummary,
    TSTItemFinished,
    TSTItemStarted,
    nullptr,  // ListenAddressesChanged
    nullptr,  // LocalChangeDetected
    nullptr,  // LocalIndexUpdated
    nullptr,  // LoginAttempt
    nullptr,  // RemoteChangeDetected
    TSTRemoteDownloadProgress,
    nullptr,  // RemoteIndexUpdated
    TSTStarting,
    TSTStartupComplete,
    TSTStateChanged,
};

}  // namespace

// Out-of-range numbers and null slots, ConfigSaved among them, give an empty string and not an
// exception.
QString GetTST(const EventItem& event) {
    const auto type = static_cast<qint64>(event.type);
    if (type < 0 || type >= qint64(kRenderings.size()) || !kRenderings[size_t(type)]) {
        return {};
    }
    return kRenderings[size_t(type)](event);
}

QString TSTDeviceConnected(const EventItem& event) {
    return labelledLine(event, QLatin1String("DeviceConnected"),
                        {{"device: ", "deviceName"}, {"id: ", "id"}, {"address: ", "addr"}});
}

// Unlike the paused renderer, the device cell is written even when the configured name is empty.
QString TSTDeviceDisconnected(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    const QString id = TextOr(*data, QStringLiteral("id"));
    Cells cells(event, QLatin1String("DeviceDisconnected"));
    cells << QStringLiteral("device: ") + configuredName(id) << QStringLiteral("id: ") + id
          << QStringLiteral("reason: ") + TextOr(*data, QStringLiteral("error"));
    return cells.line();
}

QString TSTDevicePaused(const EventItem& event) {
    return devicePausedOrResumed(event, QLatin1String("DevicePaused"));
}

QString TSTDeviceResumed(const EventItem& event) {
    return devicePausedOrResumed(event, QLatin1String("DeviceResumed"));
}

QString TSTDeviceRejected(const EventItem& event) {
    return labelledLine(event, QLatin1String("DeviceRejected"),
                        {{"device: ", "device"}, {"name: ", "name"}, {"address: ", "address"}});
}

QString TSTItemStarted(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    return data ? itemCells(event, *data, QLatin1String("ItemStarted")).line() : QString();
}

QString TSTItemFinished(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    Cells cells = itemCells(event, *data, QLatin1String("ItemFinished"));
    const QString key = QStringLiteral("error");
    if (const auto error = data->constFind(key); error != data->constEnd()) {
        // A null error writes "error: null"; an absent key adds no cell.
        cells << (error->isNull() ? QStringLiteral("error: null")
                                  : QStringLiteral("error: ") + Text(*error, key));
    }
    return cells.line();
}

QString TSTDownloadProgress(const EventItem& event) {
    // Unlike the text rendering, Pulled and the byte counts come before the copy counts, and the
    // labels are shortened.
    static constexpr std::array<std::pair<QLatin1String, QLatin1String>, 8> kCounters{{
        {QLatin1String("Total"), QLatin1String("total: ")},
        {QLatin1String("Pulling"), QLatin1String("pulling: ")},
        {QLatin1String("Pulled"), QLatin1String("pulled: ")},
        {QLatin1String("BytesTotal"), QLatin1String("bT: ")},
        {QLatin1String("BytesDone"), QLatin1String("bD: ")},
        {QLatin1String("CopiedFromOrigin"), QLatin1String("cfo: ")},
        {QLatin1String("Reused"), QLatin1String("reused: ")},
        {QLatin1String("CopiedFromElsewhere"), QLatin1String("cfe: ")},
    }};
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    // The first line is the head alone; each folder adds a "\tfolder: " line, and each file adds
    // one line holding all its counters.
    QStringList lines{Cells(event, QLatin1String("DownloadProgress")).line()};
    for (auto folder = data->constBegin(); folder != data->constEnd(); ++folder) {
        lines << QStringLiteral("\tfolder: ") + folder.key();
        const QJsonObject files = Record(folder.value(), folder.key());
        for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
            QString line = QStringLiteral("\t\tfile: ") + file.key();
            const QJsonObject counters = Record(file.value(), file.key());
            for (const auto& [key, label] : kCounters) {
                const QJsonValue value = ValueIgnoringCase(counters, key);
                if (!value.isUndefined()) {
                    // Counters are separated by a space within the file line, for example
                    // "\t\tfile: a total: 3 pulling: 1".
                    line += QLatin1Char(' ');
                    line += label;
                    line += IntegerText(value, key);
                }
            }
            lines << line;
        }
    }
    // Lines are joined with CR() only between them, so there is no line end after the last one.
    return lines.join(CR());
}

QString TSTRemoteDownloadProgress(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    // Only the head and the folder; the per-file state is not shown.
    return data ? folderCells(event, *data, QLatin1String("RemoteDownloadProgress")).line()
                : QString();
}

QString TSTFolderCompletion(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    Cells cells = folderCells(event, *data, QLatin1String("FolderCompletion"));
    cells << QStringLiteral("device: ") + configuredName(TextOr(*data, QStringLiteral("device")))
          << TextOr(*data, QStringLiteral("completion"), kMissing);
    return cells.line();
}

QString TSTFolderErrors(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    Cells cells = folderCells(event, *data, QLatin1String("FolderErrors"));
    const QString key = QStringLiteral("errors");
    if (const auto errors = data->constFind(key); errors != data->constEnd()) {
        if (const std::optional<QJsonArray> list = List(*errors, key)) {
            for (const QJsonValue& element : *list) {
                const QJsonObject error = Record(element, key);
                // Each error record adds a path cell and then an error cell, all on the same line.
                cells << QStringLiteral("path: ") + TextOr(error, QStringLiteral("path"), kMissing)
                      << QStringLiteral("error: ") +
                             TextOr(error, QStringLiteral("error"), kMissing);
            }
        }
    }
    return cells.line();
}

QString TSTFolderRejected(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    const QString device = TextOr(*data, QStringLiteral("device"));
    Cells cells = folderCells(event, *data, QLatin1String("FolderRejected"));
    // The folder label cell has no label; the device cell reads "device: <name> (<id>)".
    cells << TextOr(*data, QStringLiteral("folderLabel"))
          << QStringLiteral("device: ") + configuredName(device) + QStringLiteral(" (") + device +
                 u')';
    return cells.line();
}

QString TSTFolderScanProgress(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    Cells cells = folderCells(event, *data, QLatin1String("FolderScanProgress"));
    addCounts(cells, *data, {{"total", "total: "}, {"rate", "rate: "}, {"current", "current: "}});
    return cells.line();
}

QString TSTFolderSummary(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    Cells cells = folderCells(event, *data, QLatin1String("FolderSummary"));
    const QString key = QStringLiteral("summary");
    const auto found = data->constFind(key);
    if (found == data->constEnd()) {
        // Without a summary the line stops after the folder cell.
        return cells.line();
    }
    const QJsonObject summary = Record(*found, key);
    // Byte counts come first, then state, then file and delete counts, then invalid; the count
    // labels have no blank, as in "gb:12".
    addCounts(cells, summary,
              {{"globalBytes", "gb:"},
               {"inSyncBytes", "isb:"},
               {"localBytes", "lb:"},
               {"needBytes", "nb:"}});
    cells << QStringLiteral("state: ") + TextOr(summary, QStringLiteral("state"), kMissing);
    addCounts(cells, summary,
              {{"globalFiles", "gf:"},
               {"inSyncFiles", "isf:"},
               {"localFiles", "lf:"},
               {"needFiles", "nf:"},
               {"globalDeleted", "gd:"},
               {"localDeleted", "ld:"}});
    cells << QStringLiteral("invalid: ") + TextOr(summary, QStringLiteral("invalid"));
    return cells.line();
}

// Needs no data, so it renders even when the event carries none.
QString TSTStarting(const EventItem& event) {
    return Cells(event, QLatin1String("CORVELD IS STARTING")).line();
}

QString TSTStartupComplete(const EventItem& event) {
    return Cells(event, QLatin1String("CORVELD STARTUP COMPLETE")).line();
}

QString TSTStateChanged(const EventItem& event) {
    const QJsonObject* data = dataOf(event);
    if (!data) {
        return {};
    }
    Cells cells = folderCells(event, *data, QLatin1String("StateChanged"));
    // Both from and to always get a cell, whether or not the keys are present.
    cells << QStringLiteral("from: ") + TextOr(*data, QStringLiteral("from"))
          << QStringLiteral("to: ") + TextOr(*data, QStringLiteral("to"));
    return cells.line();
}

}  // namespace Corvel::EventItemTST
