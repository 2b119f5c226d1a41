#pragma once

// What the folder and device list tests share: the lists on real views, the application
// object's shell operations recorded, the window hooks recorded, the stand-in as the
// daemon and the configuration singleton as App::config, and daemon events made the way
// the event poll makes them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "config/configuration.h"
#include "config/configurationsync.h"
#include "core/app.h"
#include "polling/eventitem.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/windowhooks.h"

namespace ListsFixture {

// The program's application object, as far as the lists reach it: it records the shell
// operations, and pauses a folder the way the shell does (configuration, then the list).
class RecordingApp : public App {
public:
    using App::App;

    struct PauseCall {
        QString folderID;
        bool paused;
    };
    QList<PauseCall> pauses;
    // "deviceID status", in call order.
    QStringList deviceStatuses;
    std::function<void(const QString& folderID, bool paused)> pauseInList;

    void PauseOrResumeFolder(const QString& folderID, bool paused) override {
        pauses << PauseCall{folderID, paused};
        if (config) {
            config->SetFolderPause(folderID, paused);
        }
        if (pauseInList) {
            pauseInList(folderID, paused);
        }
    }

    void updateDeviceStatusAppWide(const QString& deviceID, const QString& status) override {
        deviceStatuses << deviceID + u' ' + status;
    }

    static RecordingApp& get() { return *static_cast<RecordingApp*>(corvelApp); }
};

// The windows the lists open, recorded instead of opened while it lives.
class RecordingHooks {
public:
    RecordingHooks() : mSaved(WindowHooks::GetInstance()) {
        WindowHooks& hooks = WindowHooks::GetInstance();
        hooks.folderStatus = [this](const QVariantMap& folder) { folderStatus << folder; };
        hooks.editFolder = [this](const QVariantMap& folder) { editFolder << folder; };
        hooks.editDevice = [this](const QVariantMap& device) { editDevice << device; };
    }
    ~RecordingHooks() { WindowHooks::GetInstance() = mSaved; }
    RecordingHooks(const RecordingHooks&) = delete;
    RecordingHooks& operator=(const RecordingHooks&) = delete;

    QList<QVariantMap> folderStatus;
    QList<QVariantMap> editFolder;
    QList<QVariantMap> editDevice;

private:
    WindowHooks mSaved;
};

// A list as the main window shows it: a search field above a two-column list.
template <class Controller>
class ListWindow : public QWidget {
public:
    explicit ListWindow(const QStringList& headings) {
        auto* layout = new QVBoxLayout(this);
        search = new ListSearchField(this);
        list = new ListView(this);
        list->setColumnCount(2);
        list->setHorizontalHeaderLabels(headings);
        list->SetColumnWidths(QStringLiteral("*,45"));
        layout->addWidget(search);
        layout->addWidget(list);
        controller = std::make_unique<Controller>(list);
        search->setController(controller.get());
        resize(360, 240);
    }

    // Column 0 of every shown row, top to bottom.
    QStringList shown() const {
        QStringList texts;
        for (int row = 0; row <= list->LastRowIndex(); ++row) {
            texts << list->CellText(row, 0);
        }
        return texts;
    }

    ListSearchField* search;
    ListView* list;
    std::unique_ptr<Controller> controller;
};

// A daemon event as the event poll reads it from the daemon's reply.
inline Corvel::EventItem Event(const QString& type, const QJsonObject& data) {
    StandIn::Event event;
    event.id = 1;
    event.globalID = 1;
    event.time = QDateTime::currentDateTime();
    event.type = type;
    event.data = data;
    return Corvel::EventItem::Read(event.toJson());
}

// An event of the type without any data.
inline Corvel::EventItem EventWithoutData(const QString& type) {
    return Corvel::EventItem::Read(QJsonObject{{QStringLiteral("id"), 1},
                                               {QStringLiteral("type"), type},
                                               {QStringLiteral("time"), QJsonValue::Null}});
}

inline Corvel::Configuration* config() {
    return Corvel::Configuration::GetInstance();
}

// Waits until the configuration has no request in flight or due.
inline bool settle() {
    return QTest::qWaitFor(
        [] {
            return config()->state() == Corvel::States::Idle &&
                   Corvel::ConfigurationSync::GetInstance()->state() == Corvel::States::Idle &&
                   config()->inSyncRetryDelay() == 0;
        },
        10000);
}

// The stand-in as the client's daemon and the configuration singleton as App::config.
class DaemonFixture {
public:
    bool start() {
        corvelApp->config = config();
        return TestSupport::UseStandIn(daemon);
    }

    // The daemon holds the folders and devices and the configuration has read them; returns
    // the configuration notification the lists get.
    QVariantMap load(const QList<QJsonObject>& folders, const QList<QJsonObject>& devices = {}) {
        QJsonObject doc = daemon.config();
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
        daemon.setConfig(doc);
        config()->ParseGetRequest(200, QJsonDocument(doc).toJson());
        daemon.clearRequests();
        daemon.clearScripts();
        return config()->GetDict();
    }

    StandIn::Daemon daemon;
};

}  // namespace ListsFixture
