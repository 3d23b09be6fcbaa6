/*
 * Narrows a list of pointers to the caller's modes rule by rule, takes the first one left, and
 * works out the crop, scale and rate steps that turn it into the target. PreferThose and KeepBest
 * shrink the list but never empty it and keep its order, so each rule has a candidate to work on.
 * Rates and shapes are compared by cross-multiplying in 64 bits, so no rounding can make two
 * different ones look equal.
 */
#include "platform/gst/CameraModeChoice.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// a/b compared with c/d for positive denominators: negative, zero or positive.
int CompareRates(int64_t a, int64_t b, int64_t c, int64_t d) {
    // 30000/1001 against 30/1 gives 30000 * 1 = 30000 and 30 * 1001 = 30030, so the first rate is
    // the lower.
    const int64_t left = a * d;
    const int64_t right = c * b;
    return left < right ? -1 : (left > right ? 1 : 0);
}

int CompareRates(const CameraMode& m, const CameraMode& n) { return CompareRates(m.fpsN, m.fpsD, n.fpsN, n.fpsD); }

bool AtLeastTargetRate(const CameraMode& m, const CaptureTarget& t) {
    return CompareRates(m.fpsN, m.fpsD, t.fpsN, t.fpsD) >= 0;
}

int64_t Area(const CameraMode& m) { return int64_t{m.width} * m.height; }

bool TargetShape(const CameraMode& m, const CaptureTarget& t) {
    // For a 320x240 target, 640x480 gives 153600 on both sides and matches; 1280x720 gives 307200
    // against 230400 and does not.
    return int64_t{m.width} * t.height == int64_t{m.height} * t.width;
}

using Modes = std::vector<const CameraMode*>;

// Keeps the modes that pass `test` when any does; else leaves the list alone.
void PreferThose(Modes& modes, const std::function<bool(const CameraMode&)>& test) {
    Modes kept;
    for (const CameraMode* m : modes)
        if (test(*m)) kept.push_back(m);
    if (!kept.empty()) modes = std::move(kept);
}

// Keeps the modes for which `better` finds none better.
void KeepBest(Modes& modes, const std::function<bool(const CameraMode&, const CameraMode&)>& better) {
    // Needs a list that is not empty; ChooseConversion returns before its first rule when there is
    // no usable mode.
    const CameraMode* best = modes.front();
    for (const CameraMode* m : modes)
        if (better(*m, *best)) best = m;
    Modes kept;
    // Modes that tie with the best stay, in their listed order, for the next rule to decide among.
    for (const CameraMode* m : modes)
        if (!better(*best, *m)) kept.push_back(m);
    modes = std::move(kept);
}

}  // namespace

std::string CaptureConversion::Steps() const {
    if (exact) return "exact";
    std::string steps;
    auto add = [&steps](const std::string& step) { steps += (steps.empty() ? "" : ", ") + step; };
    if (decode) add("jpegdec");
    if (crop) add("crop " + std::to_string(cropWidth) + "x" + std::to_string(cropHeight));
    if (scale) add("scale");
    if (rate) add("rate");
    return steps.empty() ? "convert" : steps;
}

std::string CaptureConversion::Describe() const {
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + " " + mode.format + " " +
           std::to_string(mode.fpsN) + "/" + std::to_string(mode.fpsD) + " -> " + std::to_string(target.width) + "x" +
           std::to_string(target.height) + " " + std::to_string(target.fpsN) + "/" + std::to_string(target.fpsD) +
           " (" + Steps() + ")";
}

CaptureConversion ConversionOf(const CameraMode& mode, const CaptureTarget& target) {
    CaptureConversion c;
    c.mode = mode;
    c.target = target;
    c.decode = mode.Jpeg();
    c.cropWidth = mode.width;
    c.cropHeight = mode.height;
    // The size checks keep the divisions below from a zero divisor; without a positive size the
    // crop stays the mode's own.
    if (!TargetShape(mode, target) && mode.width > 0 && mode.height > 0 && target.width > 0 && target.height > 0) {
        c.crop = true;
        // The largest centred part of the target's shape, as the crop element cuts
        // it.
        if (int64_t{mode.width} * target.height > int64_t{mode.height} * target.width) {
            // Too wide: the height stays and the width is cut. 1280x720 for 320x240 gives 720 *
            // 320 / 240 = 960, so 960x720.
            c.cropWidth = static_cast<int>(int64_t{mode.height} * target.width / target.height);
        } else {
            // Too tall: the width stays. 1280x1024 for 320x240 gives 1280 * 240 / 320 = 960, so
            // 1280x960.
            c.cropHeight = static_cast<int>(int64_t{mode.width} * target.height / target.width);
        }
    }
    // Compares the size after the crop, so a crop that lands on the target's size needs no
    // scaling.
    c.scale = c.cropWidth != target.width || c.cropHeight != target.height;
    c.rate = CompareRates(mode.fpsN, mode.fpsD, target.fpsN, target.fpsD) != 0;
    return c;
}

std::optional<CaptureConversion> ChooseConversion(const std::vector<CameraMode>& all, const CaptureTarget& target) {
    // The pointers refer to elements of `all`; the result holds a copy of the chosen mode, so it
    // does not depend on that list.
    Modes modes;
    for (const CameraMode& m : all)
        if (m.width > 0 && m.height > 0 && m.fpsN > 0 && m.fpsD > 0) modes.push_back(&m);
    if (modes.empty()) return std::nullopt;

    // (a) Fast enough, else the fastest.
    if (std::any_of(modes.begin(), modes.end(), [&](const CameraMode* m) { return AtLeastTargetRate(*m, target); }))
        PreferThose(modes, [&](const CameraMode& m) { return AtLeastTargetRate(m, target); });
    else
        KeepBest(modes, [](const CameraMode& m, const CameraMode& n) { return CompareRates(m, n) > 0; });
    // (b) Raw before motion JPEG.
    PreferThose(modes, [](const CameraMode& m) { return !m.Jpeg(); });
    // (c) Large enough, else the largest.
    auto largeEnough = [&](const CameraMode& m) { return m.width >= target.width && m.height >= target.height; };
    // PreferThose alone would leave the list as it was when no mode is large enough, so that case
    // is tested first and goes to the largest area instead.
    if (std::any_of(modes.begin(), modes.end(), [&](const CameraMode* m) { return largeEnough(*m); }))
        PreferThose(modes, largeEnough);
    else
        KeepBest(modes, [](const CameraMode& m, const CameraMode& n) { return Area(m) > Area(n); });
    // (d) The target's shape.
    PreferThose(modes, [&](const CameraMode& m) { return TargetShape(m, target); });
    // (e) The smallest area.
    KeepBest(modes, [](const CameraMode& m, const CameraMode& n) { return Area(m) < Area(n); });
    // (f) The lowest rate.
    KeepBest(modes, [](const CameraMode& m, const CameraMode& n) { return CompareRates(m, n) < 0; });
    return ConversionOf(*modes.front(), target);
}
