// One video source found by the capture system: its display name as the friendly name,
// and the source filter made from it. Main thread only.
#pragma once

#include <string>

#include "platform/CaptureSystem.h"
#include "platform/gst/GstForward.h"

class GstCaptureDevice final : public CaptureDevice {
public:
    // `device`: the GStreamer device (a reference is taken), or null for the virtual
    // camera. `caps`: the caps it offers, taken over (null: none reported). `v4l2Path`:
    // its device node, empty when there is none.
    GstCaptureDevice(std::string friendlyName, GstDevice* device, GstCaps* caps, std::string v4l2Path);
    ~GstCaptureDevice() override;
    GstCaptureDevice(const GstCaptureDevice&) = delete;
    GstCaptureDevice& operator=(const GstCaptureDevice&) = delete;

    HRESULT ReadFriendlyName(std::string* name) override;
    // A new filter on the device each time.
    HRESULT BindToObject(std::shared_ptr<CaptureFilter>* filter) override;

    const std::string& V4l2Path() const { return v4l2Path_; }
    // The provider that found it ("v4l2", "pipewire", ...) and its node there.
    std::string Provider() const { return device_ ? "v4l2" : "virtual"; }
    std::string Node() const { return v4l2Path_.empty() ? "-" : v4l2Path_; }
    // The caps the device offers; null when it reports none.
    const GstCaps* Caps() const { return caps_; }

private:
    std::string friendlyName_;
    GstDevice* device_ = nullptr;
    GstCaps* caps_ = nullptr;
    std::string v4l2Path_;
};
