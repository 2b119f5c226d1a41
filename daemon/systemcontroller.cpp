/*
 * Sends the daemon's control requests (pause, resume, restart, shutdown, usage report) through the
 * DaemonSocket base and reads each reply by matching its URL against GetUrl for each word. send
 * sets the key and JSON headers, adds a deviceId body only for a valid device ID and keeps that ID
 * in mDeviceId until the reply handler takes it back. Pause and resume share one parser, which is
 * told its wording through a table of text functions. A restart reply rewinds the shared event
 * cursor, a shutdown reply is only logged, and a failure without a status goes to
 * ParseRuntimeException, whose result NotifyUnlessClosing receives.
 */
#include "daemon/systemcontroller.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "core/appsingleton.h"
#include "core/errordictionary.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "daemon/daemonaddress.h"
#include "daemon/eventcursor.h"

namespace Corvel {

namespace {

// For a status of 404 this gives "HTTP Error: 404", which is appended straight after a failure
// text.
QString httpError(qint64 status) {
    return QStringLiteral("HTTP Error: ") + QString::number(status);
}

}  // namespace

// The texts are functions rather than constants, so ReplyTexts can hold them as plain function
// pointers and pick one at reply time.
QString SystemController::kRequestToPauseSuccess() {
    //% "corveld paused synchronisation with all devices"
    return Text(QT_TRID_NOOP("SystemController.kRequestToPauseSuccess"),
                u"corveld paused synchronisation with all devices");
}

QString SystemController::kRequestToPauseDeviceSuccess() {
    //% "corveld paused synchronisation with device"
    return Text(QT_TRID_NOOP("SystemController.kRequestToPauseDeviceSuccess"),
                u"corveld paused synchronisation with device");
}

QString SystemController::kRequestToPauseFailed() {
    //% "corveld could not pause synchronisation:"
    return Text(QT_TRID_NOOP("SystemController.kRequestToPauseFailed"),
                u"corveld could not pause synchronisation:");
}

QString SystemController::kRequestToPauseDeviceFailed() {
    //% "corveld could not pause synchronisation with"
    return Text(QT_TRID_NOOP("SystemController.kRequestToPauseDeviceFailed"),
                u"corveld could not pause synchronisation with");
}

QString SystemController::kRequestToResumeSuccess() {
    //% "corveld resumed synchronisation with all devices"
    return Text(QT_TRID_NOOP("SystemController.kRequestToResumeSuccess"),
                u"corveld resumed synchronisation with all devices");
}

QString SystemController::kRequestToResumeDeviceSuccess() {
    //% "corveld resumed synchronisation with device"
    return Text(QT_TRID_NOOP("SystemController.kRequestToResumeDeviceSuccess"),
                u"corveld resumed synchronisation with device");
}

QString SystemController::kRequestToResumeFailed() {
    //% "corveld could not resume synchronisation:"
    return Text(QT_TRID_NOOP("SystemController.kRequestToResumeFailed"),
                u"corveld could not resume synchronisation:");
}

QString SystemController::kRequestToResumeDeviceFailed() {
    //% "corveld could not resume synchronisation with"
    return Text(QT_TRID_NOOP("SystemController.kRequestToResumeDeviceFailed"),
                u"corveld could not resume synchronisation with");
}

QString SystemController::kRequestToStopSuccess() {
    //% "corveld is shutting down"
    return Text(QT_TRID_NOOP("SystemController.kRequestToStopSuccess"),
                u"corveld is shutting down");
}

QString SystemController::kRequestToStopFailed() {
    //% "corveld could not be shut down: "
    return Text(QT_TRID_NOOP("SystemController.kRequestToStopFailed"),
                u"corveld could not be shut down: ");
}

QString SystemController::kInvalidResponseReturned() {
    //% "corveld returned a reply that could not be read"
    return Text(QT_TRID_NOOP("SystemController.kInvalidResponseReturned"),
                u"corveld returned a reply that could not be read");
}

QString SystemController::kRequestToRestartSuccess() {
    //% "corveld is restarting"
    return Text(QT_TRID_NOOP("SystemController.kRequestToRestartSuccess"),
                u"corveld is restarting");
}

QString SystemController::kRequestToRestartFailed() {
    //% "corveld could not be restarted"
    return Text(QT_TRID_NOOP("SystemController.kRequestToRestartFailed"),
                u"corveld could not be restarted");
}

QString SystemController::kRequestForInsyncFailed() {
    //% "corveld could not say whether its configuration is in effect"
    return Text(QT_TRID_NOOP("SystemController.kRequestForInsyncFailed"),
                u"corveld could not say whether its configuration is in effect");
}

// The four wordings of one request kind: success for every device or for one, and failure for
// every device or for one. parsePauseOrResume picks one by status and by whether a device was
// named.
struct SystemController::ReplyTexts {
    QString (*success)();
    QString (*deviceSuccess)();
    QString (*failed)();
    QString (*deviceFailed)();
};

// The lambda builds the instance, which only this class can do because the constructor is
// protected.
SystemController* SystemController::GetInstance() {
    return AppSingleton<SystemController>::Get([] { return new SystemController; });
}

SystemController::SystemController() = default;

void SystemController::RequestPause(const QString& deviceID) {
    send(QStringLiteral("POST"), QStringLiteral("pause"), deviceID);
}

void SystemController::RequestResume(const QString& deviceID) {
    send(QStringLiteral("POST"), QStringLiteral("resume"), deviceID);
}

void SystemController::RequestRestart() {
    send(QStringLiteral("POST"), QStringLiteral("restart"));
}

void SystemController::RequestStop() {
    send(QStringLiteral("POST"), QStringLiteral("shutdown"));
}

void SystemController::GetCorveldVersion() {
    send(QStringLiteral("GET"), QStringLiteral("version"));
}

// The busy check comes before mDeviceId is touched, so a dropped request cannot overwrite the
// device that the in-flight pause or resume still needs for its reply.
void SystemController::send(const QString& method, const QString& word, const QString& deviceID) {
    if (state() == States::Busy) {
        return;
    }
    SetDaemonHeaders(DaemonHeaders::KeyAndJson);
    // Only a value that IsDeviceId accepts is remembered and sent as a body; any other value sends
    // no body.
    if (IsDeviceId(deviceID)) {
        mDeviceId = deviceID;
        // For device "D1" the compact body is {"deviceId":"D1"}.
        const QJsonObject body{{QStringLiteral("deviceId"), deviceID}};
        SetRequestContent(QJsonDocument(body).toJson(QJsonDocument::Compact),
                          QStringLiteral("application/json"));
    }
    Send(method, GetUrl(word));
}

// A linear search over the known words. "pause" gives DaemonUrl("/rest/system/pause"), the
// connection string followed by that path with no query. "version" and "report" share a path, so
// neither is matched when its reply comes back.
QString SystemController::GetUrl(const QString& word) const {
    static const QList<std::pair<QString, QString>> paths{
        {QStringLiteral("restart"), QStringLiteral("/rest/system/restart")},
        {QStringLiteral("pause"), QStringLiteral("/rest/system/pause")},
        {QStringLiteral("resume"), QStringLiteral("/rest/system/resume")},
        {QStringLiteral("shutdown"), QStringLiteral("/rest/system/shutdown")},
        {QStringLiteral("insync"), QStringLiteral("/rest/system/config/insync")},
        {QStringLiteral("version"), QStringLiteral("/rest/svc/report")},
        {QStringLiteral("report"), QStringLiteral("/rest/svc/report")},
    };
    for (const auto& [known, path] : paths) {
        if (word == known) {
            return DaemonUrl(path);
        }
    }
    return GetConnectionString();
}

// Matching works because Send records the exact text it was given and the reply reports it back
// unchanged.
void SystemController::Event_PageReceived(const QString& url, qint64 status,
                                          const QByteArray& content) {
    if (url == GetUrl(QStringLiteral("pause"))) {
        ParsePauseRequest(status, content);
    } else if (url == GetUrl(QStringLiteral("resume"))) {
        ParseResumeRequest(status, content);
    } else if (url == GetUrl(QStringLiteral("restart"))) {
        ParseRestartRequest(status, content);
    } else if (url == GetUrl(QStringLiteral("shutdown"))) {
        ParseStopRequest(status, content);
    }
    // The usage report's reply, and a reply for an address no longer ours, are not read.
}

// Only a failure with no HTTP status arrives here; mDeviceId is left as it was.
void SystemController::Event_Error(const RuntimeException& error) {
    NotifyUnlessClosing(ParseRuntimeException(error, this));
}

void SystemController::ParsePauseRequest(qint64 status, const QByteArray& content) {
    parsePauseOrResume({&kRequestToPauseSuccess, &kRequestToPauseDeviceSuccess,
                        &kRequestToPauseFailed, &kRequestToPauseDeviceFailed},
                       status, content);
}

void SystemController::ParseResumeRequest(qint64 status, const QByteArray& content) {
    parsePauseOrResume({&kRequestToResumeSuccess, &kRequestToResumeDeviceSuccess,
                        &kRequestToResumeFailed, &kRequestToResumeDeviceFailed},
                       status, content);
}

// The device is taken and cleared first, so the next request starts without it whatever the
// status. With status 200 and device "D1" this writes "corveld paused synchronisation with device
// D1". A status other than 200 or 500 writes the failure text and httpError, for example with 403.
// Only a 500 reply has its body read.
void SystemController::parsePauseOrResume(const ReplyTexts& texts, qint64 status,
                                          const QByteArray& content) {
    const QString device = std::exchange(mDeviceId, {});
    if (status == 200) {
        WriteDebugLine(device.isEmpty() ? texts.success() : texts.deviceSuccess() + u' ' + device);
        return;
    }
    if (status != 500) {
        WriteDebugLine(texts.failed() + httpError(status));
        return;
    }
    // A body that is not valid UTF-8 gives "" here, after two debug lines of its own.
    const QString replyText = FailureReplyText(content, kInvalidResponseReturned());
    WriteDebugLine(device.isEmpty() ? texts.failed() + u' ' + replyText
                                    : texts.deviceFailed() + u' ' + device + u' ' + replyText);
}

// Any status rewinds the cursor, so the next event poll asks for the restarted daemon's whole
// backlog.
void SystemController::ParseRestartRequest(qint64, const QByteArray&) {
    mEventsLastID = 0;
}

// For 500 this writes "corveld could not be shut down: HTTP Error: 500"; the body is never read.
void SystemController::ParseStopRequest(qint64 status, const QByteArray&) {
    WriteDebugLine(status == 200 ? kRequestToStopSuccess()
                                 : kRequestToStopFailed() + httpError(status));
}

}  // namespace Corvel
