// lumo-brivane --list-cameras on the tests' own cameras, modelled on real ones.
#include "app/main/CameraListing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/gst/CaptureGraphRig.h"

namespace {

std::string Listing() {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_EQ(ListCameras(TestDeviceOptions(), out), 0);
    // open_memstream sets `text` and `size` only on a flush or close, so the stream must be closed
    // before they are read.
    std::fclose(out);
    std::string listing(text, size);
    // The buffer is malloc'd by open_memstream and belongs to the caller; `listing` already holds
    // its own copy.
    std::free(text);
    return listing;
}

// The lines of `listing` that do not start with "camera " (those name the
// provider).
std::string ModeLines(const std::string& listing) {
    std::string lines;
    size_t start = 0;
    while (start < listing.size()) {
        const size_t end = listing.find('\n', start);
        // Without a final newline `end` is npos, and substr cuts the oversized count to the rest
        // of the text.
        const std::string line = listing.substr(start, end - start);
        if (line.rfind("camera ", 0) != 0) lines += line + "\n";
        // Needed before the step below: npos + 1 wraps to 0 and would start the scan over without
        // end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

TEST(CameraListingTest, EachCameraInSearchOrderWithItsModeOrWhyNot) {
    TestDevices::Use({
        {.name = "Integrated IR Camera", .caps = "video/x-raw,format=GRAY8,width=640,height=360,framerate=30/1"},
        {.name = "Integrated Camera",
         .caps = "image/jpeg,width=1280,height=720,framerate=30/1;"
                 "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1"},
        {.name = "Desk Cam",
         .caps = "video/x-raw,format=YUY2,width=320,height=240,framerate={30/"
                 "1,15/1}"},
        {.name = "Bayer Node", .caps = "video/x-bayer,format=grbg,width=1920,height=1080,framerate=30/1"},
    });
    const std::string listing = Listing();
    EXPECT_EQ(listing.find("camera \"Integrated IR Camera\" ("), 0u) << listing;
    EXPECT_LT(listing.find("camera \"Integrated IR Camera\""), listing.find("camera \"Integrated Camera\""));
    EXPECT_LT(listing.find("camera \"Integrated Camera\""), listing.find("camera \"Desk Cam\""));
    EXPECT_LT(listing.find("camera \"Desk Cam\""), listing.find("camera \"Bayer Node\""));
    // The Integrated Camera's raw mode gives only 10 frames per second, below the 15 wanted, so
    // its JPEG mode is taken; 960 is 720 * 4 / 3, the 4:3 part of the wide picture. Desk Cam
    // offers 15/1 at 320x240 itself and needs no conversion.
    EXPECT_EQ(ModeLines(listing),
              "  not usable: infrared\n"
              "  mode: 1280x720 MJPG 30/1 -> 320x240 15/1 (jpegdec, crop "
              "960x720, scale, rate)\n"
              "  mode: 320x240 YUY2 15/1 -> 320x240 15/1 (exact)\n"
              "  not usable: raw Bayer only\n");
}

TEST(CameraListingTest, NoCameraSaysSo) {
    TestDevices::Use({});
    // Listing() also expects a return of 0, so having no camera counts as success.
    EXPECT_EQ(Listing(), "no camera found\n");
}

}  // namespace
