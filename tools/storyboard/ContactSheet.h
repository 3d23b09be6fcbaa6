// The storyboard's contact sheet: frames in a grid, each with its scene time below.
#pragma once

#include <string>
#include <vector>

#include "tools/storyboard/FrameImage.h"

struct SheetFrame {
    FrameImage image;
    std::string caption;  // e.g. "t 12.0 s"
};

// Draws up to `columns` thumbnails a row, each `thumbWidth` wide (height in the
// frames' proportion), on a dark background, and writes the sheet as PNG.
bool WriteContactSheet(const std::vector<SheetFrame>& frames, const std::string& path, int columns = 6,
                       int thumbWidth = 240);
