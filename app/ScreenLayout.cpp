/*
 * Picks the layout class and the button centre from a table of known screen sizes, and falls back
 * to fractions of the screen for other widths. The defaults are stored first and the branches
 * overwrite what they know, so a branch that leaves a field alone keeps the caller's button
 * coordinate or class 3.
 */
#include "app/ScreenLayout.h"

#include <cmath>

namespace {

// A product of a pixel count and a factor, in double precision, truncated toward zero.
int32_t Scaled(int32_t pixels, double factor) {
    // The fraction is dropped, not rounded: 1920 × 0.895 = 1718.4 gives 1718.
    return static_cast<int32_t>(std::trunc(static_cast<double>(pixels) * factor));
}

}  // namespace

void DefaultButtonPlace(int32_t width, int32_t height, int32_t& buttonX, int32_t& buttonY) {
    buttonX = Scaled(width, 0.9);
    buttonY = Scaled(height, 0.9);
}

ScreenLayout ComputeScreenLayout(int32_t width, int32_t height, int32_t defaultButtonX,
                                 int32_t defaultButtonY) {
    ScreenLayout layout;
    layout.screenWidth = width;
    layout.screenHeight = height;
    layout.layoutClass = 3;
    layout.buttonX = defaultButtonX;
    layout.buttonY = defaultButtonY;
    if (width == 1024) {
        if (height == 768) {
            layout.layoutClass = 0;
            layout.buttonX = 870;
            layout.buttonY = 635;
        } else if (height == 600) {
            layout.layoutClass = 2;
            layout.buttonX = 915;
            layout.buttonY = 560;
        } else {
            // Another height at this width fixes x alone; y stays at the caller's default and the
            // class at 3.
            layout.buttonX = 870;
        }
    } else if (width == 1280) {
        // A 1280 wide screen of another height, such as 720, matches neither case and keeps class
        // 3 and both default coordinates.
        if (height == 768) {
            layout.layoutClass = 1;
            layout.buttonX = 1156;
            layout.buttonY = 717;
        } else if (height == 1024) {
            layout.layoutClass = 4;
            layout.buttonX = 1177;
            layout.buttonY = 856;
        }
    } else if (width == 800) {
        // The height is not looked at for this width, so the button's y is 510 on any 800 wide
        // screen.
        layout.layoutClass = 5;
        layout.buttonX = 720;
        layout.buttonY = 510;
    } else if (width == 1600) {
        layout.layoutClass = 6;
        layout.buttonX = 1432;
        layout.buttonY = Scaled(height, 0.84);
    } else {
        layout.buttonX = Scaled(width, 0.895);
        layout.buttonY = Scaled(height, 0.84);
    }
    return layout;
}
