// The stream configuration of a camera's source filter: the format it gives, and the
// format asked of it, which the graph puts in front of the converter when it connects.
// Main thread only.
#pragma once

#include <memory>

#include "platform/CaptureSystem.h"

class GstCaptureFilter;

class GstStreamConfig final : public StreamConfig {
public:
    explicit GstStreamConfig(std::shared_ptr<GstCaptureFilter> filter);

    // The format asked for when there is one, else the device's first offered format
    // (its first raw one when it has any), as a VideoInfo type. A device that reports
    // no caps gives a VideoInfo video type without a picture format.
    HRESULT GetFormat(MediaType* type) override;
    // Keeps `type` as the format to ask for: E_FAIL when it describes no raw video
    // format, or when the device's caps cannot give it; a device that reports no caps
    // accepts any (negotiation decides once the graph plays).
    HRESULT SetFormat(const MediaType& type) override;

private:
    std::shared_ptr<GstCaptureFilter> filter_;
};
