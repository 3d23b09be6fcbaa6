// A capture graph on GStreamer: the camera's filter and the renderer it holds, and the
// pipeline that Connect builds between them. Its end stops and releases the pipeline,
// whatever state it is in. Main thread only (LastError and StreamEnded: any thread).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CaptureSystem.h"

class GstCapturePipeline;

class GstFilterGraph final : public FilterGraph {
public:
    // `connectTimeout`: how long Connect waits for the camera's first frame.
    // `report` is told of each error (any thread; may be empty).
    explicit GstFilterGraph(std::chrono::milliseconds connectTimeout,
                            std::function<void(const std::string&)> report = {});
    ~GstFilterGraph() override;
    GstFilterGraph(const GstFilterGraph&) = delete;
    GstFilterGraph& operator=(const GstFilterGraph&) = delete;

    HRESULT AddFilter(std::shared_ptr<CaptureFilter> filter, const char* name) override;
    HRESULT AddRenderer(std::shared_ptr<VideoRendererFilter> renderer, const char* name) override;
    // `output`: a capture pin of this backend; `input`: a RendererInputPin. Builds and
    // plays the pipeline, and gives the renderer the type of the camera's first frame
    // (RGB24, rows bottom-up). E_POINTER for a null pin, E_INVALIDARG for a pin of
    // another kind; see GstCapturePipeline::Connect for the rest.
    HRESULT Connect(Pin* output, Pin* input) override;
    HRESULT QueryMediaControl(std::unique_ptr<MediaControl>* control) override;
    HRESULT QueryMediaEvent(std::unique_ptr<MediaEvent>* events) override;

    // The latest error an element of the pipeline posted; empty when none.
    std::string LastError() const;
    // True once the camera's stream broke off (an error or its end) after Connect.
    bool StreamEnded() const;

private:
    std::chrono::milliseconds connectTimeout_;
    std::shared_ptr<GstCapturePipeline> pipeline_;
    std::vector<std::shared_ptr<CaptureFilter>> filters_;
    std::vector<std::shared_ptr<VideoRendererFilter>> renderers_;
};
