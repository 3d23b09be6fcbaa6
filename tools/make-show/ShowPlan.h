// Turns a list of measured photos into the scene scripts and object files of a show:
// slow pans and zooms, cross-fades on two alternating layers, the white bars, and now
// and then the live picture with two replays beside the photo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make-show/PhotoScan.h"

struct ShowOptions {
    int screenWidth = 1920;  // pixels; chooses the saver's view and so the world units
    int screenHeight = 1080;
    double secondsPerPhoto = 6.0;
    int cameraEvery = 4;  // a camera scene on every Nth photo; 0: none
    uint32_t seed = 0;    // of the pans and zooms
};

// The part of the plane z = 0 the saver's view shows, in world units.
struct WorldView {
    double width = 0;
    double height = 0;
};

// The saver looks at z = 0 from a distance set by the screen's layout class, with a
// vertical field of view of 45 degrees and the screen's aspect ratio.
WorldView WorldViewFor(int screenWidth, int screenHeight);

struct ShowFile {
    std::string name;  // plain ASCII, no folders
    std::string text;
};

struct PlannedShow {
    std::vector<ShowFile> files;          // scripts and object files; scenescript.txt first
    std::vector<std::string> photoNames;  // the link name of each photo, in show order
    std::string note;                     // one line when an option had to be set aside
};

// Photos per scene script; a show with more continues with the next script.
inline constexpr size_t kPhotosPerScript = 40;
// The camera scene needs this much time on one photo to come and go calmly.
inline constexpr double kMinSecondsForCamera = 4.0;

PlannedShow PlanShow(const std::vector<Photo>& photos, const ShowOptions& options);
