// The message handler of a window: what the event loop dispatches a window's messages to.
#pragma once

#include "app/WindowMessages.h"

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT WindowProc(const Message& message) = 0;
};
