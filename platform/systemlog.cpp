/*
 * Hands each message to an installed recorder, or else to syslog under the ident "corvel", mapping
 * the application's levels 1000 to 1008 onto syslog priorities.
 */
#include "platform/systemlog.h"

#include <syslog.h>

namespace Platform {

namespace {
SystemLog::Recorder& recorder() {
    static SystemLog::Recorder instance;
    return instance;
}
}  // namespace

int SystemLog::SyslogPriority(int level) {
    switch (level) {
        case 1000:
            return LOG_EMERG;
        case 1001:
            return LOG_ALERT;
        case 1002:
            return LOG_CRIT;
        case 1003:
            return LOG_ERR;
        case 1004:
            return LOG_WARNING;
        case 1005:
            return LOG_NOTICE;
        case 1006:
            return LOG_INFO;
        case 1007:
            return LOG_DEBUG;
        case 1008:
            return LOG_INFO;  // success: worth keeping, not a problem
        default:
            return LOG_NOTICE;  // an unknown severity must not vanish among debug lines
    }
}

void SystemLog::Write(int level, const QString& text) {
    if (recorder()) {
        recorder()(level, text);
        return;
    }
    // openlog runs once, on the first message that reaches syslog, through the one-time
    // initialization of a function-local static.
    static const bool opened = [] {
        openlog("corvel", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    // The text is passed as the argument to "%s", so a percent sign inside it is never read as a
    // format code.
    syslog(SyslogPriority(level), "%s", text.toUtf8().constData());
}

void SystemLog::SetRecorder(Recorder r) {
    recorder() = std::move(r);
}

}  // namespace Platform
