// The translated placement of a text: four numbers and an alignment, or nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/SettingsDialogTemplate.h"

namespace {

// Runs ParsePlacement over accepted and refused texts and checks both its result and its two
// output arguments. A negative position is accepted, but a width of 0 or a height of -1 is not,
// nor is a missing, unknown or extra field.
TEST(SettingsDialogTemplateTest, APlacementIsFourNumbersAndAnAlignment) {
    struct Case {
        const char* text;
        bool taken;
        DialogRect rect;
        bool centred;
    };
    const Case cases[] = {
        {"16,24,113,41,left", true, {16, 24, 113, 41}, false},
        {"7,33,136,30,center", true, {7, 33, 136, 30}, true},
        {"-3,0,10,10,left", true, {-3, 0, 10, 10}, false},
        {"intro-placement", false, {1, 2, 3, 4}, true},
        {"", false, {1, 2, 3, 4}, true},
        {"16,24,113,41", false, {1, 2, 3, 4}, true},
        {"16,24,113,41,right", false, {1, 2, 3, 4}, true},
        {"16,24,113,41,left,", false, {1, 2, 3, 4}, true},
        {"16,24,0,41,left", false, {1, 2, 3, 4}, true},
        {"16,24,113,-1,center", false, {1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        // These starting values reappear in the refused rows, which shows that a refused text
        // leaves both outputs untouched. Since centred starts as true, the "left" rows prove that
        // it is written.
        DialogRect rect{1, 2, 3, 4};
        bool centred = true;
        EXPECT_EQ(ParsePlacement(c.text, rect, centred), c.taken) << c.text;
        EXPECT_EQ(rect.x, c.rect.x) << c.text;
        EXPECT_EQ(rect.y, c.rect.y) << c.text;
        EXPECT_EQ(rect.width, c.rect.width) << c.text;
        EXPECT_EQ(rect.height, c.rect.height) << c.text;
        EXPECT_EQ(centred, c.centred) << c.text;
    }
}

}  // namespace
