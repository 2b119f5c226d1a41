#pragma once

#include <memory>

#include "config/configuration.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "tests/support/standin/demo.h"
#include "tests/support/standinaddress.h"
#include "ui/lists/activitytracker.h"

namespace TestSupport {

// Runs the stand-in's demo in this process and sets the program up against it the way the
// shell does after sign-in: daemon address, configuration, own device ID, activity tracker.
// Null when the stand-in cannot listen.
inline std::unique_ptr<StandIn::Demo> StartDemo(StandIn::Daemon& daemon,
                                                const QString& folderRoot) {
    auto demo = std::make_unique<StandIn::Demo>(daemon, folderRoot);
    if (!UseStandIn(daemon)) {
        return nullptr;
    }
    corvelApp->config = Corvel::Configuration::GetInstance();
    Corvel::mMyID = daemon.myID();
    corvelApp->mActivity = ActivityTracker::GetInstance();
    return demo;
}

}  // namespace TestSupport
