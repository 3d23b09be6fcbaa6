/*
 * Turns the virtual clock's elapsed milliseconds into calendar seconds.
 */
#include "app/VirtualClock.h"

int64_t VirtualClock::CalendarSeconds() const {
    // From start 500 to now 2499, one second is added.
    return calendar_ + static_cast<int64_t>((now_ - start_) / 1000u);
}
