/*
 * Keeps a local model of the daemon's configuration (folders, devices, gui, options, ignored IDs
 * and any top-level sections it does not know), read with GET and written back with POST. A
 * reading goes from ParseGetRequest through readDocument into a separate Model, and install swaps
 * that in only after the whole document was read. Each edit runs on the current model at once and
 * is also handed to mRequests->Keep; install replays every kept edit through ApplyKept on top of
 * each later reading. Only one request runs at a time: sendWaiting asks mRequests which request
 * comes next, and the page and error handlers report each outcome and then call sendWaiting again.
 */
#include "config/configuration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "config/configurationsync.h"
#include "config/dictchanges.h"
#include "config/jsonreaders.h"
#include "config/recordfields.h"
#include "config/recordids.h"
#include "core/app.h"
#include "core/appsingleton.h"
#include "core/errordictionary.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/secrets.h"
#include "core/texts.h"
#include "platform/volumes.h"

namespace Corvel {

namespace {

// The top-level sections this client reads. readDocument copies every other key into
// otherSections, and GetDict and GetJson write those sections back unchanged.
const QString kVersionKey = QStringLiteral("version");
const QString kFoldersKey = QStringLiteral("folders");
const QString kDevicesKey = QStringLiteral("devices");
const QString kGuiKey = QStringLiteral("gui");
const QString kOptionsKey = QStringLiteral("options");
const QString kIgnoredDevicesKey = QStringLiteral("ignoredDevices");
const QString kIgnoredFoldersKey = QStringLiteral("ignoredFolders");
// requestType holds one of these two while a request is out, so inFlight, Event_PageReceived and
// Event_Error can tell a post from a reading.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");

// The version the daemon's documents had when they did not say one.
constexpr qint64 kVersionWhenMissing = 22;

// These are plain functions rather than lambdas so that removeRecord can take them as function
// pointers.
const QString& folderIDOf(const std::shared_ptr<Folder>& folder) {
    return folder->id;
}

const QString& deviceIDOf(const std::shared_ptr<Device>& device) {
    return device->deviceID;
}

// A folder put into the model names in its shares the devices the model lists, each once, by
// their own IDs: a share with an unlisted device would name one the daemon may have removed, and
// one written in another letter case would be a share the daemon does not match with the device.
void shareWithListedDevices(Folder& folder, const DeviceList& devices) {
    // Each share is resolved through DeviceIndex::NamedBy. If two shares resolve to the same
    // device, only the first is kept, and shares whose device is not listed are dropped. The kept
    // shares keep their order.
    const DeviceIndex listed(devices);
    QSet<QString> named;
    QList<FolderDevice> shares;
    shares.reserve(folder.devices.size());
    for (const FolderDevice& share : std::as_const(folder.devices)) {
        const std::shared_ptr<Device> device = listed.NamedBy(share.deviceID);
        if (device && !named.contains(device->deviceID)) {
            named.insert(device->deviceID);
            shares.append(share);
            // The kept share takes the listed device's own ID spelling, and its other fields stay
            // as they were.
            shares.last().deviceID = device->deviceID;
        }
    }
    folder.devices = std::move(shares);
}

// Takes every share of the device off the folder: a hand-edited folder may hold two.
void unshare(Folder& folder, const SameDevice& named) {
    folder.devices.removeIf([&named](const FolderDevice& share) { return named(share.deviceID); });
}

// The first record with exactly the ID.
template <typename Records, typename IDOf>
auto findExactly(Records& records, IDOf idOf, const QString& id) {
    // Compares with ==, so only an ID spelled exactly the same matches. This differs from the
    // lookups that go through NamedRecord, DeviceIndex or FindByID.
    return std::find_if(records.begin(), records.end(),
                        [&](const auto& record) { return idOf(record) == id; });
}

// The warnings of a quit, once the application log takes nothing more.
void warnWhileClosing(const QString& message) {
    // There may be no application or no logging object at this point. In that case the warning is
    // dropped.
    if (App* app = corvelApp; app && app->logging) {
        app->logging->LogWhileClosing(LogLevels::Warning, message);
    }
}

// Drops the lookup entry of a record taken out of its list, unless the entry is already
// another record's (a later one with the same ID).
template <typename Record>
void unregister(QHash<QString, std::shared_ptr<Record>>& lookup, const QString& key,
                const std::shared_ptr<Record>& record) {
    // QHash::insert replaces the earlier value, so a document that lists ID "a" twice has the
    // second record in the lookup. Removing the first record must then leave that entry alone.
    if (lookup.value(key) == record) {
        lookup.remove(key);
    }
}

// Takes the first record with exactly the ID out of its list and lookup.
template <typename Record>
void removeRecord(QList<std::shared_ptr<Record>>& records,
                  QHash<QString, std::shared_ptr<Record>>& lookup,
                  const QString& (*idOf)(const std::shared_ptr<Record>&), const QString& id) {
    const auto found = findExactly(records, idOf, id);
    if (found == records.end()) {
        return;
    }
    // The copy keeps the record alive after erase, because idOf(record) is still read afterwards
    // to find the lookup key.
    const std::shared_ptr<Record> record = *found;
    records.erase(found);
    unregister(lookup, idOf(record), record);
}

// Works on both the device and the folder lists. It gives one dictionary per record, in list
// order.
QVariantList recordDicts(const auto& records) {
    QVariantList dicts;
    dicts.reserve(records.size());
    for (const auto& record : records) {
        dicts << record->GetDict();
    }
    return dicts;
}

}  // namespace

// A reading is built here and takes the place of the model only once all of it was read.
struct Configuration::Model {
    // Stays at kVersionWhenMissing when the document has no version key.
    qint64 version = kVersionWhenMissing;
    QList<std::shared_ptr<Folder>> folders;
    // For duplicate IDs the list keeps every record, but the lookup holds the last one inserted.
    QHash<QString, std::shared_ptr<Folder>> foldersLookup;
    // The configuration's drives and those of volumes met for the first time.
    QList<std::shared_ptr<Drive>> drives;
    QList<std::shared_ptr<Device>> devices;
    QHash<QString, std::shared_ptr<Device>> devicesLookup;
    // Set by AppendDevices, so that install can log the added partner once the model is in place.
    bool partnerAppended = false;
    std::shared_ptr<Gui> gui;
    std::shared_ptr<Options> options;
    QStringList ignoredDevices;
    QSet<QString> ignoredDevicesLookup;
    QStringList ignoredFolders;
    QSet<QString> ignoredFoldersLookup;
    // Top-level keys outside the known set, kept as QVariants. They seed DictFields and JsonFields
    // so a post carries them back.
    QVariantMap otherSections;
};

// Created once and on first use. It is registered as quit work when an application exists, and the
// destructor takes that registration back.
Configuration* Configuration::GetInstance() {
    return AppSingleton<Configuration>::Get([] {
        auto* config = new Configuration;
        if (App* app = corvelApp) {
            app->AddQuitWork(config);
        }
        return config;
    });
}

// PauseOver lets a request held back by mRequests' retry pause go out once the pause ends. The
// single-shot mInSyncRetry asks ConfigurationSync again, and registering as its observer is how
// Update receives its data.
Configuration::Configuration()
    : mRequests(new ConfigurationRequests(kInSyncRetryFirstDelayMs, kInSyncRetryMaxDelayMs, this)),
      mInSyncRetry(new QTimer(this)) {
    connect(mRequests, &ConfigurationRequests::PauseOver, this, [this] { sendWaiting(); });
    mInSyncRetry->setSingleShot(true);
    connect(mInSyncRetry, &QTimer::timeout, this,
            [] { ConfigurationSync::GetInstance()->RequestInsync(); });
    ConfigurationSync::GetInstance()->RegisterObserver(this);
    ignoredFilesList = GetIgnoredFilesList();
}

Configuration::~Configuration() {
    if (App* app = corvelApp) {
        app->RemoveQuitWork(this);
        // Cleared only when the application still points here, so a pointer to any other instance
        // is left in place.
        if (app->config == this) {
            app->config = nullptr;
        }
    }
}

void Configuration::SetInSyncRetryDelays(int firstMs, int longestMs) {
    mRequests->SetPauses(firstMs, longestMs);
}

// Gives 0 when no in-sync retry is pending.
int Configuration::inSyncRetryDelay() const {
    return mInSyncRetry->isActive() ? mInSyncRetry->interval() : 0;
}

int Configuration::requestRetryDelay() const {
    return mRequests->PauseLeft();
}

// --- Reading ---

bool Configuration::ParseGetRequest(qint64 status, const QByteArray& content) {
    Trace(QStringLiteral("Corvel.Configuration.ParseGetRequest"));
    // Only a 200 carries the configuration: the JSON of an error ({"error": ...}) would
    // read as a configuration without folders or devices, which the next post would
    // make the daemon's.
    if (status != 200) {
        LogWhenReady(
            QStringLiteral("corveld did not send its configuration: HTTP status %1").arg(status),
            LogLevels::Warning);
        return false;
    }
    // The current model is untouched until install. Any exception below therefore leaves the last
    // good reading in place.
    Model model;
    // A section the document lacks keeps what the last reading had.
    model.gui = gui;
    model.options = options;
    // Carried over so that folders on volumes met before find their drives among those already
    // known.
    model.drives = drives;
    try {
        try {
            // The return value is not used here. An error it throws goes to the debug log with its
            // number, and is then passed on to the outer handler, which logs it and returns false.
            DecodeReplyText(content);
        } catch (const RuntimeException& error) {
            WriteDebugLine(error.Message() + QStringLiteral(" Error: ") +
                           QString::number(error.ErrorNumber()));
            throw;
        }
        readDocument(content, model);
    } catch (const RuntimeException& error) {
        LogWhenReady(ExceptionDetails(kConfigurationDataInvalid(), error), LogLevels::Warning);
        return false;
    }
    install(std::move(model));
    return true;
}

void Configuration::readDocument(const QByteArray& content, Model& model) const {
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(Json::EscapeRawByteOrderMarks(content), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JSONException(parseError.errorString(), parseError.error);
    }
    if (!document.isObject()) {
        throw JSONException(QStringLiteral("The configuration is not a JSON object"));
    }
    const QJsonObject top = document.object();

    // Read in place: the records take what they need from the parsed document.
    const auto section = [&top](const QString& key, QString (*missingText)()) {
        const auto found = top.constFind(key);
        if (found == top.constEnd()) {
            WriteDebugLine(missingText());
            return QJsonValue(QJsonValue::Undefined);
        }
        return QJsonValue(*found);
    };

    // Only a present version key is read, so a document without one keeps 22.
    if (const auto found = top.constFind(kVersionKey); found != top.constEnd()) {
        model.version = Json::ReadInteger(found->toVariant(), kVersionKey);
    }
    AppendFolders(Json::ReadArray(section(kFoldersKey, &kNoFoldersLS), kFoldersKey), model);
    AppendDevices(Json::ReadArray(section(kDevicesKey, &kNoDevicesLS), kDevicesKey), model);
    if (const QJsonValue gui = section(kGuiKey, &kNoGuiLS); !gui.isUndefined()) {
        AppendGui(Json::ReadObject(gui, kGuiKey), model);
    }
    if (const QJsonValue options = section(kOptionsKey, &kNoOptionsLS); !options.isUndefined()) {
        AppendOptions(Json::ReadObject(options, kOptionsKey), model);
    }
    AppendIgnoredDevices(
        Json::ReadArray(section(kIgnoredDevicesKey, &kNoIgnoredDevicesLS), kIgnoredDevicesKey),
        model);
    AppendIgnoredFolders(
        Json::ReadArray(section(kIgnoredFoldersKey, &kNoIgnoredFoldersLS), kIgnoredFoldersKey),
        model);

    // A newer daemon's document holds sections this client does not know; posting the
    // document without them would reset those settings.
    static const QSet<QString> known{kVersionKey, kFoldersKey,        kDevicesKey,       kGuiKey,
                                     kOptionsKey, kIgnoredDevicesKey, kIgnoredFoldersKey};
    for (auto it = top.constBegin(); it != top.constEnd(); ++it) {
        if (!known.contains(it.key())) {
            model.otherSections.insert(it.key(), it.value().toVariant());
        }
    }
}

void Configuration::AppendFolders(const QJsonArray& array, Model& model) const {
    // Uses two passes. The first builds the list, the lookup and all paths. The second sets the
    // drives only after LookAhead has seen every path at once, and skips folders with an empty
    // path.
    model.folders.reserve(array.size());
    QStringList paths;
    paths.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto folder = std::make_shared<Folder>(Json::ReadObject(element, kFoldersKey));
        model.foldersLookup.insert(folder->id, folder);
        paths.append(folder->path);
        model.folders.append(std::move(folder));
    }
    // The drives in the order of the folders; the paths are looked at all together.
    Platform::MountPointFinder mountPoints;
    mountPoints.LookAhead(paths);
    for (const std::shared_ptr<Folder>& folder : std::as_const(model.folders)) {
        if (!folder->path.isEmpty()) {
            folder->SetDrive(folder->path, model.drives, mountPoints);
        }
    }
}

void Configuration::AppendDevices(const QJsonArray& array, Model& model) const {
    // The extra slot leaves room for a partner device appended below.
    model.devices.reserve(array.size() + 1);
    for (const QJsonValue& element : array) {
        auto device = std::make_shared<Device>(Json::ReadObject(element, kDevicesKey));
        model.devicesLookup.insert(device->deviceID, device);
        model.devices.append(std::move(device));
    }
    // A daemon that knows only itself gets the partner device with the next post.
    const App* app = corvelApp;
    // For example, a document listing only the daemon's own device, with an app that has an
    // initialDevice, gets a second entry. That entry is the app's own shared_ptr, and the next
    // post sends it to the daemon.
    if (model.devices.size() == 1 && app && app->initialDevice) {
        model.devices.append(app->initialDevice);
        model.partnerAppended = true;
    }
}

void Configuration::AppendGui(const QJsonObject& section, Model& model) {
    // The section replaces the whole object carried over from the previous reading.
    model.gui = std::make_shared<Gui>(section);
}

void Configuration::AppendOptions(const QJsonObject& section, Model& model) {
    model.options = std::make_shared<Options>(section);
}

// A repeated ID appears twice in the list but only once in the set.
void Configuration::AppendIgnoredDevices(const QJsonArray& array, Model& model) {
    for (const QJsonValue& element : array) {
        const QString id = Json::ReadText(element.toVariant(), kIgnoredDevicesKey);
        model.ignoredDevices.append(id);
        model.ignoredDevicesLookup.insert(id);
    }
}

void Configuration::AppendIgnoredFolders(const QJsonArray& array, Model& model) {
    for (const QJsonValue& element : array) {
        const QString id = Json::ReadText(element.toVariant(), kIgnoredFoldersKey);
        model.ignoredFolders.append(id);
        model.ignoredFoldersLookup.insert(id);
    }
}

void Configuration::install(Model&& model) {
    // Every field is moved in together, so the model never mixes two readings.
    version = model.version;
    folders = std::move(model.folders);
    foldersLookupDict = std::move(model.foldersLookup);
    drives = std::move(model.drives);
    devices = std::move(model.devices);
    devicesLookupDict = std::move(model.devicesLookup);
    gui = std::move(model.gui);
    options = std::move(model.options);
    ignoredDevices = std::move(model.ignoredDevices);
    ignoredDevicesLookupDict = std::move(model.ignoredDevicesLookup);
    ignoredFolders = std::move(model.ignoredFolders);
    ignoredFoldersLookupDict = std::move(model.ignoredFoldersLookup);
    mOtherSections = std::move(model.otherSections);
    // Before the kept edits, which resolve what they name on the first reading, and before the
    // notification, so that an observer may post from its Update.
    mconfigLoaded = true;
    // What the daemon has not taken yet shows on top of what it holds.
    mRequests->ApplyKept(*this);
    mRequests->ModelRead();
    if (model.partnerAppended) {
        const Device& partner = *devices.constLast();
        LogWhenReady(
            QStringLiteral("The partner device %1 (%2) is added to corveld's configuration")
                .arg(partner.name, partner.deviceID),
            LogLevels::Notice);
    }
    // Observers get the model with the kept edits already applied.
    NotifyObservers(GetDict());
}

QVariantMap Configuration::GetDict() const {
    // GetDict and GetJson both go through putFields. They differ only in the kind of field writer,
    // and both start from the unknown sections.
    DictFields fields(mOtherSections);
    putFields(fields);
    return fields.Take();
}

QByteArray Configuration::GetJson() const {
    JsonText text;
    JsonFields fields(text, mOtherSections);
    putFields(fields);
    fields.Finish();
    return text.Take();
}

template <class Fields>
void Configuration::putFields(Fields& fields) const {
    // In key order, which writes the JSON straight through.
    fields.Objects(kDevicesKey, devices);
    fields.Objects(kFoldersKey, folders);
    // Gui and options stay null until some reading supplied them, and a null section is left out
    // of the output.
    if (gui) {
        fields.Object(kGuiKey, *gui);
    }
    fields.TextList(kIgnoredDevicesKey, ignoredDevices);
    fields.TextList(kIgnoredFoldersKey, ignoredFolders);
    if (options) {
        fields.Object(kOptionsKey, *options);
    }
    fields.Integer(kVersionKey, version);
}

QVariantList Configuration::GetIgnoredDevicesArray() const {
    return Json::ToArray(ignoredDevices);
}

QVariantList Configuration::GetIgnoredFoldersArray() const {
    return Json::ToArray(ignoredFolders);
}

// --- Observers ---

void Configuration::NotifyObservers(const QVariantMap& data) {
    NotifyUnlessClosing(data);
}

// Does nothing before the first reading, so observers never see the empty model.
void Configuration::ForceNotifyObservers() {
    if (!mconfigLoaded) {
        return;
    }
    NotifyObservers(GetDict());
}

void Configuration::Update(const QVariantMap& data) {
    Trace(QStringLiteral("Corvel.Configuration.Update"));
    // Reacts only to ConfigurationSync data carrying an "error" key, and never while closing. The
    // first retry waits BackOff(0) because the count grows after the timer starts. A successful
    // post resets both the count and the timer.
    if (!data.contains(QStringLiteral("error")) || App::isClosing()) {
        return;
    }
    mInSyncRetry->start(mRequests->BackOff(mInSyncCount));
    ++mInSyncCount;
}

// --- Requests ---

QString Configuration::GetUrl() {
    // Built on first use and cached for every later request.
    if (mUrl.isEmpty()) {
        mUrl = DaemonUrl(QStringLiteral("/rest/system/config"));
    }
    return mUrl;
}

void Configuration::RequestConfiguration() {
    Trace(QStringLiteral("Corvel.Configuration.RequestConfiguration state = ") +
          QString::number(static_cast<qint64>(state())));
    // While a request is out, this ask is not recorded at all. PostConfiguration, by contrast,
    // records its ask through AskPost and leaves the sending to sendWaiting.
    if (state() == States::Busy) {
        return;
    }
    mRequests->AskReading();
    sendWaiting();
}

void Configuration::PostConfiguration() {
    // Before the first reading there is nothing to post but an edit, which goes on that
    // reading: the empty model must never overwrite the daemon's configuration.
    if (!mconfigLoaded && !mRequests->HoldsEdits()) {
        return;
    }
    mRequests->AskPost();
    // The forEdit flag only reaches mRequests->Next, which decides what it changes.
    sendWaiting(/*forEdit=*/true);
}

void Configuration::HandleConfigSaved() {
    Trace(QStringLiteral("Corvel.Configuration.HandleConfigSaved"));
    const Request request = inFlight();
    // Before the first reading, an announcement with nothing in flight is ignored. Otherwise
    // mRequests learns the kind of request that was out when it came.
    if (!mconfigLoaded && request == Request::None) {
        return;
    }
    mRequests->Announced(request);
    sendWaiting();
}

Configuration::Request Configuration::inFlight() const {
    if (state() != States::Busy) {
        return Request::None;
    }
    // Any busy state whose type is not POST counts as a reading.
    return requestType == kPost ? Request::Post : Request::Reading;
}

void Configuration::sendWaiting(bool forEdit) {
    // Only one request at a time. The handlers call this again once the current one has ended.
    if (state() == States::Busy) {
        return;
    }
    switch (mRequests->Next(forEdit)) {
        case Request::Reading:
            sendReading();
            break;
        case Request::Post:
            sendPost();
            break;
        case Request::None:
            break;
    }
}

void Configuration::sendReading() {
    // Recorded before sending. requestType is set only when Send succeeds, so a failed Send leaves
    // nothing marked as in flight.
    mRequests->Sent(Request::Reading);
    SetDaemonHeaders(DaemonHeaders::KeyAndJson);
    if (Send(kGet, GetUrl())) {
        requestType = kGet;
    }
}

void Configuration::sendPost() {
    mRequests->Sent(Request::Post);
    SetDaemonHeaders(DaemonHeaders::KeyAndJson);
    // The body is the whole current model, including kept edits and unknown sections.
    SetRequestContent(GetJson(), QStringLiteral("application/json"));
    if (Send(kPost, GetUrl())) {
        requestType = kPost;
    }
}

void Configuration::Event_PageReceived(const QString&, qint64 status, const QByteArray& content) {
    Trace(QStringLiteral("Corvel.Configuration.PageReceived"));
    // Taken before the handling, which may already send the next request.
    const QString type = std::exchange(requestType, {});
    // A page with no recorded type updates neither kind of request, but still moves on to the next
    // one and to the quit work.
    if (type == kGet) {
        mRequests->ReadingAnswered(ParseGetRequest(status, content));
    } else if (type == kPost) {
        mRequests->Answered();
        ParsePostRequest(status, content);
    }
    sendWaiting();
    if (App* app = corvelApp) {
        app->QuitWorkAnswered();
    }
}

void Configuration::ParsePostRequest(qint64 status, const QByteArray&) {
    Trace(QStringLiteral("Corvel.Configuration.ParsePostRequest"));
    // mRequests learns the outcome before anything else here.
    mRequests->PostAnswered(status == 200);
    if (status == 200) {
        // A taken post ends the in-sync retries and asks ConfigurationSync for a fresh in-sync
        // check.
        mInSyncCount = 0;
        mInSyncRetry->stop();
        ConfigurationSync::GetInstance()->RequestInsync();
        return;
    }
    const QString refused =
        QStringLiteral("corveld did not take the configuration: HTTP status %1").arg(status);
    // While closing, the ordinary log may take nothing more, so the refusal goes through
    // warnWhileClosing.
    if (App::isClosing()) {
        warnWhileClosing(refused + QStringLiteral("; corvel quits without the change it refused"));
    } else {
        LogWhenReady(refused, LogLevels::Warning);
    }
    sendWaiting();
}

void Configuration::Event_Error(const RuntimeException& error) {
    Trace(QStringLiteral("Corvel.Configuration.Error"));
    // An error with no recorded request is reported as a failed reading.
    mRequests->Failed(std::exchange(requestType, {}) == kPost ? Request::Post : Request::Reading);
    // After the retry is set up: an observer that asks for a request from its Update gets
    // it after the pause too.
    NotifyObservers(ParseRuntimeException(error, this));
    sendWaiting();
    if (App* app = corvelApp) {
        app->QuitWorkAnswered();
    }
}

void Configuration::SendBeforeQuit() {
    // Ends any retry pause so that a waiting post goes out before the quit.
    mRequests->EndPause();
    sendWaiting();
}

bool Configuration::AwaitsAnswer() const {
    // True while a post waits in mRequests or is on its way.
    return mRequests->PostPending() || inFlight() == Request::Post;
}

void Configuration::QuitGraceEnded() {
    warnWhileClosing(
        QStringLiteral("corvel quits before corveld took the latest change of its "
                       "configuration: corveld may not hold it"));
}

// --- Lookups ---

bool Configuration::HasFolderWithID(const QString& folderID) const {
    // The lookups below use exact QHash keys. For duplicate IDs they see the last record read or
    // inserted.
    return foldersLookupDict.contains(folderID);
}

std::shared_ptr<Folder> Configuration::GetFolderByID(const QString& folderID) const {
    return foldersLookupDict.value(folderID);
}

bool Configuration::HasDeviceWithID(const QString& deviceID) const {
    return devicesLookupDict.contains(deviceID);
}

std::shared_ptr<Device> Configuration::GetDeviceByID(const QString& deviceID) const {
    return devicesLookupDict.value(deviceID);
}

// Same result as GetDeviceByID.
std::shared_ptr<Device> Configuration::FindDevice(const QString& deviceID) const {
    return GetDeviceByID(deviceID);
}

// Gives an empty string for an unknown ID.
QString Configuration::GetDeviceNameForID(const QString& deviceID) const {
    const std::shared_ptr<Device> device = devicesLookupDict.value(deviceID);
    return device ? device->name : QString();
}

bool Configuration::DeviceIsIgnored(const QString& deviceID) const {
    return ignoredDevicesLookupDict.contains(deviceID);
}

bool Configuration::FolderIsIgnored(const QString& folderID) const {
    return ignoredFoldersLookupDict.contains(folderID);
}

QVariantList Configuration::GetDevicesDict() const {
    return recordDicts(devices);
}

QVariantList Configuration::GetFoldersDict() const {
    return recordDicts(folders);
}

QString Configuration::GetFoldersText() const {
    QString text;
    for (const std::shared_ptr<Folder>& folder : folders) {
        // Each folder's text is followed by CR(), including the last one.
        text += folder->GetText() + CR();
    }
    return text;
}

bool Configuration::OtherFoldersUseThisPath(const QString& folderID, const QString& path) const {
    const auto named = FindByID(folders.cbegin(), folders.cend(), folderID, folderIDOf);
    // The folder itself is excluded by pointer. If folderID names no folder, every folder's path
    // is compared.
    const Folder* itself = named != folders.cend() ? named->get() : nullptr;
    return std::any_of(folders.cbegin(), folders.cend(), [&](const std::shared_ptr<Folder>& f) {
        return f.get() != itself && Platform::SamePath(f->path, path);
    });
}

bool Configuration::HasFolderWithLabelContaining(const QString& text) const {
    return std::any_of(folders.cbegin(), folders.cend(), [&](const std::shared_ptr<Folder>& f) {
        return Extensions::Contains(f->label, text);
    });
}

// --- Editing ---

std::shared_ptr<Folder> Configuration::folderNamed(const NamedRecord& folder) const {
    // NamedRecord::In turns the name into an ID using this finder and whether the model has been
    // read. The exact lookup then picks the record, and the result is null when nothing resolves.
    const auto find = [this](const QString& id) -> std::optional<QString> {
        const auto found = FindByID(folders.cbegin(), folders.cend(), id, folderIDOf);
        return found != folders.cend() ? std::optional<QString>((*found)->id) : std::nullopt;
    };
    const std::optional<QString> id = folder.In(find, mconfigLoaded);
    if (!id) {
        return nullptr;
    }
    const auto found = findExactly(folders, folderIDOf, *id);
    return found != folders.cend() ? *found : nullptr;
}

std::optional<QString> Configuration::deviceNamed(const NamedRecord& device) const {
    // Builds a DeviceIndex on each call. The overload below lets EditFolder build one index and
    // reuse it for many lookups.
    return deviceNamed(device, DeviceIndex(devices));
}

std::optional<QString> Configuration::deviceNamed(const NamedRecord& device,
                                                  const DeviceIndex& listed) const {
    const auto find = [&listed](const QString& id) -> std::optional<QString> {
        const std::shared_ptr<Device> found = listed.NamedBy(id);
        return found ? std::optional<QString>(found->deviceID) : std::nullopt;
    };
    return device.In(find, mconfigLoaded);
}

void Configuration::apply(Edit edit) {
    // Runs the edit on the current model first, then keeps it so install replays it on each later
    // reading.
    edit(*this);
    mRequests->Keep(std::move(edit));
}

void Configuration::commit() {
    ForceNotifyObservers();
    PostConfiguration();
}

void Configuration::insertFolder(std::shared_ptr<Folder> folder) {
    // List and lookup are changed together, so they stay in step.
    foldersLookupDict.insert(folder->id, folder);
    folders.append(std::move(folder));
}

// A null folder throws. The kept edit holds a const copy taken before the shares are filtered, so
// each reading filters them again against its own device list. That is why Keep is called here
// without apply.
void Configuration::addFolder(std::shared_ptr<Folder> folder, bool post) {
    if (!folder) {
        throw NilObjectException(QStringLiteral("No folder to add"));
    }
    folder->SetIconStandard();
    folder->writeIgnoredFilesList();
    // A reading that holds the folder already keeps what the daemon made of it. The shares
    // are those the window offered, made again on each reading: the daemon may have removed
    // a device meanwhile.
    mRequests->Keep([added = std::make_shared<const Folder>(*folder)](Configuration& config) {
        if (!config.foldersLookupDict.contains(added->id)) {
            auto copy = std::make_shared<Folder>(*added);
            shareWithListedDevices(*copy, config.devices);
            config.insertFolder(std::move(copy));
        }
    });
    shareWithListedDevices(*folder, devices);
    insertFolder(std::move(folder));
    ForceNotifyObservers();
    // The Silent variants still notify observers but do not post.
    if (post) {
        PostConfiguration();
    }
}

void Configuration::AddNewFolder(const QVariantMap& folderDict) {
    addFolder(std::make_shared<Folder>(folderDict), /*post=*/true);
}

void Configuration::AddNewFolder(const std::shared_ptr<Folder>& folder) {
    addFolder(folder, /*post=*/true);
}

void Configuration::AddNewFolderSilent(const std::shared_ptr<Folder>& folder) {
    addFolder(folder, /*post=*/false);
}

void Configuration::AddNewFolderSilent(const QVariantMap& folderDict) {
    addFolder(std::make_shared<Folder>(folderDict), /*post=*/false);
}

// Works on whichever model it is given, both now and in each replay. The replacement takes the old
// record's place in the list, and the lookup is re-keyed by the replacement's ID. A later
// duplicate's lookup entry is left alone.
std::shared_ptr<Folder> Configuration::putInPlace(Configuration& config, const NamedRecord& named,
                                                  const FolderMaker& make) {
    const std::shared_ptr<Folder> folder = config.folderNamed(named);
    if (!folder) {
        return nullptr;
    }
    std::shared_ptr<Folder> replacement = make(config, *folder);
    // The disk status and the free-space check need the drive of the folder's volume.
    if (!replacement->path.isEmpty()) {
        replacement->SetDrive(replacement->path);
    }
    unregister(config.foldersLookupDict, folder->id, folder);
    config.foldersLookupDict.insert(replacement->id, replacement);
    // indexOf compares the shared_ptrs, so it finds this exact record even when IDs repeat.
    config.folders.replace(config.folders.indexOf(folder), replacement);
    return replacement;
}

void Configuration::changeFolder(const QString& folderID, FolderMaker make) {
    const NamedRecord named(folderID);
    const std::shared_ptr<Folder> changed = putInPlace(*this, named, make);
    if (!changed) {
        return;
    }
    // Kept only when the folder was found now. Each replay runs make on that reading's version of
    // the folder.
    mRequests->Keep([named, make](Configuration& config) { putInPlace(config, named, make); });
    // Done once for this change, not on each replay.
    changed->SetIconStandard();
    changed->writeIgnoredFilesList();
}

void Configuration::ReplaceFolder(const QVariantMap& folderDict) {
    const std::shared_ptr<const Folder> replacement = Folder::MakeFolderFromDictionary(folderDict);
    changeFolder(replacement->id, [replacement](Configuration& config, const Folder&) {
        // The whole folder is replaced. Only its shares are refiltered against the devices of the
        // model in hand.
        auto folder = std::make_shared<Folder>(*replacement);
        shareWithListedDevices(*folder, config.devices);
        return folder;
    });
}

void Configuration::EditFolder(const QString& folderID, const FolderChanges& changes) {
    const auto named = [](const QStringList& deviceIDs, NamedRecord::Unlisted unlisted) {
        QList<NamedRecord> devices;
        devices.reserve(deviceIDs.size());
        for (const QString& deviceID : deviceIDs) {
            devices.append(NamedRecord(deviceID, unlisted));
        }
        return devices;
    };
    // A device to share with that the model does not list waits for a reading that lists it,
    // as AddDeviceToFolders' does.
    const QList<NamedRecord> shared = named(changes.sharedWith, NamedRecord::Unlisted::Awaited);
    const QList<NamedRecord> unshared =
        named(changes.unsharedFrom, NamedRecord::Unlisted::NamesNothing);
    // Only the changed values go onto the folder's dictionary, so every other field comes from the
    // model the edit is applied to.
    changeFolder(folderID, [values = changes.values, shared, unshared](Configuration& config,
                                                                       const Folder& folder) {
        QVariantMap dict = folder.GetDict();
        ApplyDictChanges(dict, values);
        std::shared_ptr<Folder> edited = Folder::MakeFolderFromDictionary(dict);
        if (shared.isEmpty() && unshared.isEmpty()) {
            return edited;
        }
        // A window may change the shares of every device at once: each share and each
        // device is looked up, never searched for.
        const DeviceIndex listed(config.devices);
        QSet<QString> dropped;
        for (const NamedRecord& device : unshared) {
            if (const std::optional<QString> id = config.deviceNamed(device, listed)) {
                dropped.insert(listed.Key(*id));
            }
        }
        QSet<QString> held;
        // Gathers the key of every existing share while dropping those to unshare.
        edited->devices.removeIf([&](const FolderDevice& share) {
            const QString key = listed.Key(share.deviceID);
            held.insert(key);
            return dropped.contains(key);
        });
        // held now names the devices that stay shared.
        held.subtract(dropped);
        // A device in both lists ends up shared, because unsharing happens first and the share is
        // added back here.
        for (const NamedRecord& device : shared) {
            const std::optional<QString> id = config.deviceNamed(device, listed);
            if (id && !held.contains(*id)) {
                // New shares carry an empty second field.
                edited->devices.append(FolderDevice(*id, QString()));
                held.insert(*id);
            }
        }
        return edited;
    });
}

void Configuration::DeleteFolder(const QString& folderID) {
    QString keptPath;
    bool pathKept = false;
    const NamedRecord named(folderID);
    if (const std::shared_ptr<Folder> folder = folderNamed(named)) {
        // When another folder keeps the path, its icon and ignore list stay and its marker file is
        // put back later. Otherwise both are removed now.
        if (OtherFoldersUseThisPath(folder->id, folder->path)) {
            keptPath = folder->path;
            pathKept = true;
        } else {
            folder->RemoveCustomIcon();
            folder->removeIgnoredFilesList();
        }
        // Resolved again on every replay, so a later reading that still holds the folder loses it
        // too.
        apply([named](Configuration& config) {
            if (const std::shared_ptr<Folder> held = config.folderNamed(named)) {
                removeRecord(config.folders, config.foldersLookupDict, folderIDOf, held->id);
            }
        });
    }
    // Runs even when no folder was found.
    commit();
    if (pathKept) {
        // The daemon takes a folder's marker file away when it drops the folder, also when
        // another folder keeps the path; the marker is put back once the daemon is done with that.
        QTimer::singleShot(mMarkerFileDelayMs, this,
                           [keptPath] { Folder::createCvFolderFile(keptPath); });
    }
}

void Configuration::SetFolderPause(const QString& folderID, bool paused) {
    // Only an exact ID counts. The change is posted without notifying observers first.
    if (!foldersLookupDict.contains(folderID)) {
        return;
    }
    apply([folderID, paused](Configuration& config) {
        if (const std::shared_ptr<Folder> folder = config.foldersLookupDict.value(folderID)) {
            folder->paused = paused;
        }
    });
    PostConfiguration();
}

void Configuration::addDevice(const QString& deviceID, const QString& name,
                              const QStringList& folderIDs, bool post) {
    const auto add = [deviceID, name](Configuration& config) {
        auto device = std::make_shared<Device>(deviceID, name);
        config.devicesLookupDict.insert(deviceID, device);
        config.devices.append(std::move(device));
    };
    // Applied after add, so the new device is listed when the share resolves it.
    const Edit share = sharing(folderIDs, deviceID, QString());
    add(*this);
    share(*this);
    // A reading that holds the device already keeps what the daemon made of it.
    mRequests->Keep([deviceID, add, share](Configuration& config) {
        if (!config.devicesLookupDict.contains(deviceID)) {
            add(config);
        }
        share(config);
    });
    ForceNotifyObservers();
    if (post) {
        PostConfiguration();
    }
}

void Configuration::AddNewDevice(const QString& deviceID, const QString& name,
                                 const QStringList& folderIDs) {
    addDevice(deviceID, name, folderIDs, /*post=*/true);
}

void Configuration::AddNewDeviceSilent(const QString& deviceID, const QString& name,
                                       const QStringList& folderIDs) {
    addDevice(deviceID, name, folderIDs, /*post=*/false);
}

void Configuration::DeleteDevice(const QString& deviceID) {
    // Every share of the device is removed from every folder before the device record goes, so no
    // folder names a device that is no longer listed.
    apply([device = NamedRecord(deviceID)](Configuration& config) {
        const std::optional<QString> id = config.deviceNamed(device);
        if (!id) {
            return;
        }
        const SameDevice named(config.devices, *id);
        for (const std::shared_ptr<Folder>& folder : std::as_const(config.folders)) {
            unshare(*folder, named);
        }
        removeRecord(config.devices, config.devicesLookupDict, deviceIDOf, *id);
    });
    commit();
}

Configuration::Edit Configuration::sharing(const QStringList& folderIDs, const QString& deviceID,
                                           const QString& introducedBy) {
    // The device may be one the daemon has and the model has not read yet (an invite of a
    // device another client added): the share waits for a reading that lists it.
    return [folderIDs, named = NamedRecord(deviceID, NamedRecord::Unlisted::Awaited),
            introducedBy](Configuration& config) {
        const std::optional<QString> id = config.deviceNamed(named);
        if (!id) {
            return;
        }
        for (const QString& folderID : folderIDs) {
            if (const std::shared_ptr<Folder> folder = config.foldersLookupDict.value(folderID)) {
                folder->AddDevice(*id, introducedBy, config.devices);
            }
        }
    };
}

void Configuration::AddDeviceToFolders(const QStringList& folderIDs, const QString& deviceID,
                                       const QString& introducedBy) {
    // Applies and keeps the change, but neither notifies nor posts.
    apply(sharing(folderIDs, deviceID, introducedBy));
}

void Configuration::RemoveDeviceFromFolders(const QStringList& folderIDs, const QString& deviceID) {
    apply([folderIDs, device = NamedRecord(deviceID)](Configuration& config) {
        const std::optional<QString> id = config.deviceNamed(device);
        if (!id) {
            return;
        }
        const SameDevice named(config.devices, *id);
        for (const QString& folderID : folderIDs) {
            if (const std::shared_ptr<Folder> folder = config.foldersLookupDict.value(folderID)) {
                unshare(*folder, named);
            }
        }
    });
}

void Configuration::UpdateDeviceID(const QString& oldDeviceID, const QString& newDeviceID) {
    apply([named = NamedRecord(oldDeviceID), newDeviceID](Configuration& config) {
        const std::optional<QString> oldID = config.deviceNamed(named);
        if (!oldID) {
            return;
        }
        // Shares left on the old ID would name a device the daemon no longer has.
        const SameDevice renamed(config.devices, *oldID);
        for (const std::shared_ptr<Folder>& folder : std::as_const(config.folders)) {
            for (FolderDevice& share : folder->devices) {
                if (renamed(share.deviceID)) {
                    share.deviceID = newDeviceID;
                }
            }
        }
        const auto device = findExactly(config.devices, deviceIDOf, *oldID);
        if (device == config.devices.end()) {
            return;
        }
        unregister(config.devicesLookupDict, *oldID, *device);
        (*device)->deviceID = newDeviceID;
        config.devicesLookupDict.insert(newDeviceID, *device);
    });
}

void Configuration::UpdateDeviceName(const QString& deviceID, const QString& name) {
    // The name lives in mKeptDeviceNames for as long as this edit holds the returned pointer.
    // KeptDeviceName can report it during that time.
    apply([named = NamedRecord(deviceID),
           kept = mKeptDeviceNames.Add({deviceID, name})](Configuration& config) {
        const std::optional<QString> id = config.deviceNamed(named);
        if (!id) {
            return;
        }
        if (const auto device = findExactly(config.devices, deviceIDOf, *id);
            device != config.devices.end()) {
            (*device)->name = kept->name;
        }
    });
}

void Configuration::SetDeviceNameForID(const QString& deviceID, const QString& name) {
    apply([deviceID, name](Configuration& config) {
        if (const std::shared_ptr<Device> device = config.devicesLookupDict.value(deviceID)) {
            device->name = name;
        }
    });
}

void Configuration::ignore(const QString& id, IDList list, IDLookup lookup) {
    // An ID already ignored adds no edit and no post. The replay checks again, because a reading
    // may already hold the ID.
    if ((this->*lookup).contains(id)) {
        return;
    }
    apply([id, list, lookup](Configuration& config) {
        if (!(config.*lookup).contains(id)) {
            (config.*lookup).insert(id);
            (config.*list).append(id);
        }
    });
    commit();
}

void Configuration::unignore(const QString& id, IDList list, IDLookup lookup) {
    if (!(this->*lookup).contains(id)) {
        return;
    }
    // Unlike ignore, this leaves notifying and posting to the caller.
    apply([id, list, lookup](Configuration& config) {
        if (!(config.*lookup).remove(id)) {
            return;
        }
        QStringList& ids = config.*list;
        const auto found = FindByID(ids.begin(), ids.end(), id,
                                    [](const QString& held) -> const QString& { return held; });
        if (found != ids.end()) {
            ids.erase(found);
        }
    });
}

void Configuration::IgnoreDevice(const QString& deviceID) {
    ignore(deviceID, &Configuration::ignoredDevices, &Configuration::ignoredDevicesLookupDict);
}

void Configuration::IgnoreFolder(const QString& folderID) {
    ignore(folderID, &Configuration::ignoredFolders, &Configuration::ignoredFoldersLookupDict);
}

void Configuration::AddIgnoredDevices(const QStringList& deviceIDs) {
    for (const QString& deviceID : deviceIDs) {
        IgnoreDevice(deviceID);
    }
}

void Configuration::AddIgnoredFolders(const QStringList& folderIDs) {
    for (const QString& folderID : folderIDs) {
        IgnoreFolder(folderID);
    }
}

void Configuration::UnIgnoreDevice(const QString& deviceID) {
    unignore(deviceID, &Configuration::ignoredDevices, &Configuration::ignoredDevicesLookupDict);
}

void Configuration::UnIgnoreFolder(const QString& folderID) {
    unignore(folderID, &Configuration::ignoredFolders, &Configuration::ignoredFoldersLookupDict);
}

template <class Value>
std::shared_ptr<const Value> Configuration::KeptValues<Value>::Add(Value value) {
    // Values whose only owner has gone are pruned first. The caller gets the sole strong pointer,
    // and the list keeps just a weak one.
    mValues.removeIf([](const std::weak_ptr<const Value>& held) { return held.expired(); });
    auto held = std::make_shared<const Value>(std::move(value));
    mValues.append(held);
    return held;
}

template <class Value>
template <class Visit>
void Configuration::KeptValues<Value>::ForEach(Visit visit) const {
    // Visits live values in the order they were added.
    for (const std::weak_ptr<const Value>& held : mValues) {
        if (const std::shared_ptr<const Value> value = held.lock()) {
            visit(*value);
        }
    }
}

template <class Section>
void Configuration::editSection(std::shared_ptr<Section> Configuration::*section,
                                KeptValues<std::function<void(Section&)>>& kept,
                                std::function<void(Section&)> change) {
    // Kept also while the model has no such section (before the first reading): it changes
    // the section the daemon's document brings.
    apply([section, change = kept.Add(std::move(change))](Configuration& config) {
        // A null section, as before any reading, is left unchanged.
        if (const std::shared_ptr<Section>& held = config.*section) {
            (*change)(*held);
        }
    });
}

void Configuration::EditOptions(std::function<void(Options&)> change) {
    editSection(&Configuration::options, mKeptOptionsChanges, std::move(change));
}

void Configuration::EditGui(std::function<void(Gui&)> change) {
    editSection(&Configuration::gui, mKeptGuiChanges, std::move(change));
}

// Replays every live change in the order the changes were made.
void Configuration::ApplyKeptChanges(Options& options) const {
    mKeptOptionsChanges.ForEach([&options](const auto& change) { change(options); });
}

void Configuration::ApplyKeptChanges(Gui& gui) const {
    mKeptGuiChanges.ForEach([&gui](const auto& change) { change(gui); });
}

std::optional<QString> Configuration::KeptDeviceName(const QString& deviceID) const {
    std::optional<QString> name;
    // The last match wins, so a device renamed twice reports its latest name.
    mKeptDeviceNames.ForEach([&](const DeviceName& kept) {
        if (SameID(kept.deviceID, deviceID)) {
            name = kept.name;
        }
    });
    return name;
}

void Configuration::AddcvignoreToAllFolders() {
    for (const std::shared_ptr<Folder>& folder : std::as_const(folders)) {
        folder->writeIgnoredFilesList();
    }
}

void Configuration::RemovecvignoreFromAllFolders() {
    for (const std::shared_ptr<Folder>& folder : std::as_const(folders)) {
        folder->removeIgnoredFilesList();
    }
}

// --- Questions before a removal ---

bool AskUserRemoveDevice(const QString& deviceID) {
    // Deletes only on confirmation, and returns whether the user confirmed.
    const bool confirmed =
        corvelApp->ShowQuestion(kDeleteDeviceWarningText(), kOk(), kCancelLS(), AlertType::Info);
    if (confirmed) {
        Configuration::GetInstance()->DeleteDevice(deviceID);
    }
    return confirmed;
}

bool AskUserRemoveFolder(const QString& folderID) {
    Configuration* config = Configuration::GetInstance();
    const std::shared_ptr<Folder> folder = config->GetFolderByID(folderID);
    // An unknown folder gives false without asking. The warning text depends on whether the folder
    // exists on disk.
    if (!folder) {
        return false;
    }
    const QString message = folder->FolderExistsOnDisk() ? kRemoveFolderWarningText()
                                                         : kRemoveMissingFolderWarningText();
    const bool confirmed = corvelApp->ShowQuestion(message, kOk(), kCancelLS(), AlertType::Info);
    if (confirmed) {
        config->DeleteFolder(folderID);
    }
    return confirmed;
}

bool AskUserNestedFolder(const QString& path) {
    const auto confirmed = [](const QString& message) {
        return corvelApp->ShowQuestion(message, QString(), QString(), AlertType::Warning);
    };
    // Declining the parent warning ends the check. The child warning is asked only when a child is
    // a Corvel folder, so a path nested neither way returns true without any question.
    if (Folder::ParentIsACorvelFolder(path) && !confirmed(kNestedFolderWarningLS())) {
        return false;
    }
    return !Folder::ChildIsACorvelFolder(path) || confirmed(kNestedChildFolderWarningLS());
}

}  // namespace Corvel
