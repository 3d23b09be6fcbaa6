/*
 * Acts as a capture system with one virtual camera whose frames follow the given clock instead of
 * a thread or timer. The capture code enumerates the device, builds a graph, connects its renderer
 * and runs the control; each of these steps leaves its mark in one Stream shared by the camera,
 * graph and control. The owner then asks NextDue how far the clock may go and calls DeliverDue
 * once it is there. Pictures are drawn and rendered inside that call, on the caller's thread.
 */
#include "tools/storyboard/VirtualClockCamera.h"

#include "capture/CameraSelection.h"
#include "capture/VirtualCameraPicture.h"
#include "platform/fake/BufferSample.h"

// Frames flow only while `running` is set and `renderer` is present; `delivered` is both the count
// so far and the number of the next frame.
struct VirtualClockCamera::Stream {
    std::shared_ptr<VideoRendererFilter> renderer;  // connected
    bool running = false;
    uint64_t startMs = 0;
    uint32_t delivered = 0;
    std::vector<uint8_t> frame;
};

namespace {

// Rows are rounded up to a multiple of 4 bytes, as RGB bitmaps require: a row of 15 bytes would
// take (15 + 3) & ~3 = 16.
constexpr int32_t kPitch = (3 * VirtualClockCamera::kWidth + 3) & ~3;

MediaType Rgb24Type() {
    MediaType type;
    type.majortype = MediaMajorType::Video;
    type.subtype = MediaSubtype::RGB24;
    type.formattype = MediaFormatType::VideoInfo;
    type.lSampleSize = static_cast<uint32_t>(kPitch * VirtualClockCamera::kHeight);
    // In units of 100 ns; at 15 frames a second the integer division gives 666666.
    type.video.AvgTimePerFrame = 10000000 / VirtualClockCamera::kFramesPerSecond;
    type.video.biWidth = VirtualClockCamera::kWidth;
    type.video.biHeight = VirtualClockCamera::kHeight;
    type.video.biBitCount = 24;
    type.video.biCompression = BI_RGB;
    type.video.biSizeImage = type.lSampleSize;
    return type;
}

class Filter final : public CaptureFilter {
public:
    HRESULT QueryVideoProcAmp(std::unique_ptr<CameraControls>*) override { return E_NOINTERFACE; }
};

class Device final : public CaptureDevice {
public:
    HRESULT ReadFriendlyName(std::string* name) override {
        if (!name) return E_POINTER;
        *name = CameraSelection::kVirtualName;
        return S_OK;
    }
    HRESULT BindToObject(std::shared_ptr<CaptureFilter>* filter) override {
        if (!filter) return E_POINTER;
        *filter = std::make_shared<Filter>();
        return S_OK;
    }
};

class Config final : public StreamConfig {
public:
    // The camera offers YUY2 here although Connect always hands the renderer RGB24, as if a
    // converter sat between the two.
    HRESULT GetFormat(MediaType* type) override {
        *type = Rgb24Type();
        type->subtype = MediaSubtype::YUY2;
        type->video.biBitCount = 16;
        type->video.biCompression = kFourCCYUY2;
        return S_OK;
    }
    // Accepts only the subtype and size that GetFormat offers; nothing is stored, so the choice
    // has no effect on the pictures.
    HRESULT SetFormat(const MediaType& type) override {
        const bool wanted = type.subtype == MediaSubtype::YUY2 && type.video.biWidth == VirtualClockCamera::kWidth &&
                            type.video.biHeight == VirtualClockCamera::kHeight;
        return wanted ? S_OK : E_FAIL;
    }
};

class CapturePin final : public Pin {};

class Builder final : public CaptureGraphBuilder {
public:
    HRESULT SetFiltergraph(FilterGraph*) override { return S_OK; }
    HRESULT FindStreamConfig(CaptureFilter*, std::unique_ptr<StreamConfig>* config) override {
        *config = std::make_unique<Config>();
        return S_OK;
    }
    HRESULT FindCapturePin(CaptureFilter*, std::unique_ptr<Pin>* pin) override {
        *pin = std::make_unique<CapturePin>();
        return S_OK;
    }
};

class Control final : public MediaControl {
public:
    Control(std::shared_ptr<VirtualClockCamera::Stream> stream, const Clock& clock)
        : stream_(std::move(stream)), clock_(clock) {}
    // Needs a connected renderer. Running again while already running keeps the start time and
    // frame count; after a Stop, both begin afresh and the picture sequence restarts at frame 0.
    HRESULT Run() override {
        if (!stream_->renderer) return VFW_E_WRONG_STATE;
        if (!stream_->running) {
            stream_->running = true;
            stream_->startMs = clock_.NowMilliseconds();
            stream_->delivered = 0;
        }
        return S_OK;
    }
    HRESULT Stop() override {
        stream_->running = false;
        return S_OK;
    }

private:
    std::shared_ptr<VirtualClockCamera::Stream> stream_;
    const Clock& clock_;
};

class Events final : public MediaEvent {};

class Graph final : public FilterGraph {
public:
    Graph(std::shared_ptr<VirtualClockCamera::Stream> stream, const Clock& clock)
        : stream_(std::move(stream)), clock_(clock) {}
    // The camera and any control still hold the stream after the graph is gone, so it is stopped
    // and its renderer let go here; otherwise frames would still be delivered.
    ~Graph() override {
        stream_->running = false;
        stream_->renderer.reset();
    }
    HRESULT AddFilter(std::shared_ptr<CaptureFilter> filter, const char*) override {
        source_ = std::move(filter);
        return S_OK;
    }
    HRESULT AddRenderer(std::shared_ptr<VideoRendererFilter> renderer, const char*) override {
        renderer_ = std::move(renderer);
        return S_OK;
    }
    // Needs the source filter added first and an input pin that belongs to a renderer. The
    // renderer must accept the type and then take it before the stream learns of it, so a failed
    // connection never leads to frames in an unagreed format.
    HRESULT Connect(Pin* output, Pin* input) override {
        auto* pin = dynamic_cast<RendererInputPin*>(input);
        if (!output || !pin || !pin->Renderer() || !source_) return E_POINTER;
        const MediaType type = Rgb24Type();
        if (FAILED(pin->Renderer()->CheckMediaType(type))) return VFW_E_CANNOT_CONNECT;
        const HRESULT hr = pin->Renderer()->SetMediaType(type);
        if (FAILED(hr)) return hr;
        stream_->renderer = pin->Renderer();
        return S_OK;
    }
    HRESULT QueryMediaControl(std::unique_ptr<MediaControl>* control) override {
        *control = std::make_unique<Control>(stream_, clock_);
        return S_OK;
    }
    HRESULT QueryMediaEvent(std::unique_ptr<MediaEvent>* events) override {
        *events = std::make_unique<Events>();
        return S_OK;
    }

private:
    std::shared_ptr<VirtualClockCamera::Stream> stream_;
    const Clock& clock_;
    std::shared_ptr<CaptureFilter> source_;
    std::shared_ptr<VideoRendererFilter> renderer_;
};

// Frame n is due n/15 s after the start, in whole milliseconds.
uint64_t DueOffset(uint32_t n) {
    // Counting from the start keeps rounding errors from adding up: frames 1, 2 and 3 fall at 66,
    // 133 and 200 ms. The product is formed in 64 bits, as 32 would overflow after some 4.29
    // million frames.
    return static_cast<uint64_t>(n) * 1000u / VirtualClockCamera::kFramesPerSecond;
}

}  // namespace

VirtualClockCamera::VirtualClockCamera(const Clock& clock) : clock_(clock), stream_(std::make_shared<Stream>()) {
    // Sized once for a whole picture, rows padded, and reused for each frame.
    stream_->frame.assign(static_cast<size_t>(kPitch) * kHeight, 0);
}

VirtualClockCamera::~VirtualClockCamera() = default;

HRESULT VirtualClockCamera::CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) {
    *graph = std::make_unique<Graph>(stream_, clock_);
    return S_OK;
}

HRESULT VirtualClockCamera::EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) {
    devices->push_back(std::make_unique<Device>());
    return S_OK;
}

HRESULT VirtualClockCamera::CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) {
    *builder = std::make_unique<Builder>();
    return S_OK;
}

uint64_t VirtualClockCamera::NextDue() const {
    // The largest value means nothing is due, so a caller can take the minimum of this and its own
    // limit without a special case.
    if (!stream_->running || !stream_->renderer) return UINT64_MAX;
    return stream_->startMs + DueOffset(stream_->delivered);
}

void VirtualClockCamera::DeliverDue() {
    const uint64_t now = clock_.NowMilliseconds();
    // Catches up on every frame the clock has passed: with frame 0 delivered and the clock 200 ms
    // after the start, frames 1, 2 and 3 follow in one call. The state is tested again on each
    // pass, so a stream stopped during delivery ends the loop.
    while (stream_->running && stream_->renderer && NextDue() <= now) {
        VirtualCameraPicture::Render(stream_->frame.data(), kWidth, kHeight, kPitch, stream_->delivered);
        BufferSample sample(stream_->frame);
        stream_->renderer->DoRenderSample(sample);
        // Raised only after rendering, as the picture is drawn from this number and NextDue
        // derives the next time from it.
        ++stream_->delivered;
    }
}
