#include "platform/gst/BoundedStop.h"

#include <gst/gst.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct Handoff {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
};

}  // namespace

bool SetStateNullWithin(GstElement* pipeline, std::chrono::milliseconds bound, std::shared_ptr<void> keepAlive) {
    if (!pipeline) return true;
    auto handoff = std::make_shared<Handoff>();
    gst_object_ref(pipeline);
    try {
        std::thread([pipeline, handoff, keepAlive = std::move(keepAlive)]() mutable {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
            {
                std::lock_guard lock(handoff->mutex);
                handoff->returned = true;
            }
            handoff->done.notify_all();
            // Last: the pipeline, when left behind, was finalised above with its callbacks.
            keepAlive.reset();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: stop here, unbounded, as nothing else is left.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return true;
    }
    std::unique_lock lock(handoff->mutex);
    return handoff->done.wait_for(lock, bound, [&handoff] { return handoff->returned; });
}
