/*
 * Builds the table of event samples the tests run. Each sample pairs a JSON event record with the
 * text its rendering is expected to give, or the exception class that rendering throws, plus the
 * expected one-line event text or the exception a strict read of that line throws. EventSamples
 * writes most samples by hand through renders and fails. addLines then fills in their event lines
 * from a table keyed by sample name. A final loop over every event type appends an empty-data and
 * a no-data sample, whose lines come from kEmptyDataLines and the two start-up texts.
 * SampleElement and SampleHeader share id 7 and globalID 41 and use the sample time constants, so
 * generated records and expected headers line up.
 */
#include "tests/devtools/eventsamples.h"

#include <QHash>
#include <array>

#include "polling/eventitem.h"

namespace TestSupport {

namespace {

// Exception class names that a sample's rendering is expected to throw, kept without the "!"
// marker that addLines uses for line failures. EventSamples also gives kNil to every type's
// no-data sample that fails.
const QString kNil = QStringLiteral("NilObjectException");
// Given to samples whose data holds a value of the wrong JSON kind: a list or dictionary where
// text is read, a text where a number or flag is read, or a number too large for 64 bits such as
// 1e19.
const QString kMismatch = QStringLiteral("TypeMismatchException");

// Written in no particular order: the renderings must not depend on it.
EventSample renders(const QByteArray& name, const char* type, const char* data, const char* lines) {
    // Builds a sample expected to render. Its record comes from SampleElement, and its rendering
    // is the shared header followed by lines. So lines holds only the data's own key lines, each
    // ending in a newline, or "" when the header stands alone. The remaining fields start empty;
    // addLines or the type loop sets the event line afterwards.
    return {QString::fromUtf8(name),
            SampleElement(type, data),
            SampleHeader(type) + QString::fromUtf8(lines),
            {},
            {},
            {}};
}

EventSample fails(const QByteArray& name, const char* type, const char* data,
                  const QString& failure) {
    // Builds a sample whose rendering is expected to throw failure, so the rendering text stays
    // empty. Passing a null data leaves the data key out of the record altogether, as
    // SampleElement shows.
    return {QString::fromUtf8(name), SampleElement(type, data), {}, failure, {}, {}};
}

// The common head of the samples' event lines, through the TAB before the type's own cells;
// the type name alone for the start-up lines, which have no cells of their own.
QString head(const QByteArray& typeName) {
    // For example head("DevicePaused") gives "41\t17:05:09\tDevicePaused". The leading 41 is the
    // same globalID that SampleElement writes into every generated record. The header sample with
    // globalID -5 shows that this cell follows the record.
    return QStringLiteral("41\t17:05:09\t") + QString::fromUtf8(typeName);
}

// The line of each type for empty data, in the order of EventTypes: the cells after the
// head, or none for a type without a line; lineFailure where a strict read fails.
struct EmptyDataLine {
    // Unset means the type writes no line for empty data, and EventSamples then expects an empty
    // text. Set to "", the line is the head alone, as for DownloadProgress. Otherwise the text is
    // appended after the head, starting with its own TAB.
    std::optional<const char*> cells;
    // When true the cells are ignored, and the empty-data sample expects a KeyNotFoundException
    // from the strict read instead of any line.
    bool strictReadFails = false;
};
// EventSamples reads this with the type's numeric value as index, so the entries must stay in the
// enum's order from 0 through StateChanged, one per value. std::array's [] does no range check.
// The Starting and StartupComplete entries stay unset because the loop takes their line from the
// start-up texts before it looks here.
const std::array<EmptyDataLine, 25> kEmptyDataLines{{
    {},                                 // ConfigSaved
    {"\tdevice: \tid: \taddress: "},    // DeviceConnected
    {"\tdevice: \tid: \treason: "},     // DeviceDisconnected
    {},                                 // DeviceDiscovered
    {"\tid: "},                         // DevicePaused
    {"\tdevice: \tname: \taddress: "},  // DeviceRejected
    {"\tid: "},                         // DeviceResumed
    {""},                               // DownloadProgress: the head alone
    {"\tfolder: --\tdevice: \t--"},     // FolderCompletion
    {"\tfolder: --"},                   // FolderErrors
    {"\tfolder: --\t\tdevice:  ()"},    // FolderRejected
    {"\tfolder: --"},                   // FolderScanProgress
    {"\tfolder: --"},                   // FolderSummary
    {{}, true},                         // ItemFinished
    {{}, true},                         // ItemStarted
    {},                                 // ListenAddressesChanged
    {},                                 // LocalChangeDetected
    {},                                 // LocalIndexUpdated
    {},                                 // LoginAttempt
    {},                                 // RemoteChangeDetected
    {"\tfolder: --"},                   // RemoteDownloadProgress
    {},                                 // RemoteIndexUpdated
    {},                                 // Starting: set apart
    {},                                 // StartupComplete: set apart
    {"\tfolder: --\tfrom: \tto: "},     // StateChanged
}};

// The event line of each sample written above, by name: the text, or "!" and the class
// name of what it throws.
void addLines(QList<EventSample>& samples) {
    // A leading "!" marks a value as the class name of the exception a strict read of the line
    // throws. addLines strips it before storing the rest as lineFailure.
    const QString nil = QStringLiteral("!NilObjectException");
    const QString mismatch = QStringLiteral("!TypeMismatchException");
    const QString missing = QStringLiteral("!KeyNotFoundException");
    // Same text that head() writes, without a type name; each expected line below appends its own
    // type and cells.
    const QString h = QStringLiteral("41\t17:05:09\t");
    // An empty value means the type writes no line for that record, so the sample gets an empty
    // line rather than being skipped. Keys must match the names in EventSamples exactly, and
    // sample names must be unique because lookup is by name. For example "DevicePaused" fills its
    // device cell from deviceName and its id cell from device. So the record with device D1 and
    // deviceName Laptop yields "device: Laptop\tid: D1", while "DevicePaused, null device" gives
    // no device cell at all.
    const QHash<QString, QString> lines{
        {"header: id 0, negative globalID, UTC",
         "-5\t17:05:09\tDevicePaused\tdevice: Laptop\tid: D1"},
        {"header: ids beyond 32 bits, negative offset", ""},
        {"no time", ""},
        {"unknown type name", ""},
        {"ConfigSaved with data", ""},
        {"DeviceConnected, every key",
         h + "DeviceConnected\tdevice: Laptop\tid: D1\taddress: 192.0.2.7:22000"},
        {"DeviceDisconnected",
         h + "DeviceDisconnected\tdevice: Laptop\tid: D1\treason: read: connection reset"},
        {"DeviceDiscovered, addresses", ""},
        {"DeviceDiscovered, empty addrs", ""},
        {"DeviceDiscovered, null addrs", ""},
        {"DeviceDiscovered, addrs a text", ""},
        {"DeviceDiscovered, an address a list", ""},
        {"DevicePaused", h + "DevicePaused\tdevice: Laptop\tid: D1"},
        {"DevicePaused, TAB and line end", h + "DevicePaused\tid: a\tb\nc"},
        {"DevicePaused, null device", h + "DevicePaused\tid: "},
        {"DevicePaused, device a list", mismatch},
        {"DevicePaused, device a dictionary", mismatch},
        {"DeviceResumed", h + "DeviceResumed\tdevice: Laptop\tid: D1"},
        {"DeviceRejected, empty name",
         h + "DeviceRejected\tdevice: D2\tname: \taddress: 192.0.2.9:22000"},
        {"DownloadProgress, folders and files",
         h + "DownloadProgress\n"
             "\tfolder: docs\n"
             "\t\tfile: x.txt\n"
             "\t\tfile: y.txt total: -3\n"
             "\tfolder: empty\n"
             "\tfolder: photos\n"
             "\t\tfile: a b/c.jpg total: 1 bD: 0\n"
             "\t\tfile: b.jpg total: 4 pulling: 1 pulled: 2 bT: 5000000000 bD: 512 cfo: 0 "
             "reused: 1 cfe: 0"},
        {"DownloadProgress, null folder", nil},
        {"DownloadProgress, null file", nil},
        {"DownloadProgress, folder a list", mismatch},
        {"DownloadProgress, counter a text", mismatch},
        {"FolderCompletion, a fraction", h + "FolderCompletion\tfolder: f1\tdevice: Laptop\t99.5"},
        {"FolderCompletion, whole", h + "FolderCompletion\tfolder: --\tdevice: \t100"},
        {"FolderErrors, records",
         h + "FolderErrors\tfolder: f1\tpath: a.txt\terror: permission denied\tpath: b\tc.txt\t"
             "error: --\tpath: --\terror: --\tpath: --\terror: no space"},
        {"FolderErrors, empty errors", h + "FolderErrors\tfolder: f1"},
        {"FolderErrors, null errors", h + "FolderErrors\tfolder: f1"},
        {"FolderErrors, a null record", nil},
        {"FolderErrors, errors a dictionary", mismatch},
        {"FolderRejected", h + "FolderRejected\tfolder: f2\tPhotos\tdevice:  (D2)"},
        {"FolderScanProgress",
         h + "FolderScanProgress\tfolder: f1\ttotal: 5000000000\trate: -3\tcurrent: 1000000"},
        {"FolderScanProgress, fractions truncate",
         h + "FolderScanProgress\tfolder: --\trate: 2\tcurrent: -2"},
        {"FolderSummary, full",
         h + "FolderSummary\tfolder: f1\tgb:7\tisb:9223372036854775807\tlb:5000000000\tnb:-1\t"
             "state: idle\tgf:5\tisf:4\tlf:1000000\tnf:0\tgd:6\tld:2\tinvalid: "},
        {"FolderSummary, folder only", h + "FolderSummary\tfolder: f1"},
        {"FolderSummary, summary only",
         h + "FolderSummary\tfolder: --\tstate: syncing\tnf:3\tinvalid: "},
        {"FolderSummary, empty summary", h + "FolderSummary\tfolder: f1\tstate: --\tinvalid: "},
        {"FolderSummary, null summary", nil},
        {"FolderSummary, summary a number", mismatch},
        {"FolderSummary, ignorePatterns a text",
         h + "FolderSummary\tfolder: --\tstate: --\tinvalid: "},
        {"ItemFinished, null error",
         h + "ItemFinished\tfolder: f1\titem: docs/a.txt\ttype: file\taction: update\terror: null"},
        {"ItemFinished, error text", missing},
        {"ItemFinished, no error", missing},
        {"ItemStarted",
         h + "ItemStarted\tfolder: f1\titem: docs/a.txt\ttype: file\taction: update"},
        {"LocalChangeDetected", ""},
        {"RemoteChangeDetected", ""},
        {"LocalIndexUpdated", ""},
        {"LocalIndexUpdated, null items", ""},
        {"LocalIndexUpdated, items a text", ""},
        {"LocalIndexUpdated, items beyond 64 bits", ""},
        {"LoginAttempt, success", ""},
        {"LoginAttempt, failure", ""},
        {"LoginAttempt, success a number", ""},
        {"ListenAddressesChanged, example", ""},
        {"ListenAddressesChanged, every record key", ""},
        {"ListenAddressesChanged, empty user, null lan", ""},
        {"ListenAddressesChanged, null address", ""},
        {"ListenAddressesChanged, null wan record", ""},
        {"ListenAddressesChanged, wan a text", ""},
        {"RemoteDownloadProgress", h + "RemoteDownloadProgress\tfolder: f1"},
        {"RemoteDownloadProgress, empty state", h + "RemoteDownloadProgress\tfolder: --"},
        {"RemoteDownloadProgress, null state", h + "RemoteDownloadProgress\tfolder: --"},
        {"RemoteDownloadProgress, state a list", h + "RemoteDownloadProgress\tfolder: --"},
        {"RemoteIndexUpdated", ""},
        {"Starting", h + "CORVELD IS STARTING"},
        {"StartupComplete", h + "CORVELD STARTUP COMPLETE"},
        {"StateChanged", h + "StateChanged\tfolder: f1\tfrom: idle\tto: scanning"},
        {"StateChanged, whole duration and only to and folder",
         h + "StateChanged\tfolder: f1\tfrom: \tto: idle"},
        {"StateChanged, tiny duration", h + "StateChanged\tfolder: --\tfrom: \tto: "},
        {"DeviceDisconnected, unknown device, no error",
         h + "DeviceDisconnected\tdevice: \tid: D2\treason: "},
        {"ItemStarted, no item", missing},
        {"ItemFinished, no error key",
         h + "ItemFinished\tfolder: --\titem: a.txt\ttype: file\taction: delete"},
        {"FolderRejected, unknown device, no label",
         h + "FolderRejected\tfolder: f3\t\tdevice:  (D9)"},
        {"FolderSummary, partial",
         h + "FolderSummary\tfolder: f1\tgb:1\tisb:2\tnb:4\tstate: syncing\tgf:5\tisf:6\tlf:7\t"
             "gd:9\tld:10\tinvalid: bad"},
    };
    // Only the hand-written samples exist when EventSamples calls this. The per-type empty-data
    // and no-data samples are appended later with their lines set directly, and their names have
    // no entry here.
    for (EventSample& sample : samples) {
        // constFind avoids inserting or detaching; a missing name yields constEnd().
        const auto found = lines.constFind(sample.name);
        if (found == lines.constEnd()) {
            continue;  // the test reports a sample without its line
        }
        // For example "!KeyNotFoundException" is stored as "KeyNotFoundException" in lineFailure
        // and the line is left as it was. Any other text, including "", goes to line unchanged.
        if (found->startsWith(u'!')) {
            sample.lineFailure = found->mid(1);
        } else {
            sample.line = *found;
        }
    }
}

}  // namespace

// Produces the JSON text of one event record: the type, then the data key only when data is
// non-null, then globalID 41, the sample time and id 7. data is pasted in as given, so it must
// already be valid JSON text. For example SampleElement("DevicePaused", "{}") gives
// {"type":"DevicePaused","data":{},"globalID":41,"time":"<kSampleTime>","id":7}.
QByteArray SampleElement(const char* type, const char* data) {
    QByteArray element = QByteArrayLiteral(R"({"type":")") + type + R"(",)";
    // A null pointer is how the no-data samples drop the data key entirely, which is distinct from
    // passing "{}". The comma goes only with the data key, so the object stays well formed without
    // it.
    if (data) {
        element += QByteArrayLiteral(R"("data":)") + data + ',';
    }
    return element + R"("globalID":41,"time":")" + kSampleTime + R"(","id":7})";
}

// Gives the four header lines every rendering starts with, in the order id, globalID, time, type,
// each ending in a newline. It uses the same id 7 and globalID 41 that SampleElement writes.
// Renderings of records built by SampleElement append only their data lines to this, so the time
// shown is kSampleTimeText as the rendering writes it.
QString SampleHeader(const char* type) {
    return QStringLiteral("id: 7\nglobalID: 41\ntime: %1\ntype: %2\n")
        .arg(QString::fromUtf8(kSampleTimeText), QString::fromUtf8(type));
}

// Each call builds the whole list afresh: the hand-written samples first in the order written,
// then two per event type in enum order, empty data before no data.
QList<EventSample> EventSamples() {
    // Brace entries give the name, the record, the expected rendering and the rendering's failure,
    // leaving the rest empty for addLines. The header samples show the rendering always writes id,
    // globalID, time and type in that order, whatever the record's key order. An unknown type name
    // renders as a ConfigSaved header without data lines. A record lacking time fails with
    // NilObjectException.
    QList<EventSample> samples{
        // --- The record itself. ---
        {"header: id 0, negative globalID, UTC",
         R"({"globalID":-5,"data":{"device":"D1"},"id":0,"type":"DevicePaused",)"
         R"("time":"2026-12-14T17:05:09Z"})",
         "id: 0\nglobalID: -5\ntime: 2026-12-14T17:05:09+00:00\ntype: DevicePaused\n"
         "device: D1\n",
         {},
         {},
         {}},
        {"header: ids beyond 32 bits, negative offset",
         R"({"id":5000000000,"globalID":9223372036854775807,"type":"ConfigSaved",)"
         R"("time":"2026-12-14T17:05:09.5-05:30"})",
         "id: 5000000000\nglobalID: 9223372036854775807\ntime: 2026-12-14T17:05:09.5-05:30\n"
         "type: ConfigSaved\n",
         {},
         {},
         {}},
        {"no time", R"({"id":3,"type":"ConfigSaved","data":{}})", {}, kNil, {}, {}},
        {"unknown type name",
         R"({"type":"SomethingNew","globalID":41,"data":{"a":1},"time":"2026-12-14T17:05:09.123456789+01:00","id":7})",
         SampleHeader("ConfigSaved"),
         {},
         {},
         {}},
        renders("ConfigSaved with data", "ConfigSaved", R"({"version":37,"folders":[]})", ""),

        // --- Device events. ---
        renders("DeviceConnected, every key", "DeviceConnected",
                R"({"type":"tcp-client","clientVersion":"v1.4.2","deviceName":"Laptop",)"
                R"("extra":1,"addr":"192.0.2.7:22000","clientName":"corveld","id":"D1"})",
                "addr: 192.0.2.7:22000\nid: D1\ndeviceName: Laptop\nclientName: corveld\n"
                "clientVersion: v1.4.2\ntype: tcp-client\n"),
        renders("DeviceDisconnected", "DeviceDisconnected",
                R"({"id":"D1","deviceName":"Laptop","error":"read: connection reset"})",
                "error: read: connection reset\nid: D1\n"),
        renders(
            "DeviceDiscovered, addresses", "DeviceDiscovered",
            R"({"device":"D1","addrs":["tcp://192.0.2.7:22000","","quic://[2001:db8::7]:22000"]})",
            "addrs: \n\ttcp://192.0.2.7:22000\n\t\n\tquic://[2001:db8::7]:22000\n"),
        renders("DeviceDiscovered, empty addrs", "DeviceDiscovered", R"({"addrs":[]})",
                "addrs: \n"),
        renders("DeviceDiscovered, null addrs", "DeviceDiscovered", R"({"addrs":null})",
                "addrs: \n"),
        fails("DeviceDiscovered, addrs a text", "DeviceDiscovered", R"({"addrs":"tcp://a"})",
              kMismatch),
        fails("DeviceDiscovered, an address a list", "DeviceDiscovered", R"({"addrs":[["a"]]})",
              kMismatch),
        renders("DevicePaused", "DevicePaused", R"({"device":"D1","deviceName":"Laptop"})",
                "device: D1\n"),
        renders("DevicePaused, TAB and line end", "DevicePaused", R"({"device":"a\tb\nc"})",
                "device: a\tb\nc\n"),
        renders("DevicePaused, null device", "DevicePaused", R"({"device":null})", "device: \n"),
        fails("DevicePaused, device a list", "DevicePaused", R"({"device":["D1"]})", kMismatch),
        fails("DevicePaused, device a dictionary", "DevicePaused", R"({"device":{}})", kMismatch),
        renders("DeviceResumed", "DeviceResumed", R"({"device":"D1","deviceName":"Laptop"})",
                "device: D1\n"),
        renders("DeviceRejected, empty name", "DeviceRejected",
                R"({"device":"D2","name":"","address":"192.0.2.9:22000"})",
                "address: 192.0.2.9:22000\nname: \ndevice: D2\n"),

        // --- Download progress. ---
        renders(
            "DownloadProgress, folders and files", "DownloadProgress",
            R"({"photos":{"b.jpg":{"pulled":2,"Total":4,"bytesDone":512,"reused":1,)"
            R"("copiedFromElsewhere":0,"pulling":1,"copiedFromOrigin":0,"bytesTotal":5000000000},)"
            R"("a b/c.jpg":{"BytesDone":0,"Total":1}},)"
            R"("docs":{"y.txt":{"total":-3,"unknown":9},"x.txt":{}},"empty":{}})",
            "folder: docs\n"
            "\tfile: x.txt\n"
            "\tfile: y.txt\n"
            "\t\tTotal: -3\n"
            "folder: empty\n"
            "folder: photos\n"
            "\tfile: a b/c.jpg\n"
            "\t\tTotal: 1\n"
            "\t\tBytesDone: 0\n"
            "\tfile: b.jpg\n"
            "\t\tTotal: 4\n"
            "\t\tPulling: 1\n"
            "\t\tCopiedFromOrigin: 0\n"
            "\t\tReused: 1\n"
            "\t\tCopiedFromElsewhere: 0\n"
            "\t\tPulled: 2\n"
            "\t\tBytesTotal: 5000000000\n"
            "\t\tBytesDone: 512\n"),
        fails("DownloadProgress, null folder", "DownloadProgress", R"({"f1":null})", kNil),
        fails("DownloadProgress, null file", "DownloadProgress", R"({"f1":{"a.txt":null}})", kNil),
        fails("DownloadProgress, folder a list", "DownloadProgress", R"({"f1":[]})", kMismatch),
        fails("DownloadProgress, counter a text", "DownloadProgress",
              R"({"f1":{"a.txt":{"total":"3"}}})", kMismatch),

        // --- Folder events. ---
        renders("FolderCompletion, a fraction", "FolderCompletion",
                R"({"folder":"f1","device":"D1","completion":99.5,"globalBytes":7})",
                "completion: 99.5\ndevice: D1\nfolder: f1\n"),
        renders("FolderCompletion, whole", "FolderCompletion", R"({"completion":100})",
                "completion: 100\n"),
        renders("FolderErrors, records", "FolderErrors",
                R"({"folder":"f1","errors":[{"path":"a.txt","error":"permission denied"},)"
                R"({"path":"b\tc.txt"},{},{"error":"no space"}]})",
                "\terror: permission denied\n\tpath: a.txt\n\tpath: b\tc.txt\n"
                "\terror: no space\nfolder: f1\n"),
        renders("FolderErrors, empty errors", "FolderErrors", R"({"errors":[],"folder":"f1"})",
                "folder: f1\n"),
        renders("FolderErrors, null errors", "FolderErrors", R"({"folder":"f1","errors":null})",
                "folder: f1\n"),
        fails("FolderErrors, a null record", "FolderErrors",
              R"({"errors":[{"error":"x","path":"a"},null],"folder":"f1"})", kNil),
        fails("FolderErrors, errors a dictionary", "FolderErrors", R"({"errors":{}})", kMismatch),
        renders("FolderRejected", "FolderRejected",
                R"({"folderLabel":"Photos","deviceName":"Tablet","folder":"f2","device":"D2"})",
                "device: D2\nfolder: f2\nfolderLabel: Photos\n"),
        renders("FolderScanProgress", "FolderScanProgress",
                R"({"folder":"f1","current":1000000,"rate":-3,"total":5000000000})",
                "total: 5000000000\nrate: -3\ncurrent: 1000000\nfolder: f1\n"),
        renders("FolderScanProgress, fractions truncate", "FolderScanProgress",
                R"({"rate":2.9,"current":-2.9})", "rate: 2\ncurrent: -2\n"),
        renders("FolderSummary, full", "FolderSummary",
                R"({"summary":{"version":12,"stateChanged":"2026-12-14T17:05:09.123456789+01:00",)"
                R"("state":"idle","needFiles":0,"needBytes":-1,"localFiles":1000000,)"
                R"("localDeleted":2,"localBytes":5000000000,"invalid":"","inSyncFiles":4,)"
                R"("inSyncBytes":9223372036854775807,"ignorePatterns":false,"globalFiles":5,)"
                R"("globalDeleted":6,"globalBytes":7,"sequence":99},"folder":"f1","extra":1})",
                "folder: f1\n"
                "\tglobalBytes: 7\n"
                "\tglobalDeleted: 6\n"
                "\tglobalFiles: 5\n"
                "\tignorePatterns: False\n"
                "\tinSyncBytes: 9223372036854775807\n"
                "\tinSyncFiles: 4\n"
                "\tinvalid: \n"
                "\tlocalBytes: 5000000000\n"
                "\tlocalDeleted: 2\n"
                "\tlocalFiles: 1000000\n"
                "\tneedBytes: -1\n"
                "\tneedFiles: 0\n"
                "\tstate: idle\n"
                "\tstateChanged: 2026-12-14T17:05:09.123456789+01:00\n"
                "\tversion: 12\n"),
        renders("FolderSummary, folder only", "FolderSummary", R"({"folder":"f1"})",
                "folder: f1\n"),
        renders("FolderSummary, summary only", "FolderSummary",
                R"({"summary":{"state":"syncing","ignorePatterns":true,"needFiles":3}})",
                "\tignorePatterns: True\n\tneedFiles: 3\n\tstate: syncing\n"),
        renders("FolderSummary, empty summary", "FolderSummary", R"({"folder":"f1","summary":{}})",
                "folder: f1\n"),
        fails("FolderSummary, null summary", "FolderSummary", R"({"folder":"f1","summary":null})",
              kNil),
        fails("FolderSummary, summary a number", "FolderSummary", R"({"summary":3})", kMismatch),
        fails("FolderSummary, ignorePatterns a text", "FolderSummary",
              R"({"summary":{"ignorePatterns":"yes"}})", kMismatch),

        // --- Item and change events. ---
        renders(
            "ItemFinished, null error", "ItemFinished",
            R"({"action":"update","error":null,"folder":"f1","item":"docs/a.txt","type":"file"})",
            "item: docs/a.txt\nfolder: f1\nerror: null\ntype: file\naction: update\n"),
        renders("ItemFinished, error text", "ItemFinished",
                R"({"type":"file","error":"disk full","item":"a.txt"})",
                "item: a.txt\nerror: disk full\ntype: file\n"),
        renders("ItemFinished, no error", "ItemFinished",
                R"({"type":"dir","folder":"f1","item":""})", "item: \nfolder: f1\ntype: dir\n"),
        renders("ItemStarted", "ItemStarted",
                R"({"action":"update","type":"file","item":"docs/a.txt","folder":"f1"})",
                "item: docs/a.txt\nfolder: f1\ntype: file\naction: update\n"),
        renders(
            "LocalChangeDetected", "LocalChangeDetected",
            R"({"type":"file","path":"a.txt","label":"Docs","folderID":"f1","action":"modified"})",
            "action: modified\nfolderID: f1\nlabel: Docs\npath: a.txt\ntype: file\n"),
        renders("RemoteChangeDetected", "RemoteChangeDetected",
                R"({"modifiedBy":"D1","folderID":"f1","label":"Docs","path":"a.txt",)"
                R"("action":"deleted","type":"file"})",
                "type: file\naction: deleted\npath: a.txt\nlabel: Docs\nfolderID: f1\n"
                "modifiedBy: D1\n"),
        renders("LocalIndexUpdated", "LocalIndexUpdated", R"({"items":-2,"folder":"f1"})",
                "folder: f1\nitems: -2\n"),
        renders("LocalIndexUpdated, null items", "LocalIndexUpdated", R"({"items":null})",
                "items: \n"),
        fails("LocalIndexUpdated, items a text", "LocalIndexUpdated", R"({"items":"2"})",
              kMismatch),
        fails("LocalIndexUpdated, items beyond 64 bits", "LocalIndexUpdated", R"({"items":1e19})",
              kMismatch),
        renders("LoginAttempt, success", "LoginAttempt", R"({"success":true,"username":"u1"})",
                "username: u1\nsuccess: True\n"),
        renders("LoginAttempt, failure", "LoginAttempt", R"({"username":"u1","success":false})",
                "username: u1\nsuccess: False\n"),
        fails("LoginAttempt, success a number", "LoginAttempt", R"({"success":1})", kMismatch),

        // --- Listen addresses. ---
        renders("ListenAddressesChanged, example", "ListenAddressesChanged",
                R"({"lan":[],"wan":[{"Scheme":"tcp","Host":"198.51.100.20:555"},)"
                R"({"Host":"203.0.113.5:556","Scheme":"tcp"}],)"
                R"("address":{"Host":"192.0.2.7:555","Scheme":"tcp","Path":"","User":null,)"
                R"("ForceQuery":false}})",
                "address: \n"
                "\tScheme: tcp\n"
                "\tPath: \n"
                "\tUser:\n"
                "\tForceQuery: False\n"
                "\tHost: 192.0.2.7:555\n"
                "wan: \n"
                "\tScheme: tcp\n"
                "\tHost: 198.51.100.20:555\n"
                "\tScheme: tcp\n"
                "\tHost: 203.0.113.5:556\n"
                "lan: \n"),
        renders("ListenAddressesChanged, every record key", "ListenAddressesChanged",
                R"({"address":{"Opaque":"o","Host":"h","ForceQuery":true,"User":"u:p",)"
                R"("RawPath":"r%2F","Path":"/p","Scheme":"s","RawQuery":"q=1","Fragment":"f",)"
                R"("Extra":"x"}})",
                "address: \n\tFragment: f\n\tRawQuery: q=1\n\tScheme: s\n\tPath: /p\n"
                "\tRawPath: r%2F\n\tUser: u:p\n\tForceQuery: True\n\tHost: h\n\tOpaque: o\n"),
        renders("ListenAddressesChanged, empty user, null lan", "ListenAddressesChanged",
                R"({"lan":null,"address":{"User":""}})", "address: \n\tUser: \nlan: \n"),
        fails("ListenAddressesChanged, null address", "ListenAddressesChanged",
              R"({"address":null})", kNil),
        fails("ListenAddressesChanged, null wan record", "ListenAddressesChanged",
              R"({"wan":[{"Host":"h"},null]})", kNil),
        fails("ListenAddressesChanged, wan a text", "ListenAddressesChanged", R"({"wan":"h"})",
              kMismatch),

        // --- Remote progress, start-up and state. ---
        renders("RemoteDownloadProgress", "RemoteDownloadProgress",
                R"({"folder":"f1","device":"D1","state":{"b.txt":7,"a.txt":3}})",
                "state: \n\ta.txt: 3\n\tb.txt: 7\ndevice: D1\nfolder: f1\n"),
        renders("RemoteDownloadProgress, empty state", "RemoteDownloadProgress",
                R"({"state":{},"device":"D1"})", "state: \ndevice: D1\n"),
        fails("RemoteDownloadProgress, null state", "RemoteDownloadProgress",
              R"({"state":null,"device":"D1"})", kNil),
        fails("RemoteDownloadProgress, state a list", "RemoteDownloadProgress", R"({"state":[]})",
              kMismatch),
        renders("RemoteIndexUpdated", "RemoteIndexUpdated",
                R"({"items":1000000,"folder":"f1","device":"D1"})",
                "device: D1\nfolder: f1\nitems: 1000000\n"),
        renders("Starting", "Starting", R"({"home":"/home/u/.local/share/corveld","myID":"D0"})",
                "home: /home/u/.local/share/corveld\n"),
        renders("StartupComplete", "StartupComplete", R"({"myID":"D0"})", "myID: D0\n"),
        renders("StateChanged", "StateChanged",
                R"({"to":"scanning","duration":0.1,"from":"idle","folder":"f1"})",
                "folder: f1\nfrom: idle\nduration: 0.1\nto: scanning\n"),
        renders("StateChanged, whole duration and only to and folder", "StateChanged",
                R"({"to":"idle","duration":2,"folder":"f1"})",
                "folder: f1\nduration: 2\nto: idle\n"),
        renders("StateChanged, tiny duration", "StateChanged", R"({"duration":1.5e-7})",
                "duration: 1.5e-07\n"),

        // --- What the event lines single out. ---
        renders("DeviceDisconnected, unknown device, no error", "DeviceDisconnected",
                R"({"id":"D2"})", "id: D2\n"),
        renders("ItemStarted, no item", "ItemStarted",
                R"({"folder":"f1","type":"file","action":"update"})",
                "folder: f1\ntype: file\naction: update\n"),
        renders("ItemFinished, no error key", "ItemFinished",
                R"({"action":"delete","type":"file","item":"a.txt"})",
                "item: a.txt\ntype: file\naction: delete\n"),
        renders("FolderRejected, unknown device, no label", "FolderRejected",
                R"({"folder":"f3","device":"D9"})", "device: D9\nfolder: f3\n"),
        renders("FolderSummary, partial", "FolderSummary",
                R"({"folder":"f1","summary":{"globalBytes":1,"inSyncBytes":2,"needBytes":4,)"
                R"("state":"syncing","globalFiles":5,"inSyncFiles":6,"localFiles":7,)"
                R"("globalDeleted":9,"localDeleted":10,"invalid":"bad"}})",
                "folder: f1\n\tglobalBytes: 1\n\tglobalDeleted: 9\n\tglobalFiles: 5\n"
                "\tinSyncBytes: 2\n\tinSyncFiles: 6\n\tinvalid: bad\n\tlocalDeleted: 10\n"
                "\tlocalFiles: 7\n\tneedBytes: 4\n\tstate: syncing\n"),
    };

    // Fills the event lines of the samples above, looking each one up by name. The loop below then
    // appends the per-type samples with their lines set directly.
    addLines(samples);

    // Every type with empty data writes its header alone; without data every type that has
    // lines of its own fails, but for the two that write nothing then.
    for (qint64 value = 0; value <= qint64(Corvel::EventTypes::StateChanged); ++value) {
        // This relies on the enum values running without gaps from 0 to StateChanged, so that each
        // value is a type and also indexes kEmptyDataLines.
        const auto type = static_cast<Corvel::EventTypes>(value);
        // The sample names and the type written into each record both come from the enum's own
        // text, so renaming a type renames its generated samples too.
        const QByteArray name = Corvel::EventTypeToText(type).toUtf8();
        // The start-up lines are the head alone, with or without data.
        const std::optional<QString> startup = type == Corvel::EventTypes::Starting
                                                   ? head("CORVELD IS STARTING")
                                               : type == Corvel::EventTypes::StartupComplete
                                                   ? std::optional(head("CORVELD STARTUP COMPLETE"))
                                                   : std::nullopt;

        // Named after the type with ", empty data" added, for example "DevicePaused, empty data".
        // Its record carries "data":{} and its expected rendering is SampleHeader("DevicePaused")
        // with nothing after it.
        EventSample empty = renders(name + ", empty data", name.constData(), "{}", "");
        // value is never negative here, so the cast keeps it. For DevicePaused this entry gives
        // the cells "\tid: ".
        const EmptyDataLine& line = kEmptyDataLines[size_t(value)];
        // The strict-read failure is checked before the start-up texts and the cells. Only
        // ItemFinished and ItemStarted set it, so their empty-data samples expect
        // KeyNotFoundException and no line.
        if (line.strictReadFails) {
            empty.lineFailure = QStringLiteral("KeyNotFoundException");
        } else if (startup) {
            empty.line = startup;
        } else {
            // For DevicePaused this gives "41\t17:05:09\tDevicePaused\tid: ". For FolderCompletion
            // it gives "…\tFolderCompletion\tfolder: --\tdevice: \t--", with "--" standing in the
            // empty cells. An unset entry yields an empty text, meaning no line.
            empty.line = line.cells ? head(name) + QString::fromUtf8(*line.cells) : QString();
        }
        samples << empty;

        // ConfigSaved has no data lines of its own, and StartupComplete and StateChanged write
        // nothing without data, so these three still render the header alone. Every other type,
        // Starting included, fails with NilObjectException when the record has no data key.
        EventSample none = (type == Corvel::EventTypes::ConfigSaved ||
                            type == Corvel::EventTypes::StartupComplete ||
                            type == Corvel::EventTypes::StateChanged)
                               ? renders(name + ", no data", name.constData(), nullptr, "")
                               : fails(name + ", no data", name.constData(), nullptr, kNil);
        // The start-up lines never depend on data, so Starting keeps "CORVELD IS STARTING" as its
        // line even though its rendering fails. Every other type expects no line when data is
        // absent.
        none.line = startup.value_or(QString());
        samples << none;
    }
    // Holds the hand-written samples followed by two per event type, 25 types in all, assuming
    // StateChanged is the last enum value as kEmptyDataLines implies.
    return samples;
}

}  // namespace TestSupport
