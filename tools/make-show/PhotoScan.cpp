/*
 * Collects photo files folder by folder, then reads and decodes each one to learn its size and
 * orientation. CollectFolder gathers the whole list before Measure opens the first file. Trouble
 * with one folder or photo becomes a line of text in the result and the scan goes on with the
 * rest. File names enter those lines only through Printable, while Photo::path keeps the raw
 * bytes.
 */
#include "tools/make-show/PhotoScan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/image/PictureDecoder.h"

namespace fs = std::filesystem;

namespace {

// Declared ahead because CollectFolder needs it before its definition.
std::string Printable(const std::string& name);

// The extension a link to `file` gets, or empty when it is no photo by its name.
std::string PhotoExtension(const fs::path& file) {
    // The three JPEG spellings become one, so "A.JPEG" gives .jpg and later code compares with
    // that alone. Letters are folded without the locale.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") return ".jpg";
    if (ext == ".png") return ".png";
    if (ext == ".bmp") return ".bmp";
    return {};
}

// Reads and decodes `photo`; an empty text when it can be shown, else why not.
std::string Measure(Photo& photo) {
    std::error_code error;
    // The size is asked first so that an oversized file is turned away before any memory is
    // reserved for it.
    const uintmax_t size = fs::file_size(photo.path, error);
    if (error) return "cannot be read";
    if (size > kMaxPhotoFileBytes) return "is larger than 256 MiB";
    std::ifstream in(photo.path, std::ios::binary);
    if (!in) return "cannot be read";
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken ends up here with a short read.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return "cannot be read";
    Picture picture;
    // No side limit: the decoders still refuse pictures of more than kMaxDecodedPixels
    // (a JPEG is scaled down by its decoder instead), and the size keeps its proportions.
    if (!DecodePicture(bytes.data(), bytes.size(), 1u << 16, &picture) || picture.width == 0 || picture.height == 0)
        return "is not a complete JPEG, PNG or BMP picture, or too large";
    // These are the stored sides; a quarter turn is left to `orientation` and not applied here.
    photo.width = picture.width;
    photo.height = picture.height;
    if (photo.extension == ".jpg") photo.orientation = ReadExifOrientation(bytes.data(), bytes.size());
    return {};
}

// Appends the folder's own photos in name order, then goes through its subfolders in name order,
// each with its whole tree before the next.
void CollectFolder(const fs::path& folder, bool recursive, std::vector<fs::path>& files, PhotoScan& scan) {
    std::error_code error;
    std::vector<fs::path> entries;
    std::vector<fs::path> subfolders;
    fs::directory_iterator it(folder, error), end;
    if (error) {
        scan.problems.push_back(Printable(folder.string()) + ": cannot read the folder (" + error.message() + ")");
        return;
    }
    for (; it != end; it.increment(error)) {
        if (error) break;
        std::error_code typeError;
        // Tested before the extension, so a folder named x.jpg is not taken for a photo. Links to
        // folders count as folders here and are dropped further down.
        if (it->is_directory(typeError)) {
            if (recursive) subfolders.push_back(it->path());
        } else if (!PhotoExtension(it->path()).empty()) {
            entries.push_back(it->path());
        }
    }
    // Directory iteration has no defined order; sorting keeps photo numbers the same from run to
    // run.
    std::sort(entries.begin(), entries.end());
    std::sort(subfolders.begin(), subfolders.end());
    files.insert(files.end(), entries.begin(), entries.end());
    for (const fs::path& sub : subfolders) {
        std::error_code linkError;
        if (fs::is_symlink(sub, linkError)) continue;  // no loops through links
        CollectFolder(sub, recursive, files, scan);
    }
}

// `name` for a one-line message: control bytes and bytes that are not UTF-8 (a CP932
// name, say) written as \xNN.
std::string Printable(const std::string& name) {
    std::string out;
    char hex[8];
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The lead byte tells the length of the sequence, with 0 for a byte that cannot start one.
        size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // 0xC0 and 0xC1 look like two-byte leads but could only begin overlong forms.
        if (c >= 0x80 && c < 0xC2) length = 0;
        // Every following byte must exist and have the form 10xxxxxx; the first that does not sets
        // the length to 0 and so ends the loop.
        for (size_t k = 1; length > 1 && k < length; ++k)
            if (i + k >= name.size() || (static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) length = 0;
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F))) {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            // Only the bad byte is skipped and the next is judged afresh: the CP932 pair 83 5C
            // comes out as \x83 followed by a plain backslash.
            ++i;
        } else {
            out.append(name, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace

PhotoScan ScanPhotos(const std::vector<std::string>& folders, bool recursive) {
    PhotoScan scan;
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            scan.problems.push_back(Printable(folder) + ": not a folder");
            continue;
        }
        CollectFolder(folder, recursive, files, scan);
    }
    for (const fs::path& file : files) {
        Photo photo;
        photo.path = file.string();
        photo.extension = PhotoExtension(file);
        // Measure fills in the size and orientation as it goes, so the photo is complete only when
        // this text is empty.
        const std::string why = Measure(photo);
        if (why.empty()) scan.photos.push_back(photo);
        else scan.leftOut.push_back(Printable(photo.path) + ": left out, " + why);
    }
    return scan;
}
