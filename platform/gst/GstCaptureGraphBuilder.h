// Finds the stream configuration and the capture pin of a GStreamer camera filter.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/CaptureSystem.h"

class GstCaptureGraphBuilder final : public CaptureGraphBuilder {
public:
    // `report` goes to the stream configurations found (may be empty).
    explicit GstCaptureGraphBuilder(std::function<void(const std::string&)> report = {}) : report_(std::move(report)) {}
    // The graph plays no part in finding pins here; S_OK for any graph.
    HRESULT SetFiltergraph(FilterGraph* graph) override;
    // E_INVALIDARG for a filter this backend did not make.
    HRESULT FindStreamConfig(CaptureFilter* filter, std::unique_ptr<StreamConfig>* config) override;
    HRESULT FindCapturePin(CaptureFilter* filter, std::unique_ptr<Pin>* pin) override;

private:
    std::function<void(const std::string&)> report_;
};
