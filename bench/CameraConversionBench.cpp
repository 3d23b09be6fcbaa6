// What a camera that cannot send 320 x 240 at 15 frames per second costs: a 640
// x 480 motion-JPEG camera at 30 frames per second, its frames decoded, scaled,
// thinned to 15 a second and turned into the renderer's 24-bit RGB by the
// capture graph's own chain, in processor time (every thread of the process)
// per frame delivered, beside the renderer's own work on that frame
// (DoRenderSample), measured in the same run.
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <ctime>
#include <memory>
#include <vector>

#include "bench/RendererStage.h"
#include "platform/fake/BufferSample.h"
#include "platform/gst/CameraModeChoice.h"
#include "platform/gst/GstConversionChain.h"
#include "platform/gst/GstInit.h"

namespace {

// Encodes one second of camera frames up front, then replays it through an appsrc-to-appsink
// pipeline whose middle is the capture graph's conversion chain. The benchmark thread pushes JPEG
// buffers, takes whatever converted frames are ready and hands them to the renderer, while
// GStreamer's own threads may do the conversion. Processor time is therefore read from the process
// clock for the whole path, and from the thread clock for the renderer reference taken beforehand.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One second of a 640 x 480 motion-JPEG camera: 30 encoded frames of a moving
// picture.
std::vector<GstBuffer*> EncodedSecond() {
    GstElement* pipeline = gst_parse_launch(
        "videotestsrc pattern=ball num-buffers=30 ! "
        "video/x-raw,width=640,height=480,framerate=30/1 ! jpegenc ! "
        "appsink name=out sync=false",
        nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::vector<GstBuffer*> frames;
    // The pull blocks until a frame arrives and returns null at end of stream, which
    // num-buffers=30 brings about and which ends the loop.
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        // The sample owns its buffer, so an extra reference keeps the buffer alive once the sample
        // is released; the caller must drop it.
        frames.push_back(gst_buffer_ref(gst_sample_get_buffer(sample)));
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frames;
}

void BM_Mjpeg640At30ToRenderer(benchmark::State& state) {
    if (!EnsureGstInitialized()) {
        state.SkipWithError("GStreamer cannot start");
        return;
    }
    const std::vector<GstBuffer*> second = EncodedSecond();
    if (second.size() != 30) {
        state.SkipWithError("jpegenc gave no frames");
        return;
    }
    CaptureTarget target;
    const CaptureConversion conversion = ConversionOf({"MJPG", 640, 480, 30, 1}, target);
    RendererStage stage(320, 240);

    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstCaps* jpeg = GstConversionChain::ModeCaps(conversion.mode);
    // With block set, a push waits while 4 MiB are queued, so the decoder paces the feeding and
    // the queue stays bounded.
    g_object_set(source, "caps", jpeg, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes", guint64{1} << 22,
                 nullptr);
    gst_caps_unref(jpeg);
    std::vector<GstElement*> chain{source};
    for (GstElement* e : GstConversionChain::Make(conversion)) chain.push_back(e);
    chain.push_back(gst_element_factory_make("videoconvert", nullptr));
    GstElement* flip = gst_element_factory_make("videoflip", nullptr);
    gst_util_set_object_arg(G_OBJECT(flip), "method", "vertical-flip");
    chain.push_back(flip);
    GstElement* bgr = gst_element_factory_make("capsfilter", nullptr);
    gst_util_set_object_arg(G_OBJECT(bgr), "caps", "video/x-raw,format=BGR");
    chain.push_back(bgr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    // Without sync the sink ignores the clock, so frames pass as fast as they are converted.
    g_object_set(sink, "sync", FALSE, nullptr);
    chain.push_back(sink);
    // The bin takes over each element's floating reference, so source and sink are borrowed
    // pointers, valid until the pipeline is released.
    for (GstElement* e : chain) gst_bin_add(GST_BIN(pipeline), e);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (!gst_element_link(chain[i], chain[i + 1])) std::abort();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    // The renderer's own work per frame, as the reference.
    std::vector<uint8_t> frame(320 * 3 * 240, 90);
    BufferSample sample(frame);
    const double renderStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < 300; ++i) stage.renderer->DoRenderSample(sample);
    const double renderSeconds = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - renderStart) / 300;

    GstClockTime pts = 0;
    size_t delivered = 0;
    const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        // One second of camera frames in, what comes out handed to the renderer.
        for (GstBuffer* encoded : second) {
            // The encoded buffers are replayed in every iteration, so each push gets its own copy
            // to timestamp; the push takes ownership of that copy.
            GstBuffer* buffer = gst_buffer_copy(encoded);
            GST_BUFFER_PTS(buffer) = pts;
            GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
            // Timestamps run on across iterations: each step is 33,333,333 ns, so the second pass
            // starts at 999,999,990 ns instead of jumping back to zero.
            pts += GST_SECOND / 30;
            gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
            // A zero timeout never waits, so a frame may come out during a later push.
            while (GstSample* out = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 0)) {
                GstMapInfo map;
                GstBuffer* b = gst_sample_get_buffer(out);
                if (gst_buffer_map(b, &map, GST_MAP_READ)) {
                    std::vector<uint8_t> bytes(map.data, map.data + map.size);
                    BufferSample delivered_sample(bytes);
                    stage.renderer->DoRenderSample(delivered_sample);
                    gst_buffer_unmap(b, &map);
                }
                gst_sample_unref(out);
                ++delivered;
            }
        }
    }
    // End of stream flushes frames still in the chain; they are drained before the clock is read,
    // so their conversion is counted too.
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    while (GstSample* out = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), GST_SECOND)) {
        gst_sample_unref(out);
        ++delivered;
    }
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    for (GstBuffer* b : second) gst_buffer_unref(b);

    const double perFrame = delivered ? cpu / static_cast<double>(delivered) : 0;
    state.counters["frames_per_stream_s"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = perFrame * 1e3;
    state.counters["render_sample_ms"] = renderSeconds * 1e3;
    // The per-frame cost includes the renderer calls made in the loop, so this ratio covers the
    // whole path, not just the conversion.
    state.counters["vs_render_sample"] = renderSeconds > 0 ? perFrame / renderSeconds : 0;
}
// Twenty iterations push 600 frames, 20 seconds of stream; 300 delivered would give 15 per stream
// second.
BENCHMARK(BM_Mjpeg640At30ToRenderer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
