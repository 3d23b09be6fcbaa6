#include "platform/gst/GstStreamConfig.h"

#include <gst/gst.h>

#include "platform/gst/GstCaptureFilter.h"
#include "platform/gst/MediaTypeCaps.h"

namespace {

bool ReportsCaps(const GstCaps* caps) { return caps && !gst_caps_is_any(caps) && !gst_caps_is_empty(caps); }

}  // namespace

GstStreamConfig::GstStreamConfig(std::shared_ptr<GstCaptureFilter> filter) : filter_(std::move(filter)) {}

HRESULT GstStreamConfig::GetFormat(MediaType* type) {
    if (!type) return E_POINTER;
    const GstCaps* caps = filter_->RequestedCaps() ? filter_->RequestedCaps() : filter_->DeviceCaps();
    if (MediaTypeCaps::DescribeCaps(caps, type)) return S_OK;
    MediaType unknown;
    unknown.majortype = MediaMajorType::Video;
    unknown.formattype = MediaFormatType::VideoInfo;
    *type = unknown;
    return S_OK;
}

HRESULT GstStreamConfig::SetFormat(const MediaType& type) {
    GstCaps* request = MediaTypeCaps::RequestCaps(type);
    if (!request) return E_FAIL;
    const GstCaps* offered = filter_->DeviceCaps();
    if (ReportsCaps(offered) && !gst_caps_can_intersect(request, offered)) {
        gst_caps_unref(request);
        return E_FAIL;
    }
    filter_->SetRequestedCaps(request);
    return S_OK;
}
