/*
 * Converts between callers' 100 ns units and the pipeline's nanoseconds, and checks a range before
 * the pipeline sees it. The checks for a file come after those of the arguments, so a bad argument
 * is reported even without one.
 */
#include "platform/gst/GstAudioSeeking.h"

#include <limits>

#include "platform/CaptureTypes.h"
#include "platform/gst/GstAudioPipeline.h"

namespace {

// The positioning part of a seeking flag word.
constexpr uint32_t kPositioningMask = 0x3;
// 100-ns units that still fit in nanoseconds.
constexpr int64_t kLargestPosition = std::numeric_limits<int64_t>::max() / 100;

}  // namespace

HRESULT GstAudioSeeking::GetAvailable(int64_t* earliest, int64_t* latest) {
    if (!earliest || !latest) return E_POINTER;
    *earliest = 0;
    *latest = kUnknownPosition;
    if (!pipeline_->Element()) return VFW_E_WRONG_STATE;
    // Asking also records the length in the pipeline, where Seek compares later stops with it.
    const int64_t duration = pipeline_->DurationNs();
    if (duration >= 0) *latest = duration / 100;
    return S_OK;
}

HRESULT GstAudioSeeking::SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags) {
    const uint32_t currentPositioning = currentFlags & kPositioningMask;
    const uint32_t stopPositioning = stopFlags & kPositioningMask;
    // Only the positioning bits are judged; other flag bits are ignored.
    for (uint32_t positioning : {currentPositioning, stopPositioning})
        if (positioning != AM_SEEKING_NoPositioning && positioning != AM_SEEKING_AbsolutePositioning)
            return E_INVALIDARG;
    const bool setCurrent = currentPositioning == AM_SEEKING_AbsolutePositioning;
    const bool setStop = stopPositioning == AM_SEEKING_AbsolutePositioning;
    if ((setCurrent && !current) || (setStop && !stop)) return E_POINTER;
    // The limit, 92,233,720,368,547,758 units, keeps the multiplication by 100 below within
    // int64_t.
    if (setCurrent && (*current < 0 || *current > kLargestPosition)) return E_INVALIDARG;
    // kUnknownPosition as the stop: to the end of the file.
    const bool stopAtEnd = !setStop || *stop == kUnknownPosition;
    if (!stopAtEnd && (*stop < 0 || *stop > kLargestPosition)) return E_INVALIDARG;
    if (setCurrent && !stopAtEnd && *stop < *current) return E_INVALIDARG;
    if (!pipeline_->Element()) return VFW_E_WRONG_STATE;
    if (!setCurrent && !setStop) return S_OK;
    // For example, 15,000,000 units become 1,500,000,000 ns, or 1.5 seconds; -1 tells Seek to keep
    // the position or play to the end.
    return pipeline_->Seek(setCurrent ? *current * 100 : -1, stopAtEnd ? -1 : *stop * 100);
}
