#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "config/configurationrequests.h"
#include "config/device.h"
#include "config/drive.h"
#include "config/folder.h"
#include "config/gui.h"
#include "config/options.h"
#include "config/recordids.h"
#include "core/observer.h"
#include "core/quitwork.h"
#include "daemon/daemonsubject.h"

class QJsonArray;
class QJsonObject;
class QTimer;

namespace Corvel {

// The client's one copy of the daemon's configuration, its lookups and editing operations.
//
// It fetches the daemon's document (GET /rest/system/config) into records and posts the
// whole model back (POST of the same address); after a post the daemon takes, the sync
// check asks whether the change is in effect, which reloads the model or restarts the
// daemon. Observers get the configuration dictionary after every reading and every edit
// that notifies, and the error dictionary after a failed request.
//
// Every edit is kept as the operation it is until the daemon has taken a post that carries
// it, and a reading that arrives meanwhile becomes the model with those edits applied to
// it again, in order. An edit sets what the user changed and nothing else, on the records it
// named when it was made. So a post never undoes a change of the daemon's that the client has
// read, and a reading never undoes an edit. (A change the daemon makes while the client's own
// post is on its way is still overwritten by that post: the daemon's interface has no
// versions to compare.) A post asked for while a request is in flight is sent, with the model
// as it is then, once that request has ended. Nothing is posted and no configuration
// dictionary is sent before the first reading: an empty model must never overwrite the
// daemon's configuration. An edit made before it is kept all the same, made again on that
// reading and posted after it. Which request goes when, through faults, announcements of the
// daemon's and quitting, is ConfigurationRequests'.
//
// Records handed out by the lookups are the model's own objects; a reading replaces
// them, so a record held across a reading is no longer part of the model.
// What the user changed of one folder in its window: the values to set and the devices to
// share it with and to stop sharing it with. Everything else of the folder stays as the
// model holds it when the change is applied.
struct FolderChanges {
    // A patch of the folder's dictionary (see dictchanges.h); never "id" or "devices".
    QVariantMap values;
    QStringList sharedWith;
    QStringList unsharedFrom;

    bool isEmpty() const {
        return values.isEmpty() && sharedWith.isEmpty() && unsharedFrom.isEmpty();
    }
};

class Configuration : public DaemonSubject, public ObserverInterface, public QuitWork {
    Q_OBJECT

public:
    static Configuration* GetInstance();

    // The program uses GetInstance; tests of the records make their own. Throws
    // IOException when the installed ignore list cannot be read.
    Configuration();
    ~Configuration() override;

    bool configLoaded() const { return mconfigLoaded; }
    qint64 folderCount() const { return folders.size(); }
    // In-sync checks sent again after a failure since the last post the daemon took.
    qint64 inSyncCount() const { return mInSyncCount; }
    // Milliseconds until the next in-sync check after a failure; 0 when none is due.
    int inSyncRetryDelay() const;

    // --- The model. ---
    // The devices of the last reading in document order, plus the partner device when the
    // daemon knows only one device (that one has no lookup entry).
    QList<std::shared_ptr<Device>> devices;
    // One per volume that holds a configured folder, in the order the volumes were met;
    // never emptied, so the disk status keeps its figures across readings. A reading adds
    // the drives of new volumes only once all of it could be read.
    QList<std::shared_ptr<Drive>> drives;
    QList<std::shared_ptr<Folder>> folders;
    // Absent until a reading holds the section.
    std::shared_ptr<Gui> gui;
    QStringList ignoredDevices;
    // What a new ".cvignore" receives.
    QString ignoredFilesList;
    QStringList ignoredFolders;
    std::shared_ptr<Options> options;
    qint64 version = 0;

    // --- Reading and writing the document. ---
    // Reads a reply to the fetch into a new model and puts it in place only when all of
    // it could be read, with the edits the daemon has not taken applied to it again; then
    // notifies the observers. A reply with a status other than 200, or one that cannot be
    // read, leaves the model as it was and is logged. True when the model was replaced.
    bool ParseGetRequest(qint64 status, const QByteArray& content);
    // The document built from the model: the seven sections this client knows and every
    // other section the daemon sent, as it came. "gui" and "options" are left out until a
    // reading has held them: records made from defaults would post a new API key.
    QVariantMap GetDict() const;
    // GetDict as the JSON text of a post.
    QByteArray GetJson() const;
    QVariantList GetIgnoredDevicesArray() const;
    QVariantList GetIgnoredFoldersArray() const;

    // --- Observers. ---
    // Silent while the application is closing.
    void NotifyObservers(const QVariantMap& data) override;
    // Notifies with the current model, once a configuration has been read.
    virtual void ForceNotifyObservers();
    // The sync check's notifications: a failed check is sent again after a pause that
    // doubles with each failure, from 1 s up to 30 s.
    void Update(const QVariantMap& data) override;

    static constexpr int kInSyncRetryFirstDelayMs = 1000;
    static constexpr int kInSyncRetryMaxDelayMs = 30000;
    // The back-off's first and longest pause, of the in-sync check and of the requests of
    // the configuration (tests shorten them).
    void SetInSyncRetryDelays(int firstMs, int longestMs);
    // Milliseconds until a failed request of the configuration is sent again; 0 when none
    // is due.
    int requestRetryDelay() const;
    static constexpr int kSaveAttempts = ConfigurationRequests::kSaveAttempts;
    // How long after deleting a folder whose path another folder keeps its marker file is
    // put back (tests shorten it).
    static constexpr int kMarkerFileDelayMs = 3000;
    void SetMarkerFileDelay(int milliseconds) { mMarkerFileDelayMs = milliseconds; }

    // --- Requests. ---
    virtual void RequestConfiguration();
    // Sends the model as it is: the edits made up to now are to reach the daemon. Before the
    // first reading only when an edit was made, and after that reading.
    virtual void PostConfiguration();
    QString GetUrl();
    void ParsePostRequest(qint64 status, const QByteArray& content);
    // The daemon saved its configuration (its ConfigSaved event): read it again, after the
    // request in flight. Before the first reading only when that reading is on its way: it
    // may hold what the daemon had before it saved; one sent later holds the latest.
    virtual void HandleConfigSaved();

    // --- Quitting. ---
    // Sends at once what an edit the daemon has not taken needs, whatever pause it waits for.
    void SendBeforeQuit() override;
    // An edit the daemon has not taken: its post is on its way or waits to be sent.
    bool AwaitsAnswer() const override;
    // Logs that the program ends before the daemon took an edit.
    void QuitGraceEnded() override;

    // --- Lookups. By ID: the exact key, letter case included. ---
    virtual bool HasFolderWithID(const QString& folderID) const;
    virtual std::shared_ptr<Folder> GetFolderByID(const QString& folderID) const;
    virtual bool HasDeviceWithID(const QString& deviceID) const;
    virtual std::shared_ptr<Device> GetDeviceByID(const QString& deviceID) const;
    virtual std::shared_ptr<Device> FindDevice(const QString& deviceID) const;
    // Empty when no device has the ID.
    virtual QString GetDeviceNameForID(const QString& deviceID) const;
    virtual bool DeviceIsIgnored(const QString& deviceID) const;
    virtual bool FolderIsIgnored(const QString& folderID) const;
    // New arrays of the records' dictionaries, in list order.
    virtual QVariantList GetDevicesDict() const;
    virtual QVariantList GetFoldersDict() const;
    // Each folder's text followed by a line end.
    virtual QString GetFoldersText() const;
    // True when a folder other than the one the ID names (as an edit finds it) has the path,
    // paths compared as the file system compares them.
    virtual bool OtherFoldersUseThisPath(const QString& folderID, const QString& path) const;
    // In any letter case.
    virtual bool HasFolderWithLabelContaining(const QString& text) const;

    // --- Editing. An edit that names a folder or a device takes the one with exactly that
    // ID, and one whose ID differs only in letter case when none has it (FindByID), and keeps
    // to that record on every reading it is made on again (NamedRecord); a share belongs to
    // the listed device its ID names (see recordids.h). ---
    // Adding a folder marks it on disk (icon and ".cvignore"), then notifies; all but the
    // silent forms post. The ID is not checked: callers make sure it is new. The folder is
    // shared only with the devices the model lists, each named by its own ID, also when it is
    // put again on a reading.
    virtual void AddNewFolder(const QVariantMap& folderDict);
    virtual void AddNewFolder(const std::shared_ptr<Folder>& folder);
    virtual void AddNewFolderSilent(const std::shared_ptr<Folder>& folder);
    virtual void AddNewFolderSilent(const QVariantMap& folderDict);
    // Puts the folder in the place of the one with its ID and marks it on disk; nothing
    // when no folder has the ID. It is shared as a new folder is, on every reading it is put
    // on again. The caller notifies and posts.
    virtual void ReplaceFolder(const QVariantMap& folderDict);
    // Makes the changes on the folder with the ID and marks it on disk; nothing when no
    // folder has the ID. A device to share with that the model does not list is shared with
    // once a reading lists it. The caller notifies and posts.
    virtual void EditFolder(const QString& folderID, const FolderChanges& changes);
    // Removes the folder and its marks on disk, then notifies and posts (also when no folder
    // has the ID). When another folder keeps the path, the marks stay and the marker file
    // ".cvfolder" is made again 3 s later. A mark that cannot be removed stays where it is;
    // the folder goes all the same.
    virtual void DeleteFolder(const QString& folderID);
    // Posts, without notifying: the caller refreshes the windows that show the folder.
    virtual void SetFolderPause(const QString& folderID, bool paused);

    // Adds the device, shares the listed folders with it, notifies and (not the silent
    // form) posts. Folder IDs that name no folder are skipped.
    virtual void AddNewDevice(const QString& deviceID, const QString& name,
                              const QStringList& folderIDs);
    virtual void AddNewDeviceSilent(const QString& deviceID, const QString& name,
                                    const QStringList& folderIDs);
    // Takes every share of the device off every folder and removes it; notifies and posts.
    // Its ID stays among the ignored devices.
    virtual void DeleteDevice(const QString& deviceID);
    // The caller notifies and posts after these. A device the model does not list is shared
    // with once a reading lists it (the daemon may hold a device the model has not read yet),
    // and not before: a share names only a listed device.
    virtual void AddDeviceToFolders(const QStringList& folderIDs, const QString& deviceID,
                                    const QString& introducedBy);
    virtual void RemoveDeviceFromFolders(const QStringList& folderIDs, const QString& deviceID);
    // Renames the device and its share entries in every folder; the ignored IDs keep the old.
    virtual void UpdateDeviceID(const QString& oldDeviceID, const QString& newDeviceID);
    virtual void UpdateDeviceName(const QString& deviceID, const QString& name);
    virtual void SetDeviceNameForID(const QString& deviceID, const QString& name);

    // Notify and post when the ID was not ignored yet; once per new ID for the lists.
    virtual void IgnoreDevice(const QString& deviceID);
    virtual void IgnoreFolder(const QString& folderID);
    virtual void AddIgnoredDevices(const QStringList& deviceIDs);
    virtual void AddIgnoredFolders(const QStringList& folderIDs);
    // The caller notifies and posts.
    virtual void UnIgnoreDevice(const QString& deviceID);
    virtual void UnIgnoreFolder(const QString& folderID);

    // Changes the "options" or "gui" section. The change is applied again to every reading
    // that comes before the daemon has taken it, so it must set values rather than derive
    // them from what is there. One made while the model has no such section (before the
    // first reading) changes the section a reading brings. The caller notifies and posts.
    virtual void EditOptions(std::function<void(Options&)> change);
    virtual void EditGui(std::function<void(Gui&)> change);

    // What the edits kept for the daemon set of a section or of a device's name, in the order
    // they were made: a window opened before the first reading shows them over its design
    // values, as that reading will hold them. An edit the daemon has taken or refused, or
    // one given up, is no longer kept.
    void ApplyKeptChanges(Options& options) const;
    void ApplyKeptChanges(Gui& gui) const;
    std::optional<QString> KeptDeviceName(const QString& deviceID) const;

    virtual void AddcvignoreToAllFolders();
    virtual void RemovecvignoreFromAllFolders();

protected:
    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override;
    void Event_Error(const RuntimeException& error) override;

private:
    struct Model;
    // An edit of the model as an operation on it. It finds the records it named when it was
    // made (NamedRecord) and leaves a model that already shows it as it is, so that it can be
    // applied to a reading that may or may not hold it already.
    using Edit = ConfigurationRequests::Edit;
    using Request = ConfigurationRequests::Request;

    // Values of kept edits, each seen while its edit is kept: the edit holds it, the list only
    // watches it.
    template <class Value>
    class KeptValues {
    public:
        std::shared_ptr<const Value> Add(Value value);
        template <class Visit>
        void ForEach(Visit visit) const;

    private:
        QList<std::weak_ptr<const Value>> mValues;
    };
    struct DeviceName {
        QString deviceID;
        QString name;
    };

    void AppendFolders(const QJsonArray& array, Model& model) const;
    void AppendDevices(const QJsonArray& array, Model& model) const;
    static void AppendGui(const QJsonObject& section, Model& model);
    static void AppendOptions(const QJsonObject& section, Model& model);
    static void AppendIgnoredDevices(const QJsonArray& array, Model& model);
    static void AppendIgnoredFolders(const QJsonArray& array, Model& model);
    void readDocument(const QByteArray& content, Model& model) const;
    template <class Fields>
    void putFields(Fields& fields) const;
    void install(Model&& model);

    // Applies the edit to the model and keeps it until the daemon has taken it.
    void apply(Edit edit);

    void insertFolder(std::shared_ptr<Folder> folder);
    // The folder or the ID of the device an edit acts on in this model (see NamedRecord).
    std::shared_ptr<Folder> folderNamed(const NamedRecord& folder) const;
    std::optional<QString> deviceNamed(const NamedRecord& device) const;
    std::optional<QString> deviceNamed(const NamedRecord& device, const DeviceIndex& listed) const;
    // Builds a folder to take the place of the one given.
    using FolderMaker = std::function<std::shared_ptr<Folder>(Configuration&, const Folder&)>;
    // Puts what `make` builds in the place of the folder the edit names, with the drive of its
    // path; null when the model has no such folder.
    static std::shared_ptr<Folder> putInPlace(Configuration& config, const NamedRecord& named,
                                              const FolderMaker& make);
    // Puts the folder the ID names in place, keeps that as an edit and marks the folder on
    // disk.
    void changeFolder(const QString& folderID, FolderMaker make);
    void addFolder(std::shared_ptr<Folder> folder, bool post);
    void addDevice(const QString& deviceID, const QString& name, const QStringList& folderIDs,
                   bool post);
    // Shares the folders that the model has with the device, once a model lists it, keeping
    // existing shares.
    static Edit sharing(const QStringList& folderIDs, const QString& deviceID,
                        const QString& introducedBy);
    // One of the two ignore lists and its lookup.
    using IDList = QStringList Configuration::*;
    using IDLookup = QSet<QString> Configuration::*;
    void ignore(const QString& id, IDList list, IDLookup lookup);
    void unignore(const QString& id, IDList list, IDLookup lookup);
    template <class Section>
    void editSection(std::shared_ptr<Section> Configuration::*section,
                     KeptValues<std::function<void(Section&)>>& kept,
                     std::function<void(Section&)> change);
    void commit();

    // Sends what comes next, unless a request is in flight. `forEdit`: a new edit asks.
    void sendWaiting(bool forEdit = false);
    void sendReading();
    void sendPost();
    Request inFlight() const;

    QHash<QString, std::shared_ptr<Device>> devicesLookupDict;
    QHash<QString, std::shared_ptr<Folder>> foldersLookupDict;
    QSet<QString> ignoredDevicesLookupDict;
    QSet<QString> ignoredFoldersLookupDict;
    // Sections of the daemon's document this client does not know, kept for the post.
    QVariantMap mOtherSections;
    // What the kept edits set of the sections and of device names (see ApplyKeptChanges).
    KeptValues<std::function<void(Options&)>> mKeptOptionsChanges;
    KeptValues<std::function<void(Gui&)>> mKeptGuiChanges;
    KeptValues<DeviceName> mKeptDeviceNames;

    bool mconfigLoaded = false;
    ConfigurationRequests* mRequests;
    qint64 mInSyncCount = 0;
    QTimer* mInSyncRetry;
    int mMarkerFileDelayMs = kMarkerFileDelayMs;
    QString mUrl;
    QString requestType;
};

// Ask the user before removing a device or a folder and remove it on confirmation; true
// when the user confirmed. A folder that is not configured is not asked about.
bool AskUserRemoveDevice(const QString& deviceID);
bool AskUserRemoveFolder(const QString& folderID);
// Asks before a folder inside a synchronised folder, then before one holding a synchronised
// folder, is synchronised too; true when neither applies or the user went on past each.
bool AskUserNestedFolder(const QString& path);

}  // namespace Corvel
