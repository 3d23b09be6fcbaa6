// The demo show played on the storyboard (the saver's own core, drawing off-screen on the
// virtual clock) while its files go bad under it: every picture, scene script or object
// file made unreadable, cut short or swapped for random bytes, or a picture replaced by
// one whose header claims 30000 x 30000. The show plays on to its end, says what it could
// not use, and ends without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/FileFaults.h"
#include "tests/faults/SaverChecks.h"
#include "tests/image/PictureFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/storyboard/Storyboard.h"

namespace {

namespace fs = std::filesystem;
using FileFaults::Fault;

enum class Kind { Picture, SceneScript, ObjectFile };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Picture: return "picture";
        case Kind::SceneScript: return "scene script";
        case Kind::ObjectFile: return "object file";
    }
    return "?";
}

bool HasLine(const std::string& text, const std::string& line) {
    size_t at = 0;
    while ((at = text.find(line, at)) != std::string::npos) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const size_t end = at + line.size();
        if (starts && (end == text.size() || text[end] == '\n' || text[end] == '\r')) return true;
        at = end;
    }
    return false;
}

// The demo show's files of `kind` in `folder`: pictures by their extension; object files
// are the texts with "set" blocks, scene scripts the other texts.
std::vector<std::string> FilesOf(const std::string& folder, Kind kind) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        const std::string path = entry.path().string();
        bool match = false;
        if (extension == ".jpg" || extension == ".png" || extension == ".bmp") {
            match = kind == Kind::Picture;
        } else if (extension == ".txt") {
            const bool object = HasLine(FileFaults::Read(path), "set");
            match = kind == (object ? Kind::ObjectFile : Kind::SceneScript);
        }
        if (match) files.push_back(path);
    }
    return files;
}

// Plays `dataDir` for `seconds` in a child process (so that a crash or a sanitizer's
// report there is seen here, with what it wrote), its trace going through a pipe that
// this test reads; once the trace reaches tick `faultTick`, `fault` runs (the storyboard
// is then at most a few ticks further: the pipe holds one page). What the child wrote to
// standard error goes to `errors`; `status` is its wait status.
StoryboardResult PlayWithFault(const std::string& dataDir, const std::string& scratch, double seconds, int faultTick,
                               const std::function<void()>& fault, bool* faultDone, std::string* errors,
                               int* status) {
    const std::string fifo = scratch + "/trace.fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0) return {2, "no pipe", 0, 0, 0};
    // The reading end first (not waiting for a writer), then a writing end of our own
    // that keeps the pipe open until the storyboard is done with it, whatever it did.
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int keep = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ::fcntl(in, F_SETFL, 0);
    ::fcntl(in, F_SETPIPE_SZ, 4096);
    const std::string log = scratch + "/stderr.txt";
    const std::string resultFile = scratch + "/result.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(in);
        ::close(keep);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDERR_FILENO);
        StoryboardOptions options;
        options.dataDir = dataDir;
        options.width = 320;
        options.height = 240;
        options.seconds = seconds;
        options.seed = 7;
        options.tracePath = fifo;
        options.verbose = true;
        const StoryboardResult result = RunStoryboard(options);
        FileFaults::Write(resultFile, std::to_string(result.exitCode) + " " + std::to_string(result.ticks) + " " +
                                          result.message);
        std::exit(0);  // through the exit handlers: LeakSanitizer looks at the child's memory
    }
    std::thread reader([&] {
        char buffer[4096];
        int lines = 0;
        ssize_t got;
        while ((got = ::read(in, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < got; ++i)
                if (buffer[i] == '\n' && ++lines == faultTick) {
                    fault();
                    *faultDone = true;
                }
        }
    });
    ::waitpid(child, status, 0);
    ::close(keep);
    reader.join();
    ::close(in);
    *errors = FileFaults::Read(log);
    StoryboardResult result{-1, "no result", 0, 0, 0};
    std::istringstream line(FileFaults::Read(resultFile));
    if (line >> result.exitCode >> result.ticks) std::getline(line >> std::ws, result.message);
    return result;
}

constexpr double kSeconds = 30;  // into the show's second part
constexpr int kTicks = 600;      // 20 ticks a second
constexpr int kFaultTick = 50;  // the opening scene has loaded its files

class ShowFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(LUMO_SOURCE_DIR "/data", data.Path(), fs::copy_options::recursive);
    }
    void Play(const std::function<void()>& fault) {
        result = PlayWithFault(data.Path(), scratch.Path(), kSeconds, kFaultTick, fault, &faultDone, &reports, &status);
        // The child ended through exit(0): no crash, no sanitizer stopped it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << reports;
        EXPECT_EQ(SaverChecks::SanitizerReport(reports), "") << reports;
    }

    TempDir data;
    TempDir scratch;
    StoryboardResult result;
    bool faultDone = false;
    std::string reports;  // what the storyboard wrote to standard error
    int status = 0;
};

struct FileFaultCase {
    Kind kind;
    Fault fault;
    bool reported;  // whether the show says it cannot use some of the files
};

std::string CaseName(const ::testing::TestParamInfo<FileFaultCase>& info) {
    std::string name = std::string(KindName(info.param.kind)) + "_" + FileFaults::Name(info.param.fault);
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

class ShowFileFaultTest : public ShowFaultTest, public ::testing::WithParamInterface<FileFaultCase> {};

TEST_P(ShowFileFaultTest, TheShowPlaysOnToItsEnd) {
    const FileFaultCase& c = GetParam();
    const std::vector<std::string> files = FilesOf(data.Path(), c.kind);
    ASSERT_GE(files.size(), 2u);
    Play([&] {
        uint32_t seed = 1;
        for (const std::string& file : files) FileFaults::Apply(c.fault, file, seed++);
    });
    ASSERT_TRUE(faultDone) << "the show ended before the fault";
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_EQ(result.ticks, kTicks) << reports;
    if (c.reported) {
        EXPECT_NE(reports.find(std::string("cannot use the ") + KindName(c.kind)), std::string::npos) << reports;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindAndFault, ShowFileFaultTest,
    ::testing::Values(FileFaultCase{Kind::Picture, Fault::Unreadable, true},
                      FileFaultCase{Kind::Picture, Fault::Truncated, true},
                      FileFaultCase{Kind::Picture, Fault::RandomBytes, true},
                      FileFaultCase{Kind::SceneScript, Fault::Unreadable, true},
                      FileFaultCase{Kind::SceneScript, Fault::Truncated, false},
                      FileFaultCase{Kind::SceneScript, Fault::RandomBytes, false},
                      FileFaultCase{Kind::ObjectFile, Fault::Unreadable, true},
                      FileFaultCase{Kind::ObjectFile, Fault::Truncated, false},
                      FileFaultCase{Kind::ObjectFile, Fault::RandomBytes, false}),
    CaseName);

// A picture of each format whose header claims 30000 x 30000 over the pixels of a small
// one: the decoders refuse it or decode it scaled down, never reserving gigabytes.
struct HugeHeaderCase {
    const char* name;
    Bytes (*write)(uint32_t, uint32_t, const std::vector<uint32_t>&);
};

Bytes Bmp(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) { return WriteBmp(w, h, pixels); }
Bytes Jpeg(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) { return WriteJpeg(w, h, pixels); }
Bytes Png(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) { return WritePng(w, h, pixels); }

class ShowHugeHeaderTest : public ShowFaultTest, public ::testing::WithParamInterface<HugeHeaderCase> {};

TEST_P(ShowHugeHeaderTest, ThePictureIsLeftOutAndTheShowPlaysOn) {
    const HugeHeaderCase& c = GetParam();
    std::vector<uint32_t> pixels(64 * 48);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
    const Bytes small = c.write(64, 48, pixels);
    const std::string huge = FileFaults::ClaimSize(std::string(small.begin(), small.end()), 30000, 30000);
    ASSERT_FALSE(huge.empty()) << "no header found";
    ASSERT_NE(huge, std::string(small.begin(), small.end()));
    // Every picture of the show becomes the claimed giant, under its own name.
    const std::vector<std::string> pictures = FilesOf(data.Path(), Kind::Picture);
    Play([&] {
        for (const std::string& picture : pictures) FileFaults::Write(picture, huge);
    });
    ASSERT_TRUE(faultDone);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_EQ(result.ticks, kTicks) << reports;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ShowHugeHeaderTest,
                         ::testing::Values(HugeHeaderCase{"bmp", Bmp}, HugeHeaderCase{"jpeg", Jpeg},
                                           HugeHeaderCase{"png", Png}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
