// Faults done to a show's files while it plays: a file made unreadable, cut short, or
// swapped for random bytes (written in place of the old file, as a copy tool or a
// failing disk leaves it), and pictures whose header claims a size no picture has.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace FileFaults {

enum class Fault {
    Unreadable,   // no permission to read, and a folder in its place (root may read anything)
    Truncated,    // cut at a third of its length, mid-record
    RandomBytes,  // the same length of random bytes
};

inline const char* Name(Fault fault) {
    switch (fault) {
        case Fault::Unreadable: return "unreadable";
        case Fault::Truncated: return "truncated";
        case Fault::RandomBytes: return "random bytes";
    }
    return "?";
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Does `fault` to the file at `path`; `seed` makes the random bytes repeat.
inline void Apply(Fault fault, const std::string& path, uint32_t seed) {
    const std::string old = Read(path);
    switch (fault) {
        case Fault::Unreadable:
            std::filesystem::remove(path);
            std::filesystem::create_directory(path);
            ::chmod(path.c_str(), 0);
            break;
        case Fault::Truncated: Write(path, old.substr(0, old.size() / 3)); break;
        case Fault::RandomBytes: {
            std::mt19937 random(seed);
            std::string bytes(old.size(), '\0');
            for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
            Write(path, bytes);
            break;
        }
    }
}

// Big-endian and little-endian fields of a picture header.
inline void PutBig16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v);
}
inline void PutBig32(std::string& b, size_t at, uint32_t v) {
    PutBig16(b, at, v >> 16);
    PutBig16(b, at + 2, v & 0xFFFF);
}
inline void PutLittle32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// The standard CRC-32 of PNG chunks.
inline uint32_t Crc32(const std::string& bytes, size_t from, size_t to) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < to; ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// `picture` (a whole BMP, JPEG or PNG file) with its header claiming `width` x `height`
// and its pixel data left as it was; empty when no header of the kind was found.
inline std::string ClaimSize(std::string picture, uint32_t width, uint32_t height) {
    if (picture.size() > 26 && picture[0] == 'B' && picture[1] == 'M') {
        PutLittle32(picture, 18, width);
        PutLittle32(picture, 22, height);
        return picture;
    }
    if (picture.size() > 33 && picture.compare(1, 3, "PNG") == 0 && picture.compare(12, 4, "IHDR") == 0) {
        PutBig32(picture, 16, width);
        PutBig32(picture, 20, height);
        PutBig32(picture, 29, Crc32(picture, 12, 29));  // the chunk's CRC stays valid
        return picture;
    }
    // JPEG: the frame header (SOF0..SOF2) holds the height, then the width.
    for (size_t i = 2; i + 9 < picture.size();) {
        if (static_cast<uint8_t>(picture[i]) != 0xFF) return {};
        const uint8_t marker = static_cast<uint8_t>(picture[i + 1]);
        const size_t length = (static_cast<uint8_t>(picture[i + 2]) << 8) | static_cast<uint8_t>(picture[i + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            PutBig16(picture, i + 5, height);
            PutBig16(picture, i + 7, width);
            return picture;
        }
        i += 2 + length;
    }
    return {};
}

}  // namespace FileFaults
