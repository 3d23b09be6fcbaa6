/*
 * Turns the recorded presentation times, in microseconds, into one printable line. The intervals
 * between neighbouring frames are computed in milliseconds, the late ones counted, and the list
 * then sorted for the ranks and the maximum. With fewer than two frames there are no intervals,
 * and the figures built on them print as 0.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The value at fraction `q` of the sorted `values` (nearest rank).
double Rank(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0.0;
    // For 4 values, q 0.5 gives ceil(2.0) - 1 = 1 and q 0.95 gives ceil(3.8) - 1 = 3, the last.
    const size_t index = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

std::string FrameStats::Line(double cpuMilliseconds) const {
    std::vector<double> intervals;
    for (size_t i = 1; i < times_.size(); ++i) intervals.push_back(static_cast<double>(times_[i] - times_[i - 1]) / 1000.0);
    const size_t late = static_cast<size_t>(
        std::count_if(intervals.begin(), intervals.end(), [this](double ms) { return ms > 1.5 * periodMs_; }));
    std::sort(intervals.begin(), intervals.end());
    const double span = times_.size() > 1 ? static_cast<double>(times_.back() - times_.front()) / 1e6 : 0.0;
    // N frames enclose N - 1 intervals: 61 frames over 1 s make 60.0.
    const double fps = span > 0 ? static_cast<double>(times_.size() - 1) / span : 0.0;
    const double perFrame = times_.empty() ? 0.0 : cpuMilliseconds / static_cast<double>(times_.size());
    char line[256];
    std::snprintf(line, sizeof line,
                  "stats: frames=%zu fps=%.1f median_ms=%.1f p95_ms=%.1f max_ms=%.1f late=%zu cpu_ms_per_frame=%.1f",
                  times_.size(), fps, Rank(intervals, 0.5), Rank(intervals, 0.95),
                  intervals.empty() ? 0.0 : intervals.back(), late, perFrame);
    return line;
}
