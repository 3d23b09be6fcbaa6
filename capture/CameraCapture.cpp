#include "capture/CameraCapture.h"

#include <cstdio>
#include <new>
#include <vector>

#include "app/SettingsReader.h"
#include "capture/TextureRenderer.h"

namespace {

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// A device's friendly name as a C string: one that cannot be read counts as empty, and
// anything from a NUL on is not part of it.
std::string FriendlyNameOf(CaptureDevice* device) {
    std::string name;
    if (!device || device->ReadFriendlyName(&name) != S_OK) name.clear();
    return name.substr(0, name.find('\0'));
}

}  // namespace

CameraCapture::CameraCapture(int16_t count, CameraCaptureEnvironment environment)
    : settings(environment.settings),
      properties{{
          {"brightness", 32, VideoProcAmp_Brightness},
          {"contrast", 32, VideoProcAmp_Contrast},
          {"hue", 32, VideoProcAmp_Hue},
          {"saturation", 32, VideoProcAmp_Saturation},
          {"sharpness", 32, VideoProcAmp_Sharpness},
          {"white balance", 0, VideoProcAmp_WhiteBalance},
          {"backlight compensation", 0, VideoProcAmp_BacklightCompensation},
      }},
      textureCount(count),
      environment_(std::move(environment)) {
    if (settings) settings->Open();
}

CameraCapture::~CameraCapture() {
    if (settings) settings->Close();
    // A start that failed part way keeps what it obtained until now; a graph that still
    // runs (the engine was torn down without a stop) is stopped before anything goes.
    if (mediaControl) {
        mediaControl->Stop();
        mediaControl.reset();
    }
    ReleaseAll();
}

void CameraCapture::Report(const std::string& line) const {
    if (environment_.report) environment_.report(line);
}

HRESULT CameraCapture::FindCamera() {
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    if (environment_.system->EnumerateVideoInputDevices(&devices) != S_OK) devices.clear();
    std::string seen;
    bool matched = false;
    for (size_t i = 0; i < devices.size(); ++i) {
        auto& device = devices[i];
        const std::string name = FriendlyNameOf(device.get());
        if (environment_.camera.Matches(name)) {
            matched = true;
            if (device && BindCamera(*device, name)) {
                // "any" keeps the devices after it, to try when this one cannot run.
                if (environment_.camera.any)
                    for (size_t j = i + 1; j < devices.size(); ++j) untried_.push_back(std::move(devices[j]));
                break;
            }
            if (!environment_.camera.any) break;
            continue;
        }
        seen += (seen.empty() ? "\"" : ", \"") + name + "\"";
    }
    if (captureFilter) return S_OK;
    if (!environment_.camera.any && !devices.empty() && !matched)
        Report("no camera named \"" + environment_.camera.name + "\"; cameras found: " + seen);
    else if (devices.empty())
        Report("no camera found");
    return E_FAIL;
}

bool CameraCapture::BindCamera(CaptureDevice& device, const std::string& name) {
    std::shared_ptr<CaptureFilter> filter;
    if (SUCCEEDED(device.BindToObject(&filter))) captureFilter = std::move(filter);
    if (!captureFilter) Report("camera \"" + name + "\" found but it cannot be opened");
    cameraName_ = name;
    return captureFilter != nullptr;
}

bool CameraCapture::TakeNextCamera() {
    while (!untried_.empty()) {
        std::unique_ptr<CaptureDevice> device = std::move(untried_.front());
        untried_.erase(untried_.begin());
        const std::string name = FriendlyNameOf(device.get());
        ReleaseAll();
        if (FAILED(environment_.system->CreateFilterGraph(&graph)) || !graph) return false;
        if (device && BindCamera(*device, name)) return true;
    }
    return false;
}

HRESULT CameraCapture::RequestFormat() {
    std::unique_ptr<StreamConfig> config;
    HRESULT hr = builder->FindStreamConfig(captureFilter.get(), &config);
    if (hr != S_OK) return hr;
    if (!config) return E_FAIL;
    MediaType type;
    if (config->GetFormat(&type) == S_OK && type.formattype == MediaFormatType::VideoInfo) {
        type.subtype = MediaSubtype::YUY2;
        type.video.AvgTimePerFrame = kAvgTimePerFrame;
        type.video.biWidth = kWidth;
        type.video.biHeight = kHeight;
        type.video.biBitCount = 16;
        type.video.biCompression = kFourCCYUY2;
        if (config->SetFormat(type) != S_OK) return E_FAIL;
    }
    return S_OK;
}

HRESULT CameraCapture::StartCapture() {
    CaptureSystem* system = environment_.system;
    if (!system) return E_FAIL;
    // 1. The graph.
    if (FAILED(system->CreateFilterGraph(&graph)) || !graph) return E_FAIL;
    // 2 to 5. The camera.
    if (FAILED(FindCamera())) return E_FAIL;
    // 6 to 15. "any" goes on to the next camera while one cannot run (busy, gone,
    // silent, or giving no colour picture).
    HRESULT hr = BuildGraph();
    while (hr != S_OK && environment_.camera.any && !untried_.empty()) {
        Report("camera \"" + cameraName_ + "\" not used (" + Hex(hr) + "); trying the next");
        if (!TakeNextCamera()) break;
        hr = BuildGraph();
    }
    untried_.clear();
    if (hr != S_OK) return hr;
    // 16.
    ApplyProperties();
    return S_OK;
}

HRESULT CameraCapture::BuildGraph() {
    CaptureSystem* system = environment_.system;
    // 6. The builder on the graph.
    HRESULT hr = system->CreateCaptureGraphBuilder(&builder);
    if (FAILED(hr)) return hr;
    if (!builder) return E_FAIL;
    hr = builder->SetFiltergraph(graph.get());
    if (FAILED(hr)) return hr;
    // 7. The camera's source in the graph.
    hr = graph->AddFilter(captureFilter, nullptr);
    if (FAILED(hr)) return hr;
    // 8. 320 x 240 YUY2 at 15 frames per second.
    hr = RequestFormat();
    if (hr != S_OK) {
        if (hr == E_FAIL) Report("the camera cannot give 320 x 240 YUY2 at 15 frames per second");
        return hr;
    }
    // 9. The picture controls, when the camera has them.
    captureFilter->QueryVideoProcAmp(&procAmp);
    // 10. The renderer.
    HRESULT created = S_OK;
    std::shared_ptr<TextureRenderer> made(new (std::nothrow) TextureRenderer(&created, textureCount, environment_.textures));
    if (!made) return E_OUTOFMEMORY;
    if (FAILED(created)) return created;
    renderer = std::move(made);
    // 11.
    hr = graph->AddRenderer(renderer, kRendererName);
    if (FAILED(hr)) return hr;
    // 12. The renderer's input pin.
    hr = renderer->EnumFirstPin(&rendererPin);
    if (FAILED(hr) || !rendererPin) {
        rendererPin.reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    // 13.
    builder->FindCapturePin(captureFilter.get(), &capturePin);
    // 14. Through the colour converter to 24-bit RGB.
    hr = graph->Connect(capturePin.get(), rendererPin.get());
    if (FAILED(hr)) {
        Report("the camera's picture cannot be connected to the textures (" + Hex(hr) + ")");
        return hr;
    }
    // 15. Run.
    graph->QueryMediaControl(&mediaControl);
    graph->QueryMediaEvent(&mediaEvent);
    if (mediaControl) mediaControl->Run();
    return S_OK;
}

void CameraCapture::StopCapture() {
    RestoreProperties();
    if (mediaControl) {
        if (SUCCEEDED(mediaControl->Stop())) mediaControl.reset();
    }
    procAmp.reset();
    // A stop that failed is tried once more; the control goes either way.
    if (mediaControl) {
        mediaControl->Stop();
        mediaControl.reset();
    }
    ReleaseAll();
}

void CameraCapture::ReleaseAll() {
    mediaEvent.reset();
    graph.reset();
    builder.reset();
    rendererPin.reset();
    renderer.reset();
    capturePin.reset();
    captureFilter.reset();
    procAmp.reset();
}

void CameraCapture::ApplyProperties() {
    if (!procAmp) return;
    for (PropertyEntry& entry : properties) {
        const uint32_t stored =
            settings ? settings->ReadValue(entry.settingName, static_cast<uint32_t>(entry.defaultValue))
                     : static_cast<uint32_t>(entry.defaultValue);
        entry.setting = static_cast<int32_t>(stored);
        entry.saved = SUCCEEDED(procAmp->Get(entry.property, &entry.savedValue, &entry.savedFlags));
        procAmp->Set(entry.property, entry.setting, VideoProcAmp_Flags_Manual);
    }
}

void CameraCapture::RestoreProperties() {
    if (!procAmp) return;
    for (PropertyEntry& entry : properties) {
        // A value the camera never reported is left as the saver set it.
        if (!entry.saved) continue;
        procAmp->Set(entry.property, entry.savedValue, entry.savedFlags);
        entry.saved = false;
    }
}
