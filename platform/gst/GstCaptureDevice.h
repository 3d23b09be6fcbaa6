// One video source found by the capture system: its display name as the friendly name,
// the provider that found it and its node there, and the source filter made from it.
// Main thread only.
#pragma once

#include <string>

#include "platform/CaptureSystem.h"
#include "platform/gst/GstForward.h"

class GstCaptureDevice final : public CaptureDevice {
public:
    // `device`: the GStreamer device (a reference is taken), or null for the virtual
    // camera. `caps`: the caps it offers, taken over (null: none reported). `v4l2Path`:
    // the V4L2 node its controls are on, empty when there is none. `provider` and
    // `node`: see Provider() and Node().
    GstCaptureDevice(std::string friendlyName, GstDevice* device, GstCaps* caps, std::string v4l2Path,
                     std::string provider = {}, std::string node = {});
    ~GstCaptureDevice() override;
    GstCaptureDevice(const GstCaptureDevice&) = delete;
    GstCaptureDevice& operator=(const GstCaptureDevice&) = delete;

    HRESULT ReadFriendlyName(std::string* name) override;
    // A new filter on the device each time.
    HRESULT BindToObject(std::shared_ptr<CaptureFilter>* filter) override;

    const std::string& V4l2Path() const { return v4l2Path_; }
    // Who found it: "v4l2", "pipewire", another provider's factory name, or "virtual".
    const std::string& Provider() const { return provider_; }
    // Where that provider has it: the device node (/dev/videoN) for V4L2, the node's
    // object.serial for PipeWire; empty when unknown.
    const std::string& Node() const { return node_; }
    // The caps the device offers; null when it reports none.
    const GstCaps* Caps() const { return caps_; }

private:
    std::string friendlyName_;
    GstDevice* device_ = nullptr;
    GstCaps* caps_ = nullptr;
    std::string v4l2Path_;
    std::string provider_;
    std::string node_;
};
