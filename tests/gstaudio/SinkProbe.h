// Watches the buffers that reach the sink of a music graph (the element named
// GstAudioPipeline::kSinkName, a fakesink): each one's arrival and time stamp, recorded
// on the streaming thread through the sink's "handoff" signal.
#pragma once

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct SinkBuffer {
    std::chrono::steady_clock::time_point arrival;
    int64_t pts = -1;       // nanoseconds in the file, -1 when not stamped
    int64_t duration = -1;  // nanoseconds, -1 when unknown
};

class SinkProbe {
public:
    // `pipeline`: a rendered graph's playbin. Finds() is false when it has no such sink.
    explicit SinkProbe(GstElement* pipeline);
    ~SinkProbe();
    SinkProbe(const SinkProbe&) = delete;
    SinkProbe& operator=(const SinkProbe&) = delete;

    bool Found() const { return sink_ != nullptr; }
    GstElement* Sink() const { return sink_; }

    std::vector<SinkBuffer> Buffers() const;
    size_t Count() const;
    // Waits until `done` holds for the buffers so far, at most `limit`; whether it held.
    bool WaitUntil(const std::function<bool(const std::vector<SinkBuffer>&)>& done,
                   std::chrono::milliseconds limit) const;
    // Waits for `more` buffers beyond those seen so far.
    bool WaitForMore(size_t more, std::chrono::milliseconds limit) const;

private:
    struct Record {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<SinkBuffer> buffers;
    };
    static void OnHandoff(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer data);

    GstElement* sink_ = nullptr;
    gulong handler_ = 0;
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
};
