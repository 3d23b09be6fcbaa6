// Media types, samples and results of the capture path: the platform's names and numbers,
// defined by this project.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
// A renderer refused the media type offered at connection time.
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022Au);
// No connection could be made between two pins.
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
// The graph is not in a state where the operation can run.
inline constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t kFourCCYUY2 = MakeFourCC('Y', 'U', 'Y', '2');

enum class MediaMajorType : uint32_t { Unknown = 0, Video, Audio };
enum class MediaSubtype : uint32_t { Unknown = 0, YUY2, RGB24, RGB32, RGB555 };
// How the format block of a media type is laid out: none, a VIDEOINFOHEADER, or a
// VIDEOINFOHEADER2 (which carries the same picture fields in its own layout).
enum class MediaFormatType : uint32_t { None = 0, VideoInfo, VideoInfo2 };

// The fields of a video format block that the capture path reads or writes.
struct VideoInfoHeader {
    int64_t AvgTimePerFrame = 0;  // time between frames in units of 100 ns
    int32_t biWidth = 0;          // pixels
    int32_t biHeight = 0;         // pixels; positive: rows bottom-up, negative: top-down
    uint16_t biBitCount = 0;      // bits per pixel
    uint32_t biCompression = 0;   // a FOURCC, or BI_RGB for uncompressed RGB
    uint32_t biSizeImage = 0;     // bytes of one frame
};

// A media type: major type, subtype, format type and, for the two video format types,
// the video format block.
struct MediaType {
    MediaMajorType majortype = MediaMajorType::Unknown;
    MediaSubtype subtype = MediaSubtype::Unknown;
    MediaFormatType formattype = MediaFormatType::None;
    uint32_t lSampleSize = 0;  // bytes of one sample
    VideoInfoHeader video;     // meaningful when formattype is VideoInfo or VideoInfo2
};

// One frame handed to a renderer. Valid only during the call that hands it over.
class MediaSample {
public:
    virtual ~MediaSample() = default;
    // The frame's first byte; the sample keeps ownership.
    virtual HRESULT GetPointer(const uint8_t** data) = 0;
    // The number of bytes the sample holds.
    virtual int32_t GetActualDataLength() = 0;
};
