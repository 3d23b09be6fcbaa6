// A capture graph built step by step as the camera capture builds it, on a
// GstCaptureSystem, with a TestRenderer at its end. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/CaptureSystem.h"
#include "platform/gst/GstCaptureOptions.h"
#include "platform/gst/GstCaptureSystem.h"
#include "platform/gst/GstFilterGraph.h"
#include "tests/gst/TestDeviceProvider.h"
#include "tests/gst/TestRenderer.h"

// Options that list the test provider's devices only.
inline GstCaptureOptions TestDeviceOptions() {
    GstCaptureOptions options;
    options.deviceClasses = TestDevices::kDeviceClasses;
    return options;
}

class CaptureGraphRig {
public:
    explicit CaptureGraphRig(GstCaptureOptions options = TestDeviceOptions())
        : system(std::make_unique<GstCaptureSystem>(options)) {}
    ~CaptureGraphRig() { ReleaseAll(); }

    // Graph, device `name` bound and added, builder and stream configuration: S_OK or the
    // code of the failing step.
    HRESULT Prepare(const std::string& name) {
        HRESULT hr = system->CreateFilterGraph(&graph);
        if (FAILED(hr)) return hr;
        std::vector<std::unique_ptr<CaptureDevice>> devices;
        hr = system->EnumerateVideoInputDevices(&devices);
        if (hr != S_OK) return E_FAIL;
        for (auto& device : devices) {
            std::string found;
            if (device->ReadFriendlyName(&found) == S_OK && found == name) {
                hr = device->BindToObject(&filter);
                break;
            }
        }
        if (!filter) return E_FAIL;
        if (FAILED(hr = system->CreateCaptureGraphBuilder(&builder))) return hr;
        if (FAILED(hr = builder->SetFiltergraph(graph.get()))) return hr;
        if (FAILED(hr = graph->AddFilter(filter, nullptr))) return hr;
        return builder->FindStreamConfig(filter.get(), &config);
    }

    // The camera capture's request: YUY2 320 x 240 at 15 frames per second on top of the
    // format the camera gives.
    HRESULT RequestCaptureFormat() {
        MediaType type;
        HRESULT hr = config->GetFormat(&type);
        if (FAILED(hr)) return hr;
        type.subtype = MediaSubtype::YUY2;
        type.video.biWidth = 320;
        type.video.biHeight = 240;
        type.video.biBitCount = 16;
        type.video.biCompression = kFourCCYUY2;
        type.video.AvgTimePerFrame = 666666;
        return config->SetFormat(type);
    }

    // Renderer added, pins found and connected, media control and events obtained.
    HRESULT Connect(std::shared_ptr<TestRenderer> testRenderer) {
        renderer = std::move(testRenderer);
        HRESULT hr = graph->AddRenderer(renderer, "TEXTURERENDERER");
        if (FAILED(hr)) return hr;
        if (FAILED(hr = builder->FindCapturePin(filter.get(), &capturePin))) return hr;
        rendererPin = std::make_unique<RendererInputPin>(renderer);
        const HRESULT connected = graph->Connect(capturePin.get(), rendererPin.get());
        if (FAILED(hr = graph->QueryMediaControl(&control))) return hr;
        if (FAILED(hr = graph->QueryMediaEvent(&events))) return hr;
        return connected;
    }

    GstFilterGraph& Graph() { return static_cast<GstFilterGraph&>(*graph); }

    // In the camera capture's order: media control, media event, graph, builder, renderer
    // pin, renderer, capture pin, capture filter, stream configuration.
    void ReleaseAll() {
        control.reset();
        events.reset();
        graph.reset();
        builder.reset();
        rendererPin.reset();
        renderer.reset();
        capturePin.reset();
        filter.reset();
        config.reset();
    }

    std::unique_ptr<GstCaptureSystem> system;
    std::unique_ptr<FilterGraph> graph;
    std::unique_ptr<CaptureGraphBuilder> builder;
    std::shared_ptr<CaptureFilter> filter;
    std::unique_ptr<StreamConfig> config;
    std::shared_ptr<TestRenderer> renderer;
    std::unique_ptr<Pin> capturePin;
    std::unique_ptr<Pin> rendererPin;
    std::unique_ptr<MediaControl> control;
    std::unique_ptr<MediaEvent> events;
};
