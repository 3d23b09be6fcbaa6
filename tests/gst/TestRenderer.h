// A renderer for the capture tests: records the types it is offered and given (main
// thread), and for every frame (streaming thread) the thread, the sample size and the
// frame number read back from the picture, both as rows bottom-up and top-down. It can
// refuse the type and take its time over each frame.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CaptureSystem.h"

class TestRenderer final : public VideoRendererFilter {
public:
    struct Behaviour {
        HRESULT checkResult = S_OK;
        HRESULT setResult = S_OK;
        // How long each DoRenderSample takes.
        std::chrono::milliseconds renderTime{0};
    };
    struct Frame {
        std::thread::id thread;
        int32_t length = 0;
        int32_t bottomUp = -1;  // the stamp read with rows bottom-up
        int32_t topDown = -1;   // the stamp read with rows top-down
    };

    TestRenderer();
    explicit TestRenderer(Behaviour behaviour) : behaviour_(behaviour) {}

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT DoRenderSample(MediaSample& sample) override;

    // Main thread: "Check" and "Set" in the order they came, with their types.
    std::vector<std::string> calls;
    std::vector<MediaType> types;

    // Waits up to `timeout` until `count` frames came; false when they did not.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<Frame> Frames() const;
    size_t FrameCount() const;

    std::atomic<int> entries{0};
    std::atomic<int> exits{0};

private:
    Behaviour behaviour_;
    mutable std::mutex mutex_;
    std::condition_variable frameCame_;
    MediaType type_;  // the type set, read by the streaming thread
    std::vector<Frame> frames_;
};
