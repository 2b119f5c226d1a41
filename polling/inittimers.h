#pragma once

namespace Corvel {

// Starts the application-wide polling: makes the timers of the connections, discovery,
// errors, event, rejected-event, disk status and status polls, in this order, each running
// from then on with its own period, its first tick one period later. Sends no request
// itself; a second call makes nothing and changes no period.
void InitTimers();

}  // namespace Corvel
