#pragma once

#include <QString>

#include "daemon/daemonsubject.h"

namespace Corvel {

// Pauses, resumes, restarts and shuts down the daemon, and asks for its usage report.
// Callers fire a request and go on: the outcome goes to the debug output only, never to
// the user, the application log or the trace log. One request at a time, whatever its
// kind; a request asked for while one is in flight is dropped.
class SystemController : public DaemonSubject {
    Q_OBJECT

public:
    static SystemController* GetInstance();

    // With a device ID, pauses or resumes that device alone; with anything else (empty, not
    // an ID) all of them.
    virtual void RequestPause(const QString& deviceID);
    virtual void RequestResume(const QString& deviceID);
    virtual void RequestRestart();
    virtual void RequestStop();
    // Asks for the usage report; its reply is not read.
    virtual void GetCorveldVersion();

    // The address for a request word ("pause", "resume", "restart", "shutdown", "insync",
    // "version", "report"); any other word gives the base address alone.
    QString GetUrl(const QString& word) const;

    // The device named by the pause or resume in flight; empty when it names none.
    const QString& deviceId() const { return mDeviceId; }

    void ParsePauseRequest(qint64 status, const QByteArray& content);
    void ParseResumeRequest(qint64 status, const QByteArray& content);
    void ParseRestartRequest(qint64 status, const QByteArray& content);
    void ParseStopRequest(qint64 status, const QByteArray& content);

    static QString kRequestToPauseSuccess();
    static QString kRequestToPauseDeviceSuccess();
    static QString kRequestToPauseFailed();
    static QString kRequestToPauseDeviceFailed();
    static QString kRequestToResumeSuccess();
    static QString kRequestToResumeDeviceSuccess();
    static QString kRequestToResumeFailed();
    static QString kRequestToResumeDeviceFailed();
    static QString kRequestToStopSuccess();
    static QString kRequestToStopFailed();
    static QString kInvalidResponseReturned();
    static QString kRequestToRestartSuccess();
    static QString kRequestToRestartFailed();
    static QString kRequestForInsyncFailed();

protected:
    SystemController();

    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override;
    void Event_Error(const RuntimeException& error) override;

private:
    struct ReplyTexts;
    void parsePauseOrResume(const ReplyTexts& texts, qint64 status, const QByteArray& content);
    // Only pause and resume pass a device ID; anything but a valid ID sends no body.
    void send(const QString& method, const QString& word, const QString& deviceID = {});

    QString mDeviceId;
};

}  // namespace Corvel
