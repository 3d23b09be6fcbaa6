/*
 * Turns a media type into what the source filter will ask of the camera. SetFormat stores the
 * request in the shared filter, with a conversion when the camera cannot meet it directly;
 * GetFormat and the graph's Connect read it back from there.
 */
#include "platform/gst/GstStreamConfig.h"

#include <gst/gst.h>

#include "platform/gst/CameraModes.h"
#include "platform/gst/GstCaptureFilter.h"
#include "platform/gst/MediaTypeCaps.h"

GstStreamConfig::GstStreamConfig(std::shared_ptr<GstCaptureFilter> filter,
                                 std::function<void(const std::string&)> report)
    : filter_(std::move(filter)), report_(std::move(report)) {}

HRESULT GstStreamConfig::GetFormat(MediaType* type) {
    if (!type) return E_POINTER;
    const GstCaps* caps = filter_->RequestedCaps() ? filter_->RequestedCaps() : filter_->DeviceCaps();
    if (MediaTypeCaps::DescribeCaps(caps, type)) return S_OK;
    // Still S_OK: the caller learns that this is video, with the size and format left at their
    // defaults.
    MediaType unknown;
    unknown.majortype = MediaMajorType::Video;
    unknown.formattype = MediaFormatType::VideoInfo;
    *type = unknown;
    return S_OK;
}

HRESULT GstStreamConfig::SetFormat(const MediaType& type) {
    GstCaps* request = MediaTypeCaps::RequestCaps(type);
    if (!request) return E_FAIL;
    CapturePlan plan = PlanCapture(filter_->DeviceCaps(), type);
    if (!plan.conversion) {
        if (report_) report_("not usable: " + plan.reason);
        // The request is owned here until SetRequestedCaps receives it, so this return has to
        // release it. An earlier request stays in force.
        gst_caps_unref(request);
        return E_FAIL;
    }
    if (plan.conversion->exact) {
        filter_->SetRequestedCaps(request);
        return S_OK;
    }
    // The camera cannot give the request itself: one of its modes, converted.
    if (report_) report_("mode: " + plan.conversion->Describe());
    filter_->SetRequestedCaps(request, std::move(plan.conversion));
    return S_OK;
}
