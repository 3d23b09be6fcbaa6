// lumo-brivane-storyboard: plays a data directory headless on a virtual clock and
// writes frames, a contact sheet and a trace. Exit 0 when the show played, 2 when the
// arguments or the top scene script are unusable.
#include <CLI/CLI.hpp>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/posix/LargeBlockReuse.h"
#include "tools/storyboard/Storyboard.h"

namespace {

const char* MomentName(StoryboardReport::Moment moment) {
    switch (moment) {
        case StoryboardReport::Moment::StartUp: return "start";
        case StoryboardReport::Moment::ShutDown: return "shutdown";
        default: return "play";
    }
}

// One line per report on standard output, flushed, so that a long run can be followed.
void PrintReport(const StoryboardReport& r) {
    // The arguments must stay in the order of the names in the format; the PRI macros pick the
    // right length for 64-bit values on each platform.
    std::printf("report moment=%s ms=%" PRIu64 " frames=%" PRIu64 " peak_rss_kib=%" PRId64 " rss_kib=%" PRId64
                " textures=%" PRId64 " buffers=%" PRId64 " framebuffers=%" PRId64 " renderbuffers=%" PRId64
                " shaders=%" PRId64 " programs=%" PRId64 "\n",
                MomentName(r.moment), r.ms, r.framesDrawn, r.peakRssKib, r.rssKib, r.gl.textures, r.gl.buffers,
                r.gl.framebuffers, r.gl.renderbuffers, r.gl.shaders, r.gl.programs);
    std::fflush(stdout);
}

}  // namespace

// Arguments are parsed and checked in full before RunStoryboard, so a bad one returns 2 with
// nothing played.
int main(int argc, char** argv) {
    ReuseLargeBlocks();
    CLI::App app{"Plays a LUMO Brivane data directory headless and writes what it shows."};
    StoryboardOptions options;
    std::string size = "1024x768";
    unsigned int seed = 0;
    // Options are bound by reference and filled in by parse; one that is not given leaves its
    // variable as it was.
    app.add_option("--data-dir", options.dataDir, "the data directory to play")->required();
    app.add_option("--size", size, "screen size WxH that chooses the layout (default 1024x768)");
    app.add_option("--seconds", options.seconds, "virtual seconds to play (default 30)");
    app.add_option("--camera", options.camera, "none or virtual (default none)");
    auto* seedOption = app.add_option("--seed", seed, "seed of \"random\" instead of the time in seconds");
    app.add_option("--out", options.outDir, "folder for frame-<tick>.png and storyboard.png");
    app.add_option("--every", options.every, "virtual seconds between frames (default 1)");
    app.add_option("--trace", options.tracePath, "file for one JSON line per animation tick");
    app.add_flag("--verbose", options.verbose, "say which scripts, object files and pictures were not used");
    std::vector<double> reportAt;
    auto* reportOption =
        app.add_option("--report-at", reportAt,
                       "virtual seconds S,... at which to print memory and live GL objects (also at start-up and "
                       "shut-down)")
            ->delimiter(',');
    try {
        // CallForHelp derives from ParseError, so it must be caught first; otherwise --help would
        // be reported as an error and return 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "lumo-brivane-storyboard: %s\n", e.what());
        return 2;
    }
    char tail = 0;
    // The extra %c catches trailing text: "1024x768" converts two items and passes, "1024x768p"
    // converts three and "1024" only one, so both are refused.
    if (std::sscanf(size.c_str(), "%dx%d%c", &options.width, &options.height, &tail) != 2) {
        std::fprintf(stderr, "lumo-brivane-storyboard: --size wants WIDTHxHEIGHT, for example 1024x768\n");
        return 2;
    }
    // Tests whether the option was given, not its value, so --seed 0 still sets a seed.
    if (*seedOption) options.seed = seed;
    for (const double at : reportAt) {
        // Written as !(at >= 0.0) so that NaN, which fails every comparison, is refused too. The
        // upper limit keeps the rounded value below at most 86400000 ms.
        if (!(at >= 0.0) || at > 24.0 * 3600.0) {
            std::fprintf(stderr, "lumo-brivane-storyboard: --report-at wants seconds from 0 to 86400\n");
            return 2;
        }
        // Rounds because a decimal fraction may fall just short in binary: 1.005 * 1000.0 is
        // slightly under 1005, and a plain cast would give 1004.
        options.reportAtMs.push_back(static_cast<uint64_t>(std::llround(at * 1000.0)));
    }
    // Without --report-at, onReport keeps its default; with it, PrintReport gets the reports.
    if (*reportOption) options.onReport = PrintReport;
    const StoryboardResult result = RunStoryboard(options);
    // A failed run supplies its own message and exit code, both passed on unchanged.
    if (result.exitCode != 0) {
        std::fprintf(stderr, "lumo-brivane-storyboard: %s\n", result.message.c_str());
        return result.exitCode;
    }
    std::printf("played %.1f s (%d ticks)", options.seconds, result.ticks);
    if (!options.outDir.empty()) std::printf(", %d frames in %s", result.framesWritten, options.outDir.c_str());
    std::printf("\n");
    return 0;
}
