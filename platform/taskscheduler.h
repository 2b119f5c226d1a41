#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The system's scheduler of recurring tasks. A task is named "folder\name" and defined by
// a task-definition file in the Task Scheduler's XML form (Exec/Command and a calendar
// trigger).
class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;

    // True when a task of this name is registered and enabled.
    virtual bool TaskExists(const QString& name) = 0;
    // Registers the task from its definition file, replacing one of the same name; false
    // when the task could not be registered (no scheduler, unreadable definition ...).
    virtual bool CreateTask(const QString& name, const QString& definitionPath) = 0;

    // The scheduler the program uses, a SystemdUserScheduler unless one was installed.
    static TaskScheduler& Current();
    // Tests install a fake so they never reach the user's scheduler; nullptr restores the
    // system's. Not owned.
    static void SetCurrent(TaskScheduler* scheduler);
};

// Tasks as systemd --user timers: the task "corvel\log-rotate" becomes the units
// corvel-log-rotate.service and corvel-log-rotate.timer in the user's unit folder. Where
// systemctl --user cannot reach a user manager, no task exists and none can be created.
// Only what the program's own definitions use is understood: one command without
// arguments, run every day; the timer catches up on a day the computer was off.
class SystemdUserScheduler : public TaskScheduler {
public:
    // An empty unit folder means $XDG_CONFIG_HOME/systemd/user.
    explicit SystemdUserScheduler(QString systemctl = QStringLiteral("systemctl"),
                                  QString unitFolder = {});

    bool TaskExists(const QString& name) override;
    bool CreateTask(const QString& name, const QString& definitionPath) override;

    // Longest wait for one systemctl call.
    static constexpr int kTimeLimitMs = 15000;

private:
    bool runSystemctl(const QStringList& arguments) const;

    QString mSystemctl;
    QString mUnitFolder;
};

}  // namespace Platform
