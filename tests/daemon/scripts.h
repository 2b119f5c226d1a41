#pragma once

#include "tests/support/standin/daemon.h"

namespace TestSupport {

// A stand-in answer given as usual, only later.
inline StandIn::Script Delayed(int milliseconds) {
    StandIn::Script script;
    script.delayMs = milliseconds;
    return script;
}

}  // namespace TestSupport
