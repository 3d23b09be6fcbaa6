// Script path texts of any bytes through the host path mapping, against a small data
// folder whose names need the case-insensitive lookup and the CP932 conversion.
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "tests/fuzz/ScriptFuzzing.h"

namespace {

// The data folder: mixed-case names, a folder named like a file, and Japanese names
// whose CP932 forms hold 0x5C as a second byte (表 and ソ).
const std::string& DataFolder() {
    static const std::string folder = [] {
        const std::string root = FuzzFolder();
        std::filesystem::create_directories(root + "/Pictures");
        std::filesystem::create_directories(root + "/Sub/Deep");
        std::filesystem::create_directories(root + "/Folder.txt");
        std::filesystem::create_directories(root + "/\xE8\xA1\xA8\xE7\xA4\xBA");  // 表示
        for (const char* name : {"/Pictures/Still_1.BMP", "/Sub/Deep/File.txt", "/scenescript.txt",
                                 "/\xE8\xA1\xA8\xE7\xA4\xBA/\xE3\x82\xBD.bmp"}) {  // 表示/ソ.bmp
            const uint8_t byte = 'x';
            WriteWholeFile(root + name, &byte, 1);
        }
        return root;
    }();
    return folder;
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                                                   : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0 || text.size() - i < length) return false;
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = code << 6 | (t & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string SwapAsciiCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The file `text` opens, as device and inode; {0, 0} when it opens none.
std::pair<dev_t, ino_t> OpenedFile(const HostPath& paths, const std::string& text) {
    std::FILE* file = paths.OpenForReading(text);
    if (!file) return {0, 0};
    struct stat st;
    FUZZ_CHECK(::fstat(fileno(file), &st) == 0);
    FUZZ_CHECK(S_ISREG(st.st_mode));
    std::fclose(file);
    return {st.st_dev, st.st_ino};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = IsUtf8(text);
    if (utf8) FUZZ_CHECK(HostPath::ToUtf8(text) == text);

    // The last backslash that stands for itself: always a backslash byte, the last one
    // when nothing before it can make it a second byte.
    const size_t backslash = HostPath::LastBackslash(text);
    const size_t lastByte = text.find_last_of('\\');
    FUZZ_CHECK(backslash == std::string::npos || text[backslash] == '\\');
    FUZZ_CHECK(backslash == std::string::npos || backslash <= lastByte);
    if (lastByte != std::string::npos &&
        (utf8 || lastByte == 0 || !IsCp932Lead(static_cast<unsigned char>(text[lastByte - 1]))))
        FUZZ_CHECK(backslash == lastByte);

    const HostPath paths(DataFolder());
    const std::string mapped = paths.Map(text);
    CheckMappedPath(mapped, paths.HostDataDirectory());
    const auto opened = OpenedFile(paths, text);
    if (opened.second != 0) FUZZ_CHECK(!mapped.empty());
    // Letter case never matters to which file a name opens.
    if (utf8) FUZZ_CHECK(OpenedFile(paths, SwapAsciiCase(text)) == opened);
    return 0;
}
