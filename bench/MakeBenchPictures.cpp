// Writes the photos of saver-bench's show: JPEG files of MakeBenchPicture pictures,
// photo1.jpg ... photoN.jpg.
//
//   make_bench_pictures --out DIR [--count N] [--size WxH] [--quality Q]
//
// Exit 0 when every file was written, 2 with a one-line message otherwise.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/BenchPicture.h"
#include "tests/image/PictureFixtures.h"

namespace {

// Returns the exit code, so a caller in main can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "make_bench_pictures: %s\n", message.c_str());
    return 2;
}

bool ParseSize(const std::string& text, uint32_t* width, uint32_t* height) {
    unsigned w = 0, h = 0;
    char end = 0;
    // The trailing %c catches leftovers: "4000x3000" converts two fields and passes, "4000x3000px"
    // converts three and "4000" one, so both are refused. The outputs are written only after every
    // check, so a refused text leaves them as they were.
    if (std::sscanf(text.c_str(), "%ux%u%c", &w, &h, &end) != 2 || w == 0 || h == 0 || w > 16384 || h > 16384)
        return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int count = 5, quality = 90;
    uint32_t width = 4000, height = 3000;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::printf("make_bench_pictures --out DIR [--count N] [--size WxH] [--quality Q]\n");
            return 0;
        }
        // Every option past --help takes a value, so this runs before the name is looked at; an
        // unknown option in last place is reported as missing its value.
        if (i + 1 >= argc) return Fail("missing value after " + option);
        const std::string value = argv[++i];
        if (option == "--out") out = value;
        else if (option == "--count") count = std::atoi(value.c_str());
        else if (option == "--quality") quality = std::atoi(value.c_str());
        else if (option == "--size") {
            if (!ParseSize(value, &width, &height)) return Fail("--size takes WxH, not " + value);
        } else
            return Fail("unknown option " + option);
    }
    if (out.empty()) return Fail("--out DIR is required");
    // atoi gives 0 for text without a leading number, which this range and the next refuse.
    if (count < 1 || count > 100) return Fail("--count takes 1 to 100");
    if (quality < 1 || quality > 100) return Fail("--quality takes 1 to 100");

    for (int n = 1; n <= count; ++n) {
        const Bytes file = WriteJpeg(width, height, MakeBenchPicture(width, height, static_cast<uint32_t>(n)), quality);
        const std::string path = out + "/photo" + std::to_string(n) + ".jpg";
        std::ofstream stream(path, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // A failed open or write leaves the stream in a failed state without throwing, so this one
        // test covers opening, writing and flushing. Photos already written stay in place.
        if (!stream.flush()) return Fail("cannot write " + path);
    }
    return 0;
}
