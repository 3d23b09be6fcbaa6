// The stream configuration of a camera's source filter: the format it gives, and the
// format asked of it, which the graph puts in front of the converter when it connects.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/CaptureSystem.h"

class GstCaptureFilter;

class GstStreamConfig final : public StreamConfig {
public:
    // `report` is told, in one line, which mode a converted request takes or why the
    // camera cannot be used (may be empty).
    explicit GstStreamConfig(std::shared_ptr<GstCaptureFilter> filter,
                             std::function<void(const std::string&)> report = {});

    // The format asked for when there is one, else the device's first offered format
    // (its first raw one when it has any), as a VideoInfo type. A device that reports
    // no caps gives a VideoInfo video type without a picture format.
    HRESULT GetFormat(MediaType* type) override;
    // Keeps `type` as the format to ask for. A device that can give it is asked for it
    // as it stands; one that reports no caps accepts any (negotiation decides once the
    // graph plays). Any other device is asked for the mode ChooseConversion picks among
    // its colour modes, converted in the graph to the size and rate of `type`. E_FAIL
    // when `type` describes no raw video format or has no frame rate that a conversion
    // could aim at, or when the device has no colour mode (infrared, depth, raw Bayer).
    HRESULT SetFormat(const MediaType& type) override;

private:
    std::shared_ptr<GstCaptureFilter> filter_;
    std::function<void(const std::string&)> report_;
};
