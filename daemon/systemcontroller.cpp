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

QString httpError(qint64 status) {
    return QStringLiteral("HTTP Error: ") + QString::number(status);
}

}  // namespace

#define CORVEL_SYSTEM_CONTROLLER_TEXTS(X)                                            \
    X(kRequestToPauseSuccess, "corveld paused synchronisation with all devices")     \
    X(kRequestToPauseDeviceSuccess, "corveld paused synchronisation with device")    \
    X(kRequestToPauseFailed, "corveld could not pause synchronisation:")             \
    X(kRequestToPauseDeviceFailed, "corveld could not pause synchronisation with")   \
    X(kRequestToResumeSuccess, "corveld resumed synchronisation with all devices")   \
    X(kRequestToResumeDeviceSuccess, "corveld resumed synchronisation with device")  \
    X(kRequestToResumeFailed, "corveld could not resume synchronisation:")           \
    X(kRequestToResumeDeviceFailed, "corveld could not resume synchronisation with") \
    X(kRequestToStopSuccess, "corveld is shutting down")                             \
    X(kRequestToStopFailed, "corveld could not be shut down: ")                      \
    X(kInvalidResponseReturned, "corveld returned a reply that could not be read")   \
    X(kRequestToRestartSuccess, "corveld is restarting")                             \
    X(kRequestToRestartFailed, "corveld could not be restarted")                     \
    X(kRequestForInsyncFailed, "corveld could not say whether its configuration is in effect")

#define CORVEL_DEFINE_TEXT(name, text)                         \
    QString SystemController::name() {                         \
        return LocalizedText("SystemController." #name, text); \
    }
CORVEL_SYSTEM_CONTROLLER_TEXTS(CORVEL_DEFINE_TEXT)
#undef CORVEL_DEFINE_TEXT
#undef CORVEL_SYSTEM_CONTROLLER_TEXTS

struct SystemController::ReplyTexts {
    QString (*success)();
    QString (*deviceSuccess)();
    QString (*failed)();
    QString (*deviceFailed)();
};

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

void SystemController::send(const QString& method, const QString& word, const QString& deviceID) {
    if (state() == States::Busy) {
        return;
    }
    SetDaemonHeaders(DaemonHeaders::KeyAndJson);
    if (IsDeviceId(deviceID)) {
        mDeviceId = deviceID;
        const QJsonObject body{{QStringLiteral("deviceId"), deviceID}};
        SetRequestContent(QJsonDocument(body).toJson(QJsonDocument::Compact),
                          QStringLiteral("application/json"));
    }
    Send(method, GetUrl(word));
}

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
    const QString replyText = FailureReplyText(content, kInvalidResponseReturned());
    WriteDebugLine(device.isEmpty() ? texts.failed() + u' ' + replyText
                                    : texts.deviceFailed() + u' ' + device + u' ' + replyText);
}

void SystemController::ParseRestartRequest(qint64, const QByteArray&) {
    mEventsLastID = 0;
}

void SystemController::ParseStopRequest(qint64 status, const QByteArray&) {
    WriteDebugLine(status == 200 ? kRequestToStopSuccess()
                                 : kRequestToStopFailed() + httpError(status));
}

}  // namespace Corvel
