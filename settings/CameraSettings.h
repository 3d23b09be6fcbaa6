// The eight per-user settings, their names in the store and their defaults, in the
// order the settings dialog saves them.
#pragma once

#include <cstdint>

struct CameraSettings {
    uint32_t brightness = 32;             // slider position 0..63
    uint32_t contrast = 32;               // slider position 0..63
    uint32_t hue = 32;                    // slider position 0..63
    uint32_t saturation = 32;             // slider position 0..63
    uint32_t sharpness = 32;              // slider position 0..63
    uint32_t whiteBalance = 0;            // 0 Auto, 1 Indoor, 2 Outdoor, 3 Hold
    uint32_t backlightCompensation = 0;   // 0 compensation on, 1 off
    uint32_t backgroundMusic = 1;         // 0 no music, anything else music

    static constexpr const char* kBrightness = "brightness";
    static constexpr const char* kContrast = "contrast";
    static constexpr const char* kHue = "hue";
    static constexpr const char* kSaturation = "saturation";
    static constexpr const char* kSharpness = "sharpness";
    static constexpr const char* kWhiteBalance = "white balance";
    static constexpr const char* kBacklightCompensation = "backlight compensation";
    static constexpr const char* kBackgroundMusic = "background music";
};
