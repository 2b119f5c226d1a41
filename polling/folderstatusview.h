#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

#include "core/observer.h"

namespace Corvel {

// What a folder status window offers the polls of its folder. The window implements it:
// - Update (the observer entry) receives each reply of FolderStatsSocket, with an entry
//   per folder ID, once the window has registered with it;
// - its two database sockets read folderID and folderIsSynced at each tick, and hand each
//   readable status reply to UpdateStateNumbers and each needed-files reply to
//   HandleDBNeedUpdate.
// The sockets hold the window through a FolderStatusViewRef, so none of them ever calls a
// window that has been destroyed, and a socket whose window is gone sends nothing.
class FolderStatusView : public ObserverInterface {
public:
    FolderStatusView();
    ~FolderStatusView() override;

    // The folder's ID in the daemon configuration.
    virtual QString folderID() const = 0;
    // True while the last status reply showed the local bytes equal to the global ones;
    // the needed-files socket asks nothing then.
    virtual bool folderIsSynced() const = 0;
    // A reply of /rest/db/status: "globalBytes", "globalFiles", "globalDirectories",
    // "localBytes", "localFiles", "localDirectories" and more.
    virtual void UpdateStateNumbers(const QVariantMap& status) = 0;
    // A reply of /rest/db/need: "progress", "queued" and "rest", lists of objects with a
    // "name" each.
    virtual void HandleDBNeedUpdate(const QVariantMap& neededFiles) = 0;

private:
    friend class FolderStatusViewRef;
    // Ends with the view; the references hold it weakly.
    std::shared_ptr<char> mAlive;
};

// A reference to a view that reads as none once the view is destroyed.
class FolderStatusViewRef {
public:
    FolderStatusViewRef() = default;
    explicit FolderStatusViewRef(FolderStatusView* view);

    FolderStatusView* get() const { return mAlive.expired() ? nullptr : mView; }

private:
    FolderStatusView* mView = nullptr;
    std::weak_ptr<char> mAlive;
};

}  // namespace Corvel
