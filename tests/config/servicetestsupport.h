#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtTest>
#include <algorithm>

#include "config/configuration.h"
#include "config/configurationsync.h"
#include "core/app.h"
#include "core/observer.h"
#include "daemon/daemonaddress.h"
#include "daemon/systemcontroller.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"

namespace ServiceTestSupport {

inline const QString kDeviceA =
    QStringLiteral("AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA");
inline const QString kDeviceB =
    QStringLiteral("BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB");
inline const QString kDeviceC =
    QStringLiteral("CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC");

class Recorder : public Corvel::ObserverInterface {
public:
    QList<QVariantMap> received;
    void Update(const QVariantMap& data) override { received << data; }

    QStringList lastIDs(const QString& section, const QString& idKey) const {
        QStringList ids;
        for (const QVariant& entry : received.constLast().value(section).toList()) {
            ids << entry.toMap().value(idKey).toString();
        }
        return ids;
    }
};

// The configuration's pauses, shortened so that tests wait on them in a fraction of the
// program's time (1 s doubling up to 30 s, and 3 s).
constexpr int kRetryFirstMs = 100;
constexpr int kRetryLongestMs = 3000;
constexpr int kMarkerFileDelayMs = 300;

inline Corvel::Configuration* config() {
    return Corvel::Configuration::GetInstance();
}

// The IDs of the model's lists, in list order.
inline QStringList folderIDs() {
    QStringList ids;
    for (const auto& folder : config()->folders) {
        ids << folder->id;
    }
    return ids;
}

inline QStringList deviceIDs() {
    QStringList ids;
    for (const auto& device : config()->devices) {
        ids << device->deviceID;
    }
    return ids;
}

// A document in the daemon's shape: the stand-in's own sections, with these folders and
// devices.
inline QJsonObject document(const QList<QJsonObject>& folders, const QList<QJsonObject>& devices,
                            const QStringList& ignoredDevices = {}) {
    static const QJsonObject base = StandIn::Daemon().config();
    QJsonObject doc = base;
    QJsonArray folderArray;
    for (const QJsonObject& folder : folders) {
        folderArray << folder;
    }
    QJsonArray deviceArray;
    for (const QJsonObject& device : devices) {
        deviceArray << device;
    }
    doc.insert(QStringLiteral("folders"), folderArray);
    doc.insert(QStringLiteral("devices"), deviceArray);
    doc.insert(QStringLiteral("ignoredDevices"), QJsonArray::fromStringList(ignoredDevices));
    return doc;
}

inline QJsonObject folder(const QString& id, const QString& path,
                          const QStringList& deviceIDs = {}) {
    return StandIn::Daemon::FolderEntry(id, id + QStringLiteral(" label"), path, deviceIDs);
}

inline QJsonObject device(const QString& id, const QString& name = QStringLiteral("Device")) {
    return StandIn::Daemon::DeviceEntry(id, name);
}

// The device IDs on a document's ignore list.
inline QStringList ignoredIn(const QJsonObject& doc) {
    QStringList ids;
    for (const QJsonValue& id : doc.value(QStringLiteral("ignoredDevices")).toArray()) {
        ids << id.toString();
    }
    return ids;
}

inline bool folderIn(const QJsonObject& doc, const QString& folderID) {
    const QJsonArray folders = doc.value(QStringLiteral("folders")).toArray();
    return std::any_of(folders.begin(), folders.end(), [&](const QJsonValue& folder) {
        return folder[QStringLiteral("id")].toString() == folderID;
    });
}

// The stand-in as the client's daemon, and the configuration singleton as App::config.
class DaemonFixture {
public:
    bool start() {
        if (!TestSupport::UseStandIn(daemon)) {
            return false;
        }
        corvelApp->config = config();
        config()->SetInSyncRetryDelays(kRetryFirstMs, kRetryLongestMs);
        config()->SetMarkerFileDelay(kMarkerFileDelayMs);
        return true;
    }

    // The daemon holds the document and the model has read it, as after a fetch.
    void load(const QJsonObject& doc) {
        daemon.setConfig(doc);
        config()->ParseGetRequest(200, QJsonDocument(doc).toJson());
        daemon.clearRequests();
        daemon.clearScripts();
    }

    QList<StandIn::Request> configPosts() const {
        QList<StandIn::Request> posts;
        for (const StandIn::Request& request :
             daemon.requestsTo(QStringLiteral("/rest/system/config"))) {
            if (request.method == "POST") {
                posts << request;
            }
        }
        return posts;
    }

    // "POST /rest/system/config", "GET /rest/system/config/insync" ... in arrival order.
    QStringList requestLines() const {
        QStringList lines;
        for (const StandIn::Request& request : daemon.requests()) {
            if (request.path != QStringLiteral("/rest/events")) {
                lines << QString::fromLatin1(request.method) + u' ' + request.path;
            }
        }
        return lines;
    }

    StandIn::Daemon daemon;
};

// Waits until neither the configuration nor the sync check has anything in flight or due.
inline bool settle() {
    return QTest::qWaitFor(
        [] {
            return config()->state() == Corvel::States::Idle &&
                   Corvel::ConfigurationSync::GetInstance()->state() == Corvel::States::Idle &&
                   Corvel::SystemController::GetInstance()->state() == Corvel::States::Idle &&
                   config()->inSyncRetryDelay() == 0 && config()->requestRetryDelay() == 0;
        },
        10000);
}

}  // namespace ServiceTestSupport
