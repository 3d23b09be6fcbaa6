// What the event loop calls while its queue is empty.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// Called when the queue is empty. `count` is 0 for the first call after a message,
// then 1, 2, ...; return TRUE to be called again before the loop waits.
class IdleHandler {
public:
    virtual ~IdleHandler() = default;
    virtual BOOL OnIdle(int32_t count) = 0;
};
