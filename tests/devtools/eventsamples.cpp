#include "tests/devtools/eventsamples.h"

#include "polling/eventitem.h"

namespace TestSupport {

namespace {

const QString kNil = QStringLiteral("NilObjectException");
const QString kMismatch = QStringLiteral("TypeMismatchException");

// Written in no particular order: the renderings must not depend on it.
EventSample renders(const QByteArray& name, const char* type, const char* data, const char* lines) {
    return {QString::fromUtf8(name),
            SampleElement(type, data),
            SampleHeader(type) + QString::fromUtf8(lines),
            {}};
}

EventSample fails(const QByteArray& name, const char* type, const char* data,
                  const QString& failure) {
    return {QString::fromUtf8(name), SampleElement(type, data), {}, failure};
}

}  // namespace

QByteArray SampleElement(const char* type, const char* data) {
    QByteArray element = QByteArrayLiteral(R"({"type":")") + type + R"(",)";
    if (data) {
        element += QByteArrayLiteral(R"("data":)") + data + ',';
    }
    return element + R"("globalID":41,"time":")" + kSampleTime + R"(","id":7})";
}

QString SampleHeader(const char* type) {
    return QStringLiteral("id: 7\nglobalID: 41\ntime: %1\ntype: %2\n")
        .arg(QString::fromUtf8(kSampleTimeText), QString::fromUtf8(type));
}

QList<EventSample> EventSamples() {
    QList<EventSample> samples{
        // --- The record itself. ---
        {"header: id 0, negative globalID, UTC",
         R"({"globalID":-5,"data":{"device":"D1"},"id":0,"type":"DevicePaused",)"
         R"("time":"2026-12-14T17:05:09Z"})",
         "id: 0\nglobalID: -5\ntime: 2026-12-14T17:05:09+00:00\ntype: DevicePaused\n"
         "device: D1\n",
         {}},
        {"header: ids beyond 32 bits, negative offset",
         R"({"id":5000000000,"globalID":9223372036854775807,"type":"ConfigSaved",)"
         R"("time":"2026-12-14T17:05:09.5-05:30"})",
         "id: 5000000000\nglobalID: 9223372036854775807\ntime: 2026-12-14T17:05:09.5-05:30\n"
         "type: ConfigSaved\n",
         {}},
        {"no time", R"({"id":3,"type":"ConfigSaved","data":{}})", {}, kNil},
        {"unknown type name",
         R"({"type":"SomethingNew","globalID":41,"data":{"a":1},"time":"2026-12-14T17:05:09.123456789+01:00","id":7})",
         SampleHeader("ConfigSaved"),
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
    };

    // Every type with empty data writes its header alone; without data every type that has
    // lines of its own fails, but for the two that write nothing then.
    for (qint64 value = 0; value <= qint64(Corvel::EventTypes::StateChanged); ++value) {
        const auto type = static_cast<Corvel::EventTypes>(value);
        const QByteArray name = Corvel::EventTypeToText(type).toUtf8();
        samples << renders(name + ", empty data", name.constData(), "{}", "");
        if (type == Corvel::EventTypes::ConfigSaved ||
            type == Corvel::EventTypes::StartupComplete ||
            type == Corvel::EventTypes::StateChanged) {
            samples << renders(name + ", no data", name.constData(), nullptr, "");
        } else {
            samples << fails(name + ", no data", name.constData(), nullptr, kNil);
        }
    }
    return samples;
}

}  // namespace TestSupport
