// The report of how smoothly frames were presented: the times at which each frame was
// shown, turned into the frame rate, the median, 95th percentile and longest interval,
// the frames that came later than 1.5 periods after the one before, and the process's
// processor time per frame. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FrameStats {
public:
    // `periodMs`: the frame period the frames are asked for at.
    explicit FrameStats(double periodMs) : periodMs_(periodMs) { times_.reserve(1 << 16); }

    // One frame shown at `microseconds` on a steady clock.
    void Presented(int64_t microseconds) { times_.push_back(microseconds); }

    size_t Frames() const { return times_.size(); }

    // "stats: frames=N fps=F median_ms=M p95_ms=P max_ms=X late=L cpu_ms_per_frame=C",
    // with `cpuMilliseconds` the processor time the process used.
    std::string Line(double cpuMilliseconds) const;

private:
    double periodMs_;
    std::vector<int64_t> times_;
};
