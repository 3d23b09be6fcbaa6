#include "tests/gstaudio/SinkProbe.h"

#include <cstdint>
#include <string>

#include "platform/gst/GstAudioPipeline.h"

SinkProbe::SinkProbe(GstElement* pipeline) {
    if (!pipeline || !GST_IS_BIN(pipeline)) return;
    sink_ = gst_bin_get_by_name(GST_BIN(pipeline), GstAudioPipeline::kSinkName);
    if (!sink_) return;
    // The sink holds the record as long as it exists, so a handler still running on the
    // streaming thread finds it.
    const std::string key = "lumo-sink-probe-" + std::to_string(reinterpret_cast<uintptr_t>(record_.get()));
    g_object_set_data_full(G_OBJECT(sink_), key.c_str(), new std::shared_ptr<Record>(record_),
                           [](gpointer data) { delete static_cast<std::shared_ptr<Record>*>(data); });
    // The handler reaches the record only through its mutex: the streaming thread's first
    // lock comes after this empty one, so all made here is seen there, also by
    // ThreadSanitizer, which does not see GLib's own locks around the signal's data.
    { std::lock_guard<std::mutex> lock(record_->mutex); }
    handler_ = g_signal_connect(sink_, "handoff", G_CALLBACK(OnHandoff), record_.get());
    g_object_set(sink_, "signal-handoffs", TRUE, nullptr);
}

SinkProbe::~SinkProbe() {
    if (!sink_) return;
    g_signal_handler_disconnect(sink_, handler_);
    gst_object_unref(sink_);
}

void SinkProbe::OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    Record& record = *static_cast<Record*>(data);
    SinkBuffer seen;
    seen.arrival = std::chrono::steady_clock::now();
    if (GST_BUFFER_PTS_IS_VALID(buffer)) seen.pts = static_cast<int64_t>(GST_BUFFER_PTS(buffer));
    if (GST_BUFFER_DURATION_IS_VALID(buffer)) seen.duration = static_cast<int64_t>(GST_BUFFER_DURATION(buffer));
    {
        std::lock_guard<std::mutex> lock(record.mutex);
        record.buffers.push_back(seen);
    }
    record.changed.notify_all();
}

std::vector<SinkBuffer> SinkProbe::Buffers() const {
    std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->buffers;
}

size_t SinkProbe::Count() const {
    std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->buffers.size();
}

bool SinkProbe::WaitUntil(const std::function<bool(const std::vector<SinkBuffer>&)>& done,
                          std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(record_->mutex);
    return record_->changed.wait_for(lock, limit, [&] { return done(record_->buffers); });
}

bool SinkProbe::WaitForMore(size_t more, std::chrono::milliseconds limit) const {
    const size_t target = Count() + more;
    return WaitUntil([&](const std::vector<SinkBuffer>& buffers) { return buffers.size() >= target; }, limit);
}
