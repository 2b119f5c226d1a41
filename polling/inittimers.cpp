#include "polling/inittimers.h"

#include "polling/connections.h"
#include "polling/discovery.h"
#include "polling/diskstatus.h"
#include "polling/errors.h"
#include "polling/status.h"

namespace Corvel {

void InitTimers() {
    ConnectionsTimer::GetInstance();
    DiscoveryTimer::GetInstance();
    ErrorsTimer::GetInstance();
    // Fourth and fifth: the timers of the event and rejected-event polls.
    DiskStatusTimer::GetInstance();
    StatusTimer::GetInstance();
}

}  // namespace Corvel
