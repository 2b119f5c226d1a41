#pragma once

#include <QString>
#include <QStringList>

#include "daemon/daemonsocket.h"

class FolderListController;

// Asks the daemon for the database status of a list of folders, one at a time, and hands
// each reply to the folder list (FolderListController::HandleForcedStatusUpdate). One for
// the whole program.
//
// The folders are asked for from the last of the list to the first, each request (GET
// /rest/db/status?folder=<id>, with the API key in "x-api-key", 60 s at most) leaving
// only once the reply to the one before has been applied. A reply counts only with status
// 200 and a JSON object whose figures can be read; any other reply changes no row, and the
// walk goes on with the next folder. A request that fails or times out ends the walk.
//
// A Check replaces what is left of the walk at once. While a request is in flight the
// socket sends nothing more: its reply is credited to the folder it asked for, and then
// the new list is walked, also when that request fails.
class FolderStatusCheck : public Corvel::DaemonSocket {
    Q_OBJECT

public:
    static FolderStatusCheck* GetInstance();
    ~FolderStatusCheck() override;

    static constexpr int kTimeoutMs = 60000;

    // Walks the folder IDs for the controller, which receives every reply from now on.
    void Check(const QStringList& folderIDs, FolderListController* controller);
    void Check(const QString& folderID, FolderListController* controller);
    // Sends the request for the next folder; nothing when none is left.
    void CheckNext();

    // The controller is going away: its walk ends and no reply reaches it.
    static void Forget(const FolderListController* controller);

    // The folders not asked for yet; the last is next.
    const QStringList& FoldersToCheck() const { return mFoldersToCheck; }
    // The folder of the request sent last.
    const QString& idToCheck() const { return mIdToCheck; }

protected:
    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override;
    void Event_Error(const Corvel::RuntimeException& error) override;

private:
    FolderStatusCheck();

    FolderListController* flc = nullptr;
    QStringList mFoldersToCheck;
    QString mIdToCheck;
    // A Check came while a request was in flight: its list is walked whatever that
    // request's outcome.
    bool mCheckedInFlight = false;
};
