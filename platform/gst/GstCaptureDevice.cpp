/*
 * Keeps one camera's description and makes source filters from it, each sharing the device and
 * caps by reference count, so that a filter can outlive this entry.
 */
#include "platform/gst/GstCaptureDevice.h"

#include <gst/gst.h>

#include "platform/gst/GstCaptureFilter.h"

GstCaptureDevice::GstCaptureDevice(std::string friendlyName, GstDevice* device, GstCaps* caps, std::string v4l2Path,
                                   std::string provider, std::string node)
    : friendlyName_(std::move(friendlyName)),
      device_(device ? GST_DEVICE(gst_object_ref(device)) : nullptr),
      caps_(caps),
      v4l2Path_(std::move(v4l2Path)),
      provider_(std::move(provider)),
      node_(std::move(node)) {}

GstCaptureDevice::~GstCaptureDevice() {
    if (caps_) gst_caps_unref(caps_);
    if (device_) gst_object_unref(device_);
}

HRESULT GstCaptureDevice::ReadFriendlyName(std::string* name) {
    if (!name) return E_POINTER;
    *name = friendlyName_;
    return S_OK;
}

// The filter takes over the caps but refs the device itself, so only the caps need an extra
// reference here; without it both destructors would unref the same one.
HRESULT GstCaptureDevice::BindToObject(std::shared_ptr<CaptureFilter>* filter) {
    if (!filter) return E_POINTER;
    *filter = std::make_shared<GstCaptureFilter>(device_, caps_ ? gst_caps_ref(caps_) : nullptr, v4l2Path_);
    return S_OK;
}
