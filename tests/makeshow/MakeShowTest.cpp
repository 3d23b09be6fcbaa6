// The show maker writes a data directory from a folder of photos; the checker finds
// nothing in it and the storyboard plays every photo with its own proportions.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "tests/image/PictureFixtures.h"
#include "tests/makeshow/ExifSegment.h"
#include "tests/support/TempDir.h"
#include "tools/storyboard/Storyboard.h"

namespace fs = std::filesystem;

namespace {

// Low byte first, the order BMP headers use and also the block lengths inside a deflate stream, so
// Png calls it too.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// High byte first, as PNG wants for chunk lengths, picture sizes and CRCs, and zlib for its
// closing checksum.
void Put32Big(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// A 24-bit bottom-up BMP of a diagonal gradient; `claimedHeight` overrides the header.
std::string Bmp(uint32_t w, uint32_t h, uint32_t claimedHeight = 0) {
    // BMP rows are padded to a multiple of four bytes: 50 pixels take 150 bytes, and (150 + 3) &
    // ~3 makes the row 152.
    const uint32_t row = (w * 3 + 3) & ~3u;
    std::string s = "BM";
    Put32(s, 54 + row * h);
    Put32(s, 0);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, w);
    // Only this field takes the claimed height; the size fields and the pixels written below still
    // follow `h`. Bmp(4, 4, 30000) therefore promises 30000 rows and holds four. Zero means no
    // override.
    Put32(s, claimedHeight ? claimedHeight : h);
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, row * h);
    for (int i = 0; i < 4; ++i) Put32(s, 0);
    for (uint32_t y = 0; y < h; ++y) {
        std::string line;
        for (uint32_t x = 0; x < w; ++x) {
            // Channels go blue, green, red. Dividing after the multiplication keeps each value
            // below 60 + 150 = 210, so the cast to a byte loses nothing.
            line += static_cast<char>(60 + 150 * x / w);
            line += static_cast<char>(90 + 100 * y / h);
            line += static_cast<char>(180);
        }
        line.resize(row, '\0');
        s += line;
    }
    return s;
}

// The bitwise, low-bit-first CRC-32 used by PNG. The subtraction turns the lowest bit into a mask
// of all ones or all zeros, which replaces a branch. The final inversion is not done here but left
// to the caller.
uint32_t Crc(const std::string& bytes, uint32_t crc = 0xFFFFFFFFu) {
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// The length counts the data alone, while the CRC covers type and data together. The XOR is the
// final inversion that Crc leaves out.
void Chunk(std::string& png, const std::string& type, const std::string& data) {
    Put32Big(png, static_cast<uint32_t>(data.size()));
    png += type + data;
    Put32Big(png, Crc(type + data) ^ 0xFFFFFFFFu);
}

// An RGB PNG with stored (uncompressed) deflate blocks, one row per block.
std::string Png(uint32_t w, uint32_t h) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32Big(ihdr, w);
    Put32Big(ihdr, h);
    // Eight bits per channel, colour type 2 (RGB), then default compression and filter and no
    // interlacing. The explicit length 5 keeps the zero bytes, at which a plain literal would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(png, "IHDR", ihdr);
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        // Each row starts with its filter byte; 0 means the bytes are stored unfiltered. It is why
        // a row is 1 + 3 * w bytes below.
        raw += '\0';
        for (uint32_t x = 0; x < w; ++x) {
            raw += static_cast<char>(200 - 120 * y / h);
            raw += static_cast<char>(120 + 100 * x / w);
            raw += static_cast<char>(90);
        }
    }
    std::string z = "\x78\x01";
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(w);
    for (size_t at = 0; at < raw.size(); at += rowBytes) {
        // The lowest bit marks the last block, and the zero bits above it say "stored". For a 3 x
        // 2 picture a row has 10 bytes and raw has 20, so the block at 0 gets 0 and the block at
        // 10 gets 1.
        z += static_cast<char>(at + rowBytes >= raw.size() ? 1 : 0);
        // A stored block gives its length and then the length's complement, both in 16 bits. With
        // one row per block, a row may have at most 65535 bytes, which limits `w` to 21844.
        Put16(z, static_cast<uint32_t>(rowBytes));
        Put16(z, static_cast<uint32_t>(~rowBytes & 0xFFFF));
        z += raw.substr(at, rowBytes);
    }
    // Adler-32 over the uncompressed rows, filter bytes included, without the block headers. A
    // decoder that checks it would reject the picture if it were taken over `z`.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32Big(z, (b << 16) | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

// Yields the command's exit code, or -1 when it did not exit normally, so a crash cannot pass for
// one of the expected codes. Both output streams are discarded; a test that reads stderr has to
// call std::system itself.
int RunCommand(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kTool = std::string(LUMO_BINARY_DIR) + "/tools/make-show/lumo-brivane-make-show";

// Single quotes keep the shell from splitting names with spaces or touching odd bytes. The text
// itself must not contain a single quote.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

const std::string kLint = std::string(LUMO_BINARY_DIR) + "/tools/lint/lumo-brivane-lint";

// Plays the show written to `out` for `seconds` on the storyboard, tracing to `tracePath`.
StoryboardResult PlayShow(const std::string& out, double seconds, const std::string& tracePath) {
    StoryboardOptions options;
    options.dataDir = out;
    options.seconds = seconds;
    options.every = 30;
    options.seed = 1;
    options.tracePath = tracePath;
    return RunStoryboard(options);
}

// The bounding box of a traced layer's vertices.
struct Box {
    // The limits start inside out so that the first vertex sets all four. A layer without vertices
    // keeps a height of -2e9, which a check for a positive height catches. The order of the
    // members matters: the orientation test unpacks them by position.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};
Box BoundsOf(const nlohmann::json& layer) {
    Box b;
    for (const auto& v : layer["verts"]) {
        b.minX = std::min(b.minX, v[0].get<double>());
        b.maxX = std::max(b.maxX, v[0].get<double>());
        b.minY = std::min(b.minY, v[1].get<double>());
        b.maxY = std::max(b.maxY, v[1].get<double>());
    }
    return b;
}

// Maps each regular file's path to its whole content, so comparing two snapshots shows files
// added, removed or changed at any depth. Empty folders and time stamps are not recorded.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files[entry.path().string()] = text.str();
    }
    return files;
}

// `width` and `height` are both what the picture is generated with and what the expected
// proportions are computed from.
struct Fixture {
    std::string name;
    uint32_t width, height;
    bool png;
};

// The photos the tool has to accept, one link each; tests compare link counts with this list's
// size, so an unusable picture does not belong here. The names cover an upper-case extension, a
// double extension, spaces and bytes that are not UTF-8.
const std::vector<Fixture> kPhotos = {
    {"landscape.png", 96, 64, true}, {"portrait.BMP", 40, 90, false}, {"square.bmp", 50, 50, false},
    {"tiny.png", 3, 2, true},        {"with spaces.jpg.png", 64, 36, true},
    {"\x83\x76\x83\x8D.bmp", 30, 20, false},  // CP932-looking bytes
};

class MakeShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        photos = dir.Path() + "/photos";
        for (const Fixture& f : kPhotos) dir.Write("photos/" + f.name, f.png ? Png(f.width, f.height) : Bmp(f.width, f.height));
        // The signature and IHDR take 33 bytes, so cutting at 60 leaves a valid header and a
        // picture that ends inside its pixel data.
        dir.Write("photos/broken.png", Png(40, 30).substr(0, 60));
        // Offset 18 is the BMP width. The bytes 30 75 00 00 read low byte first are 0x7530 =
        // 30000, so the header claims 30000 x 30000 pixels over the data of a 4 x 4 picture.
        dir.Write("photos/huge.bmp", Bmp(4, 4, 30000).replace(18, 4, std::string("\x30\x75\x00\x00", 4)));
        dir.Write("photos/notes.txt", "not a photo");
        // Has a photo's extension and the two BMP magic letters, but no header behind them.
        dir.Write("photos/caf\xc3\xa9.bmp", "BM no picture");
        dir.Write("photos/sub/deeper.bmp", Bmp(20, 10));
    }
    TempDir dir;
    std::string photos;
};

// Follows the tool's output all the way: the script must pass the checker, each link must lead to
// a known fixture, and the traced quads must have that fixture's proportions. Six photos at 4
// seconds make 24 seconds, which leaves room for camera scenes in the 60 played.
TEST_F(MakeShowTest, WrittenShowPassesTheCheckerAndPlaysEveryPhoto) {
    const std::string out = dir.Path() + "/show";
    ASSERT_EQ(RunCommand(kTool + " " + Quote(photos) + " --out " + Quote(out) + " --seconds-per-photo 4 --camera-every 2 "
                  "--size 1024x768 --verbose"),
              0);
    // Without --recursive, sub/deeper.bmp is not among the links (see the fixtures below).
    EXPECT_EQ(RunCommand(kLint + " " + Quote(out + "/scenescript.txt")), 0);

    const std::string tracePath = dir.Path() + "/trace.jsonl";
    const StoryboardResult result = PlayShow(out, 60, tracePath);
    ASSERT_EQ(result.exitCode, 0) << result.message;

    // Link name -> the picture's proportions, from the links the tool made.
    std::map<std::string, double> ratios;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        // The show's text files can share the prefix, so they are skipped; what remains must be a
        // symbolic link, since read_symlink throws on anything else.
        if (name.rfind("photo-", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) == ".txt") continue;
        const std::string target = fs::read_symlink(entry.path()).filename().string();
        const auto fixture = std::find_if(kPhotos.begin(), kPhotos.end(), [&](const Fixture& f) { return f.name == target; });
        ASSERT_NE(fixture, kPhotos.end()) << name << " -> " << target;
        ratios[name] = static_cast<double>(fixture->width) / fixture->height;
    }
    // Catches a usable photo that got no link. A link to a file outside kPhotos, such as
    // broken.png, has already failed the lookup in the loop.
    ASSERT_EQ(ratios.size(), kPhotos.size());

    std::map<std::string, int> seen;
    bool camera = false;
    std::ifstream trace(tracePath);
    std::string line;
    while (std::getline(trace, line)) {
        const nlohmann::json tick = nlohmann::json::parse(line);
        for (const auto& layer : tick["layers"]) {
            const std::string path = layer["path"].get<std::string>();
            // A layer that is present but hidden does not count as the camera having been shown.
            if (path.size() >= 8 && path.substr(path.size() - 8) == "live.bmp" && layer["visible"].get<bool>()) camera = true;
            for (const auto& [name, ratio] : ratios) {
                // Compares only the end of the path, because the trace may put a folder in front
                // of the link's name.
                if (path.size() < name.size() || path.compare(path.size() - name.size(), name.size(), name) != 0) continue;
                const Box b = BoundsOf(layer);
                ASSERT_GT(b.maxY - b.minY, 0) << name;
                // Dividing by the expected ratio makes the tolerance relative, so 1% means the
                // same for a wide and a tall photo. A 96 x 64 photo drawn 768 wide and 512 high
                // gives 1.5 / 1.5 = 1, whatever the scale.
                EXPECT_NEAR((b.maxX - b.minX) / (b.maxY - b.minY) / ratio, 1.0, 0.01) << name << " at " << tick["tick"];
                ++seen[name];
            }
        }
    }
    // Indexing `seen` creates a zero for a link that was never traced, so a missing photo fails
    // here although the loop above had nothing to check for it.
    for (const auto& [name, ratio] : ratios) EXPECT_GT(seen[name], 20) << name << " never shown";
    EXPECT_TRUE(camera) << "the camera scene never showed the live card";
}

// Two runs with the same seed write to different folders, and their scripts must match byte for
// byte. This also means that no script may contain its own output path.
TEST_F(MakeShowTest, RecursiveTakesSubfoldersAndSeedShufflesRepeatably) {
    const std::string a = dir.Path() + "/a", b = dir.Path() + "/b";
    ASSERT_EQ(RunCommand(kTool + " " + Quote(photos) + " --recursive --seed 7 --no-camera --out " + Quote(a)), 0);
    ASSERT_EQ(RunCommand(kTool + " " + Quote(photos) + " --recursive --seed 7 --no-camera --out " + Quote(b)), 0);
    int links = 0;
    for (const auto& entry : fs::directory_iterator(a)) links += entry.is_symlink() ? 1 : 0;
    EXPECT_EQ(links, static_cast<int>(kPhotos.size()) + 1);  // with sub/deeper.bmp
    EXPECT_FALSE(fs::exists(a + "/live-in.txt"));
    std::ifstream sa(a + "/scenescript.txt"), sb(b + "/scenescript.txt");
    std::stringstream ta, tb;
    ta << sa.rdbuf();
    tb << sb.rdbuf();
    EXPECT_EQ(ta.str(), tb.str());
    // With --no-camera the word must not occur anywhere in the script, not even in a comment.
    EXPECT_EQ(ta.str().find("camera"), std::string::npos);
    EXPECT_EQ(RunCommand(kLint + " " + Quote(a + "/scenescript.txt")), 0);
}

// A refusal is exit code 2 with nothing touched, which the snapshots before and after prove. The
// foreign folder holds a valid-looking scenescript.txt, so the presence of that file must not be
// enough for the tool to take the folder over.
TEST_F(MakeShowTest, LeavesForeignFoldersAndPhotoFoldersAlone) {
    const std::string foreign = dir.Path() + "/foreign";
    dir.Write("foreign/scenescript.txt", "wait = 0\nend\n");
    dir.Write("foreign/mine.jpg", "keep me");
    const auto before = Snapshot(foreign);
    const auto photosBefore = Snapshot(photos);
    EXPECT_EQ(RunCommand(kTool + " " + Quote(photos) + " --out " + Quote(foreign)), 2);
    EXPECT_EQ(Snapshot(foreign), before);
    // An output folder inside the photo folder is refused, even though it does not exist yet.
    EXPECT_EQ(RunCommand(kTool + " " + Quote(photos) + " --out " + Quote(photos + "/show")), 2);
    EXPECT_EQ(Snapshot(photos), photosBefore);

    // Its own folder it rewrites; with --force a foreign one too, keeping other files.
    const std::string own = dir.Path() + "/own";
    // The first run creates the folder and the second goes into it without --force, so the tool
    // has to recognise its own earlier output.
    ASSERT_EQ(RunCommand(kTool + " " + Quote(photos) + " --out " + Quote(own)), 0);
    EXPECT_EQ(RunCommand(kTool + " " + Quote(photos) + " --out " + Quote(own) + " --seconds-per-photo 3"), 0);
    EXPECT_EQ(RunCommand(kTool + " " + Quote(photos) + " --out " + Quote(foreign) + " --force"), 0);
    EXPECT_TRUE(fs::exists(foreign + "/mine.jpg"));
    EXPECT_TRUE(fs::exists(foreign + "/.lumo-brivane-make-show"));
    EXPECT_EQ(Snapshot(photos), photosBefore);
}

// Each case must end with exit code 2 and without creating the output folder. All share one `out`,
// so a folder left by one case would make the later ones fail as well.
TEST_F(MakeShowTest, RefusesWithoutUsablePhotosOrArguments) {
    dir.Write("empty/.keep", "");
    // Forty bytes end just after the IHDR chunk, before any pixel data.
    dir.Write("junk/a.png", Png(10, 10).substr(0, 40));
    dir.Write("junk/b.bmp", Bmp(4, 4, 30000));
    const std::string out = dir.Path() + "/out";
    const std::vector<std::string> cases = {
        Quote(dir.Path() + "/empty") + " --out " + Quote(out),
        Quote(dir.Path() + "/junk") + " --out " + Quote(out) + " --verbose",
        Quote(dir.Path() + "/missing") + " --out " + Quote(out),
        Quote(photos) + " --out " + Quote(out) + " --size 12",
        Quote(photos) + " --out " + Quote(out) + " --seconds-per-photo 0",
        "--out " + Quote(out),
    };
    for (const std::string& arguments : cases) {
        EXPECT_EQ(RunCommand(kTool + " " + arguments), 2) << arguments;
        EXPECT_FALSE(fs::exists(out)) << arguments;
    }
}

// The messages go to stderr, which RunCommand throws away, so this test redirects it to a log. The
// expected 0 is the raw status from std::system, which means a normal exit with code 0.
TEST_F(MakeShowTest, NamesEachFileLeftOutInOneLine) {
    const std::string log = dir.Path() + "/log.txt";
    const std::string base = kTool + " " + Quote(photos) + " --out " + Quote(dir.Path() + "/show");
    ASSERT_EQ(std::system((base + " --verbose >/dev/null 2>" + Quote(log)).c_str()), 0);
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);  // broken.png, huge.bmp and café.bmp; notes.txt is no photo by name
    // Exactly one line per name: a file must be neither passed over in silence nor reported twice.
    for (const char* name : {"broken.png: left out", "huge.bmp: left out", "caf\xc3\xa9.bmp: left out"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(name) != std::string::npos; }),
                  1)
            << name;
    // Without --verbose the names give way to a count, looked for in the first line. The run
    // reuses the show folder that the first one wrote.
    ASSERT_EQ(std::system((base + " >/dev/null 2>" + Quote(log)).c_str()), 0);
    std::ifstream again(log);
    std::string line;
    std::getline(again, line);
    EXPECT_NE(line.find("3 file(s) left out"), std::string::npos) << line;
}

// A JPEG of `w` x `h` stored pixels carrying the EXIF orientation `orientation`.
std::string OrientedJpeg(uint32_t w, uint32_t h, int orientation) {
    std::vector<uint32_t> pixels(size_t{w} * h);
    // Red grows to the right and green downwards, in opaque 0xAARRGGBB pixels.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) pixels[size_t{y} * w + x] = 0xFF000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8;
    const Bytes jpeg = WriteJpeg(w, h, pixels);
    std::string bytes(jpeg.begin(), jpeg.end());
    // Offset 2 is just behind the two-byte SOI marker, so the EXIF segment comes first in the
    // file. Even orientations are written big-endian and odd ones little-endian, which takes both
    // byte orders through the whole tool.
    return bytes.insert(2, ExifSegment(orientation, orientation % 2 == 0));
}

// Photos with each EXIF orientation stand upright: the traced quad has the upright
// proportions, and the stored picture's top-left and top-right corners (texture
// coordinates (0, 0) and (1, 0)) are where the orientation puts them.
TEST(MakeShowOrientationTest, OrientedJpegsStandUpright) {
    TempDir dir;
    for (int o = 1; o <= 8; ++o) dir.Write("photos/o" + std::to_string(o) + ".jpg", OrientedJpeg(60, 40, o));
    const std::string out = dir.Path() + "/show";
    ASSERT_EQ(RunCommand(kTool + " " + Quote(dir.Path() + "/photos") + " --out " + Quote(out) +
                         " --no-camera --seconds-per-photo 3 --size 1024x768"),
              0);
    EXPECT_EQ(RunCommand(kLint + " " + Quote(out + "/scenescript.txt")), 0);
    const std::string tracePath = dir.Path() + "/trace.jsonl";
    const StoryboardResult result = PlayShow(out, 30, tracePath);
    ASSERT_EQ(result.exitCode, 0) << result.message;

    // Link photo-00N.jpg is oN.jpg (name order). Corners as (x, y) signs, y up.
    const int topLeft[9][2] = {{}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const int topRight[9][2] = {{}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::map<int, int> seen;
    std::ifstream trace(tracePath);
    for (std::string line; std::getline(trace, line);) {
        const nlohmann::json tick = nlohmann::json::parse(line);
        for (const auto& layer : tick["layers"]) {
            const std::string path = layer["path"].get<std::string>();
            const size_t at = path.find("photo-00");
            if (at == std::string::npos || !layer["visible"].get<bool>()) continue;
            // "photo-00" has eight characters, so the next one is the last digit of the link
            // number. This holds for up to nine photos.
            const int o = path[at + 8] - '0';
            ASSERT_TRUE(o >= 1 && o <= 8) << path;
            const auto [minX, maxX, minY, maxY] = BoundsOf(layer);
            // Orientations 5 to 8 include a quarter turn and swap the sides: the stored 60 x 40
            // must stand 40 wide and 60 high.
            const double upright = o >= 5 ? 40.0 / 60.0 : 60.0 / 40.0;
            EXPECT_NEAR((maxX - minX) / (maxY - minY) / upright, 1.0, 0.01) << "orientation " << o;
            const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
            for (const auto& v : layer["verts"]) {
                const double tu = v[4].get<double>(), tv = v[5].get<double>();
                const int sx = v[0].get<double>() < cx ? -1 : 1, sy = v[1].get<double>() < cy ? -1 : 1;
                // Texture coordinates identify the stored corner and the position relative to the
                // quad's centre tells where it ended up. The tolerance allows for coordinates
                // slightly inside the picture's edge. With the box known, two corners are enough
                // to tell all eight orientations apart.
                if (std::abs(tu) < 0.1 && std::abs(tv) < 0.1) {
                    EXPECT_EQ(sx, topLeft[o][0]) << "orientation " << o;
                    EXPECT_EQ(sy, topLeft[o][1]) << "orientation " << o;
                } else if (std::abs(tu - 1) < 0.1 && std::abs(tv) < 0.1) {
                    EXPECT_EQ(sx, topRight[o][0]) << "orientation " << o;
                    EXPECT_EQ(sy, topRight[o][1]) << "orientation " << o;
                }
            }
            ++seen[o];
        }
    }
    // Without this an orientation that was never drawn would pass, since the checks above run only
    // for layers found in the trace.
    for (int o = 1; o <= 8; ++o) EXPECT_GT(seen[o], 20) << "orientation " << o << " never shown";
}

}  // namespace
