// The pipeline behind a capture graph: camera source, optional caps filter with the
// format asked for (or the conversion of the camera mode asked for instead), colour
// converter, vertical flip (rows bottom-up, as a
// device-independent bitmap stores them), 24-bit BGR caps, and an application sink that
// hands each frame to the renderer on GStreamer's streaming thread while the graph runs.
//
// Threads: every member is called on the main thread. The streaming thread and the
// main thread hand the renderer over through the pipeline's own mutex (GLib's locks are
// invisible to ThreadSanitizer), so that DoRenderSample never runs outside Run..Stop.
// The pipeline's bus is never waited on: its messages are dropped as they are posted,
// after errors and end of stream have been noted.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/CaptureSystem.h"
#include "platform/gst/CameraMode.h"
#include "platform/gst/GstForward.h"

class GstCapturePipeline final {
public:
    // `report` is told of each error as it is noted (any thread; may be empty).
    explicit GstCapturePipeline(std::function<void(const std::string&)> report = {});
    // Release().
    ~GstCapturePipeline();
    GstCapturePipeline(const GstCapturePipeline&) = delete;
    GstCapturePipeline& operator=(const GstCapturePipeline&) = delete;

    // Builds the pipeline on `source` (a new element; the pipeline takes it over, also on
    // failure), with `requested` caps (null: none) after it, or, when `conversion` is
    // given, the elements that turn the camera mode it names into that format; sets it
    // playing and waits up to `timeout` for the first frame's caps or an error. Then the
    // renderer's
    // CheckMediaType and SetMediaType get the RGB24 type of those caps. Frames before Run
    // are dropped. On failure the pipeline is set to NULL (as Stop does) and released, and
    // the result is the renderer's (VFW_E_TYPE_NOT_ACCEPTED for a refusal that is no
    // failure code) or VFW_E_CANNOT_CONNECT; VFW_E_WRONG_STATE when already connected.
    HRESULT Connect(GstElement* source, const GstCaps* requested, const CaptureConversion* conversion,
                    std::shared_ptr<VideoRendererFilter> renderer, std::chrono::milliseconds timeout);
    // From now on every frame goes to the renderer's DoRenderSample (streaming thread);
    // plays the pipeline again after a Stop. VFW_E_WRONG_STATE without a connection.
    HRESULT Run();
    // Lets no new DoRenderSample start, waits for the one in flight, then sets the
    // pipeline to NULL (its streaming threads have ended when that returns). A pipeline
    // not at NULL after kPipelineStopBound (a source blocking in its stop) is left behind,
    // with a report, as if released; its stray threads never reach the renderer. S_OK,
    // also without a connection.
    HRESULT Stop();
    // Stop, then the pipeline and the renderer released; Run fails from then on.
    void Release();

    // The latest error posted by an element, as "element: message (details)"; empty
    // when none came. Any thread.
    std::string LastError() const;
    // True once an error or the end of the stream came since the last Connect (a camera
    // unplugged); the renderer keeps the last frames it got. Any thread.
    bool Ended() const;

    // The pipeline's state shared with GStreamer's callbacks (defined with them).
    struct State;

private:
    // Shared with the thread that stops a pipeline, which holds it while the pipeline's
    // callbacks may still use it.
    std::shared_ptr<State> state_;
};
