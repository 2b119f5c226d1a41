#pragma once

#include <QtGlobal>

namespace Corvel {

// The highest daemon event ID read so far; the event poll asks for the events after it,
// or for the daemon's whole backlog while it is below 1. A restarted daemon numbers its
// events from 1 again, so whoever sees a restart reply sets it back to 0.
extern qint64 mEventsLastID;

}  // namespace Corvel
