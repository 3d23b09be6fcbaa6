/*
 * Runs a pipeline's state change on a detached thread and, for a stop, lets the caller wait a
 * bounded time for it. Thread and waiting caller share a Handoff through a shared_ptr, so it
 * outlives a caller that gives up first.
 */
#include "platform/gst/DetachedStateChange.h"

#include <gst/gst.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Handoff {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
};

}  // namespace

void SetStateDetached(GstElement* pipeline, int state, std::shared_ptr<void> keepAlive,
                      std::function<void(int result)> returned) {
    if (!pipeline) return;
    gst_object_ref(pipeline);
    auto change = [pipeline, state, keepAlive = std::move(keepAlive), returned = std::move(returned)]() mutable {
        const GstStateChangeReturn result = gst_element_set_state(pipeline, static_cast<GstState>(state));
        // A pipeline left behind is finalised here, callbacks and all, before what they
        // use goes.
        gst_object_unref(pipeline);
        if (returned) returned(result);
        // The callback goes before keepAlive, which may own what its captures use.
        returned = nullptr;
        keepAlive.reset();
    };
    try {
        std::thread(change).detach();  // a copy: `change` stays whole if this throws
    } catch (const std::system_error&) {
        // This runs on the caller's own thread, so no bound applies here.
        change();
    }
}

bool SetStateNullWithin(GstElement* pipeline, std::chrono::milliseconds bound, std::shared_ptr<void> keepAlive) {
    if (!pipeline) return true;
    auto handoff = std::make_shared<Handoff>();
    SetStateDetached(pipeline, GST_STATE_NULL, std::move(keepAlive), [handoff](int) {
        {
            std::lock_guard lock(handoff->mutex);
            handoff->returned = true;
        }
        handoff->done.notify_all();
    });
    std::unique_lock lock(handoff->mutex);
    // The predicate covers a change that returned before the wait began, as well as spurious
    // wake-ups.
    return handoff->done.wait_for(lock, bound, [&handoff] { return handoff->returned; });
}
