// The application icon: the committed PNGs are what resources/make_icon.py draws, the
// build tree holds them where the installed tree will, and the dialog's window shows
// the icon it is given (and none when the file is missing or no picture).
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "platform/gtk/GtkSettingsDialog.h"
#include "tests/gtk/DialogDriver.h"
#include "tests/gtk/RecordingDialogEvents.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kLocaleDir = LUMO_BINARY_DIR "/locale";

std::string Committed(int size) {
    return std::string(LUMO_SOURCE_DIR) + "/resources/lumo-brivane-" + std::to_string(size) + ".png";
}

std::string InBuildTree(int size) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    return std::string(LUMO_BINARY_DIR) + "/icons/hicolor/" + folder + "/apps/lumo-brivane.png";
}

// Gives null when the file is missing or no picture, without the reason; otherwise the caller owns
// the reference.
GdkPixbuf* Load(const std::string& path) {
    return gdk_pixbuf_new_from_file(path.c_str(), nullptr);
}

// Whether two pictures have the same size and the same RGBA bytes.
::testing::AssertionResult SamePixels(GdkPixbuf* a, GdkPixbuf* b) {
    // Tested first, so callers may pass the result of a failed load and get a readable failure.
    if (!a || !b) return ::testing::AssertionFailure() << "a picture is missing";
    const int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
    if (width != gdk_pixbuf_get_width(b) || height != gdk_pixbuf_get_height(b) ||
        gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
        return ::testing::AssertionFailure() << "different sizes or channels";
    // Counts only the bytes of real pixels. Rows may be padded at the end, and the padding is not
    // compared; at 64 pixels with four channels this is 256 bytes.
    const int rowBytes = width * gdk_pixbuf_get_n_channels(a);
    for (int y = 0; y < height; ++y) {
        // Each picture steps by its own rowstride, as the two may be padded differently.
        const guint8* rowA = gdk_pixbuf_read_pixels(a) + y * gdk_pixbuf_get_rowstride(a);
        const guint8* rowB = gdk_pixbuf_read_pixels(b) + y * gdk_pixbuf_get_rowstride(b);
        for (int x = 0; x < rowBytes; ++x)
            if (rowA[x] != rowB[x]) return ::testing::AssertionFailure() << "pixels differ in row " << y;
    }
    return ::testing::AssertionSuccess();
}

// Works only for pictures with four channels, where alpha is the last byte of a pixel. With a
// rowstride of 256, pixel (1, 2) has it at 2 * 256 + 1 * 4 + 3 = 519.
guint8 Alpha(GdkPixbuf* picture, int x, int y) {
    return gdk_pixbuf_read_pixels(picture)[y * gdk_pixbuf_get_rowstride(picture) + x * 4 + 3];
}

class ApplicationIconTest : public ::testing::TestWithParam<int> {};

TEST_P(ApplicationIconTest, TheCommittedIconIsWhatTheGeneratorDraws) {
    const int size = GetParam();
    TempDir out;
    const std::string command =
        "python3 '" + std::string(LUMO_SOURCE_DIR) + "/resources/make_icon.py' '" + out.Path() + "' > /dev/null";
    // The script must succeed before its output is loaded; the command is shown on failure so that
    // it can be repeated by hand.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    GdkPixbuf* drawn = Load(out.Path() + "/lumo-brivane-" + std::to_string(size) + ".png");
    GdkPixbuf* committed = Load(Committed(size));
    GdkPixbuf* built = Load(InBuildTree(size));
    // Only this picture has to exist for the test to go on, because it is read directly below.
    // SamePixels() and the loop at the end cope with a null for the other two.
    ASSERT_NE(committed, nullptr) << Committed(size);
    EXPECT_EQ(gdk_pixbuf_get_width(committed), size);
    EXPECT_EQ(gdk_pixbuf_get_height(committed), size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(committed));
    EXPECT_TRUE(SamePixels(drawn, committed)) << "run resources/make_icon.py again";
    EXPECT_TRUE(SamePixels(built, committed)) << InBuildTree(size);

    // A rounded square: clear corners, a solid middle, and edges drawn smooth.
    EXPECT_EQ(Alpha(committed, 0, 0), 0);
    EXPECT_EQ(Alpha(committed, size - 1, size - 1), 0);
    EXPECT_EQ(Alpha(committed, size / 2, size / 2), 255);
    // Counts the pixels that are neither clear nor solid. At least 32 are wanted at size 64 and 64
    // at size 128; corners cut hard would give none.
    int partial = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const guint8 a = Alpha(committed, x, y);
            partial += a > 0 && a < 255;
        }
    }
    EXPECT_GE(partial, size / 2) << "the rounded corners have too few anti-aliased pixels";
    for (GdkPixbuf* picture : {drawn, committed, built})
        if (picture) g_object_unref(picture);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ApplicationIconTest, ::testing::Values(64, 128));

TEST(DialogIconTest, TheWindowShowsTheIconItIsGiven) {
    TempDir folder;
    struct Case {
        std::string path;
        int size;  // 0: no icon
    };
    // The last three paths give no picture in different ways: no file, a file of text, and no path
    // at all.
    const Case cases[] = {
        {InBuildTree(128), 128},
        {InBuildTree(64), 64},
        {folder.Path() + "/missing.png", 0},
        {folder.Write("not-a-picture.png", "plain text"), 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        GtkSettingsDialog dialog(kLocaleDir, c.path);
        RecordingDialogEvents events(dialog);
        DialogDriver driver(dialog);
        driver.WaitUntilShown();
        driver.Do("look at the icon", [&] {
            // The window keeps ownership of the icon, so it is not released here. A null icon
            // counts as width 0, which lets one comparison serve the cases with and without a
            // picture.
            GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(driver.Widgets().window));
            EXPECT_EQ(icon ? gdk_pixbuf_get_width(icon) : 0, c.size) << c.path;
        });
        driver.PressKey(XK_Escape);
        // Checked for every case, so a path without a usable picture must not keep the dialog from
        // opening and closing as usual.
        EXPECT_EQ(driver.Run(events), IDCANCEL) << c.path;
        EXPECT_EQ(driver.Failure(), "") << c.path;
    }
}

}  // namespace
