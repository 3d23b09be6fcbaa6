// A camera's source filter on GStreamer: the device it makes its source element from,
// the caps the device offers, the format asked for through its stream configuration and
// the V4L2 node its picture controls are on. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/CaptureSystem.h"
#include "platform/gst/CameraMode.h"
#include "platform/gst/GstForward.h"

class GstCaptureFilter final : public CaptureFilter, public std::enable_shared_from_this<GstCaptureFilter> {
public:
    // `device`: the GStreamer device (the filter takes its own reference), or null for
    // the virtual camera. `caps`: the device's caps, taken over; null when it reports
    // none. `v4l2Path`: the device node, empty when there is none.
    GstCaptureFilter(GstDevice* device, GstCaps* caps, std::string v4l2Path);
    ~GstCaptureFilter() override;
    GstCaptureFilter(const GstCaptureFilter&) = delete;
    GstCaptureFilter& operator=(const GstCaptureFilter&) = delete;

    // The V4L2 controls of the device node; E_NOINTERFACE without a node. The node is
    // opened when a control is first read or written.
    HRESULT QueryVideoProcAmp(std::unique_ptr<CameraControls>* controls) override;

    // The device's caps, owned by the filter; null when it reports none.
    const GstCaps* DeviceCaps() const { return deviceCaps_; }
    // The format asked for, owned by the filter; null until one is set.
    const GstCaps* RequestedCaps() const { return requestedCaps_; }
    // Replaces the format asked for with `caps` (taken over). `conversion`: the camera
    // mode asked for instead and how it becomes that format, when the camera cannot give
    // it itself; none when it can.
    void SetRequestedCaps(GstCaps* caps, std::optional<CaptureConversion> conversion = std::nullopt);
    // The conversion set with the format asked for; null when there is none.
    const CaptureConversion* Conversion() const { return conversion_ ? &*conversion_ : nullptr; }
    // A new source element for the device (floating reference); null on failure.
    GstElement* CreateSource() const;
    const std::string& V4l2Path() const { return v4l2Path_; }

private:
    GstDevice* device_ = nullptr;
    GstCaps* deviceCaps_ = nullptr;
    GstCaps* requestedCaps_ = nullptr;
    std::optional<CaptureConversion> conversion_;
    std::string v4l2Path_;
};
