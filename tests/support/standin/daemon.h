#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <optional>

#include "tests/support/standin/request.h"

class QTcpServer;
class QTimer;

// A stand-in for the sync daemon and for the service's hosted sign-in pages, so that the
// client is tested over real HTTP on 127.0.0.1 and can be tried without either.
//
// It is written only from what the client sends and reads. It keeps a coherent in-memory
// daemon (configuration, device ID, event stream, folder and connection states), logs
// every request, and lets a test script the answer to the next requests of a path.
//
// Daemon REST interface (JSON; every path but /rest/auth needs the API key in a header
// named X-API-Key in any letter case, or gets 403):
//   POST /rest/auth {"token"}         -> {"apiKey", "expires", "success": true}; 403 for a
//                                        token other than deviceToken(), 400 for no token
//   GET  /rest/system/status          GET  /rest/system/connections
//   GET  /rest/system/discovery       GET  /rest/system/error
//   GET  /rest/stats/folder           GET  /rest/svc/report
//   GET  /rest/db/status?folder=      GET  /rest/db/need?folder=&page=&perpage=
//   GET  /rest/events[?since=&timeout=]  held up to timeout seconds (default 60) while no
//                                        event is newer than since; without since, at once
//   GET  /rest/events/rejected        the device and folder rejections still pending
//   GET  /rest/system/config          POST /rest/system/config (replaces it whole)
//   GET  /rest/system/config/insync   -> {"configInSync"}
//   POST /rest/system/restart         numbering of events starts again at 1; a kept
//                                        config.xml is read again
//   POST /rest/system/pause, /rest/system/resume  [{"deviceId"}]; without one, or with
//                                        this daemon's own ID, all remote devices
//   POST /rest/system/shutdown        answers, then stops listening
//
// Hosted pages (no key; any query, such as ?cachebust=, is ignored):
//   GET /device/auth/logout/   the sign-out page
//   GET /device/auth           the sign-in page: title "corvel - Log In", a first <input>
//                              that it fills with signInEmail() and blurs after a moment,
//                              then the title "deviceTokenReady:" + deviceToken()
// The client finds them through CORVEL_WEB_BASE set to baseUrl().
namespace StandIn {

inline constexpr char kVersion[] = "1.4.2";

// One event of the daemon's stream, as GET /rest/events hands it out.
struct Event {
    qint64 id = 0;
    qint64 globalID = 0;
    QDateTime time;
    QString type;
    QJsonObject data;

    QJsonObject toJson() const;
};

// What the stand-in does with a request that matches a script. With a status or a body it
// answers with them instead of handling the request (nothing changes in its state); with
// only a delay it waits and then handles the request as usual.
struct Script {
    std::optional<int> status;
    std::optional<QByteArray> body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    int delayMs = 0;
    // Close the connection without any answer (after the delay). Qt's network access may
    // send the request once more on a new connection, depending on how the connection
    // fared before; a test that wants the client to see the failure scripts the drop for
    // good (times -1) and clears it once the client has seen it.
    bool closeConnection = false;

    // The usual answer, only later.
    static Script Delayed(int milliseconds) {
        Script script;
        script.delayMs = milliseconds;
        return script;
    }
};

// Database figures of one folder, as /rest/db/status reports them.
struct FolderStatus {
    qint64 globalBytes = 0;
    qint64 globalFiles = 0;
    qint64 globalDirectories = 0;
    qint64 localBytes = 0;
    qint64 localFiles = 0;
    qint64 localDirectories = 0;
    qint64 inSyncBytes = 0;
    qint64 needBytes = 0;
    qint64 needFiles = 0;
    QString state = QStringLiteral("idle");
};

// The connection to one remote device, as /rest/system/connections reports it.
struct Connection {
    bool connected = false;
    bool paused = false;
    QString address;
    QString type;
    QString clientVersion;
    qint64 inBytesTotal = 0;
    qint64 outBytesTotal = 0;
};

// Figures of /rest/system/status that are not derived from the daemon's own state.
struct SystemFigures {
    qint64 alloc = 48'000'000;
    qint64 sys = 96'000'000;
    qint64 goroutines = 64;
    double cpuPercent = 1.5;
    bool discoveryEnabled = true;
    qint64 discoveryMethods = 4;
    QJsonObject discoveryErrors;
};

class HttpConnection;

class Daemon : public QObject {
    Q_OBJECT

public:
    explicit Daemon(QObject* parent = nullptr);
    ~Daemon() override;

    // --- Listener: 127.0.0.1 only. ---
    // Port 0 picks a free port. listen(port()) after close() takes the same port again.
    bool listen(quint16 port = 0);
    // Stops listening and closes every open connection without an answer.
    void close();
    bool isListening() const;
    // The port listened on last; kept after close().
    quint16 port() const { return mPort; }
    // "http://127.0.0.1:<port>": the daemon's base address and CORVEL_WEB_BASE of the pages.
    QString baseUrl() const;

    // --- Identity and sign-in. ---
    // This daemon's device ID: 63 characters, random per instance unless set. Setting it
    // also renames it in the events already sent (Starting, StartupComplete).
    QString myID() const { return mMyID; }
    void setMyID(const QString& id);
    // The key /rest/auth hands out and every other request must carry.
    QString apiKey() const { return mApiKey; }
    void setApiKey(const QString& key) { mApiKey = key; }
    // The one device token /rest/auth accepts; the sign-in page hands it over.
    QString deviceToken() const { return mDeviceToken; }
    void setDeviceToken(const QString& token) { mDeviceToken = token; }
    // The address the sign-in page types into its field.
    QString signInEmail() const { return mSignInEmail; }
    void setSignInEmail(const QString& email) { mSignInEmail = email; }

    // --- Configuration: the document of GET and POST /rest/system/config. ---
    QJsonObject config() const { return mConfig; }
    void setConfig(const QJsonObject& config);
    // A folder or device entry in the shape the daemon's document uses.
    static QJsonObject FolderEntry(const QString& id, const QString& label, const QString& path,
                                   const QStringList& deviceIds = {});
    static QJsonObject DeviceEntry(const QString& id, const QString& name);
    void addFolder(const QJsonObject& folder);
    void addDevice(const QJsonObject& device);
    // Puts an ID on the ignore lists, as the plain text a client posts.
    void addIgnoredDevice(const QString& deviceId);
    void addIgnoredFolder(const QString& folderId);
    // Sets one key of every folder or device entry with that ID.
    void setFolderValue(const QString& folderId, const QString& key, const QJsonValue& value);
    void setDeviceValue(const QString& deviceId, const QString& key, const QJsonValue& value);
    // Keeps the configuration in a config.xml from now on, as a daemon keeps its own: reads
    // the file's <folder> and <device> elements (this daemon's own device is always kept) and
    // its API key now and at every restart, and writes the file whenever the configuration
    // changes. A file without a key gets this daemon's. False when the file cannot be read
    // as XML; the configuration then stays as it was. An empty path stops keeping it.
    bool setConfigFile(const QString& path);
    QString configFile() const { return mConfigFile; }

    // When set, each change made through this interface (setConfig, addFolder, addDevice,
    // the ignore lists, set...Value) sends ConfigSaved with the new document, as a daemon does
    // for a change of its own or another client's. A posted configuration always sends it.
    void setAnnounceConfigChanges(bool announce) { mAnnounceConfigChanges = announce; }

    // When set, every change of the configuration (a post taken, a change through this
    // interface) writes the count of changes into the document as "generation", a section a
    // client does not know and so posts back as it read it: a post tells which reading it
    // was made from. The count only grows, whatever a post holds.
    void setStampGenerations(bool stamp) { mStampGenerations = stamp; }
    qint64 generation() const { return mGeneration; }

    bool configInSync() const { return mConfigInSync; }
    void setConfigInSync(bool inSync) { mConfigInSync = inSync; }
    // When set, a posted configuration is not in effect until the next restart.
    void setPostNeedsRestart(bool needsRestart) { mPostNeedsRestart = needsRestart; }

    // --- Folders. ---
    // A folder without figures of its own is in sync and empty, "paused" when paused.
    FolderStatus folderStatus(const QString& folderId) const;
    void setFolderStatus(const QString& folderId, const FolderStatus& status);
    // Changes the folder's state and sends StateChanged, as the daemon does.
    void setFolderState(const QString& folderId, const QString& state);
    // The files /rest/db/need lists, in its three groups.
    void setNeededFiles(const QString& folderId, const QStringList& progress,
                        const QStringList& queued = {}, const QStringList& rest = {});
    // What /rest/stats/folder reports; a folder without it reports the start time.
    void setFolderStats(const QString& folderId, const QDateTime& lastScan, const QString& lastFile,
                        const QDateTime& lastFileAt);

    // --- Devices and the network. ---
    Connection connection(const QString& deviceId) const;
    void setConnection(const QString& deviceId, const Connection& connection);
    // Marks the device connected and sends DeviceConnected.
    void connectDevice(const QString& deviceId, const QString& address);
    // Marks the device disconnected and sends DeviceDisconnected.
    void disconnectDevice(const QString& deviceId, const QString& error);
    void setDiscovered(const QString& deviceId, const QStringList& addresses);
    // Adds an entry to /rest/system/error; returns its "when" text.
    QString addError(const QString& message);
    void clearErrors() { mErrors.clear(); }
    // A device or folder offered by a peer: sends DeviceRejected or FolderRejected and keeps
    // it in /rest/events/rejected until the configuration takes or ignores it.
    void addRejectedDevice(const QString& deviceId, const QString& name, const QString& address);
    void addRejectedFolder(const QString& folderId, const QString& label, const QString& deviceId,
                           const QString& deviceName);
    SystemFigures systemFigures() const { return mFigures; }
    void setSystemFigures(const SystemFigures& figures) { mFigures = figures; }

    // --- Events. ---
    // Appends an event with the next ID and answers the long polls waiting for it.
    qint64 pushEvent(const QString& type, const QJsonObject& data = {});
    QList<Event> events() const { return mEvents; }
    qint64 lastEventId() const { return mNextEventId - 1; }

    // Does what POST /rest/system/restart does: event IDs start again at 1 (with Starting
    // and StartupComplete), waiting long polls get an empty answer, the configuration is
    // in sync again.
    void restart();
    int restartCount() const { return mRestartCount; }

    // --- Request log: the latest 10,000 requests. ---
    QList<Request> requests() const { return mRequests; }
    // The logged requests to one path (query excluded), in arrival order.
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { mRequests.clear(); }

    // --- Scripting. ---
    // The next `times` requests with this method and path (an empty method matches any)
    // get the script instead of the usual answer; times -1 keeps it for good. Scripts of
    // one path are used in the order they were added.
    void script(const QByteArray& method, const QString& path, const Script& script, int times = 1);
    void clearScripts() { mScripts.clear(); }

signals:
    // Every request, as soon as it has arrived whole and before it is answered.
    void requestReceived(const StandIn::Request& request);
    void restarted();
    // After the answer to POST /rest/system/shutdown has been sent.
    void shutdownRequested();

private:
    struct ScriptEntry {
        QByteArray method;
        QString path;
        Script script;
        int remaining;
    };
    struct Waiter {
        QPointer<HttpConnection> connection;
        qint64 since;
        QTimer* timer;
    };
    struct NeededFiles {
        QStringList progress;
        QStringList queued;
        QStringList rest;
    };
    struct FolderStats {
        QDateTime lastScan;
        QString lastFile;
        QDateTime lastFileAt;
    };
    struct Rejection {
        QString folderId;
        QString deviceId;
        Event event;
    };

    void accept();
    void receive(HttpConnection* connection, const Request& request);
    void dispatch(HttpConnection* connection, const Request& request);
    std::optional<Script> takeScript(const Request& request);

    void handleAuth(HttpConnection* connection, const Request& request);
    void handleEvents(HttpConnection* connection, const Request& request);
    void handleConfigPost(HttpConnection* connection, const Request& request);
    void handlePause(HttpConnection* connection, const Request& request, bool pause);
    void handleFolderQuery(HttpConnection* connection, const Request& request);
    void answerWaiters();
    void dropSettledRejections();
    void setDevicePaused(const QString& deviceId, bool paused);
    bool readConfigFile();
    void configChanged();
    void announceConfigChange();
    void storeConfig(const QJsonObject& config);

    QJsonObject statusDocument() const;
    QJsonObject connectionsDocument() const;
    QJsonObject discoveryDocument() const;
    QJsonObject errorDocument() const;
    QJsonObject folderStatsDocument() const;
    QJsonObject reportDocument() const;
    QJsonObject folderStatusDocument(const QString& folderId) const;
    QJsonObject neededFilesDocument(const QString& folderId, qint64 page, qint64 perPage) const;
    void setEntryValue(const QString& section, const QString& idKey, const QString& id,
                       const QString& key, const QJsonValue& value);
    bool hasFolder(const QString& folderId) const;
    QStringList remoteDeviceIds() const;
    void startEventStream();

    QTcpServer* mServer;
    QSet<HttpConnection*> mConnections;
    quint16 mPort = 0;

    QString mMyID;
    QString mApiKey;
    QString mDeviceToken;
    QString mSignInEmail = QStringLiteral("trial.user@example.com");

    QJsonObject mConfig;
    QString mConfigFile;
    bool mConfigInSync = true;
    bool mPostNeedsRestart = false;
    bool mAnnounceConfigChanges = false;
    bool mStampGenerations = false;
    qint64 mGeneration = 0;

    QHash<QString, FolderStatus> mFolderStatus;
    QHash<QString, NeededFiles> mNeededFiles;
    QHash<QString, FolderStats> mFolderStats;
    QHash<QString, Connection> mConnectionsByDevice;
    QHash<QString, QStringList> mDiscovered;
    QList<QJsonObject> mErrors;
    QList<Rejection> mRejections;
    SystemFigures mFigures;

    QList<Event> mEvents;
    qint64 mNextEventId = 1;
    qint64 mNextGlobalId = 1;
    QList<Waiter> mWaiters;
    QDateTime mStartTime;
    int mRestartCount = 0;

    QList<Request> mRequests;
    QList<ScriptEntry> mScripts;
};

// The daemon's time texts: RFC 3339 with nanoseconds and a numeric offset.
QString TimeText(const QDateTime& time);

// The port of the <gui><address> element of a config.xml text; 0 when it names none.
quint16 GuiPortFromConfigXml(const QByteArray& xml);

}  // namespace StandIn
