/*
 * Checks with the daemon whether the configuration it saved is in effect, and acts on the answer.
 * RequestInsync sends a GET to the insync URL, or only marks a check as pending while one is busy.
 * Event_PageReceived and Event_Error both end in sendPendingCheck, so a check asked for meanwhile
 * follows the answer. A readable 200 either fetches the configuration again or asks the daemon to
 * restart. Other outcomes go to the debug output; only undecodable replies and transport errors
 * reach the observers.
 */
#include "config/configurationsync.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "config/configuration.h"
#include "core/app.h"
#include "core/appsingleton.h"
#include "core/errordictionary.h"
#include "core/texts.h"
#include "daemon/systemcontroller.h"

namespace Corvel {

QString ConfigurationSync::kInvalidResponseReturned() {
    //% "corveld's answer on whether its configuration is in effect could not be read"
    return Text(QT_TRID_NOOP("ConfigurationSync.kInvalidResponseReturned"),
                u"corveld's answer on whether its configuration is in effect could not be read");
}

QString ConfigurationSync::kRequestForInsyncFailed() {
    //% "corveld could not tell whether its configuration is in effect:"
    return Text(QT_TRID_NOOP("ConfigurationSync.kRequestForInsyncFailed"),
                u"corveld could not tell whether its configuration is in effect:");
}

ConfigurationSync* ConfigurationSync::GetInstance() {
    return AppSingleton<ConfigurationSync>::Get([] { return new ConfigurationSync; });
}

void ConfigurationSync::NotifyObservers(const QVariantMap& data) {
    NotifyUnlessClosing(data);
}

void ConfigurationSync::RequestInsync() {
    if (App::isClosing()) {
        return;
    }
    // The flag is a bool, so several requests during one busy check collapse into a single
    // follow-up check.
    if (state() == States::Busy) {
        mCheckPending = true;
        return;
    }
    SetDaemonHeaders(DaemonHeaders::KeyAndJson);
    // A send that throws is written to the debug output, and the exception does not reach the
    // caller.
    try {
        Send(QStringLiteral("GET"), GetUrl());
    } catch (const RuntimeException& error) {
        WriteDebugLine(error.Message());
    }
}

QString ConfigurationSync::GetUrl() {
    if (mUrl.isEmpty()) {
        mUrl = DaemonUrl(QStringLiteral("/rest/system/config/insync"));
    }
    return mUrl;
}

void ConfigurationSync::Event_PageReceived(const QString&, qint64 status,
                                           const QByteArray& content) {
    try {
        ParseInSyncRequest(status, content);
    } catch (const RuntimeException& error) {
        WriteDebugLine(error.Message());
    }
    // Runs whether or not parsing threw, so a queued check follows every answer.
    sendPendingCheck();
}

void ConfigurationSync::Event_Error(const RuntimeException& error) {
    NotifyObservers(ParseRuntimeException(error, this));
    // Same as after an answer: an error also releases the queued check.
    sendPendingCheck();
}

void ConfigurationSync::sendPendingCheck() {
    if (mCheckPending) {
        mCheckPending = false;
        RequestInsync();
    }
}

void ConfigurationSync::ParseInSyncRequest(qint64 status, const QByteArray& content) {
    if (status == 200) {
        try {
            DecodeReplyText(content);
        } catch (const RuntimeException& error) {
            WriteDebugLine(kInvalidResponseReturned());
            NotifyObservers(ParseRuntimeException(error, this));
            return;
        }
        // The decoded text is discarded; the document is parsed from the raw bytes.
        const QJsonDocument document = QJsonDocument::fromJson(content);
        // Text that is not a JSON object is dropped without any debug line.
        if (!document.isObject()) {
            return;
        }
        const QJsonObject answer = document.object();
        const auto inSync = answer.constFind(QStringLiteral("configInSync"));
        if (inSync == answer.constEnd()) {
            WriteDebugLine(kInvalidResponseReturned());
            return;
        }
        // Anything but a boolean (null included) says neither, and neither is acted on.
        if (!inSync->isBool()) {
            return;
        }
        // true fetches the configuration again; false asks the daemon to restart.
        if (inSync->toBool()) {
            Configuration::GetInstance()->RequestConfiguration();
        } else {
            SystemController::GetInstance()->RequestRestart();
        }
        return;
    }
    if (status == 500) {
        // A 500 body is read for the daemon's message, appended after a space, with the
        // invalid-response text passed alongside.
        WriteDebugLine(kRequestForInsyncFailed() + u' ' +
                       FailureReplyText(content, kInvalidResponseReturned()));
        return;
    }
    // Any other status appends its number to the text.
    WriteDebugLine(kRequestForInsyncFailed() + QString::number(status));
}

}  // namespace Corvel
