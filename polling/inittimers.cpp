/*
 * Creates the application-wide polling timers in a fixed order through their GetInstance calls,
 * which make each timer only once, so repeating the calls changes nothing.
 */
#include "polling/inittimers.h"

#include "polling/connections.h"
#include "polling/discovery.h"
#include "polling/diskstatus.h"
#include "polling/errors.h"
#include "polling/events.h"
#include "polling/status.h"

namespace Corvel {

void InitTimers() {
    ConnectionsTimer::GetInstance();
    DiscoveryTimer::GetInstance();
    ErrorsTimer::GetInstance();
    EventsTimer::GetInstance();
    RejectedEventsTimer::GetInstance();
    DiskStatusTimer::GetInstance();
    StatusTimer::GetInstance();
}

}  // namespace Corvel
