// The screen layout: resolution class and the on-screen button's centre by screen size.
#pragma once

#include <cstdint>

struct ScreenLayout {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t layoutClass = 3;
    int32_t buttonX = 0;
    int32_t buttonY = 0;
};

// The default button centre before the layout is applied: 90 % of each side.
void DefaultButtonPlace(int32_t width, int32_t height, int32_t& buttonX, int32_t& buttonY);

// The layout of a `width` × `height` screen. `defaultButtonX` and `defaultButtonY` are
// the centre set at start, kept where the table leaves a coordinate unchanged.
ScreenLayout ComputeScreenLayout(int32_t width, int32_t height, int32_t defaultButtonX,
                                 int32_t defaultButtonY);
