// The capture graph as the camera capture needs it: the video input devices with their
// friendly names, a graph that holds the camera's source and a renderer, the camera's
// format request, the connection through a colour converter to 24-bit RGB, and run and
// stop.
//
// Threads: everything here is called on the main thread. Between MediaControl::Run and
// MediaControl::Stop the backend calls the renderer's DoRenderSample on a streaming
// thread of its own; CheckMediaType and SetMediaType are called on the main thread,
// inside FilterGraph::Connect, before any frame is handed over.
//
// Ownership: objects handed out through unique_ptr belong to the caller. Filters are
// shared (std::shared_ptr): the graph holds its own reference on every filter added to
// it, and a pin holds one on its filter, so a filter lives until the last holder lets go.
// Every object must be released before the CaptureSystem that made it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/CaptureTypes.h"
#include "platform/WinTypes.h"

class CameraControls;

// The renderer at the end of the graph.
class VideoRendererFilter {
public:
    virtual ~VideoRendererFilter() = default;
    // S_OK when frames of `type` are accepted. Main thread.
    virtual HRESULT CheckMediaType(const MediaType& type) = 0;
    // Prepares for frames of `type`, which CheckMediaType accepted; a failure refuses
    // the connection. Main thread, before streaming.
    virtual HRESULT SetMediaType(const MediaType& type) = 0;
    // One frame of the type set. Streaming thread.
    virtual HRESULT DoRenderSample(MediaSample& sample) = 0;
};

// A pin: the point of a filter where a connection starts or ends. Opaque to the core.
class Pin {
public:
    virtual ~Pin() = default;
};

// The input pin of a renderer made by the core; the backend connects frames to it.
class RendererInputPin final : public Pin {
public:
    explicit RendererInputPin(std::shared_ptr<VideoRendererFilter> renderer) : renderer_(std::move(renderer)) {}
    const std::shared_ptr<VideoRendererFilter>& Renderer() const { return renderer_; }

private:
    std::shared_ptr<VideoRendererFilter> renderer_;
};

// The camera's source filter.
class CaptureFilter {
public:
    virtual ~CaptureFilter() = default;
    // The camera's picture controls into `controls`; E_NOINTERFACE when it has none.
    virtual HRESULT QueryVideoProcAmp(std::unique_ptr<CameraControls>* controls) = 0;
};

// One video input device of the system.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    // The device's friendly name into `name`; a failure when it cannot be read.
    virtual HRESULT ReadFriendlyName(std::string* name) = 0;
    // The device's source filter into `filter`.
    virtual HRESULT BindToObject(std::shared_ptr<CaptureFilter>* filter) = 0;
};

// The stream configuration of a camera's capture output.
class StreamConfig {
public:
    virtual ~StreamConfig() = default;
    // The camera's current output type into `type`.
    virtual HRESULT GetFormat(MediaType* type) = 0;
    // Asks the camera for `type`; a failure when it cannot give it.
    virtual HRESULT SetFormat(const MediaType& type) = 0;
};

class MediaControl {
public:
    virtual ~MediaControl() = default;
    // Starts handing frames to the renderer.
    virtual HRESULT Run() = 0;
    // Stops the graph; returns only once no frame is in flight and none will come.
    virtual HRESULT Stop() = 0;
};

// The graph's event interface; obtained and released, never waited on.
class MediaEvent {
public:
    virtual ~MediaEvent() = default;
};

class FilterGraph {
public:
    virtual ~FilterGraph() = default;
    // Adds the camera's source under `name` (may be null); the graph keeps a reference.
    virtual HRESULT AddFilter(std::shared_ptr<CaptureFilter> filter, const char* name) = 0;
    // Adds a renderer under `name`; the graph keeps a reference.
    virtual HRESULT AddRenderer(std::shared_ptr<VideoRendererFilter> renderer, const char* name) = 0;
    // Connects the capture pin `output` to the renderer pin `input`, inserting the
    // converters needed for 24-bit RGB. The renderer's CheckMediaType and SetMediaType
    // run inside this call; their failure fails it. A failed connection leaves nothing
    // streaming.
    virtual HRESULT Connect(Pin* output, Pin* input) = 0;
    virtual HRESULT QueryMediaControl(std::unique_ptr<MediaControl>* control) = 0;
    virtual HRESULT QueryMediaEvent(std::unique_ptr<MediaEvent>* events) = 0;
};

// Finds the parts of a capture graph on a camera's filter.
class CaptureGraphBuilder {
public:
    virtual ~CaptureGraphBuilder() = default;
    // The graph that the builder works on; it must outlive the builder's use of it.
    virtual HRESULT SetFiltergraph(FilterGraph* graph) = 0;
    // The stream configuration of `filter`'s video capture output.
    virtual HRESULT FindStreamConfig(CaptureFilter* filter, std::unique_ptr<StreamConfig>* config) = 0;
    // The video capture output pin of `filter`.
    virtual HRESULT FindCapturePin(CaptureFilter* filter, std::unique_ptr<Pin>* pin) = 0;
};

class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;
    virtual HRESULT CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) = 0;
    // The system's video input devices, in enumeration order: S_OK with at least one,
    // S_FALSE with none, a failure when they cannot be enumerated.
    virtual HRESULT EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) = 0;
    virtual HRESULT CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) = 0;
};
