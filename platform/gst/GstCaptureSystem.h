// The capture system on GStreamer: video sources probed from each device provider
// (a camera that GStreamer's V4L2 provider and PipeWire's both find is kept as the V4L2
// one), or the virtual camera alone; graphs that convert a camera's frames to 24-bit
// RGB, rows bottom-up, for the renderer. Main thread only.
// GStreamer is initialised on construction, or with options.startEarly on a thread
// started there that then loads the plugins and probes the cameras; when it cannot be,
// every call fails.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/CaptureSystem.h"
#include "platform/gst/GstCaptureOptions.h"

class GstCaptureSystem final : public CaptureSystem {
public:
    // The friendly name of the virtual camera.
    static constexpr const char* kVirtualCameraName = "LUMO Brivane virtual camera";

    explicit GstCaptureSystem(GstCaptureOptions options = {});

    // How long destruction waits for an early start still under way.
    static constexpr std::chrono::milliseconds kEarlyStartWait{2000};

    // Waits up to kEarlyStartWait for an early start still under way and releases what it
    // probed; one that takes longer is let go (it releases its probe when it ends).
    ~GstCaptureSystem() override;
    GstCaptureSystem(const GstCaptureSystem&) = delete;
    GstCaptureSystem& operator=(const GstCaptureSystem&) = delete;

    // True when GStreamer could be initialised (after the early start, if any, ended).
    bool Initialized();

    // A new GstFilterGraph.
    HRESULT CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) override;
    // The sources of the options' device classes (GstCaptureDevice each), named by their
    // display names: the V4L2 provider's first, then the other providers' by rank, each
    // provider's devices in its order, without PipeWire's copies of V4L2 cameras (see
    // DevicesToOffer). No provider is started. With the virtual camera option, that
    // camera alone. S_FALSE with none; E_FAIL without GStreamer.
    HRESULT EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) override;
    HRESULT CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) override;

private:
    struct EarlyStart;

    GstCaptureOptions options_;
    bool initialized_ = false;
    // The early start's result, shared with its thread until it is taken; null without one
    // or once taken.
    std::shared_ptr<EarlyStart> early_;
    // The early start's thread, until it is joined (or let go at destruction).
    std::thread thread_;
};
