// lumo-brivane-storyboard: plays a data directory headless on a virtual clock and
// writes frames, a contact sheet and a trace. Exit 0 when the show played, 2 when the
// arguments or the top scene script are unusable.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "tools/storyboard/Storyboard.h"

int main(int argc, char** argv) {
    CLI::App app{"Plays a LUMO Brivane data directory headless and writes what it shows."};
    StoryboardOptions options;
    std::string size = "1024x768";
    unsigned int seed = 0;
    app.add_option("--data-dir", options.dataDir, "the data directory to play")->required();
    app.add_option("--size", size, "screen size WxH that chooses the layout (default 1024x768)");
    app.add_option("--seconds", options.seconds, "virtual seconds to play (default 30)");
    app.add_option("--camera", options.camera, "none or virtual (default none)");
    auto* seedOption = app.add_option("--seed", seed, "seed of \"random\" instead of the time in seconds");
    app.add_option("--out", options.outDir, "folder for frame-<tick>.png and storyboard.png");
    app.add_option("--every", options.every, "virtual seconds between frames (default 1)");
    app.add_option("--trace", options.tracePath, "file for one JSON line per animation tick");
    app.add_flag("--verbose", options.verbose, "say which scripts, object files and pictures were not used");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "lumo-brivane-storyboard: %s\n", e.what());
        return 2;
    }
    char tail = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &options.width, &options.height, &tail) != 2) {
        std::fprintf(stderr, "lumo-brivane-storyboard: --size wants WIDTHxHEIGHT, for example 1024x768\n");
        return 2;
    }
    if (*seedOption) options.seed = seed;
    const StoryboardResult result = RunStoryboard(options);
    if (result.exitCode != 0) {
        std::fprintf(stderr, "lumo-brivane-storyboard: %s\n", result.message.c_str());
        return result.exitCode;
    }
    std::printf("played %.1f s (%d ticks)", options.seconds, result.ticks);
    if (!options.outDir.empty()) std::printf(", %d frames in %s", result.framesWritten, options.outDir.c_str());
    std::printf("\n");
    return 0;
}
