// The storyboard's camera: a capture system with one device, the virtual camera, whose
// frames are made on the virtual clock, one every 1/15 s of virtual time from the moment
// the graph runs, each a moving test picture with its frame number. Frames are handed to
// the renderer on the main thread by DeliverDue, so a storyboard of a camera show is the
// same on every run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/CaptureSystem.h"

class VirtualClockCamera final : public CaptureSystem {
public:
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kHeight = 240;
    static constexpr int32_t kFramesPerSecond = 15;

    // `clock` must outlive the camera and every object it hands out.
    explicit VirtualClockCamera(const Clock& clock);
    ~VirtualClockCamera() override;

    HRESULT CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) override;
    HRESULT EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) override;
    HRESULT CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) override;

    // The clock time (milliseconds) at which the next frame is due, or UINT64_MAX while
    // no graph runs.
    uint64_t NextDue() const;
    // Hands every frame due by the clock's present time to the running graph's renderer.
    void DeliverDue();

    // What the running graph shares with this object.
    struct Stream;

private:
    const Clock& clock_;
    std::shared_ptr<Stream> stream_;
};
