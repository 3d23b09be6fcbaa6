// The video capture output of a camera's source filter.
#pragma once

#include <memory>

#include "platform/CaptureSystem.h"

class GstCaptureFilter;

class GstCapturePin final : public Pin {
public:
    explicit GstCapturePin(std::shared_ptr<GstCaptureFilter> filter) : filter_(std::move(filter)) {}
    const std::shared_ptr<GstCaptureFilter>& Filter() const { return filter_; }

private:
    std::shared_ptr<GstCaptureFilter> filter_;
};
