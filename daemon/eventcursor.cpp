#include "daemon/eventcursor.h"

namespace Corvel {

qint64 mEventsLastID = 0;

}  // namespace Corvel
