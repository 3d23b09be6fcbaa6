#include "capture/VirtualCameraPicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "capture/FrameNumberStamp.h"

namespace VirtualCameraPicture {
namespace {

struct Colour {
    int r, g, b;
};

// The sky, from the top line to the bottom line: deep blue to warm rose.
constexpr Colour kSkyTop{28, 42, 112};
constexpr Colour kSkyBottom{236, 146, 120};

// Rainbow bands across the sky, running from the top-right to the bottom-left corner. A
// wave has 512 phase units; the phase grows by kBandPhaseAcross from the top-left to the
// bottom-right corner (1.5 periods) and drifts by kBandDriftPerFrame each frame (one full
// colour cycle in about 7 seconds). The bands give kBandWeight / 256 of the colour.
constexpr int kWavePeriod = 512;
constexpr int64_t kBandPhaseAcross = 768;
constexpr uint64_t kBandDriftPerFrame = 5;
constexpr int kBandWeight = 112;
constexpr int kBandFloor = 60;  // a band channel goes from this to 60 + 191

// The ball: a lit sphere with a soft glow that bounces around the picture.
constexpr Colour kBallLight{255, 252, 236};
constexpr Colour kBallDeep{250, 168, 58};
constexpr Colour kGlow{255, 236, 190};
constexpr double kGlowReach = 0.5;     // of the radius, beyond the ball's edge
constexpr double kGlowStrength = 0.45;  // of the glow colour at the ball's edge

// A smooth wave of period kWavePeriod, 0..255: a triangle eased with 3t² - 2t³.
int Wave(int64_t phase) {
    const int t = static_cast<int>(phase & (kWavePeriod - 1));
    const int triangle = t < kWavePeriod / 2 ? t : kWavePeriod - 1 - t;  // 0..255
    return triangle * triangle * (3 * 255 - 2 * triangle) / (255 * 255);
}

// A position that travels `travelled` pixels back and forth over 0..span.
int Bounce(uint64_t travelled, int span) {
    if (span <= 0) return 0;
    const uint64_t round = 2 * static_cast<uint64_t>(span);
    const int p = static_cast<int>(travelled % round);
    return p < span ? p : static_cast<int>(round) - p;
}

int Mix(int from, int to, int weight256) { return from + (to - from) * weight256 / 256; }

double Blend(double from, double to, double weight) { return from + (to - from) * weight; }

uint8_t* Line(uint8_t* pixels, int height, int stride, int y) {
    return pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * stride;
}

void DrawSky(uint8_t* pixels, int width, int height, int stride, uint32_t number) {
    const int64_t drift = static_cast<int64_t>(number * kBandDriftPerFrame % kWavePeriod);
    // Phase per pixel step along each axis, in 1/65536 units: each axis adds half of
    // kBandPhaseAcross.
    const int64_t stepX = (kBandPhaseAcross << 15) / width;
    const int64_t stepY = (kBandPhaseAcross << 15) / height;
    for (int y = 0; y < height; ++y) {
        const int down = static_cast<int>(static_cast<int64_t>(y) * 256 / height);
        const Colour sky{Mix(kSkyTop.r, kSkyBottom.r, down), Mix(kSkyTop.g, kSkyBottom.g, down),
                         Mix(kSkyTop.b, kSkyBottom.b, down)};
        uint8_t* pixel = Line(pixels, height, stride, y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const int64_t phase = ((x * stepX + y * stepY) >> 16) + drift;
            const int bandR = kBandFloor + Wave(phase) * 3 / 4;
            const int bandG = kBandFloor + Wave(phase + kWavePeriod / 3) * 3 / 4;
            const int bandB = kBandFloor + Wave(phase + 2 * kWavePeriod / 3) * 3 / 4;
            pixel[0] = static_cast<uint8_t>(Mix(sky.b, bandB, kBandWeight));
            pixel[1] = static_cast<uint8_t>(Mix(sky.g, bandG, kBandWeight));
            pixel[2] = static_cast<uint8_t>(Mix(sky.r, bandR, kBandWeight));
        }
    }
}

void DrawBall(uint8_t* pixels, int width, int height, int stride, uint32_t number) {
    const int radius = std::max(2, std::min(width, height) / 7);
    const uint64_t speedX = static_cast<uint64_t>(std::max(1, width / 80));   // pixels per frame
    const uint64_t speedY = static_cast<uint64_t>(std::max(1, height / 90));
    const int spanX = width - 2 * radius, spanY = height - 2 * radius;
    const double cx = spanX > 0 ? radius + Bounce(number * speedX, spanX) : width / 2.0;
    const double cy = spanY > 0 ? radius + Bounce(number * speedY, spanY) : height / 2.0;
    const double r = radius;
    const double reach = r * (1.0 + kGlowReach);
    // The light falls from the upper left.
    const double lightX = cx - 0.35 * r, lightY = cy - 0.35 * r;

    const int left = std::max(0, static_cast<int>(std::floor(cx - reach)));
    const int right = std::min(width - 1, static_cast<int>(std::ceil(cx + reach)));
    const int top = std::max(0, static_cast<int>(std::floor(cy - reach)));
    const int bottom = std::min(height - 1, static_cast<int>(std::ceil(cy + reach)));
    for (int y = top; y <= bottom; ++y) {
        uint8_t* line = Line(pixels, height, stride, y);
        const double py = y + 0.5;
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5;
            const double d = std::hypot(px - cx, py - cy);
            if (d >= reach) continue;
            uint8_t* pixel = line + static_cast<std::ptrdiff_t>(x) * 3;
            double b = pixel[0], g = pixel[1], red = pixel[2];
            if (d > r - 0.5) {
                const double fade = 1.0 - std::clamp((d - r) / (reach - r), 0.0, 1.0);
                const double glow = kGlowStrength * fade * fade;
                b = Blend(b, kGlow.b, glow);
                g = Blend(g, kGlow.g, glow);
                red = Blend(red, kGlow.r, glow);
            }
            const double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
            if (cover > 0.0) {
                const double shade = std::min(1.0, std::hypot(px - lightX, py - lightY) / (1.35 * r));
                const double deep = shade * shade;
                b = Blend(b, Blend(kBallLight.b, kBallDeep.b, deep), cover);
                g = Blend(g, Blend(kBallLight.g, kBallDeep.g, deep), cover);
                red = Blend(red, Blend(kBallLight.r, kBallDeep.r, deep), cover);
            }
            pixel[0] = static_cast<uint8_t>(std::lround(b));
            pixel[1] = static_cast<uint8_t>(std::lround(g));
            pixel[2] = static_cast<uint8_t>(std::lround(red));
        }
    }
}

}  // namespace

void Render(uint8_t* pixels, int width, int height, int stride, uint32_t number) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    if (static_cast<int64_t>(stride) < static_cast<int64_t>(width) * 3) return;
    DrawSky(pixels, width, height, stride, number);
    DrawBall(pixels, width, height, stride, number);
    FrameNumberStamp::StampBgr(pixels, width, height, stride, 3, FrameNumberStamp::Rows::BottomUp, number);
}

}  // namespace VirtualCameraPicture
