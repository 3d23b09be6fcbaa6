/*
 * Holds a camera's device, its caps and the format asked for, and makes picture controls or a new
 * source element from them on demand.
 */
#include "platform/gst/GstCaptureFilter.h"

#include <gst/gst.h>

#include "platform/CameraControls.h"
#include "platform/gst/VirtualCameraSource.h"
#include "platform/v4l2/V4l2CameraControls.h"
#include "platform/v4l2/V4l2DeviceNode.h"

GstCaptureFilter::GstCaptureFilter(GstDevice* device, GstCaps* caps, std::string v4l2Path)
    : device_(device ? GST_DEVICE(gst_object_ref(device)) : nullptr),
      deviceCaps_(caps),
      v4l2Path_(std::move(v4l2Path)) {}

GstCaptureFilter::~GstCaptureFilter() {
    if (requestedCaps_) gst_caps_unref(requestedCaps_);
    if (deviceCaps_) gst_caps_unref(deviceCaps_);
    if (device_) gst_object_unref(device_);
}

HRESULT GstCaptureFilter::QueryVideoProcAmp(std::unique_ptr<CameraControls>* controls) {
    if (!controls) return E_POINTER;
    if (v4l2Path_.empty()) return E_NOINTERFACE;
    *controls = std::make_unique<V4l2CameraControls>(std::make_unique<V4l2DeviceNode>(), v4l2Path_);
    return S_OK;
}

// The conversion is replaced along with the caps, also by none, so one left from an earlier format
// cannot be applied to the new one. Null caps clear the request.
void GstCaptureFilter::SetRequestedCaps(GstCaps* caps, std::optional<CaptureConversion> conversion) {
    if (requestedCaps_) gst_caps_unref(requestedCaps_);
    requestedCaps_ = caps;
    conversion_ = std::move(conversion);
}

GstElement* GstCaptureFilter::CreateSource() const {
    // A null device, kept as such by the constructor, selects the virtual camera, so it is no
    // error here.
    if (!device_) return MakeVirtualCameraSource();
    return gst_device_create_element(device_, nullptr);
}
