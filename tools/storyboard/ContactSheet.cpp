/*
 * Draws frames with cairo as a captioned grid and saves it as one PNG. The sheet's size is worked
 * out first from the frame count and the first frame's proportions, then each frame is scaled into
 * its cell, row by row from the top left.
 */
#include "tools/storyboard/ContactSheet.h"

#include <cairo.h>

#include <algorithm>

bool WriteContactSheet(const std::vector<SheetFrame>& frames, const std::string& path, int columns, int thumbWidth) {
    if (frames.empty() || columns <= 0 || thumbWidth <= 0) return false;
    const FrameImage& first = frames.front().image;
    if (first.width <= 0 || first.height <= 0) return false;
    // A 1920x1080 first frame at width 240 gives 135. Later frames are stretched to this same
    // size, and the minimum of 1 keeps very flat frames visible.
    const int thumbHeight = std::max(1, thumbWidth * first.height / first.width);
    constexpr int kGap = 8;
    constexpr int kCaption = 18;
    const int count = static_cast<int>(frames.size());
    // Fewer frames than columns narrow the sheet. The row count rounds up: 14 frames in 6 columns
    // give (14 + 5) / 6 = 3 rows.
    const int cols = std::min(columns, count);
    const int rows = (count + cols - 1) / cols;
    const int sheetWidth = kGap + cols * (thumbWidth + kGap);
    const int sheetHeight = kGap + rows * (thumbHeight + kCaption + kGap);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth, sheetHeight);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12.0);

    for (int i = 0; i < count; ++i) {
        const FrameImage& image = frames[static_cast<size_t>(i)].image;
        const int x = kGap + (i % cols) * (thumbWidth + kGap);
        const int y = kGap + (i / cols) * (thumbHeight + kCaption + kGap);
        // Cairo would read past a buffer smaller than its stated size, so a mismatched frame
        // leaves its cell blank but keeps its caption.
        if (image.width > 0 && image.height > 0 &&
            image.bgra.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
            // Cairo's RGB24 is a native-endian 32-bit word: B, G, R, X bytes on little-endian.
            cairo_surface_t* frame = cairo_image_surface_create_for_data(
                const_cast<unsigned char*>(image.bgra.data()), CAIRO_FORMAT_RGB24, image.width, image.height,
                image.width * 4);
            // Saving and restoring confines the shift and scale to this frame; otherwise they
            // would pile up from cell to cell.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, static_cast<double>(thumbWidth) / image.width, static_cast<double>(thumbHeight) / image.height);
            cairo_set_source_surface(cr, frame, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            // This surface only borrowed the pixels in image.bgra, so destroying it does not free
            // them.
            cairo_surface_destroy(frame);
        }
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x + 2, y + thumbHeight + 13);
        cairo_show_text(cr, frames[static_cast<size_t>(i)].caption.c_str());
    }
    cairo_destroy(cr);
    // A sheet that could not be created carries an error status, which this call returns, so
    // failed creation also ends as false.
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}
