#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/exceptions.h"

namespace Zazi {

class HTTPSocketAsync;
class UpdateInformation;

// Decides whether an update exists: fetches the signed update packet from UpdateURL,
// checks its marker and signature with ServerPublicRSAKey, reads its entries, and offers
// those that suit the running program to the update window. Skipped versions are kept in
// the preference file between runs. Errors on the way go to one retry dialog ("Try Again"
// or "Later") when AllowedInteraction permits it.
//
// Ownership: held by std::shared_ptr. While an asynchronous request is out, AsyncCheckers()
// holds the checker too, so one whose starter let it go still handles its reply and is
// released after it.
//
// The update packet: a first line "ZAZI " + the hexadecimal signature, one line break, and
// the body, a JSON array of update entries. The signature (RSA-SHA256, PKCS #1 v1.5) covers
// the body's bytes as received, or the body with its line breaks made LF, CR or CR LF;
// nothing of the body is read before it verifies.
class UpdateChecker : public QObject, public std::enable_shared_from_this<UpdateChecker> {
    Q_OBJECT
    Q_PROPERTY(QStringList IgnoreVersionsPref READ ignoreVersionsPref WRITE setIgnoreVersionsPref)

public:
    enum ResultType : qint64 {
        NotChecked = -9999,
        WindowAlreadyOpen = -100,
        OSNotSupported = -70,
        Failed = -1,
        NoUpdate = 0,
        OnlyIgnoredUpdates = 1,
        UpdateFound = 2,
        RequiredUpdateFound = 3,
        Fetching = 4,
        PacketNotFound = 404,
    };
    // Bits of AllowedInteraction.
    static constexpr quint32 InteractionErrorDialog = 8;
    static constexpr quint32 InteractionUpdateWindow = 128;

    // Reads the preference file prefFileName in prefFolder (skipped versions). Throws
    // Corvel::NilObjectException for an empty folder.
    UpdateChecker(const QString& prefFolder, const QString& prefFileName);
    // Writes the preference file.
    ~UpdateChecker() override;

    bool Allow32bitTo64bitUpdates = true;
    quint32 AllowedInteraction = 65535;
    // Lowest stage code offered (0 development … 3 final).
    qint64 AllowedStage = 0;
    // The blocking check resolves redirects first; the asynchronous one refuses to run
    // without it.
    bool AllowRedirection = true;
    // The update window's picture while the offered update brings none.
    QPixmap DefaultImage;
    bool DefaultUseTransparency = true;
    // Skipped versions are not offered unless required.
    bool HonorIgnored = true;
    // The failure of the last asynchronous request.
    std::optional<Corvel::NetworkException> LastError;
    // Cancelling the window of a required update quits the program.
    bool QuitOnCancelIfRequired = true;
    QString ServerPublicRSAKey;  // hexadecimal DER SubjectPublicKeyInfo
    QString UpdateURL;

    ResultType Result() const { return mResult; }
    // True after TestUpdate, for the rest of the checker's life.
    bool DryRun() const { return mDryRun; }
    // True while an update window is shown.
    static bool UpdateWindowIsOpen();
    // Whether the tools of the replacement script can be run here; two tries, each failure
    // written to the system log.
    static bool OSIsSupported();

    // The blocking check; returns when the packet is processed or given up.
    void Execute();
    // The asynchronous check; returns at once, ExecuteAsyncComplete tells the end. Throws
    // ZaziException when AllowRedirection is false, before anything is sent.
    void ExecuteAsync();
    // Processes update data (a JSON array, no marker or signature) as if fetched; the
    // running version counts as none, so every entry is newer.
    void TestUpdate(const QString& updateData);

    // Skipped versions: remembered in memory, written when the checker goes.
    void IgnoreVersion(const QString& version);
    void ResetIgnored();
    QStringList IgnoredVersions() const { return mIgnoreVersionsPref; }

    // Every checker whose asynchronous request is out, each once. The list is the one all
    // checkers share: changes to it are changes to the list.
    static QList<std::shared_ptr<UpdateChecker>>& AsyncCheckers();
    static void SetAsyncCheckers(const QList<std::shared_ptr<UpdateChecker>>& checkers);

    // True when every bit of mask is allowed; a mask of 0 asks whether nothing is.
    bool IsAllowed(quint32 mask) const;

    // A received packet: checks and evaluates it. True when the user asked to try again.
    bool ProcessRaw(const QByteArray& packet);
    // The first line of the packet and everything after its line break (CR LF, LF or CR).
    static void SeparatePacket(const QByteArray& packet, QByteArray& header, QByteArray& body);
    // Evaluates a verified body. False when the user asked to try again after an error.
    bool ProcessUpdateData(const QByteArray& body);

signals:
    void ExecuteAsyncComplete();

private:
    bool Precheck();
    void FetchAsync();
    void FetchAndProcess();
    HTTPSocketAsync* GetAsyncHTTPSocket();
    void AsyncHTTP_PageReceived(qint64 status, const QByteArray& body);
    void AsyncHTTP_Error(const Corvel::NetworkException& error);
    bool HandleError(const QString& message);
    void LeaveAsyncCheckers();

    void LoadPrefs();
    void SavePrefs() const;
    QStringList ignoreVersionsPref() const { return mIgnoreVersionsPref; }
    void setIgnoreVersionsPref(const QStringList& versions) { mIgnoreVersionsPref = versions; }

    std::unique_ptr<HTTPSocketAsync> mAsyncHTTP;
    QString mPrefFile;
    QStringList mIgnoreVersionsPref;
    ResultType mResult = NotChecked;
    bool mDryRun = false;
};

}  // namespace Zazi
