// Pipeline state changes that the main thread does not wait on for ever. Some sources
// block inside a state change: PipeWire's, when no session manager links its stream,
// holds gst_element_set_state for half a minute, going to PLAYING and then again going
// to NULL. Such a change runs on a thread of its own, and the caller waits a bounded time
// and may leave the pipeline behind. Called on the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/gst/GstForward.h"

// How long a capture pipeline may take to reach NULL before it is left behind.
inline constexpr std::chrono::milliseconds kPipelineStopBound{2000};

// Runs gst_element_set_state(`pipeline`, `state`) on a new thread, which holds a
// reference of its own on the pipeline and on `keepAlive` (what the pipeline's callbacks
// and `returned` use) until the change has returned; then it lets go of the pipeline,
// `returned` gets the change's result there, and `keepAlive` goes. `state` is a
// GstState. When no thread can be made, all this happens before the call returns.
void SetStateDetached(GstElement* pipeline, int state, std::shared_ptr<void> keepAlive,
                      std::function<void(int result)> returned);

// Sets `pipeline` to NULL as SetStateDetached does, waiting up to `bound` for the change
// to return. True when it did (the thread has then let go of the pipeline). False
// otherwise: the thread goes on waiting, maybe for ever.
bool SetStateNullWithin(GstElement* pipeline, std::chrono::milliseconds bound, std::shared_ptr<void> keepAlive);
