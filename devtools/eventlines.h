#pragma once

#include <QString>

namespace Corvel {

class EventItem;

// The one-line renderings of a daemon event that the event watcher shows and logs: cells
// joined by one TAB, nothing before the first or after the last, no line end (the tracker
// adds it). Values go in as they are: a TAB or line break inside a value is kept.
//
// Every line begins with the same three cells: the global ID in decimal digits, the time
// of day of the event's time in the offset the time carries (HH:MM:SS; an empty cell for an
// event without a time) and the type's name. The type's own cells follow, most of them a
// label ending in ": " and the value.
//
// Values are read by the rules of devtools/eventvalues.h. A rendering catches nothing: a
// strict read of a missing key (KeyNotFoundException), a value its conversion refuses, or a
// device name asked of a missing App::config (NilObjectException) ends it, and the exception
// goes to the caller with no line.
namespace EventItemTST {

// The line of the event's type; empty for the types without one (ConfigSaved,
// DeviceDiscovered, ListenAddressesChanged, LocalChangeDetected, LocalIndexUpdated,
// LoginAttempt, RemoteChangeDetected, RemoteIndexUpdated and numbers outside the
// enumeration).
QString GetTST(const EventItem& event);

// Each gives the empty text for an event without data, unless its comment says otherwise.
// Missing keys read as the empty text unless a default is named ("--").

// "device: " deviceName, "id: " id, "address: " addr.
QString TSTDeviceConnected(const EventItem& event);
// "device: " with the configured name of the device under "id" (empty for an unknown one),
// "id: " id, "reason: " error.
QString TSTDeviceDisconnected(const EventItem& event);
// "device: " with the configured name of the device under "device", left out when that
// name is empty; "id: " device.
QString TSTDevicePaused(const EventItem& event);
QString TSTDeviceResumed(const EventItem& event);
// "device: " device (the ID, never a name), "name: " name, "address: " address.
QString TSTDeviceRejected(const EventItem& event);

// "folder: " folder ("--"), then "item: ", "type: ", "action: ", each read strictly.
QString TSTItemStarted(const EventItem& event);
// As TSTItemStarted, then, when the data has "error", "error: null" for null or
// "error: " and its text.
QString TSTItemFinished(const EventItem& event);

// Several lines joined by CR(): the head alone, then per folder TAB "folder: " and its key,
// and per file of it two TABs, "file: " and its key, followed by each counter it holds,
// one blank before each: "total: ", "pulling: ", "pulled: ", "bT: ", "bD: ", "cfo: ",
// "reused: ", "cfe: " (the counters' keys match in any letter case; the daemon writes
// "bytesTotal"). Folders and files in sorted key order.
QString TSTDownloadProgress(const EventItem& event);
// "folder: " folder ("--").
QString TSTRemoteDownloadProgress(const EventItem& event);

// The folder lines begin with "folder: " folder ("--").
// "device: " with the configured name of the device under "device", then the completion
// as text ("--").
QString TSTFolderCompletion(const EventItem& event);
// "path: " and "error: " ("--" each) of every record under "errors", in list order.
QString TSTFolderErrors(const EventItem& event);
// The folder label (a cell without label), then "device: " with the configured name,
// " (", the ID under "device" and ")".
QString TSTFolderRejected(const EventItem& event);
// "total: ", "rate: ", "current: " for those present.
QString TSTFolderScanProgress(const EventItem& event);
// Without "summary" nothing more; else the counts present as "gb:", "isb:", "lb:", "nb:"
// (no blank after the colon), "state: " ("--"), "gf:", "isf:", "lf:", "nf:", "gd:", "ld:",
// and "invalid: ".
QString TSTFolderSummary(const EventItem& event);

// The head alone, with or without data: "CORVELD IS STARTING", "CORVELD STARTUP COMPLETE".
QString TSTStarting(const EventItem& event);
QString TSTStartupComplete(const EventItem& event);
// "folder: " folder ("--"), "from: " from, "to: " to.
QString TSTStateChanged(const EventItem& event);

}  // namespace EventItemTST

}  // namespace Corvel
