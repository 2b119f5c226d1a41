#pragma once

#include <QDateTime>
#include <QString>

namespace Corvel {

// Keeps a task in the system's scheduler that runs the installed log-rotation script once
// a day. At every start the program checks for the task and, when it is missing, writes
// its definition next to the script and registers it from that file.
class WinLogRotate {
public:
    // The task's name in the scheduler: task folder "corvel", task "log-rotate".
    static QString TaskName();

    bool checkTaskExists();
    // Registers the task from the definition at xmlPath; the outcome is not looked at, a
    // start that still finds no task tries again.
    void installTask();
    // Replaces the definition file. When the old file cannot be removed nothing is written;
    // when the new one cannot be written that is logged and the start goes on.
    void writeLogRotateXml();

    // The definition file, "log-rotate.xml" in the program's scripts folder; need not exist.
    QString xmlPath() const;
    // The script the task runs, in the same folder.
    QString scriptPath() const;
    // The definition as of now.
    QString logRotateXml() const;

    // The definition as of the given local time, with the script path filled in as XML text.
    static QString LogRotateXml(const QDateTime& now, const QString& scriptPath);
    // The bytes of the file: UTF-16, as the definition's declaration says, with a byte-order
    // mark.
    static QByteArray Encode(const QString& xml);

private:
    static QString scriptsFolder();
};

}  // namespace Corvel
