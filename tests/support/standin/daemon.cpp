/*
 * Runs an in-process HTTP server that answers a daemon's REST and device sign-in paths from a
 * configuration document and state held in memory, so tests can drive a client against it. Each
 * accepted socket becomes an HttpConnection whose requests go to receive, which logs them, applies
 * any scripted answer and otherwise hands them to dispatch for routing by path and method.
 * Configuration edits go through mConfig, then configChanged (generation stamp and optional
 * config.xml write) and announceConfigChange, and they also settle pending rejections. Every state
 * change that a daemon would report is pushed as an event, and pushEvent answers the long polls
 * parked in mWaiters.
 */
#include "tests/support/standin/daemon.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include "tests/support/standin/configfile.h"
#include "tests/support/standin/http.h"
#include "tests/support/standin/pages.h"

namespace StandIn {

namespace {

// The daemon keeps a bounded history; a poll without "since" gets what is left of it.
constexpr qsizetype kEventHistory = 1000;
// A trial run polls for days; the log keeps the latest requests only.
constexpr qsizetype kRequestLog = 10000;
// Used when a poll with "since" names no timeout; longer timeouts are cut to kMaxPollSeconds.
constexpr qint64 kDefaultPollSeconds = 60;
constexpr qint64 kMaxPollSeconds = 3600;

const QByteArray kJson = QByteArrayLiteral("application/json");
const QByteArray kText = QByteArrayLiteral("text/plain; charset=utf-8");
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

// Picks each of the length characters on its own, uniformly from alphabet through the global
// generator; length 0 gives an empty string.
QString RandomText(int length, QStringView alphabet) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        text += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    }
    return text;
}

// Eight groups of seven upper-case letters or digits joined by dashes, so the ID is 8 * 7 + 7 = 63
// characters long and reportDocument's seven-character uniqueID is its first group.
QString RandomDeviceId() {
    QStringList groups;
    for (int i = 0; i < 8; ++i) {
        groups << RandomText(7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    }
    return groups.join(u'-');
}

QString RandomKey(int length) {
    return RandomText(length, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

// Compact output keeps every reply body on one line with no indentation.
QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray Json(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QJsonArray Strings(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

// Ignored entries come as plain IDs from the client and as objects from a daemon's own file.
QString IgnoredId(const QJsonValue& entry, const QString& key) {
    // Key is the field that holds the ID in object entries; a value that is neither an object nor
    // a string yields an empty ID.
    return entry.isObject() ? entry.toObject().value(key).toString() : entry.toString();
}

// The "options" section the constructor puts into a fresh configuration document; nothing else in
// this file reads these values back.
QJsonObject DefaultOptions() {
    return QJsonObject{
        {QStringLiteral("listenAddresses"), QJsonArray{QStringLiteral("default")}},
        {QStringLiteral("globalAnnounceServers"), QJsonArray{QStringLiteral("default")}},
        {QStringLiteral("globalAnnounceEnabled"), true},
        {QStringLiteral("localAnnounceEnabled"), true},
        {QStringLiteral("localAnnouncePort"), 21027},
        {QStringLiteral("localAnnounceMCAddr"), QStringLiteral("[ff12::8384]:21027")},
        {QStringLiteral("maxSendKbps"), 0},
        {QStringLiteral("maxRecvKbps"), 0},
        {QStringLiteral("reconnectionIntervalS"), 60},
        {QStringLiteral("relaysEnabled"), true},
        {QStringLiteral("relayReconnectIntervalM"), 10},
        {QStringLiteral("startBrowser"), false},
        {QStringLiteral("natEnabled"), true},
        {QStringLiteral("urAccepted"), -1},
        {QStringLiteral("restartOnWakeup"), true},
        {QStringLiteral("limitBandwidthInLan"), false},
        {QStringLiteral("minHomeDiskFree"),
         QJsonObject{{QStringLiteral("unit"), QStringLiteral("%")}, {QStringLiteral("value"), 1}}},
        {QStringLiteral("stunServers"), QJsonArray{QStringLiteral("default")}},
        {QStringLiteral("defaultFolderPath"), QStringLiteral("~")},
    };
}

// The "gui" section of a fresh configuration; listen overwrites its "address" with the port
// actually bound.
QJsonObject DefaultGui() {
    return QJsonObject{
        {QStringLiteral("enabled"), true},
        {QStringLiteral("address"), QStringLiteral("127.0.0.1:8384")},
        {QStringLiteral("user"), QString()},
        {QStringLiteral("password"), QString()},
        {QStringLiteral("useTLS"), false},
        {QStringLiteral("insecureAdminAccess"), false},
        {QStringLiteral("theme"), QStringLiteral("default")},
        {QStringLiteral("debugging"), false},
        {QStringLiteral("insecureSkipHostcheck"), false},
    };
}

}  // namespace

// The wire form of one event for /rest/events and /rest/events/rejected, with the time rendered by
// TimeText.
QJsonObject Event::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("globalID"), globalID},
                       {QStringLiteral("time"), TimeText(time)},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("data"), data}};
}

// The offset is taken from time itself, so the text carries that time's own zone, and the six
// zeros stretch the three millisecond digits to nine fractional digits.
QString TimeText(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const QDateTime local = time.toOffsetFromUtc(offset);
    // Example: an offset of 19800 seconds gives 330 minutes, rendered as "+05:30"; an offset of
    // -3600 gives 60 minutes and the sign '-', rendered as "-01:00".
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000000") +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Returns the port of the first <address> inside any <gui> element, or 0 when there is none, the
// port part is not a number, or the XML ends early.
quint16 GuiPortFromConfigXml(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    bool inGui = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"gui") {
            inGui = true;
        } else if (reader.isEndElement() && reader.name() == u"gui") {
            inGui = false;
        } else if (inGui && reader.isStartElement() && reader.name() == u"address") {
            const QString address = reader.readElementText().trimmed();
            const qsizetype colon = address.lastIndexOf(u':');
            return colon < 0 ? 0 : address.mid(colon + 1).toUShort();
        }
    }
    return 0;
}

// The device ID, API key and device token are random per instance, so tests read them from the
// object rather than assuming fixed values.
Daemon::Daemon(QObject* parent)
    : QObject(parent),
      mServer(new QTcpServer(this)),
      mMyID(RandomDeviceId()),
      mApiKey(RandomKey(32)),
      mDeviceToken(RandomKey(40)) {
    // Registering the type lets Request travel through queued signal connections such as
    // requestReceived.
    qRegisterMetaType<StandIn::Request>();
    connect(mServer, &QTcpServer::newConnection, this, &Daemon::accept);
    // The own device is the only entry at first; folders and both ignore lists start empty.
    mConfig = QJsonObject{
        {QStringLiteral("version"), 37},
        {QStringLiteral("folders"), QJsonArray{}},
        {QStringLiteral("devices"), QJsonArray{DeviceEntry(mMyID, QStringLiteral("standin"))}},
        {QStringLiteral("gui"), DefaultGui()},
        {QStringLiteral("options"), DefaultOptions()},
        {QStringLiteral("ignoredDevices"), QJsonArray{}},
        {QStringLiteral("ignoredFolders"), QJsonArray{}},
    };
    // Starts the event stream at once, so a fresh object already holds the Starting and
    // StartupComplete events with IDs 1 and 2.
    startEventStream();
}

Daemon::~Daemon() {
    close();
}

// A second call while listening returns true without rebinding, even for a different port.
bool Daemon::listen(quint16 port) {
    if (mServer->isListening()) {
        return true;
    }
    // Binds to the loopback interface only; with port 0 the system chooses a free port, which
    // serverPort then reports.
    if (!mServer->listen(QHostAddress::LocalHost, port)) {
        return false;
    }
    mPort = mServer->serverPort();
    // Writing the bound port into the "gui" address keeps /rest/system/config in line with baseUrl
    // and guiAddressUsed.
    QJsonObject gui = mConfig.value(QStringLiteral("gui")).toObject();
    gui.insert(QStringLiteral("address"), QStringLiteral("127.0.0.1:%1").arg(mPort));
    mConfig.insert(QStringLiteral("gui"), gui);
    return true;
}

void Daemon::close() {
    mServer->close();
    // Iterates a copy, so the loop stays valid if dropping a connection leads the closed handler
    // to remove it from mConnections.
    const auto connections = mConnections;
    for (HttpConnection* connection : connections) {
        connection->drop();
    }
}

bool Daemon::isListening() const {
    return mServer->isListening();
}

QString Daemon::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(mPort);
}

// The device entry is matched by the old ID, so setDeviceValue must run before mMyID changes; that
// call also writes and announces the configuration.
void Daemon::setMyID(const QString& id) {
    setDeviceValue(mMyID, QStringLiteral("deviceID"), id);
    // A daemon knows its ID before it starts: the events it has sent name the new one.
    const QString myIDKey = QStringLiteral("myID");
    // Only events whose "myID" equals the old ID are rewritten, so the Starting and
    // StartupComplete events name the new ID as if it had been known from the start.
    for (Event& event : mEvents) {
        if (event.data.value(myIDKey).toString() == mMyID) {
            event.data.insert(myIDKey, id);
        }
    }
    mMyID = id;
}

// --- Configuration ---

void Daemon::setConfig(const QJsonObject& config) {
    // Unlike handleConfigPost, the ConfigSaved event here depends on mAnnounceConfigChanges.
    storeConfig(config);
    announceConfigChange();
}

// Replaces the whole document, then settles rejections and stamps or writes it, without announcing
// anything.
void Daemon::storeConfig(const QJsonObject& config) {
    mConfig = config;
    dropSettledRejections();
    configChanged();
}

void Daemon::announceConfigChange() {
    // When the flag is off, configuration edits stay silent in the event stream.
    if (mAnnounceConfigChanges) {
        pushEvent(QStringLiteral("ConfigSaved"), mConfig);
    }
}

// An empty path turns file storage off and always succeeds; otherwise the result is whether the
// file could be opened and parsed.
bool Daemon::setConfigFile(const QString& path) {
    mConfigFile = path;
    if (path.isEmpty()) {
        return true;
    }
    return readConfigFile();
}

// Entries read from the file fill in what the REST document carries by default.
bool Daemon::readConfigFile() {
    // A missing or unreadable file returns false and leaves mConfig and mApiKey as they were.
    QFile file(mConfigFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const std::optional<ConfigFile> read = ReadConfigFile(file.readAll());
    if (!read) {
        return false;
    }
    // Each folder starts from FolderEntry's defaults and the keys read from the file overwrite
    // them, so a file naming only "id" and "path" still yields a full REST-shaped entry.
    QJsonArray folders;
    for (const QJsonValue& value : read->folders) {
        QJsonObject folder = FolderEntry({}, {}, {});
        const QJsonObject fromFile = value.toObject();
        for (auto it = fromFile.begin(); it != fromFile.end(); ++it) {
            folder.insert(it.key(), it.value());
        }
        folders.append(folder);
    }
    QJsonArray devices;
    bool ownDevice = false;
    for (const QJsonValue& value : read->devices) {
        QJsonObject device = DeviceEntry({}, {});
        const QJsonObject fromFile = value.toObject();
        for (auto it = fromFile.begin(); it != fromFile.end(); ++it) {
            device.insert(it.key(), it.value());
        }
        // Tracks whether the file already names this daemon's own ID.
        ownDevice = ownDevice || device.value(u"deviceID").toString() == mMyID;
        devices.append(device);
    }
    // The own device is put first when the file lacks it, so the device list always holds this
    // daemon.
    if (!ownDevice) {
        devices.prepend(DeviceEntry(mMyID, QStringLiteral("standin")));
    }
    // Only folders and devices come from the file; the ignore lists, "gui", "options" and other
    // sections keep their current values.
    mConfig.insert(QStringLiteral("folders"), folders);
    mConfig.insert(QStringLiteral("devices"), devices);
    dropSettledRejections();
    // With a key in the file the daemon adopts it and the file is not rewritten here; without one,
    // configChanged writes the current key out.
    if (read->apiKey.isEmpty()) {
        configChanged();  // the key lives in the file, so that it outlasts a restart
    } else {
        mApiKey = read->apiKey;
    }
    return true;
}

// Shared by every edit that a daemon stores to disk: stamps the generation when enabled and writes
// config.xml when a path is set.
void Daemon::configChanged() {
    if (mStampGenerations) {
        // The counter only grows, so every stored change gets a higher "generation" than the one
        // before.
        mConfig.insert(QStringLiteral("generation"), ++mGeneration);
    }
    if (mConfigFile.isEmpty()) {
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or short write leaves the previous file in place.
    QSaveFile file(mConfigFile);
    const QByteArray text = ConfigFileText(mConfig, mApiKey);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) {
        file.commit();
    }
}

// Builds a folder entry with a daemon's usual defaults; each ID in deviceIds becomes a share with
// an empty "introducedBy".
QJsonObject Daemon::FolderEntry(const QString& id, const QString& label, const QString& path,
                                const QStringList& deviceIds) {
    QJsonArray devices;
    for (const QString& deviceId : deviceIds) {
        devices.append(QJsonObject{{QStringLiteral("deviceID"), deviceId},
                                   {QStringLiteral("introducedBy"), QString()}});
    }
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("label"), label},
        {QStringLiteral("filesystemType"), QStringLiteral("basic")},
        {QStringLiteral("path"), path},
        {QStringLiteral("type"), QStringLiteral("sendreceive")},
        {QStringLiteral("devices"), devices},
        {QStringLiteral("rescanIntervalS"), 3600},
        {QStringLiteral("paused"), false},
        {QStringLiteral("minDiskFree"),
         QJsonObject{{QStringLiteral("unit"), QStringLiteral("%")}, {QStringLiteral("value"), 1}}},
        {QStringLiteral("versioning"), QJsonObject{{QStringLiteral("type"), QString()},
                                                   {QStringLiteral("params"), QJsonObject{}}}},
    };
}

// Builds a device entry with dynamic addressing and a daemon's usual defaults; readConfigFile
// calls it with empty values as a template.
QJsonObject Daemon::DeviceEntry(const QString& id, const QString& name) {
    return QJsonObject{
        {QStringLiteral("deviceID"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("addresses"), QJsonArray{QStringLiteral("dynamic")}},
        {QStringLiteral("compression"), QStringLiteral("metadata")},
        {QStringLiteral("certName"), QString()},
        {QStringLiteral("introducer"), false},
        {QStringLiteral("skipIntroductionRemovals"), false},
        {QStringLiteral("introducedBy"), QString()},
        {QStringLiteral("paused"), false},
        {QStringLiteral("allowedNetworks"), QJsonArray{}},
    };
}

// Appends without checking for an existing folder of the same ID, then settles rejections, stores
// and announces.
void Daemon::addFolder(const QJsonObject& folder) {
    QJsonArray folders = mConfig.value(QStringLiteral("folders")).toArray();
    folders.append(folder);
    mConfig.insert(QStringLiteral("folders"), folders);
    dropSettledRejections();
    configChanged();
    announceConfigChange();
}

// Appends without checking for an existing device of the same ID; a device added here settles any
// pending device rejection for it.
void Daemon::addDevice(const QJsonObject& device) {
    QJsonArray devices = mConfig.value(QStringLiteral("devices")).toArray();
    devices.append(device);
    mConfig.insert(QStringLiteral("devices"), devices);
    dropSettledRejections();
    configChanged();
    announceConfigChange();
}

// Settles rejections and announces, but unlike addFolder it does not call configChanged, so
// neither the generation nor the file changes.
void Daemon::addIgnoredDevice(const QString& deviceId) {
    QJsonArray ignored = mConfig.value(QStringLiteral("ignoredDevices")).toArray();
    ignored.append(deviceId);
    mConfig.insert(QStringLiteral("ignoredDevices"), ignored);
    dropSettledRejections();
    announceConfigChange();
}

// Ignored folders are stored as plain IDs; an ignored folder settles every pending rejection of
// that folder from any device.
void Daemon::addIgnoredFolder(const QString& folderId) {
    QJsonArray ignored = mConfig.value(QStringLiteral("ignoredFolders")).toArray();
    ignored.append(folderId);
    mConfig.insert(QStringLiteral("ignoredFolders"), ignored);
    dropSettledRejections();
    announceConfigChange();
}

// Sets key on each entry in section whose idKey matches id, duplicates included; an unknown ID
// changes no entry yet still stores and announces the document.
void Daemon::setEntryValue(const QString& section, const QString& idKey, const QString& id,
                           const QString& key, const QJsonValue& value) {
    QJsonArray entries = mConfig.value(section).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries[i].toObject();
        if (entry.value(idKey).toString() == id) {
            entry.insert(key, value);
            entries[i] = entry;
        }
    }
    // The array is copied out and written back because QJsonObject values are returned by value,
    // not by reference.
    mConfig.insert(section, entries);
    configChanged();
    announceConfigChange();
}

void Daemon::setFolderValue(const QString& folderId, const QString& key, const QJsonValue& value) {
    setEntryValue(QStringLiteral("folders"), QStringLiteral("id"), folderId, key, value);
}

void Daemon::setDeviceValue(const QString& deviceId, const QString& key, const QJsonValue& value) {
    setEntryValue(QStringLiteral("devices"), QStringLiteral("deviceID"), deviceId, key, value);
}

// Only configured folders count; setFolderStatus or setNeededFiles for other IDs does not make
// them known.
bool Daemon::hasFolder(const QString& folderId) const {
    const QJsonArray folders = mConfig.value(QStringLiteral("folders")).toArray();
    return std::any_of(folders.begin(), folders.end(), [&](const QJsonValue& folder) {
        return folder.toObject().value(QStringLiteral("id")).toString() == folderId;
    });
}

// Keeps the configuration's order, skips this daemon's own ID and lists each ID once even when
// entries repeat.
QStringList Daemon::remoteDeviceIds() const {
    QStringList ids;
    const QJsonArray devices = mConfig.value(QStringLiteral("devices")).toArray();
    for (const QJsonValue& device : devices) {
        const QString id = device.toObject().value(QStringLiteral("deviceID")).toString();
        if (id != mMyID && !ids.contains(id)) {
            ids << id;
        }
    }
    return ids;
}

// --- Folders ---

FolderStatus Daemon::folderStatus(const QString& folderId) const {
    // A status set by a test wins outright; otherwise a default status is built, whose state
    // becomes "paused" when the configured folder is marked paused.
    if (mFolderStatus.contains(folderId)) {
        return mFolderStatus.value(folderId);
    }
    FolderStatus status;
    const QJsonArray folders = mConfig.value(QStringLiteral("folders")).toArray();
    for (const QJsonValue& value : folders) {
        const QJsonObject folder = value.toObject();
        if (folder.value(QStringLiteral("id")).toString() == folderId &&
            folder.value(QStringLiteral("paused")).toBool()) {
            status.state = QStringLiteral("paused");
        }
    }
    return status;
}

void Daemon::setFolderStatus(const QString& folderId, const FolderStatus& status) {
    mFolderStatus.insert(folderId, status);
}

// The "from" value is the previous state from folderStatus, so the first call on a paused folder
// reports a change from "paused".
void Daemon::setFolderState(const QString& folderId, const QString& state) {
    FolderStatus status = folderStatus(folderId);
    const QString from = status.state;
    status.state = state;
    mFolderStatus.insert(folderId, status);
    pushEvent(QStringLiteral("StateChanged"), QJsonObject{{QStringLiteral("folder"), folderId},
                                                          {QStringLiteral("from"), from},
                                                          {QStringLiteral("to"), state},
                                                          {QStringLiteral("duration"), 0.25}});
}

// The three lists are kept per folder and paged together by neededFilesDocument.
void Daemon::setNeededFiles(const QString& folderId, const QStringList& progress,
                            const QStringList& queued, const QStringList& rest) {
    mNeededFiles.insert(folderId, NeededFiles{progress, queued, rest});
}

// Folders without recorded stats fall back to the start time in folderStatsDocument.
void Daemon::setFolderStats(const QString& folderId, const QDateTime& lastScan,
                            const QString& lastFile, const QDateTime& lastFileAt) {
    mFolderStats.insert(folderId, FolderStats{lastScan, lastFile, lastFileAt});
}

// --- Devices and the network ---

Connection Daemon::connection(const QString& deviceId) const {
    // An unknown device gives a default-constructed Connection.
    return mConnectionsByDevice.value(deviceId);
}

void Daemon::setConnection(const QString& deviceId, const Connection& connection) {
    mConnectionsByDevice.insert(deviceId, connection);
}

// operator[] creates the entry when it is missing, so a device need not be configured to connect.
void Daemon::connectDevice(const QString& deviceId, const QString& address) {
    Connection& connection = mConnectionsByDevice[deviceId];
    connection.connected = true;
    connection.address = address;
    connection.type = QStringLiteral("tcp-client");
    connection.clientVersion = QStringLiteral("v%1").arg(QLatin1String(kVersion));
    QString name;
    const QJsonArray devices = mConfig.value(QStringLiteral("devices")).toArray();
    // The loop does not stop at a match, so with duplicate entries the last one's name wins; an
    // unconfigured device gets an empty name.
    for (const QJsonValue& device : devices) {
        if (device.toObject().value(QStringLiteral("deviceID")).toString() == deviceId) {
            name = device.toObject().value(QStringLiteral("name")).toString();
        }
    }
    pushEvent(QStringLiteral("DeviceConnected"),
              QJsonObject{{QStringLiteral("id"), deviceId},
                          {QStringLiteral("deviceName"), name},
                          {QStringLiteral("addr"), address},
                          {QStringLiteral("clientName"), QStringLiteral("corveld")},
                          {QStringLiteral("clientVersion"), connection.clientVersion},
                          {QStringLiteral("type"), connection.type}});
}

// Creates a default entry for a device never seen, marking it disconnected; address and byte
// counts of a known entry are kept.
void Daemon::disconnectDevice(const QString& deviceId, const QString& error) {
    mConnectionsByDevice[deviceId].connected = false;
    pushEvent(QStringLiteral("DeviceDisconnected"),
              QJsonObject{{QStringLiteral("id"), deviceId}, {QStringLiteral("error"), error}});
}

void Daemon::setDiscovered(const QString& deviceId, const QStringList& addresses) {
    mDiscovered.insert(deviceId, addresses);
}

// Returns the timestamp text stored with the error, which is exactly the "when" value that
// /rest/system/error reports for it.
QString Daemon::addError(const QString& message) {
    const QString when = TimeText(QDateTime::currentDateTime());
    mErrors.append(QJsonObject{{QStringLiteral("when"), when},
                               {QStringLiteral("message"), message},
                               {QStringLiteral("level"), 3}});
    return when;
}

// The event is pushed first so that mEvents.last() is this very event; pushEvent trims only from
// the front.
void Daemon::addRejectedDevice(const QString& deviceId, const QString& name,
                               const QString& address) {
    pushEvent(QStringLiteral("DeviceRejected"), QJsonObject{{QStringLiteral("device"), deviceId},
                                                            {QStringLiteral("name"), name},
                                                            {QStringLiteral("address"), address}});
    // Each device has at most one pending device rejection; a repeat replaces the older one with
    // the new event.
    mRejections.removeIf([&](const Rejection& rejection) {
        return rejection.folderId.isEmpty() && rejection.deviceId == deviceId;
    });
    // A device that is already configured or ignored still gets an entry here; it goes only at the
    // next dropSettledRejections.
    mRejections.append(Rejection{QString(), deviceId, mEvents.last()});
}

// Pending folder rejections are keyed by folder and device together, so the same folder offered by
// two devices gives two entries.
void Daemon::addRejectedFolder(const QString& folderId, const QString& label,
                               const QString& deviceId, const QString& deviceName) {
    pushEvent(QStringLiteral("FolderRejected"),
              QJsonObject{{QStringLiteral("device"), deviceId},
                          {QStringLiteral("deviceName"), deviceName},
                          {QStringLiteral("folder"), folderId},
                          {QStringLiteral("folderLabel"), label}});
    mRejections.removeIf([&](const Rejection& rejection) {
        return rejection.folderId == folderId && rejection.deviceId == deviceId;
    });
    mRejections.append(Rejection{folderId, deviceId, mEvents.last()});
}

// A rejection stays pending until the configuration takes the device or the share, or
// ignores it, as the daemon stops offering what the user has answered.
void Daemon::dropSettledRejections() {
    // Devices that are configured and those that are ignored both settle a device rejection, so
    // they share one set.
    QSet<QString> devices;
    for (const QJsonValue& device : mConfig.value(QStringLiteral("devices")).toArray()) {
        devices.insert(device.toObject().value(QStringLiteral("deviceID")).toString());
    }
    for (const QJsonValue& entry : mConfig.value(QStringLiteral("ignoredDevices")).toArray()) {
        devices.insert(IgnoredId(entry, QStringLiteral("deviceID")));
    }
    QSet<QString> ignoredFolders;
    for (const QJsonValue& entry : mConfig.value(QStringLiteral("ignoredFolders")).toArray()) {
        ignoredFolders.insert(IgnoredId(entry, QStringLiteral("id")));
    }
    // Each (folder ID, device ID) pair in the folders' share lists; a folder rejection is settled
    // once the folder is shared with the offering device.
    QSet<std::pair<QString, QString>> shares;
    for (const QJsonValue& value : mConfig.value(QStringLiteral("folders")).toArray()) {
        const QJsonObject folder = value.toObject();
        for (const QJsonValue& share : folder.value(QStringLiteral("devices")).toArray()) {
            shares.insert({folder.value(QStringLiteral("id")).toString(),
                           share.toObject().value(QStringLiteral("deviceID")).toString()});
        }
    }
    // Example: a rejection of folder "docs" from device A stays when "docs" is shared only with B,
    // and goes once A is added to the share or "docs" is ignored.
    mRejections.removeIf([&](const Rejection& rejection) {
        if (rejection.folderId.isEmpty()) {
            return devices.contains(rejection.deviceId);
        }
        return ignoredFolders.contains(rejection.folderId) ||
               shares.contains({rejection.folderId, rejection.deviceId});
    });
}

// Emits ConfigSaved through setDeviceValue, when announcing is on, before DevicePaused or
// DeviceResumed; the connection entry is created if missing.
void Daemon::setDevicePaused(const QString& deviceId, bool paused) {
    setDeviceValue(deviceId, QStringLiteral("paused"), paused);
    mConnectionsByDevice[deviceId].paused = paused;
    pushEvent(paused ? QStringLiteral("DevicePaused") : QStringLiteral("DeviceResumed"),
              QJsonObject{{QStringLiteral("device"), deviceId}});
}

// --- Events ---

qint64 Daemon::pushEvent(const QString& type, const QJsonObject& data) {
    // Local IDs restart at 1 with each event stream while global IDs keep counting, so after one
    // restart the Starting event has id 1 but a higher globalID.
    mEvents.append(
        Event{mNextEventId++, mNextGlobalId++, QDateTime::currentDateTime(), type, data});
    // With at most 1000 events kept, pushing the 1001st drops the oldest one.
    if (mEvents.size() > kEventHistory) {
        mEvents.removeFirst();
    }
    // Every new event gives parked long polls the chance to complete at once.
    answerWaiters();
    // The ID of the event just pushed, since the trim only removes from the front.
    return mEvents.last().id;
}

// Replies to each parked poll that now has events newer than its "since", and parks the rest
// again.
void Daemon::answerWaiters() {
    QList<Waiter> waiting;
    // The list is taken out first, so waiters added or removed while replies go out are neither
    // lost nor visited twice; += keeps any added meanwhile.
    const QList<Waiter> waiters = std::exchange(mWaiters, {});
    for (const Waiter& waiter : waiters) {
        // A waiter whose connection is null is dropped by not being re-parked.
        if (!waiter.connection) {
            continue;
        }
        QJsonArray newer;
        for (const Event& event : std::as_const(mEvents)) {
            if (event.id > waiter.since) {
                newer.append(event.toJson());
            }
        }
        if (newer.isEmpty()) {
            waiting.append(waiter);
            continue;
        }
        // Deleting the timer first stops it from sending a second, empty reply on the same
        // connection.
        delete waiter.timer;
        waiter.connection->reply(200, Json(newer), kJson);
    }
    mWaiters += waiting;
}

void Daemon::startEventStream() {
    // The history is cleared and IDs restart at 1, which is what lets a restart be seen by a
    // client as a fresh stream.
    mEvents.clear();
    mNextEventId = 1;
    mStartTime = QDateTime::currentDateTime();
    pushEvent(QStringLiteral("Starting"), QJsonObject{{QStringLiteral("home"), QDir::homePath()},
                                                      {QStringLiteral("myID"), mMyID}});
    pushEvent(QStringLiteral("StartupComplete"), QJsonObject{{QStringLiteral("myID"), mMyID}});
}

void Daemon::restart() {
    // A restart ends the open long polls; they get an empty answer instead of a closed
    // connection, which Qt's network access would send again on its own.
    const QList<Waiter> waiters = std::exchange(mWaiters, {});
    for (const Waiter& waiter : waiters) {
        if (waiter.connection) {
            delete waiter.timer;
            waiter.connection->reply(200, "[]", kJson);
        }
    }
    // A restart always clears the "needs restart" state that a config POST may have set.
    mConfigInSync = true;
    // The counter records restarts for tests to inspect.
    ++mRestartCount;
    if (!mConfigFile.isEmpty()) {
        // The file is read again so edits made to it while running take effect, as they would for
        // a daemon that reloads on start.
        readConfigFile();
    }
    // Event IDs start again at 1 here, so a client still polling with a "since" from before the
    // restart sees nothing until the new IDs pass it.
    startEventStream();
    emit restarted();
}

// --- Request log and scripting ---

QList<Request> Daemon::requestsTo(const QString& path) const {
    // Matches path exactly, in arrival order, among the requests still in the bounded log.
    QList<Request> matching;
    for (const Request& request : mRequests) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

void Daemon::script(const QByteArray& method, const QString& path, const Script& script,
                    int times) {
    // times 0 adds nothing; a negative count never reaches zero in takeScript, so such a script
    // stays for good.
    if (times != 0) {
        mScripts.append(ScriptEntry{method, path, script, times});
    }
}

// The first entry in insertion order that matches wins; an empty method matches any method.
std::optional<Script> Daemon::takeScript(const Request& request) {
    for (qsizetype i = 0; i < mScripts.size(); ++i) {
        ScriptEntry& entry = mScripts[i];
        if (entry.path != request.path ||
            (!entry.method.isEmpty() && entry.method != request.method)) {
            continue;
        }
        const Script script = entry.script;
        // A positive count is used up by one; at zero the entry is removed, so times 2 answers two
        // matching requests and then stops.
        if (entry.remaining > 0 && --entry.remaining == 0) {
            mScripts.removeAt(i);
        }
        return script;
    }
    return std::nullopt;
}

// --- Serving ---

void Daemon::accept() {
    // Drains every pending socket, since one newConnection signal can stand for several.
    while (QTcpSocket* socket = mServer->nextPendingConnection()) {
        auto* connection = new HttpConnection(
            socket,
            [this](HttpConnection* from, const Request& request) { receive(from, request); }, this);
        mConnections.insert(connection);
        // The closed handler also prunes waiters whose connection is already null, and deletes the
        // connection later because it is still emitting.
        connect(connection, &HttpConnection::closed, this, [this](HttpConnection* closed) {
            mConnections.remove(closed);
            mWaiters.removeIf([closed](const Waiter& waiter) {
                return waiter.connection == closed || !waiter.connection;
            });
            closed->deleteLater();
        });
    }
}

void Daemon::receive(HttpConnection* connection, const Request& request) {
    // Logs every request, scripted or not, and keeps only the latest 10000.
    mRequests.append(request);
    if (mRequests.size() > kRequestLog) {
        mRequests.removeFirst();
    }
    // The signal fires before any script or route runs, so listeners see the request even when it
    // is dropped or delayed.
    emit requestReceived(request);

    const std::optional<Script> script = takeScript(request);
    if (!script) {
        dispatch(connection, request);
        return;
    }
    // Request and script are captured by value, since the lambda may run after this call returns.
    auto apply = [this, connection, request, script = *script] {
        // A script closes the connection, gives a canned reply (status defaults to 200, body to
        // empty), or with neither only delays the normal answer.
        if (script.closeConnection) {
            connection->drop();
        } else if (script.status || script.body) {
            connection->reply(script.status.value_or(200), script.body.value_or(QByteArray()),
                              script.contentType);
        } else {
            dispatch(connection, request);
        }
    };
    if (script->delayMs > 0) {
        // The connection is the timer's context, so a delayed answer is skipped when the
        // connection object is destroyed first.
        QTimer::singleShot(script->delayMs, connection, apply);
    } else {
        apply();
    }
}

// Routes each request by path and method after the key check; known paths with a wrong method get
// 405, unknown ones 404.
void Daemon::dispatch(HttpConnection* connection, const Request& request) {
    const QString& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    // The device sign-in and logout pages answer without an API key and take only GET.
    if (path == u"/device/auth/logout/" || path == u"/device/auth") {
        if (!get) {
            connection->reply(405, "method not allowed", kText);
        } else if (path == u"/device/auth") {
            connection->reply(200, SignInPage(mSignInEmail, mDeviceToken), kHtml);
        } else {
            connection->reply(200, LogoutPage(), kHtml);
        }
        return;
    }
    if (!path.startsWith(u"/rest/")) {
        connection->reply(404, "not found", kText);
        return;
    }
    // Token exchange is the only /rest/ path that needs no API key.
    if (path == u"/rest/auth") {
        if (post) {
            handleAuth(connection, request);
        } else {
            connection->reply(405, "method not allowed", kText);
        }
        return;
    }
    // An empty key rejects every request, even one whose header is also empty.
    if (request.header("X-API-Key") != mApiKey.toUtf8() || mApiKey.isEmpty()) {
        connection->reply(403, "forbidden", kText);
        return;
    }

    // Several entries may share a path, one for GET and one for POST; the loop below picks by
    // method.
    struct Route {
        const char16_t* path;
        bool isPost;
        std::function<void()> answer;
    };
    // The lambdas capture by reference; the table lives only for this call, so they run while
    // those locals exist.
    const auto json = [connection](const QJsonObject& object) {
        connection->reply(200, Json(object), kJson);
    };
    const Route routes[] = {
        {u"/rest/system/status", false, [&] { json(statusDocument()); }},
        {u"/rest/system/connections", false, [&] { json(connectionsDocument()); }},
        {u"/rest/system/discovery", false, [&] { json(discoveryDocument()); }},
        {u"/rest/system/error", false, [&] { json(errorDocument()); }},
        {u"/rest/stats/folder", false, [&] { json(folderStatsDocument()); }},
        {u"/rest/svc/report", false, [&] { json(reportDocument()); }},
        {u"/rest/db/status", false, [&] { handleFolderQuery(connection, request); }},
        {u"/rest/db/need", false, [&] { handleFolderQuery(connection, request); }},
        {u"/rest/events", false, [&] { handleEvents(connection, request); }},
        {u"/rest/events/rejected", false,
         [&] {
             QJsonArray events;
             for (const Rejection& rejection : std::as_const(mRejections)) {
                 events.append(rejection.event.toJson());
             }
             connection->reply(200, Json(events), kJson);
         }},
        {u"/rest/system/config", false, [&] { json(mConfig); }},
        {u"/rest/system/config", true, [&] { handleConfigPost(connection, request); }},
        {u"/rest/system/config/insync", false,
         [&] {
             json(QJsonObject{{QStringLiteral("configInSync"), mConfigInSync}});
         }},
        {u"/rest/system/restart", true,
         [&] {
             json(QJsonObject{{QStringLiteral("ok"), QStringLiteral("restarting")}});
             restart();
         }},
        {u"/rest/system/pause", true, [&] { handlePause(connection, request, true); }},
        {u"/rest/system/resume", true, [&] { handlePause(connection, request, false); }},
        {u"/rest/system/shutdown", true,
         [&] {
             json(QJsonObject{{QStringLiteral("ok"), QStringLiteral("shutting down")}});
             // Only the listener closes; connections already open keep being served until they
             // close.
             mServer->close();
             emit shutdownRequested();
         }},
    };
    bool pathKnown = false;
    for (const Route& route : routes) {
        if (path != QStringView(route.path)) {
            continue;
        }
        pathKnown = true;
        // A method other than GET or POST matches no entry and ends in 405 for a known path.
        if ((route.isPost && post) || (!route.isPost && get)) {
            route.answer();
            return;
        }
    }
    connection->reply(pathKnown ? 405 : 404, pathKnown ? "method not allowed" : "not found", kText);
}

void Daemon::handleAuth(HttpConnection* connection, const Request& request) {
    // A body that is not a JSON object yields no "token" string and gets 400.
    const QJsonValue token = request.json().object().value(QStringLiteral("token"));
    if (!token.isString()) {
        connection->reply(400, "expected a JSON object with a token", kText);
        return;
    }
    // An empty token is refused even if the stored token were empty as well.
    if (token.toString().isEmpty() || token.toString() != mDeviceToken) {
        connection->reply(403, "device token not accepted", kText);
        return;
    }
    // The key is returned with an expiry 30 days from now in UTC, written with a trailing "Z".
    const QDateTime expires = QDateTime::currentDateTimeUtc().addDays(30);
    connection->reply(200,
                      Json(QJsonObject{
                          {QStringLiteral("apiKey"), mApiKey},
                          {QStringLiteral("expires"),
                           expires.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z'},
                          {QStringLiteral("success"), true},
                      }),
                      kJson);
}

void Daemon::handleEvents(HttpConnection* connection, const Request& request) {
    // ok stays true when neither value is given, and a bad "since" skips reading "timeout" so both
    // cases end in the 400 below.
    bool ok = true;
    const bool hasSince = request.hasQueryItem(QStringLiteral("since"));
    const qint64 since = hasSince ? request.queryValue(QStringLiteral("since")).toLongLong(&ok) : 0;
    qint64 timeout = kDefaultPollSeconds;
    if (ok && request.hasQueryItem(QStringLiteral("timeout"))) {
        timeout = request.queryValue(QStringLiteral("timeout")).toLongLong(&ok);
    }
    if (!ok) {
        connection->reply(400, "since and timeout must be whole numbers", kText);
        return;
    }
    QJsonArray newer;
    for (const Event& event : std::as_const(mEvents)) {
        if (event.id > since) {
            newer.append(event.toJson());
        }
    }
    // No "since" returns the whole remaining history at once; a zero or negative timeout returns
    // at once even when empty.
    if (!hasSince || !newer.isEmpty() || timeout <= 0) {
        connection->reply(200, Json(newer), kJson);
        return;
    }
    // Example: since=5 and timeout=10 with events up to 5 parks the poll; it ends with event 6 if
    // one arrives within 10 seconds, otherwise with "[]".
    auto* timer = new QTimer(connection);
    timer->setSingleShot(true);
    // The timer is a child of the connection, so it goes away with it; on firing, it removes its
    // own waiter before replying with an empty list.
    connect(timer, &QTimer::timeout, this, [this, connection, timer] {
        mWaiters.removeIf([timer](const Waiter& waiter) { return waiter.timer == timer; });
        timer->deleteLater();
        connection->reply(200, "[]", kJson);
    });
    // A timeout above 3600 seconds is cut to 3600.
    timer->start(std::chrono::seconds(std::min(timeout, kMaxPollSeconds)));
    mWaiters.append(Waiter{connection, since, timer});
}

void Daemon::handleConfigPost(HttpConnection* connection, const Request& request) {
    QJsonParseError error;
    // Any body that is not a JSON object is refused and leaves the configuration untouched.
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        connection->reply(400, "the configuration must be a JSON object", kText);
        return;
    }
    // Replaces the whole document with the posted one; missing sections are not filled in.
    storeConfig(document.object());
    // With mPostNeedsRestart set, /rest/system/config/insync reports false until the next restart.
    mConfigInSync = !mPostNeedsRestart;
    connection->reply(200, "{}", kJson);
    // This ConfigSaved goes out even when mAnnounceConfigChanges is off, and after the reply.
    pushEvent(QStringLiteral("ConfigSaved"), mConfig);
}

void Daemon::handlePause(HttpConnection* connection, const Request& request, bool pause) {
    // An empty body pauses or resumes every configured remote device.
    QStringList devices = remoteDeviceIds();
    if (!request.body.trimmed().isEmpty()) {
        const QJsonValue id = request.json().object().value(QStringLiteral("deviceId"));
        if (!id.isString()) {
            connection->reply(400, "expected a JSON object with a deviceId", kText);
            return;
        }
        // This daemon's own ID stands for the whole daemon: every remote device.
        if (id.toString() != mMyID) {
            // Only configured remote devices can be named; any other ID gets 500 with the ID in
            // the message.
            if (!devices.contains(id.toString())) {
                connection->reply(500, "no such device: " + id.toString().toUtf8(), kText);
                return;
            }
            devices = QStringList{id.toString()};
        }
    }
    // The reply goes out first, so the ConfigSaved and DevicePaused or DeviceResumed events for
    // each device follow it.
    connection->reply(200, "{}", kJson);
    for (const QString& device : std::as_const(devices)) {
        setDevicePaused(device, pause);
    }
}

void Daemon::handleFolderQuery(HttpConnection* connection, const Request& request) {
    // The presence check comes next, so "folder=" with an empty value passes it and then fails
    // hasFolder with 404.
    const QString folder = request.queryValue(QStringLiteral("folder"));
    if (!request.hasQueryItem(QStringLiteral("folder"))) {
        connection->reply(400, "missing folder", kText);
        return;
    }
    if (!hasFolder(folder)) {
        connection->reply(404, "no such folder", kText);
        return;
    }
    if (request.path == u"/rest/db/status") {
        connection->reply(200, Json(folderStatusDocument(folder)), kJson);
        return;
    }
    // A missing, non-numeric, zero or negative "page" becomes 1, and "perpage" becomes 100.
    const qint64 page = request.queryValue(QStringLiteral("page")).toLongLong();
    const qint64 perPage = request.queryValue(QStringLiteral("perpage")).toLongLong();
    connection->reply(
        200, Json(neededFilesDocument(folder, page > 0 ? page : 1, perPage > 0 ? perPage : 100)),
        kJson);
}

// --- Documents ---

QJsonObject Daemon::statusDocument() const {
    // uptime counts seconds since mStartTime, which restart resets.
    const QDateTime now = QDateTime::currentDateTime();
    return QJsonObject{
        {QStringLiteral("alloc"), mFigures.alloc},
        {QStringLiteral("connectionServiceStatus"), QJsonObject{}},
        {QStringLiteral("cpuPercent"), mFigures.cpuPercent},
        {QStringLiteral("discoveryEnabled"), mFigures.discoveryEnabled},
        {QStringLiteral("discoveryErrors"), mFigures.discoveryErrors},
        {QStringLiteral("discoveryMethods"), mFigures.discoveryMethods},
        {QStringLiteral("goroutines"), mFigures.goroutines},
        {QStringLiteral("guiAddressOverridden"), false},
        {QStringLiteral("guiAddressUsed"), QStringLiteral("127.0.0.1:%1").arg(mPort)},
        {QStringLiteral("myID"), mMyID},
        {QStringLiteral("pathSeparator"), QStringLiteral("/")},
        {QStringLiteral("startTime"), TimeText(mStartTime)},
        {QStringLiteral("sys"), mFigures.sys},
        {QStringLiteral("tilde"), QDir::homePath()},
        {QStringLiteral("uptime"), mStartTime.secsTo(now)},
        {QStringLiteral("urVersionMax"), 3},
    };
}

// Lists configured remote devices and, after them, any other device with a connection entry; the
// own ID is never listed.
QJsonObject Daemon::connectionsDocument() const {
    const QString now = TimeText(QDateTime::currentDateTime());
    QStringList ids = remoteDeviceIds();
    for (auto it = mConnectionsByDevice.cbegin(); it != mConnectionsByDevice.cend(); ++it) {
        if (!ids.contains(it.key()) && it.key() != mMyID) {
            ids << it.key();
        }
    }
    QJsonObject connections;
    qint64 inTotal = 0;
    qint64 outTotal = 0;
    for (const QString& id : std::as_const(ids)) {
        // A configured device never connected gets a default entry, so it still appears with its
        // default values.
        const Connection connection = mConnectionsByDevice.value(id);
        // The totals add up the listed devices only.
        inTotal += connection.inBytesTotal;
        outTotal += connection.outBytesTotal;
        connections.insert(id, QJsonObject{
                                   {QStringLiteral("address"), connection.address},
                                   {QStringLiteral("at"), now},
                                   {QStringLiteral("clientVersion"), connection.clientVersion},
                                   {QStringLiteral("connected"), connection.connected},
                                   {QStringLiteral("inBytesTotal"), connection.inBytesTotal},
                                   {QStringLiteral("outBytesTotal"), connection.outBytesTotal},
                                   {QStringLiteral("paused"), connection.paused},
                                   {QStringLiteral("type"), connection.type},
                               });
    }
    return QJsonObject{
        {QStringLiteral("connections"), connections},
        {QStringLiteral("total"), QJsonObject{{QStringLiteral("at"), now},
                                              {QStringLiteral("inBytesTotal"), inTotal},
                                              {QStringLiteral("outBytesTotal"), outTotal}}},
    };
}

QJsonObject Daemon::discoveryDocument() const {
    QJsonObject document;
    const QString now = TimeText(QDateTime::currentDateTime());
    // One entry per device given to setDiscovered, each stamped with the current time.
    for (auto it = mDiscovered.cbegin(); it != mDiscovered.cend(); ++it) {
        document.insert(it.key(), QJsonObject{{QStringLiteral("addresses"), Strings(it.value())},
                                              {QStringLiteral("updated"), now}});
    }
    return document;
}

QJsonObject Daemon::errorDocument() const {
    QJsonArray errors;
    for (const QJsonObject& error : mErrors) {
        errors.append(error);
    }
    // The daemon reports "no errors" as null, not as an empty list.
    return QJsonObject{{QStringLiteral("errors"),
                        errors.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(errors)}};
}

// Covers configured folders only; one without recorded stats reports the start time for both
// timestamps and an empty file name.
QJsonObject Daemon::folderStatsDocument() const {
    QJsonObject document;
    for (const QJsonValue& value : mConfig.value(QStringLiteral("folders")).toArray()) {
        const QString id = value.toObject().value(QStringLiteral("id")).toString();
        const FolderStats stats = mFolderStats.value(id, FolderStats{mStartTime, {}, mStartTime});
        document.insert(id, QJsonObject{
                                {QStringLiteral("lastScan"), TimeText(stats.lastScan)},
                                {QStringLiteral("lastFile"),
                                 QJsonObject{{QStringLiteral("filename"), stats.lastFile},
                                             {QStringLiteral("at"), TimeText(stats.lastFileAt)}}},
                            });
    }
    return document;
}

// Totals come from folderStatus, so test-set statuses and derived defaults both count.
QJsonObject Daemon::reportDocument() const {
    const QJsonArray folders = mConfig.value(QStringLiteral("folders")).toArray();
    qint64 files = 0;
    qint64 bytes = 0;
    for (const QJsonValue& folder : folders) {
        const FolderStatus status = folderStatus(folder.toObject().value(u"id").toString());
        files += status.localFiles;
        bytes += status.localBytes;
    }
    return QJsonObject{
        {QStringLiteral("urVersion"), 3},
        {QStringLiteral("uniqueID"), mMyID.left(7)},
        {QStringLiteral("version"), QStringLiteral("v%1").arg(QLatin1String(kVersion))},
        {QStringLiteral("platform"), QStringLiteral("linux-amd64")},
        {QStringLiteral("numFolders"), folders.size()},
        {QStringLiteral("numDevices"), mConfig.value(QStringLiteral("devices")).toArray().size()},
        {QStringLiteral("totFiles"), files},
        {QStringLiteral("totMiB"), bytes / (1024 * 1024)},
        {QStringLiteral("memoryUsageMiB"), mFigures.alloc / (1024 * 1024)},
    };
}

// Fields without state of their own, such as deletes and pull errors, are always 0, and
// stateChanged is the start time.
QJsonObject Daemon::folderStatusDocument(const QString& folderId) const {
    const FolderStatus status = folderStatus(folderId);
    return QJsonObject{
        {QStringLiteral("globalBytes"), status.globalBytes},
        {QStringLiteral("globalDeleted"), 0},
        {QStringLiteral("globalDirectories"), status.globalDirectories},
        {QStringLiteral("globalFiles"), status.globalFiles},
        {QStringLiteral("inSyncBytes"), status.inSyncBytes},
        {QStringLiteral("inSyncFiles"), status.globalFiles - status.needFiles},
        {QStringLiteral("localBytes"), status.localBytes},
        {QStringLiteral("localDeleted"), 0},
        {QStringLiteral("localDirectories"), status.localDirectories},
        {QStringLiteral("localFiles"), status.localFiles},
        {QStringLiteral("needBytes"), status.needBytes},
        {QStringLiteral("needDeletes"), 0},
        {QStringLiteral("needDirectories"), 0},
        {QStringLiteral("needFiles"), status.needFiles},
        {QStringLiteral("pullErrors"), 0},
        {QStringLiteral("state"), status.state},
        {QStringLiteral("stateChanged"), TimeText(mStartTime)},
    };
}

// A folder without lists from setNeededFiles gets three empty groups.
QJsonObject Daemon::neededFilesDocument(const QString& folderId, qint64 page,
                                        qint64 perPage) const {
    const NeededFiles needed = mNeededFiles.value(folderId);
    const QString modified = TimeText(mStartTime);
    // One page of the three groups taken together, in the order progress, queued, rest.
    const qint64 first = (page - 1) * perPage;
    qint64 index = 0;
    // index runs on across all three calls, so the window [first, first + perPage) spans the
    // groups: with 2 progress, 3 queued and 5 rest, page 2 of 3 gives queued[1], queued[2] and
    // rest[0].
    auto group = [&](const QStringList& names) {
        QJsonArray entries;
        for (const QString& name : names) {
            if (index >= first && index < first + perPage) {
                // The size follows from the name's length: "a.txt" has 5 characters and gets 1024
                // * 6 = 6144.
                entries.append(QJsonObject{{QStringLiteral("name"), name},
                                           {QStringLiteral("size"), 1024 * (name.size() + 1)},
                                           {QStringLiteral("modified"), modified},
                                           {QStringLiteral("type"), 0}});
            }
            ++index;
        }
        return entries;
    };
    QJsonObject document;
    document.insert(QStringLiteral("progress"), group(needed.progress));
    document.insert(QStringLiteral("queued"), group(needed.queued));
    document.insert(QStringLiteral("rest"), group(needed.rest));
    // The page and per-page values are echoed after the defaults of handleFolderQuery are applied.
    document.insert(QStringLiteral("page"), page);
    document.insert(QStringLiteral("perpage"), perPage);
    return document;
}

}  // namespace StandIn
