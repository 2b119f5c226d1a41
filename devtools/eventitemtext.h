#pragma once

#include <QString>
#include <QVariantMap>

namespace Corvel {

class EventItem;
class Events;
class RejectedEvents;

// The developer renderings of a daemon event: a multi-line text, a dictionary and JSON.
// Nothing in the program shows them; they are there for whoever inspects the event stream.
//
// Every rendering only reads the record, which every observer of the event polls shares.
// None catches anything: a failure ends it, nothing of the text comes back, and the
// exception goes to the caller. Values are read by the rules of devtools/eventvalues.h.
namespace EventItemText {

// Four header lines ("id: ", "globalID: ", "time: " in DateToText's form, "type: " with the
// daemon's name of the type, empty for a number outside the enumeration), then the lines
// of the event's data that its type writes. Every line ends with CR(); a nested line
// starts with one TAB per level. ConfigSaved and types outside the enumeration write the
// header alone. Throws NilObjectException without a time, and without data for every type
// that has lines of its own (StartupComplete and StateChanged then write none).
QString GetText(const EventItem& event);

// {"id", "globalID", "type" as its number, "time", "data" as a dictionary}: copies, so that
// nothing done to the result reaches the record. No time or no data gives a null entry.
QVariantMap GetDictionary(const EventItem& event);

// The record as compact JSON: "id" and "globalID" numbers, "type" the daemon's name, "time"
// in DateToText's form, "data" the event's object or null. Throws NilObjectException
// without a time.
QString GetJSON(const EventItem& event);

// The data lines of one type; each throws NilObjectException without data unless its
// comment says otherwise. Keys a type does not name are never written; those it names
// come in its own order, whatever the order in the data. A key holding null writes its
// label alone unless told otherwise.

// addr, id, deviceName, clientName, clientVersion, type.
QString DeviceConnectedText(const EventItem& event);
// error, id.
QString DeviceDisconnectedText(const EventItem& event);
// "addrs: ", then each address on a line of its own, one level down.
QString DeviceDiscoveredText(const EventItem& event);
// device.
QString DevicePausedText(const EventItem& event);
// address, name, device.
QString DeviceRejectedText(const EventItem& event);
// The same lines as DevicePausedText.
QString DeviceResumedText(const EventItem& event);
// For each folder "folder: <folder>", for each of its files "\tfile: <file>", then the
// file's counters two levels down, from Total to BytesDone; the counters' keys match in any
// letter case (the daemon writes "bytesTotal"). Folders and files in sorted key order.
QString DownloadProgressText(const EventItem& event);
// completion, device, folder; "completion" is a number as the daemon sends it.
QString FolderCompletionText(const EventItem& event);
// "\terror: " and "\tpath: " of each record under "errors", then "folder: ".
QString FolderErrorsText(const EventItem& event);
// device, folder, folderLabel.
QString FolderRejectedText(const EventItem& event);
// total, rate, current as integers, then folder.
QString FolderScanProgressText(const EventItem& event);
// "folder: ", then the fifteen figures of the "summary" record one level down, in byte
// order of their names.
QString FolderSummaryText(const EventItem& event);
// item, folder, error ("error: null" for null), type, action.
QString ItemFinishedText(const EventItem& event);
// item, folder, type, action.
QString ItemStartedText(const EventItem& event);
// The sections "address: " (one record), "wan: " and "lan: " (lists of records), each
// record's lines one level down; "User:" without its blank for a null user.
QString ListenAddressesChangedText(const EventItem& event);
// action, folderID, label, path, type.
QString LocalChangeDetectedText(const EventItem& event);
// folder, items.
QString LocalIndexUpdatedText(const EventItem& event);
// username, success.
QString LoginAttemptText(const EventItem& event);
// type, action, path, label, folderID, modifiedBy.
QString RemoteChangeDetectedText(const EventItem& event);
// "state: " with one line per file one level down (sorted), then device, folder.
QString RemoteDownloadProgressText(const EventItem& event);
// device, folder, items.
QString RemoteIndexUpdatedText(const EventItem& event);
// home.
QString StartingText(const EventItem& event);
// myID; empty without data.
QString StartupCompleteText(const EventItem& event);
// folder, from, duration, to; empty without data.
QString StateChangedText(const EventItem& event);

// "Events:" and the text of every record the poll holds, in the daemon's order. A record
// whose text fails fails the whole.
QString GetText(const Events& events);
QString GetText(const RejectedEvents& events);

}  // namespace EventItemText

}  // namespace Corvel
