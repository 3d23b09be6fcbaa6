// Setting a pipeline to NULL without waiting on it for ever. Some sources block in their
// stop: PipeWire's, when its stream never started for want of a session manager, holds
// gst_element_set_state(NULL) for half a minute. The state change runs on a thread of
// its own; the caller waits a bounded time and may leave the pipeline behind. Main thread.
#pragma once

#include <chrono>
#include <memory>

#include "platform/gst/GstForward.h"

// How long a capture pipeline may take to reach NULL before it is left behind.
inline constexpr std::chrono::milliseconds kPipelineStopBound{2000};

// Sets `pipeline` to NULL on a new thread, which holds a reference of its own on it and
// on `keepAlive` (what the pipeline's callbacks use) until the change has returned, and
// waits up to `bound`. True when the change returned in time (the thread has then let go
// of the pipeline). False otherwise: the thread goes on waiting and releases the
// pipeline, then `keepAlive`, whenever the change returns, maybe never.
bool SetStateNullWithin(GstElement* pipeline, std::chrono::milliseconds bound, std::shared_ptr<void> keepAlive);
