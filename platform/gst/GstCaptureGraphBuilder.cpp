/*
 * Checks that a camera filter is this backend's own, then hands shared ownership of it to the
 * stream configuration or pin it makes.
 */
#include "platform/gst/GstCaptureGraphBuilder.h"

#include "platform/gst/GstCaptureFilter.h"
#include "platform/gst/GstCapturePin.h"
#include "platform/gst/GstStreamConfig.h"

namespace {

// Null for a filter of another class, and for one no shared_ptr owns: weak_from_this() is then
// empty, where shared_from_this() would throw. Both callers turn null into E_INVALIDARG and leave
// their output untouched.
std::shared_ptr<GstCaptureFilter> OwnFilter(CaptureFilter* filter) {
    auto* own = dynamic_cast<GstCaptureFilter*>(filter);
    return own ? own->weak_from_this().lock() : nullptr;
}

}  // namespace

HRESULT GstCaptureGraphBuilder::SetFiltergraph(FilterGraph* graph) {
    return graph ? S_OK : E_POINTER;
}

HRESULT GstCaptureGraphBuilder::FindStreamConfig(CaptureFilter* filter, std::unique_ptr<StreamConfig>* config) {
    if (!filter || !config) return E_POINTER;
    std::shared_ptr<GstCaptureFilter> own = OwnFilter(filter);
    if (!own) return E_INVALIDARG;
    *config = std::make_unique<GstStreamConfig>(std::move(own), report_);
    return S_OK;
}

HRESULT GstCaptureGraphBuilder::FindCapturePin(CaptureFilter* filter, std::unique_ptr<Pin>* pin) {
    if (!filter || !pin) return E_POINTER;
    std::shared_ptr<GstCaptureFilter> own = OwnFilter(filter);
    if (!own) return E_INVALIDARG;
    *pin = std::make_unique<GstCapturePin>(std::move(own));
    return S_OK;
}
