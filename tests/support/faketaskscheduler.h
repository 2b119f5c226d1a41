#pragma once

#include <QStringList>

#include "platform/taskscheduler.h"

namespace TestSupport {

// Takes the place of the user's task scheduler while it lives and records every call as
// "exists <task>" or "create <task> <definition file>".
class FakeTaskScheduler : public Platform::TaskScheduler {
public:
    explicit FakeTaskScheduler(bool taskExists = false) : taskExists(taskExists) {
        Platform::TaskScheduler::SetCurrent(this);
    }
    ~FakeTaskScheduler() override { Platform::TaskScheduler::SetCurrent(nullptr); }
    FakeTaskScheduler(const FakeTaskScheduler&) = delete;
    FakeTaskScheduler& operator=(const FakeTaskScheduler&) = delete;

    bool TaskExists(const QString& name) override {
        calls << QStringLiteral("exists ") + name;
        return taskExists;
    }

    bool CreateTask(const QString& name, const QString& definitionPath) override {
        calls << QStringLiteral("create ") + name + u' ' + definitionPath;
        return true;
    }

    bool taskExists;
    QStringList calls;
};

}  // namespace TestSupport
