// An APP1 segment holding an EXIF block whose first IFD has one entry, the orientation.
#pragma once

#include <cstdint>
#include <string>

inline std::string ExifSegment(int orientation, bool bigEndian) {
    auto put16 = [&](std::string& s, uint32_t v) {
        if (bigEndian) s += {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
        else s += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
    };
    auto put32 = [&](std::string& s, uint32_t v) {
        if (bigEndian) {
            put16(s, v >> 16);
            put16(s, v & 0xFFFF);
        } else {
            put16(s, v & 0xFFFF);
            put16(s, v >> 16);
        }
    };
    std::string tiff = bigEndian ? "MM" : "II";
    put16(tiff, 42);
    put32(tiff, 8);  // the first IFD right after the header
    put16(tiff, 1);  // one entry
    put16(tiff, 0x0112);
    put16(tiff, 3);  // SHORT
    put32(tiff, 1);
    put16(tiff, static_cast<uint32_t>(orientation));
    put16(tiff, 0);
    put32(tiff, 0);  // no next IFD
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body;
}
