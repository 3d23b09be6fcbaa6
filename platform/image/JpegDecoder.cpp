#include "platform/image/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The most memory the decoder may take for its whole-image buffers. A progressive or
// multi-scan file keeps every coefficient of the full-size picture (about 2 bytes per
// sample, whatever the output scale), so a few hundred bytes claiming 40000 x 40000
// would otherwise take gigabytes and a minute before its data runs out. This allows
// progressive photos of about 90 megapixels at full colour resolution.
constexpr long kMaxDecoderMemory = 512L << 20;

// More scans than any encoder writes (the usual progressive scripts have about ten): each
// scan passes over the whole picture, so a small file of many tiny scans over a large
// picture would otherwise keep the decoder busy for seconds.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
    jpeg_progress_mgr progress;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are silent; those that say the image data ran out (the file ended, or a
// marker came before the scan was complete) are remembered.
void OnMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) errors->truncated = true;
}

// Called between rows while the decoder reads: a file whose data has already run out is
// refused anyway, so a progressive one is not read on through every remaining scan; too
// many scans end the decoding as an error does.
void OnProgress(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (errors->truncated || decompress->input_scan_number > kMaxScans) std::longjmp(errors->jump, 1);
}

// The largest scale M/8 at which the output fits `maxSide` and the pixel limit; 0 when
// even 1/8 exceeds the pixel limit. Leaves the chosen scale set.
unsigned ChooseScale(jpeg_decompress_struct* info, uint32_t maxSide) {
    for (unsigned num = 8; num >= 1; --num) {
        info->scale_num = num;
        info->scale_denom = 8;
        jpeg_calc_output_dimensions(info);
        const uint64_t pixels = uint64_t{info->output_width} * info->output_height;
        if (info->output_width <= maxSide && info->output_height <= maxSide && pixels <= kMaxDecodedPixels)
            return num;
    }
    // Still too wide for a texture at 1/8: decode at 1/8 and let the caller shrink it.
    if (uint64_t{info->output_width} * info->output_height <= kMaxDecodedPixels) return 1;
    return 0;
}

// No C++ object with a destructor lives in this frame: the decoder's error exit jumps
// back into it.
bool Decode(jpeg_decompress_struct* info, ErrorManager* errors, const uint8_t* data, size_t size, uint32_t maxSide,
            Picture* picture) {
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    // Beyond it the decoder asks for a backing store, which this build lacks: an error.
    info->mem->max_memory_to_use = kMaxDecoderMemory;
    info->progress = &errors->progress;  // set after creation, which clears it
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(info);
        return false;
    }
    info->out_color_space = JCS_EXT_BGRA;
    if (ChooseScale(info, maxSide) == 0) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_start_decompress(info);
    picture->width = info->output_width;
    picture->height = info->output_height;
    picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height);
    while (info->output_scanline < info->output_height && !errors->truncated) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&picture->pixels[static_cast<size_t>(info->output_scanline) *
                                                                    picture->width]);
        if (jpeg_read_scanlines(info, &row, 1) != 1) break;
    }
    const bool complete = info->output_scanline == info->output_height && !errors->truncated;
    if (complete) jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return complete && !errors->truncated;
}

}  // namespace

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodeJpeg(const uint8_t* data, size_t size, uint32_t maxSide, Picture* picture) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.progress.progress_monitor = OnProgress;
    if (!Decode(&info, &errors, data, size, maxSide, picture)) {
        *picture = Picture{};
        return false;
    }
    return true;
}
