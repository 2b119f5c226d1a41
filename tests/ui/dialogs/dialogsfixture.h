#pragma once

// The stand-in daemon as the client's daemon, holding a small configuration that the
// client has read over HTTP: this device, three remote devices and three folders.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

#include "core/identifiers.h"
#include "tests/config/servicetestsupport.h"
#include "ui/common/listcontroller.h"
#include "ui/common/listview.h"

namespace DialogsFixture {

using ServiceTestSupport::config;

inline const QString kMe =
    QStringLiteral("MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM-MMMMMMM");
// "Laptop", reached at kLaptopAddress, introduced by kIntroducer.
inline const QString kLaptop = ServiceTestSupport::kDeviceA;
// A device without a name.
inline const QString kUnnamed = ServiceTestSupport::kDeviceB;
// "Phone", without addresses.
inline const QString kPhone = ServiceTestSupport::kDeviceC;
inline const QString kIntroducer =
    QStringLiteral("IIIIIII-IIIIIII-IIIIIII-IIIIIII-IIIIIII-IIIIIII-IIIIIII-IIIIIII");
inline const QString kNewDevice =
    QStringLiteral("NNNNNNN-NNNNNNN-NNNNNNN-NNNNNNN-NNNNNNN-NNNNNNN-NNNNNNN-NNNNNNN");
inline const QString kLaptopAddress = QStringLiteral("tcp://192.168.1.20:22000");

// Documents is shared with the laptop, Photos with the laptop and the unnamed device, Music
// with the phone.
inline const QString kDocuments = QStringLiteral("docs-7k2pq");
inline const QString kPhotos = QStringLiteral("pics-3m9qw");
inline const QString kMusic = QStringLiteral("music-x1v4z");

inline QJsonObject standardDocument(const QString& folderRoot) {
    using StandIn::Daemon;
    QJsonObject laptop = Daemon::DeviceEntry(kLaptop, QStringLiteral("Laptop"));
    laptop.insert(QStringLiteral("addresses"), QJsonArray{kLaptopAddress});
    laptop.insert(QStringLiteral("introducedBy"), kIntroducer);
    QJsonObject phone = Daemon::DeviceEntry(kPhone, QStringLiteral("Phone"));
    phone.remove(QStringLiteral("addresses"));
    const auto folder = [&folderRoot](const QString& id, const QString& label,
                                      const QStringList& devices) {
        return Daemon::FolderEntry(id, label, folderRoot + u'/' + label, devices);
    };
    return ServiceTestSupport::document(
        {folder(kDocuments, QStringLiteral("Documents"), {kMe, kLaptop}),
         folder(kPhotos, QStringLiteral("Photos"), {kMe, kLaptop, kUnnamed}),
         folder(kMusic, QStringLiteral("Music"), {kMe, kPhone})},
        {Daemon::DeviceEntry(kMe, QStringLiteral("This computer")), laptop,
         Daemon::DeviceEntry(kUnnamed, QString()), phone});
}

class ConfiguredDaemon : public ServiceTestSupport::DaemonFixture {
public:
    // Serves the document and lets the client read it; this device's ID is kMe.
    bool read(const QJsonObject& doc) {
        if (!start()) {
            return false;
        }
        Corvel::mMyID = kMe;
        daemon.setConfig(doc);
        QSignalSpy notified(config(), &Corvel::DaemonSubject::observersNotified);
        config()->RequestConfiguration();
        if (!notified.wait(10000) || !ServiceTestSupport::settle()) {
            return false;
        }
        daemon.clearRequests();
        return true;
    }

    bool readStandard() { return read(standardDocument(folderRoot.path())); }

    // The daemon changes its document and announces it; the reading of it that the client
    // sends is answered `delayMs` later.
    void changeAndAnnounce(const std::function<void(QJsonObject&)>& change, int delayMs) {
        QJsonObject served = daemon.config();
        change(served);
        daemon.setConfig(served);
        daemon.script("GET", QStringLiteral("/rest/system/config"),
                      StandIn::Script::Delayed(delayMs));
        config()->HandleConfigSaved();
    }

    // The configuration of the one post sent since read(), once the client has settled.
    QJsonObject onlyPost() const {
        if (!ServiceTestSupport::settle() || configPosts().size() != 1) {
            return {};
        }
        return configPosts().constFirst().json().object();
    }

    QTemporaryDir folderRoot;
};

// An entry of a section of a posted configuration, found by its ID.
inline QJsonObject entry(const QJsonObject& doc, const QString& section, const QString& idKey,
                         const QString& id) {
    for (const QJsonValue& value : doc.value(section).toArray()) {
        if (value.toObject().value(idKey).toString() == id) {
            return value.toObject();
        }
    }
    return {};
}

// deviceID:introducedBy for each device a posted folder is shared with, sorted.
inline QStringList shares(const QJsonObject& doc, const QString& folderID) {
    QStringList result;
    const QJsonObject folder =
        entry(doc, QStringLiteral("folders"), QStringLiteral("id"), folderID);
    for (const QJsonValue& device : folder.value(QStringLiteral("devices")).toArray()) {
        result << device.toObject().value(QStringLiteral("deviceID")).toString() + u':' +
                      device.toObject().value(QStringLiteral("introducedBy")).toString();
    }
    result.sort();
    return result;
}

// Each row of a check-box list as "x name" (checked) or "- name", top to bottom.
inline QStringList shownRows(const ListView* list) {
    QStringList rows;
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        rows << (list->CellCheck(row, 0) ? QStringLiteral("x ") : QStringLiteral("- ")) +
                    list->CellText(row, 1);
    }
    return rows;
}

// Toggles the rows showing these texts in column 1, as a click on their boxes does.
inline void toggleRows(const ListView* list, ListController* controller, const QStringList& texts) {
    for (const QString& text : texts) {
        for (int row = 0; row <= list->LastRowIndex(); ++row) {
            if (list->CellText(row, 1) == text) {
                controller->HandleRowActionRequest(row);
            }
        }
    }
}

inline void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace DialogsFixture
