/*
 * Reads the daemon's system status into the public fields of the Status singleton and passes them
 * on as one map. Each StatusTimer tick calls Check, which polls. The reply arrives in ReadReply,
 * which takes each known key that is present, keeps earlier values for absent keys, and notifies
 * the observers with Notification's fourteen entries. ConnectionService turns one listener's data
 * into a map or into indented text.
 */
#include "polling/status.h"

#include "core/extensions.h"
#include "core/identifiers.h"
#include "daemon/daemonaddress.h"
#include "polling/replyvalues.h"

namespace Corvel {

QVariantMap ConnectionService::GetDictionary() const {
    // Example: connection C gives {C: {lanAddresses, wanAddresses}}; the error is left out of the
    // map.
    return {{connection, QVariantMap{{QStringLiteral("lanAddresses"), lanAddresses},
                                     {QStringLiteral("wanAddresses"), wanAddresses}}}};
}

QString ConnectionService::GetText() const {
    const QString eol = CR();
    // Example: connection C, an empty error, LAN address A and no WAN addresses give C, tab
    // error:, tab lanAddresses:, two tabs A, tab wanAddresses:, each line ending with CR().
    QString text = connection + eol + u'\t' + QStringLiteral("error: ") + error + eol + u'\t' +
                   QStringLiteral("lanAddresses:") + eol;
    for (const QString& address : lanAddresses) {
        text += QStringLiteral("\t\t") + address + eol;
    }
    text += u'\t' + QStringLiteral("wanAddresses:") + eol;
    for (const QString& address : wanAddresses) {
        text += QStringLiteral("\t\t") + address + eol;
    }
    return text;
}

Status* Status::GetInstance() {
    return AppSingleton<Status>::Get([] { return new Status; });
}

Status::Status() : Poller(QStringLiteral("Corvel.Status")) {}

void Status::Check() {
    Poll(StepTrace(u"Check"), DaemonUrl(QStringLiteral("/rest/system/status")));
}

void Status::ReadReply(const QJsonObject& reply) {
    using ReplyValue::Take;
    // In this order: a value that cannot be read ends the reply, and the figures read
    // before it keep their new values.
    Take(reply, QStringLiteral("alloc"), alloc);
    Take(reply, QStringLiteral("cpuPercent"), cpuPercent);
    Take(reply, QStringLiteral("discoveryEnabled"), discoveryEnabled);
    Take(reply, QStringLiteral("discoveryErrors"), discoveryErrors);
    Take(reply, QStringLiteral("discoveryMethods"), discoveryMethods);
    Take(reply, QStringLiteral("goroutines"), goroutines);
    Take(reply, QStringLiteral("guiAddressOverridden"), guiAddressOverridden);
    // mMyID changes only when the reply has the key, so a reply without it keeps the earlier ID.
    if (reply.contains(QStringLiteral("myID"))) {
        Take(reply, QStringLiteral("myID"), myID);
        mMyID = myID;
    }
    Take(reply, QStringLiteral("pathSeparator"), pathSeparator);
    Take(reply, QStringLiteral("startTime"), startTime);
    Take(reply, QStringLiteral("sys"), sys);
    Take(reply, QStringLiteral("tilde"), tilde);
    Take(reply, QStringLiteral("uptime"), uptime);
    Take(reply, QStringLiteral("urVersionMax"), urVersionMax);
    // Reached only when every present value could be read; a throw above skips the notification.
    NotifyObservers(Notification());
}

// An unset discoveryErrors becomes an invalid QVariant, so the key is present in every
// notification.
QVariantMap Status::Notification() const {
    return {
        {QStringLiteral("alloc"), alloc},
        {QStringLiteral("cpuPercent"), cpuPercent},
        {QStringLiteral("discoveryEnabled"), discoveryEnabled},
        {QStringLiteral("discoveryErrors"),
         discoveryErrors ? QVariant(*discoveryErrors) : QVariant()},
        {QStringLiteral("discoveryMethods"), discoveryMethods},
        {QStringLiteral("goroutines"), goroutines},
        {QStringLiteral("guiAddressOverridden"), guiAddressOverridden},
        {QStringLiteral("myID"), myID},
        {QStringLiteral("pathSeparator"), pathSeparator},
        {QStringLiteral("startTime"), startTime},
        {QStringLiteral("sys"), sys},
        {QStringLiteral("tilde"), tilde},
        {QStringLiteral("uptime"), uptime},
        {QStringLiteral("urVersionMax"), urVersionMax},
    };
}

void StatusTimer::Event_Action() {
    // Each tick polls through the singleton; while a request is still in flight, the tick only
    // writes its trace line.
    Status::GetInstance()->Check();
}

}  // namespace Corvel
