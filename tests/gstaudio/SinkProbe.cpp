#include "tests/gstaudio/SinkProbe.h"

#include "platform/gst/GstAudioPipeline.h"

SinkProbe::SinkProbe(GstElement* pipeline) {
    if (!pipeline || !GST_IS_BIN(pipeline)) return;
    sink_ = gst_bin_get_by_name(GST_BIN(pipeline), GstAudioPipeline::kSinkName);
    if (!sink_) return;
    // The record lives as long as the signal handler may still be running.
    handler_ = g_signal_connect_data(
        sink_, "handoff", G_CALLBACK(OnHandoff), new std::shared_ptr<Record>(record_),
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Record>*>(data); }, GConnectFlags{});
    g_object_set(sink_, "signal-handoffs", TRUE, nullptr);
}

SinkProbe::~SinkProbe() {
    if (!sink_) return;
    g_signal_handler_disconnect(sink_, handler_);
    gst_object_unref(sink_);
}

void SinkProbe::OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    Record& record = **static_cast<std::shared_ptr<Record>*>(data);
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
