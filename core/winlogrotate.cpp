/*
 * Produces and registers the daily log-rotation task for the system's scheduler. logRotateXml
 * fills the placeholders of a fixed task definition with the current local date and the script
 * path. writeLogRotateXml encodes that text as UTF-16 with a byte-order mark and writes it to
 * xmlPath in the per-user scripts folder. installTask hands that file's path to the platform
 * scheduler under TaskName, so the file has to be written before installTask runs. checkTaskExists
 * asks the scheduler by name alone.
 */
#include "core/winlogrotate.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringEncoder>

#include "core/app.h"
#include "platform/files.h"
#include "platform/taskscheduler.h"

namespace Corvel {

namespace {

// Every line ends with a single line feed; the one-space indent of <RegistrationInfo> is
// part of the definition as it has always been written.
constexpr char16_t kTemplate[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
    u"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
    u" <RegistrationInfo>\n"
    u"    <Date>${CREATION_DATE}</Date>\n"
    u"    <Author>corvel, inc.</Author>\n"
    u"    <URI>\\corvel\\log-rotate</URI>\n"
    u"  </RegistrationInfo>\n"
    u"  <Triggers>\n"
    u"    <CalendarTrigger>\n"
    u"      <StartBoundary>${START_TIME}</StartBoundary>\n"
    u"      <Enabled>true</Enabled>\n"
    u"      <ScheduleByDay>\n"
    u"        <DaysInterval>1</DaysInterval>\n"
    u"      </ScheduleByDay>\n"
    u"    </CalendarTrigger>\n"
    u"  </Triggers>\n"
    u"  <Settings>\n"
    u"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
    u"    <DisallowStartIfOnBatteries>true</DisallowStartIfOnBatteries>\n"
    u"    <StopIfGoingOnBatteries>true</StopIfGoingOnBatteries>\n"
    u"    <AllowHardTerminate>true</AllowHardTerminate>\n"
    u"    <StartWhenAvailable>true</StartWhenAvailable>\n"
    u"    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
    u"    <IdleSettings>\n"
    u"      <StopOnIdleEnd>true</StopOnIdleEnd>\n"
    u"      <RestartOnIdle>false</RestartOnIdle>\n"
    u"    </IdleSettings>\n"
    u"    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
    u"    <Enabled>true</Enabled>\n"
    u"    <Hidden>false</Hidden>\n"
    u"    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n"
    u"    <WakeToRun>false</WakeToRun>\n"
    u"    <ExecutionTimeLimit>PT24H</ExecutionTimeLimit>\n"
    u"    <Priority>7</Priority>\n"
    u"  </Settings>\n"
    u"  <Actions Context=\"Author\">\n"
    u"    <Exec>\n"
    u"      <Command>${SCRIPT_PATH}</Command>\n"
    u"    </Exec>\n"
    u"  </Actions>\n"
    u"</Task>\n";

}  // namespace

QString WinLogRotate::TaskName() {
    return QStringLiteral("corvel\\log-rotate");
}

// GenericDataLocation is the user's shared data folder, so the path does not depend on the
// application's own name.
QString WinLogRotate::scriptsFolder() {
    // The per-user install of the program; the scheduler runs the script from there.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("corvel/scripts"));
}

// Kept with forward slashes for the file calls; installTask converts it to native separators
// itself.
QString WinLogRotate::xmlPath() const {
    return QDir(scriptsFolder()).filePath(QStringLiteral("log-rotate.xml"));
}

// Native separators, because this text lands in the Command element and the scheduler runs it as
// written.
QString WinLogRotate::scriptPath() const {
    return QDir::toNativeSeparators(
        QDir(scriptsFolder()).filePath(QStringLiteral("log-rotate.sh")));
}

QString WinLogRotate::LogRotateXml(const QDateTime& now, const QString& scriptPath) {
    const QDate day = now.date();
    // The year goes through QString::number, so it is not padded to four digits. "-MM-dd" then
    // adds a zero-padded month and day.
    const QString date = QString::number(day.year()) + day.toString(QStringLiteral("-MM-dd"));
    // The quoted 'T' is a literal, giving a date and local time joined in ISO 8601 style with no
    // time zone.
    const QString creationDate = date + now.time().toString(QStringLiteral("'T'HH:mm:ss"));
    // The trigger starts at midnight of the same day, and with DaysInterval 1 it recurs daily from
    // there.
    const QString startTime = date + QStringLiteral("T00:00:00");
    // A path may hold "&" or "<"; as element text they must be escaped.
    return QString::fromUtf16(kTemplate)
        .replace(QStringLiteral("${CREATION_DATE}"), creationDate)
        .replace(QStringLiteral("${START_TIME}"), startTime)
        .replace(QStringLiteral("${SCRIPT_PATH}"), scriptPath.toHtmlEscaped());
}

QString WinLogRotate::logRotateXml() const {
    // Local time, matching the zone-less stamps that LogRotateXml writes.
    return LogRotateXml(QDateTime::currentDateTime(), scriptPath());
}

QByteArray WinLogRotate::Encode(const QString& xml) {
    // Little-endian is fixed here, and the byte-order mark written first tells readers that order.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(xml);
}

bool WinLogRotate::checkTaskExists() {
    // Only the name is passed, so an existing task counts as present whatever its definition
    // holds.
    return Platform::TaskScheduler::Current().TaskExists(TaskName());
}

void WinLogRotate::installTask() {
    // The definition must already be at xmlPath, since the scheduler reads it from there.
    Platform::TaskScheduler::Current().CreateTask(TaskName(), QDir::toNativeSeparators(xmlPath()));
}

void WinLogRotate::writeLogRotateXml() {
    const QString path = xmlPath();
    // A link at the path is removed rather than written through. QFile::exists follows links, so a
    // dangling link is caught only by IsSymbolicLink.
    if ((QFile::exists(path) || Platform::IsSymbolicLink(path)) && !QFile::remove(path)) {
        return;
    }
    QFile file;
    QString reason;
    // Opens without following links, so a link that appears after the removal is not written
    // through; truncate empties any file that appeared meanwhile.
    if (!Platform::OpenForWritingNoFollow(file, path, /*truncate=*/true, &reason)) {
        LogWhenReady(QStringLiteral("Could not write the log rotation task definition ") + path +
                         QStringLiteral(": ") + reason,
                     LogLevels::Warning);
        return;
    }
    const QByteArray bytes = Encode(logRotateXml());
    // A short write or failed flush is only logged as a warning, and the file stays as written.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        LogWhenReady(QStringLiteral("Could not write the log rotation task definition ") + path +
                         QStringLiteral(": ") + file.errorString(),
                     LogLevels::Warning);
    }
}

}  // namespace Corvel
