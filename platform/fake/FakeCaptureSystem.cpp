/*
 * Plays a camera capture graph from a script. The system lists devices, a device binds to a
 * filter, and the builder finds that filter's stream settings and capture pin; the graph then
 * connects the pin to a renderer. Connect and Run leave their outcome in the shared script, and
 * Deliver reads it there to pass a frame to the connected renderer. The script belongs to the
 * system, which must outlive the objects made from it.
 */
#include "platform/fake/FakeCaptureSystem.h"

#include "platform/fake/BufferSample.h"

namespace {

// Counts itself in the script while it lives, and says when it goes.
class Tracked {
public:
    Tracked(FakeCaptureScript& script, std::string name) : script_(script), name_(std::move(name)) {
        ++script_.objectsAlive;
    }
    // The entry comes after the count has dropped, so whoever reads the journal at that moment
    // sees the number of objects still left.
    ~Tracked() {
        --script_.objectsAlive;
        script_.log.Add("Release " + name_);
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

protected:
    FakeCaptureScript& script_;

private:
    std::string name_;
};

class FakePin final : public Pin, Tracked {
public:
    FakePin(FakeCaptureScript& script, HRESULT connectResult)
        : Tracked(script, "capturePin"), connectResult(connectResult) {}
    // Copied from the filter when the pin is found; the graph's Connect reads it, so one device
    // can fail to connect while others succeed.
    const HRESULT connectResult;
};

class FakeCaptureFilter final : public CaptureFilter, Tracked {
public:
    FakeCaptureFilter(FakeCaptureScript& script, const FakeCaptureDeviceSpec& spec)
        : Tracked(script, "captureFilter " + spec.name),
          setFormatResult(spec.setFormatResult),
          connectResult(spec.connectResult),
          hasControls_(spec.hasControls) {}
    const HRESULT setFormatResult;
    const HRESULT connectResult;
    // The controls work directly on script_.controls, so values set through them outlast this
    // filter. They write to the log pointer held there, not to script_.log.
    HRESULT QueryVideoProcAmp(std::unique_ptr<CameraControls>* controls) override {
        script_.log.Add("QueryVideoProcAmp");
        if (!hasControls_ || !controls) return E_NOINTERFACE;
        *controls = std::make_unique<FakeCameraControls>(script_.controls);
        return S_OK;
    }

private:
    bool hasControls_;
};

class FakeCaptureDevice final : public CaptureDevice, Tracked {
public:
    // The base is initialised before the member, so spec.name is read before spec is moved from.
    // The device owns its copy: later edits to script.devices reach only devices enumerated
    // afterwards.
    FakeCaptureDevice(FakeCaptureScript& script, FakeCaptureDeviceSpec spec)
        : Tracked(script, "device " + spec.name), spec_(std::move(spec)) {}
    HRESULT ReadFriendlyName(std::string* name) override {
        script_.log.Add("ReadFriendlyName " + spec_.name);
        // A scripted failure takes precedence over a null pointer; E_POINTER is returned only when
        // the name could have been read.
        if (FAILED(spec_.nameResult) || !name) return FAILED(spec_.nameResult) ? spec_.nameResult : E_POINTER;
        *name = spec_.name;
        return S_OK;
    }
    HRESULT BindToObject(std::shared_ptr<CaptureFilter>* filter) override {
        script_.log.Add("BindToObject " + spec_.name);
        if (FAILED(spec_.bindResult)) return spec_.bindResult;
        *filter = std::make_shared<FakeCaptureFilter>(script_, spec_);
        return S_OK;
    }

private:
    FakeCaptureDeviceSpec spec_;
};

class FakeStreamConfig final : public StreamConfig, Tracked {
public:
    FakeStreamConfig(FakeCaptureScript& script, HRESULT ownSetFormatResult)
        : Tracked(script, "streamConfig"), ownSetFormatResult_(ownSetFormatResult) {}
    HRESULT GetFormat(MediaType* type) override {
        script_.log.Add("GetFormat");
        if (FAILED(script_.getFormatResult)) return script_.getFormatResult;
        *type = script_.currentFormat;
        // A success code other than S_OK, such as S_FALSE, is passed on with the format filled in.
        return script_.getFormatResult;
    }
    HRESULT SetFormat(const MediaType& type) override {
        script_.log.Add("SetFormat");
        // Refused formats are recorded as well. currentFormat does not change, so GetFormat keeps
        // giving the scripted format after a successful SetFormat.
        script_.formatsSet.push_back(type);
        // The device's own result wins whenever it is not S_OK, even if it is another success
        // code; otherwise the result for the whole script applies.
        return ownSetFormatResult_ != S_OK ? ownSetFormatResult_ : script_.setFormatResult;
    }

private:
    HRESULT ownSetFormatResult_;
};

class FakeMediaControl final : public MediaControl, Tracked {
public:
    explicit FakeMediaControl(FakeCaptureScript& script) : Tracked(script, "mediaControl") {}
    HRESULT Run() override {
        script_.log.Add("Run");
        if (SUCCEEDED(script_.runResult)) script_.running = true;
        return script_.runResult;
    }
    HRESULT Stop() override {
        script_.log.Add("Stop");
        HRESULT hr = S_OK;
        // Results are used up from the front, and an empty list means S_OK. With one E_FAIL
        // listed, the first Stop fails and leaves `running` alone; the second succeeds and clears
        // it.
        if (!script_.stopResults.empty()) {
            hr = script_.stopResults.front();
            script_.stopResults.erase(script_.stopResults.begin());
        }
        if (SUCCEEDED(hr)) script_.running = false;
        return hr;
    }
};

class FakeMediaEvent final : public MediaEvent, Tracked {
public:
    explicit FakeMediaEvent(FakeCaptureScript& script) : Tracked(script, "mediaEvent") {}
};

class FakeFilterGraph final : public FilterGraph, Tracked {
public:
    explicit FakeFilterGraph(FakeCaptureScript& script) : Tracked(script, "graph") {}
    // This body runs first, then the members are destroyed, then Tracked. The graph's hold on its
    // filters is therefore gone before "Release graph" is written, and a capture filter held only
    // by the graph is journalled ahead of it.
    ~FakeFilterGraph() override {
        // The graph drops its references on its filters.
        script_.connectedRenderer.reset();
        script_.running = false;
    }
    HRESULT AddFilter(std::shared_ptr<CaptureFilter> filter, const char* name) override {
        script_.log.Add(std::string("AddFilter ") + (name ? name : "(no name)"));
        // The graph shares ownership from here on, so the filter lives on if the caller lets go. A
        // refused filter is not kept, and an earlier one stays.
        if (SUCCEEDED(script_.addFilterResult)) source_ = std::move(filter);
        return script_.addFilterResult;
    }
    HRESULT AddRenderer(std::shared_ptr<VideoRendererFilter> renderer, const char* name) override {
        script_.log.Add(std::string("AddRenderer ") + (name ? name : "(no name)"));
        if (SUCCEEDED(script_.addRendererResult)) renderer_ = std::move(renderer);
        return script_.addRendererResult;
    }
    HRESULT Connect(Pin* output, Pin* input) override {
        script_.log.Add("Connect");
        if (FAILED(script_.connectResult)) return script_.connectResult;
        // The script's general failure was checked first; this is the device's own. An output pin
        // of another type skips this check and can still connect.
        if (auto* pin = dynamic_cast<FakePin*>(output); pin && FAILED(pin->connectResult)) return pin->connectResult;
        auto* rendererPin = dynamic_cast<RendererInputPin*>(input);
        // The cast gives null both for a null input and for a pin that is not a renderer's, so one
        // test covers both.
        if (!output || !rendererPin || !rendererPin->Renderer()) return E_POINTER;
        const std::shared_ptr<VideoRendererFilter>& renderer = rendererPin->Renderer();
        HRESULT hr = renderer->CheckMediaType(script_.connectType);
        script_.log.Add("CheckMediaType " + std::to_string(hr));
        // A refused type is reported as a failure to connect, whatever code the renderer gave,
        // while a failure of SetMediaType below reaches the caller unchanged.
        if (FAILED(hr)) return VFW_E_CANNOT_CONNECT;
        hr = renderer->SetMediaType(script_.connectType);
        script_.log.Add("SetMediaType " + std::to_string(hr));
        if (FAILED(hr)) return hr;
        // Set only after both steps succeed, because Deliver takes a renderer found here as ready
        // for frames.
        script_.connectedRenderer = renderer;
        return S_OK;
    }
    HRESULT QueryMediaControl(std::unique_ptr<MediaControl>* control) override {
        *control = std::make_unique<FakeMediaControl>(script_);
        return S_OK;
    }
    HRESULT QueryMediaEvent(std::unique_ptr<MediaEvent>* events) override {
        *events = std::make_unique<FakeMediaEvent>(script_);
        return S_OK;
    }

private:
    std::shared_ptr<CaptureFilter> source_;
    std::shared_ptr<VideoRendererFilter> renderer_;
};

class FakeCaptureGraphBuilder final : public CaptureGraphBuilder, Tracked {
public:
    explicit FakeCaptureGraphBuilder(FakeCaptureScript& script) : Tracked(script, "builder") {}
    // The graph passed in is not kept, so the builder's searches depend only on the filter and the
    // script.
    HRESULT SetFiltergraph(FilterGraph*) override {
        script_.log.Add("SetFiltergraph");
        return script_.setFiltergraphResult;
    }
    HRESULT FindStreamConfig(CaptureFilter* filter, std::unique_ptr<StreamConfig>* config) override {
        script_.log.Add("FindStreamConfig");
        // S_FALSE also ends the search here, with no config made, unlike the pin search below,
        // which goes on after any success code.
        if (script_.findStreamConfigResult != S_OK) return script_.findStreamConfigResult;
        auto* own = dynamic_cast<FakeCaptureFilter*>(filter);
        *config = std::make_unique<FakeStreamConfig>(script_, own ? own->setFormatResult : S_OK);
        return S_OK;
    }
    HRESULT FindCapturePin(CaptureFilter* filter, std::unique_ptr<Pin>* pin) override {
        script_.log.Add("FindCapturePin");
        if (FAILED(script_.findCapturePinResult)) return script_.findCapturePinResult;
        // A null filter or one of another type gets S_OK as its own result, leaving the outcome to
        // the script.
        auto* own = dynamic_cast<FakeCaptureFilter*>(filter);
        *pin = std::make_unique<FakePin>(script_, own ? own->connectResult : S_OK);
        return S_OK;
    }
};

}  // namespace

MediaType FakeCaptureScript::DefaultCurrentFormat() {
    MediaType type;
    type.majortype = MediaMajorType::Video;
    type.subtype = MediaSubtype::YUY2;
    type.formattype = MediaFormatType::VideoInfo;
    // Two bytes per pixel, matching the 16 bits below: 614400 bytes for the frame.
    type.lSampleSize = 640 * 480 * 2;
    // In units of 100 ns, about 30 frames per second.
    type.video.AvgTimePerFrame = 333333;
    type.video.biWidth = 640;
    type.video.biHeight = 480;
    type.video.biBitCount = 16;
    type.video.biCompression = kFourCCYUY2;
    type.video.biSizeImage = 640 * 480 * 2;
    return type;
}

MediaType FakeCaptureScript::RgbType(int32_t width, int32_t height) {
    MediaType type;
    type.majortype = MediaMajorType::Video;
    type.subtype = MediaSubtype::RGB24;
    type.formattype = MediaFormatType::VideoInfo;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, a width
    // of 4 needs 12 and gets 12.
    const uint64_t pitch = (3u * static_cast<uint64_t>(static_cast<uint32_t>(width)) + 3u) & ~uint64_t{3};
    // A negative height marks a top-down picture and still counts as rows: -480 gives 480, while
    // biHeight keeps the sign. Widening before negating keeps the lowest 32-bit value from
    // overflowing.
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    type.lSampleSize = static_cast<uint32_t>(pitch * rows);
    type.video.AvgTimePerFrame = 666666;
    type.video.biWidth = width;
    type.video.biHeight = height;
    type.video.biBitCount = 24;
    type.video.biCompression = BI_RGB;
    type.video.biSizeImage = type.lSampleSize;
    return type;
}

void FakeCaptureScript::AddAllControls() {
    // Each value is 10 plus the property's own number, so no two are alike and a mix-up between
    // properties shows. Entries already present are overwritten.
    for (VideoProcAmpProperty p : {VideoProcAmp_Brightness, VideoProcAmp_Contrast, VideoProcAmp_Hue,
                                   VideoProcAmp_Saturation, VideoProcAmp_Sharpness, VideoProcAmp_WhiteBalance,
                                   VideoProcAmp_BacklightCompensation})
        controls.properties[p] = FakeCameraProperty{10 + static_cast<int32_t>(p), VideoProcAmp_Flags_Manual, false};
}

HRESULT FakeCaptureSystem::CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) {
    script.log.Add("CreateFilterGraph");
    if (FAILED(script.createGraphResult)) return script.createGraphResult;
    *graph = std::make_unique<FakeFilterGraph>(script);
    return S_OK;
}

HRESULT FakeCaptureSystem::EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) {
    script.log.Add("EnumerateVideoInputDevices");
    // Any code but S_OK ends the call before a device is added, S_FALSE included.
    if (script.enumerateResult != S_OK) return script.enumerateResult;
    for (const FakeCaptureDeviceSpec& spec : script.devices)
        devices->push_back(std::make_unique<FakeCaptureDevice>(script, spec));
    // An empty list gives S_FALSE, which passes a SUCCEEDED test; callers must look at the code or
    // the list to notice that there is no camera.
    return script.devices.empty() ? S_FALSE : S_OK;
}

HRESULT FakeCaptureSystem::CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) {
    script.log.Add("CreateCaptureGraphBuilder");
    if (FAILED(script.createBuilderResult)) return script.createBuilderResult;
    *builder = std::make_unique<FakeCaptureGraphBuilder>(script);
    return S_OK;
}

HRESULT FakeCaptureSystem::Deliver(const std::vector<uint8_t>& bytes) {
    // Frames get through only between a successful Run and the next successful Stop or the graph's
    // end, and only once Connect has succeeded.
    if (!script.connectedRenderer || !script.running) return E_FAIL;
    // The sample points into `bytes` and ends with this call, so the renderer must copy whatever
    // it wants to keep.
    BufferSample sample(bytes);
    return script.connectedRenderer->DoRenderSample(sample);
}
