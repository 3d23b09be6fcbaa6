#include "tools/make-show/ExifOrientation.h"

namespace {

// A window on bytes where every read is checked against the end.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size, bool bigEndian = true) : data_(data), size_(size), big_(bigEndian) {}
    bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    uint16_t U16(size_t at) const {
        return big_ ? static_cast<uint16_t>(data_[at] << 8 | data_[at + 1])
                    : static_cast<uint16_t>(data_[at + 1] << 8 | data_[at]);
    }
    uint32_t U32(size_t at) const {
        return big_ ? (uint32_t{U16(at)} << 16 | U16(at + 2)) : (uint32_t{U16(at + 2)} << 16 | U16(at));
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool big_;
};

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

// The orientation in a TIFF structure (the EXIF block after its "Exif\0\0" header).
Orientation FromTiff(const uint8_t* tiff, size_t size) {
    if (size < 8) return Orientation::Upright;
    bool big;
    if (tiff[0] == 'I' && tiff[1] == 'I') big = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M') big = true;
    else return Orientation::Upright;
    const Bytes b(tiff, size, big);
    if (b.U16(2) != 42) return Orientation::Upright;
    const uint32_t ifd = b.U32(4);
    if (!b.Has(ifd, 2)) return Orientation::Upright;
    const uint16_t entries = b.U16(ifd);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + size_t{12} * i;
        if (!b.Has(entry, 12)) break;
        if (b.U16(entry) != kOrientationTag) continue;
        if (b.U16(entry + 2) != kTypeShort || b.U32(entry + 4) != 1) return Orientation::Upright;
        // A single SHORT sits at the start of the value field.
        const uint16_t value = b.U16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Upright;
    }
    return Orientation::Upright;
}

}  // namespace

Orientation ReadExifOrientation(const uint8_t* data, size_t size) {
    const Bytes b(data, size);
    if (!b.Has(0, 2) || data[0] != 0xFF || data[1] != 0xD8) return Orientation::Upright;
    size_t at = 2;
    // Segments up to the first scan; EXIF is the APP1 segment that begins "Exif\0\0".
    while (b.Has(at, 4)) {
        if (data[at] != 0xFF) return Orientation::Upright;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // scan or end: no more headers
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
            at += 2;
            continue;
        }
        const uint16_t length = b.U16(at + 2);
        if (length < 2 || !b.Has(at + 2, length)) return Orientation::Upright;
        const uint8_t* body = data + at + 4;
        const size_t bodySize = length - 2u;
        static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (marker == 0xE1 && bodySize >= 6) {
            bool exif = true;
            for (int k = 0; k < 6; ++k) exif = exif && body[k] == kExif[k];
            if (exif) return FromTiff(body + 6, bodySize - 6);
        }
        at += 2 + size_t{length};
    }
    return Orientation::Upright;
}

OrientationTurn TurnFor(Orientation orientation) {
    // The mirrored forms are a turn after a top-bottom mirror of the quad: a top-bottom
    // mirror turned a quarter is a left-right one.
    switch (orientation) {
        case Orientation::MirroredLeftRight: return {180, false, true};
        case Orientation::UpsideDown: return {180, false, false};
        case Orientation::MirroredTopBottom: return {0, false, true};
        case Orientation::Transposed: return {-90, true, true};
        case Orientation::TurnRight: return {-90, true, false};
        case Orientation::Transversed: return {90, true, true};
        case Orientation::TurnLeft: return {90, true, false};
        case Orientation::Upright: break;
    }
    return {};
}
