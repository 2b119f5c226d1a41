/*
 * Fetches each listed folder's database status from the daemon through a single program-wide
 * socket. Each reply or error calls CheckNext, which takes the next folder from the end of the
 * list. A Check that arrives while a request is busy only swaps the list, and the pending reply
 * then starts the new walk. The static Forget reaches the instance through gInstance, without
 * creating it, when a controller goes away.
 */
#include "ui/lists/folderstatuscheck.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/app.h"
#include "core/appsingleton.h"
#include "ui/lists/folderlistcontroller.h"

namespace {

// Set by the constructor and cleared by the destructor. This lets Forget act only when the socket
// already exists.
FolderStatusCheck* gInstance = nullptr;

}  // namespace

FolderStatusCheck* FolderStatusCheck::GetInstance() {
    return Corvel::AppSingleton<FolderStatusCheck>::Get([] { return new FolderStatusCheck; });
}

FolderStatusCheck::FolderStatusCheck() {
    SetTransferTimeout(kTimeoutMs);
    gInstance = this;
}

FolderStatusCheck::~FolderStatusCheck() {
    gInstance = nullptr;
}

void FolderStatusCheck::Check(const QStringList& folderIDs, FolderListController* controller) {
    mFoldersToCheck = folderIDs;
    flc = controller;
    // While busy, the pending reply or error will call CheckNext, which then walks this new list.
    // The flag stops an error from clearing that list.
    if (state() == Corvel::States::Busy) {
        mCheckedInFlight = true;
        return;
    }
    CheckNext();
}

void FolderStatusCheck::Check(const QString& folderID, FolderListController* controller) {
    Check(QStringList{folderID}, controller);
}

void FolderStatusCheck::CheckNext() {
    // Once a new request leaves, the mark no longer applies to it.
    mCheckedInFlight = false;
    if (mFoldersToCheck.isEmpty()) {
        return;
    }
    // For the list [a, b, c], c is asked for first, then b, then a.
    mIdToCheck = mFoldersToCheck.takeLast();
    try {
        SetDaemonHeaders(Corvel::DaemonHeaders::KeyOnly);
        Send(QStringLiteral("GET"), Corvel::DaemonUrl(QStringLiteral("/rest/db/status"),
                                                      {{QStringLiteral("folder"), mIdToCheck}}));
    } catch (const Corvel::RuntimeException& error) {
        // The walk ends here; the next Check starts another.
        mFoldersToCheck.clear();
        Corvel::Trace(QStringLiteral("FolderStatusCheck.CheckNext: ") + error.Message());
    }
}

void FolderStatusCheck::Forget(const FolderListController* controller) {
    // Only the walk of the controller that is going away ends; a walk for another controller goes
    // on.
    if (gInstance && gInstance->flc == controller) {
        gInstance->flc = nullptr;
        gInstance->mFoldersToCheck.clear();
        gInstance->mCheckedInFlight = false;
    }
}

void FolderStatusCheck::Event_PageReceived(const QString&, qint64 status,
                                           const QByteArray& content) {
    const QJsonDocument reply = QJsonDocument::fromJson(content);
    if (flc && status == 200 && reply.isObject()) {
        try {
            // mIdToCheck still names the folder of this reply, because the next request leaves
            // only afterwards.
            flc->HandleForcedStatusUpdate(mIdToCheck, reply.object());
        } catch (const Corvel::RuntimeException& error) {
            // Figures of another kind than numbers: the row keeps what it had.
            Corvel::Trace(QStringLiteral("FolderStatusCheck: ") + error.Message());
        }
    }
    CheckNext();
}

void FolderStatusCheck::Event_Error(const Corvel::RuntimeException&) {
    // An error ends the walk, unless a Check arrived during the request; in that case CheckNext
    // walks that Check's list.
    if (!mCheckedInFlight) {
        mFoldersToCheck.clear();
    }
    CheckNext();
}
