// Run and stop of a capture graph's pipeline. It may outlive its graph: the graph's end
// stops the pipeline, and Run fails from then on. Main thread only.
#pragma once

#include <memory>

#include "platform/CaptureSystem.h"

class GstCapturePipeline;

class GstMediaControl final : public MediaControl {
public:
    explicit GstMediaControl(std::shared_ptr<GstCapturePipeline> pipeline) : pipeline_(std::move(pipeline)) {}

    // VFW_E_WRONG_STATE before a successful connection (or after the graph ended).
    HRESULT Run() override;
    // Returns once no DoRenderSample is under way and none will start; S_OK.
    HRESULT Stop() override;

private:
    std::shared_ptr<GstCapturePipeline> pipeline_;
};
