#pragma once

#include <QList>
#include <QVariantMap>
#include <memory>

#include "core/logger.h"
#include "core/observer.h"
#include "polling/eventitem.h"
#include "ui/common/listmodel.h"
#include "ui/lists/activitylistitem.h"

class ActivityListController;

// A list that follows daemon events through the tracker: the main window's folder list and
// device list. A receiver leaves the tracker when it is destroyed.
class ActivityEventReceiver {
public:
    ActivityEventReceiver() = default;
    ActivityEventReceiver(const ActivityEventReceiver&) = delete;
    ActivityEventReceiver& operator=(const ActivityEventReceiver&) = delete;
    virtual ~ActivityEventReceiver();

    virtual void HandleEvent(const Corvel::EventItem& event) = 0;
};

// The one router of daemon events and the keeper of the activity list.
//
// It observes the event polls (Events, whose notifications also carry the rejected
// events), the daemon's error list and the application log. Each event goes where its type
// says, strictly in the daemon's order:
//
//   StateChanged, FolderSummary, DownloadProgress,
//   RemoteDownloadProgress                       the folder list
//   ItemStarted, ItemFinished                    an activity row
//   DeviceConnected, DeviceDisconnected          an activity row, then the device list
//   FolderErrors                                 an activity row, then the folder list
//   FolderRejected, DeviceRejected               App::HandleFolderInvite, HandleDeviceInvite
//   FolderCompletion                             App::HandleFolderCompletionEvent
//   ConfigSaved (the daemon's, not an unknown
//   type read as one)                            App::config's HandleConfigSaved
//
// Every other type is dropped. Each daemon error and each log entry becomes a row too.
//
// One failure costs nothing else: each event is routed and each row made under its own
// guard, a failure writes a trace line (the event's type and id, and the message) and the
// next goes on. A row that cannot be made does not keep its event from the list it goes to.
//
// The list keeps the newest kRowLimit rows; older ones leave it and every open window.
class ActivityTracker : public Corvel::ObserverInterface {
public:
    static constexpr qsizetype kRowLimit = 10000;

    // Made on first use; registers with the application log and the event polls.
    static ActivityTracker* GetInstance();
    ~ActivityTracker() override;

    // Every row kept, in the order made until a window sorts them.
    const std::shared_ptr<ListModel> List = std::make_shared<ListModel>();

    // The lists the folder and device events go to; the main window sets them when it has
    // made them. While one is not set, its events reach no list.
    void SetReceivers(ActivityEventReceiver* folders, ActivityEventReceiver* devices);

    void Update(const QVariantMap& data) override;

    void ParseEvents(const QVariantMap& notification);
    void ParseErrors(const QVariantMap& notification);
    void ParseLogEntry(const QVariantMap& notification);

    // True for the types the tracker routes.
    static bool EventIsRelevant(Corvel::EventTypes type);
    // Makes the activity row of an ItemStarted, ItemFinished, DeviceConnected,
    // DeviceDisconnected or FolderErrors event and adds it.
    void HandleEvent(const Corvel::EventItem& event);
    // Appends the row to the list and puts it at the top of every open window's list.
    void AddItem(const ListItemPtr& row);

    static Corvel::ActivityTypes LogLevelToActivityType(qint64 level);

    // The open windows' controllers, which receive every new row. A controller detaches
    // itself when destroyed, also after the tracker has gone.
    void Attach(ActivityListController* controller);
    static void Detach(ActivityListController* controller);
    // The rows in the order a window sorted them: the list and every other window take it.
    void FollowOrder(const QList<ListItemPtr>& items);

private:
    friend class ActivityEventReceiver;
    ActivityTracker();

    void route(const Corvel::EventItem& event);
    // HandleEvent under its own guard.
    void makeRow(const Corvel::EventItem& event);
    void traceFailure(const QString& step, const QString& what, const std::exception& error);
    void dropOldest();
    void forget(ActivityEventReceiver* receiver);

    ActivityEventReceiver* mFolders = nullptr;
    ActivityEventReceiver* mDevices = nullptr;
    QList<ActivityListController*> mControllers;
    // The rows in the order made, whatever the sort: the oldest leaves first.
    QList<ListItemPtr> mByAge;
};
