// Finds the photos of the given folders and measures them with the saver's own picture
// decoders, so that a photo the saver could not show never enters a show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make-show/ExifOrientation.h"

struct Photo {
    std::string path;       // the file as found (any bytes the file system allows)
    std::string extension;  // ".jpg", ".png" or ".bmp"
    uint32_t width = 0;     // of the decoded picture, in pixels
    uint32_t height = 0;
    Orientation orientation = Orientation::Upright;  // a JPEG's EXIF tag; how it stands upright
};

struct PhotoScan {
    std::vector<Photo> photos;          // in name order, folder by folder
    std::vector<std::string> leftOut;   // one line each: the file and why
    std::vector<std::string> problems;  // folders that could not be read
};

// Files larger than this are left out before they are read.
inline constexpr uintmax_t kMaxPhotoFileBytes = uintmax_t{256} << 20;

// Lists the JPEG, PNG and BMP files (by extension, any letter case) of `folders`, with
// their subfolders when `recursive`, and decodes each to learn its size. Reads only.
PhotoScan ScanPhotos(const std::vector<std::string>& folders, bool recursive);
