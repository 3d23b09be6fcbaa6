/*
 * Checks which layout class and button centre follow from a screen size. Each case first asks for
 * the default button place and passes it to the layout computation, which either keeps a
 * coordinate or replaces it. The expected numbers are whole pixels, with fractions cut off and not
 * rounded.
 */
#include "app/ScreenLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    int32_t width, height;
    int32_t layoutClass, buttonX, buttonY;
};

class ScreenLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ScreenLayoutTest, ClassAndButtonCentre) {
    const LayoutCase& c = GetParam();
    int32_t defaultX = 0, defaultY = 0;
    DefaultButtonPlace(c.width, c.height, defaultX, defaultY);
    const ScreenLayout layout = ComputeScreenLayout(c.width, c.height, defaultX, defaultY);
    EXPECT_EQ(layout.screenWidth, c.width);
    EXPECT_EQ(layout.screenHeight, c.height);
    EXPECT_EQ(layout.layoutClass, c.layoutClass);
    EXPECT_EQ(layout.buttonX, c.buttonX);
    EXPECT_EQ(layout.buttonY, c.buttonY);
}

// Sizes without a place of their own get 0.895 of the width and 0.84 of the height: 1920 × 0.895 =
// 1718.4 gives 1718, and 1080 × 0.84 = 907.2 gives 907. At 1 × 1 both products are below one, so
// the centre is 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenLayoutTest,
    ::testing::Values(LayoutCase{1024, 768, 0, 870, 635}, LayoutCase{1024, 600, 2, 915, 560},
                      LayoutCase{1024, 700, 3, 870, 630},    // other height: y stays H x 0.9
                      LayoutCase{1280, 768, 1, 1156, 717}, LayoutCase{1280, 1024, 4, 1177, 856},
                      LayoutCase{1280, 800, 3, 1152, 720},   // both stay at 90 %
                      LayoutCase{1280, 720, 3, 1152, 648},
                      LayoutCase{800, 600, 5, 720, 510}, LayoutCase{800, 480, 5, 720, 510},
                      LayoutCase{1600, 1200, 6, 1432, 1008}, LayoutCase{1600, 900, 6, 1432, 756},
                      LayoutCase{1152, 864, 3, 1031, 725},   // 1031.04 and 725.76 truncated
                      LayoutCase{1920, 1080, 3, 1718, 907},  // 1718.4 and 907.2
                      LayoutCase{1366, 768, 3, 1222, 645},   // 1222.57 and 645.12
                      LayoutCase{1, 1, 3, 0, 0}));

}  // namespace
