#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "config/mindiskfree.h"

class QJsonObject;

namespace Corvel {

class DictReader;

// The "options" section of the daemon's configuration: its global settings. The names
// are the daemon's; endings give units (S seconds, M or Minutes minutes, H hours, Ms
// milliseconds).
class Options {
public:
    // Reads the section; a value of the wrong kind throws. The relay servers join the
    // listen addresses, each once, and are written back among them.
    explicit Options(const QVariantMap& dict);
    // The same from the parsed document.
    explicit Options(const QJsonObject& object);

    // The section for the daemon: 46 keys, unknown keys included, no "relayServers".
    QVariantMap GetDict() const;
    // See recordfields.h.
    template <class Fields>
    void PutFields(Fields& fields) const;
    QString GetText() const;

    QStringList alwaysLocalNets;
    qint64 autoUpgradeIntervalH = 0;
    bool cacheIgnoredFiles = false;
    QString defaultFolderPath;
    bool defaultKCPEnabled = false;
    bool globalAnnounceEnabled = false;
    QStringList globalAnnounceServers;
    bool kcpCongestionControl = false;
    bool kcpFastResend = false;
    bool kcpNoDelay = false;
    qint64 kcpReceiveWindowSize = 0;
    qint64 kcpSendWindowSize = 0;
    qint64 kcpUpdateIntervalMs = 0;
    qint64 keepTemporariesH = 0;
    bool limitBandwidthInLan = false;
    QStringList listenAddresses;
    bool localAnnounceEnabled = false;
    QString localAnnounceMCAddr;
    qint64 localAnnouncePort = 0;
    qint64 maxRecvKbps = 0;
    qint64 maxSendKbps = 0;
    MinDiskFree minHomeDiskFree{QStringLiteral("%"), 1};
    bool natEnabled = false;
    qint64 natLeaseMinutes = 0;
    qint64 natRenewalMinutes = 0;
    qint64 natTimeoutSeconds = 0;
    bool overwriteRemoteDeviceNamesOnConnect = false;
    qint64 progressUpdateIntervalS = 0;
    qint64 reconnectionIntervalS = 0;
    qint64 relayReconnectIntervalM = 0;
    bool relaysEnabled = false;
    QString releasesURL;
    bool restartOnWakeup = false;
    bool startBrowser = false;
    qint64 stunKeepaliveSeconds = 0;
    QStringList stunServers;
    qint64 tempIndexMinBlocks = 0;
    qint64 trafficClass = 0;
    QStringList unackedNotificationIDs;
    bool upgradeToPreReleases = false;
    qint64 urAccepted = 0;
    qint64 urInitialDelayS = 0;
    bool urPostInsecurely = false;
    QString urUniqueId;
    QString urURL;
    QString weakHashSelectionMethod;
    QVariantMap unknownKeys;

    // Where the service's relay, discovery, usage-report and release servers are.
    static QString DefaultRelayAddress();
    static QString DefaultAnnounceServer();
    static QString DefaultUsageReportURL();
    static QString DefaultReleasesURL();

private:
    void read(DictReader& reader);
};

}  // namespace Corvel
