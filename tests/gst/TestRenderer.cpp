/*
 * Records what a capture graph does to its renderer, so that tests can check it afterwards.
 * SetMediaType stores the picture size that DoRenderSample later needs to find the stamp, so it
 * has to come first. mutex_ guards the type and the frames, which cross between threads.
 */
#include "tests/gst/TestRenderer.h"

#include "capture/FrameNumberStamp.h"

TestRenderer::TestRenderer() : TestRenderer(Behaviour{}) {}

HRESULT TestRenderer::CheckMediaType(const MediaType& type) {
    calls.push_back("Check");
    types.push_back(type);
    return behaviour_.checkResult;
}

HRESULT TestRenderer::SetMediaType(const MediaType& type) {
    calls.push_back("Set");
    types.push_back(type);
    std::lock_guard lock(mutex_);
    type_ = type;
    return behaviour_.setResult;
}

HRESULT TestRenderer::DoRenderSample(MediaSample& sample) {
    ++entries;
    Frame frame;
    frame.thread = std::this_thread::get_id();
    frame.length = sample.GetActualDataLength();
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    {
        std::lock_guard lock(mutex_);
        width = type_.video.biWidth;
        height = type_.video.biHeight;
    }
    // Rows are padded to a multiple of 4 bytes: a width of 322 gives 966 bytes, rounded up to 968.
    const int stride = (width * 3 + 3) & ~3;
    // Without a set type, or with a sample too short for the whole picture, both stamps stay -1,
    // but the frame is still recorded.
    if (sample.GetPointer(&data) == S_OK && data && height > 0 && frame.length >= stride * height) {
        frame.bottomUp = FrameNumberStamp::Read(data, width, height, stride, 3, FrameNumberStamp::Rows::BottomUp);
        frame.topDown = FrameNumberStamp::Read(data, width, height, stride, 3, FrameNumberStamp::Rows::TopDown);
    }
    // Sleeps without the lock, so the tests can read the frames meanwhile.
    if (behaviour_.renderTime.count() > 0) std::this_thread::sleep_for(behaviour_.renderTime);
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
    }
    frameCame_.notify_all();
    ++exits;
    return S_OK;
}

bool TestRenderer::WaitForFrames(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return frameCame_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

std::vector<TestRenderer::Frame> TestRenderer::Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

size_t TestRenderer::FrameCount() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}
