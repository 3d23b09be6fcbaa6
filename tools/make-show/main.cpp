// lumo-brivane-make-show: writes a data directory (a show) from folders of photos.
// Exit 0 when at least one photo is in the show, 2 when none is or the arguments or the
// output folder are unusable.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tools/make-show/PhotoScan.h"
#include "tools/make-show/ShowPlan.h"
#include "tools/make-show/ShowWriter.h"

#ifndef LUMO_UNINSTALLED_DATA
#define LUMO_UNINSTALLED_DATA ""
#endif

namespace {

constexpr const char* kName = "lumo-brivane-make-show";

// Returns the exit code so that callers can report and leave in one statement; the message goes to
// stderr, which keeps stdout for the final summary.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", kName, why.c_str());
    return 2;
}

// $XDG_DATA_HOME/lumo-brivane, else ~/.local/share/lumo-brivane; empty without either.
std::string DefaultOut() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory rules require, and HOME is tried
    // next.
    if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/lumo-brivane";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/lumo-brivane";
    return {};
}

}  // namespace

// Parses and checks the options, finds the system files, scans the photos, shuffles them if asked,
// plans the show and writes it. WriteShow comes last, so each earlier refusal leaves the output
// folder untouched.
int main(int argc, char** argv) {
    CLI::App app{"Writes a LUMO Brivane show (a data directory) from folders of photos."};
    std::vector<std::string> folders;
    std::string out;
    std::string size = "1920x1080";
    ShowOptions options;
    uint32_t seed = 0;
    bool noCamera = false, force = false, recursive = false, verbose = false;
    app.add_option("PHOTO_DIR", folders, "folders of JPEG, PNG and BMP photos")->required();
    app.add_option("--out", out, "the data directory to write (default $XDG_DATA_HOME/lumo-brivane)");
    app.add_option("--seconds-per-photo", options.secondsPerPhoto, "seconds each photo is shown (default 6)")
        ->check(CLI::Range(2.0, 600.0));
    // The range starts at 1, so a typed 0 is rejected; --no-camera is the way to reach the 0 that
    // means no camera scenes.
    app.add_option("--camera-every", options.cameraEvery, "the live picture and replays on every Nth photo (default 4)")
        ->check(CLI::Range(1, 100000));
    app.add_flag("--no-camera", noCamera, "no camera scenes");
    app.add_option("--size", size, "the screen size WxH the show is laid out for (default 1920x1080)");
    // The option's handle is kept because the value alone cannot tell --seed 0 from no seed at
    // all.
    auto* seedOption = app.add_option("--seed", seed, "shuffle the photos and vary the moves with this seed");
    app.add_flag("--force", force, "write into a folder this tool did not write");
    app.add_flag("--recursive", recursive, "take photos from subfolders too");
    app.add_flag("--verbose", verbose, "name every file left out");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so it must be caught first, or asking for help
        // would end as a refusal with code 2.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Refuse(e.what());
    }
    char tail = 0;
    // The extra %c catches trailing text: "1920x1080" converts two items, "1920x1080p" three and
    // "1920" one, and only two is accepted.
    if (std::sscanf(size.c_str(), "%dx%d%c", &options.screenWidth, &options.screenHeight, &tail) != 2 ||
        options.screenWidth < 160 || options.screenHeight < 120 || options.screenWidth > 16384 ||
        options.screenHeight > 16384)
        return Refuse("--size wants WIDTHxHEIGHT between 160x120 and 16384x16384, for example 1920x1080");
    // Applied after parsing, so --no-camera wins over --camera-every in whatever order they were
    // typed.
    if (noCamera) options.cameraEvery = 0;
    if (out.empty()) out = DefaultOut();
    if (out.empty()) return Refuse("no --out, and neither XDG_DATA_HOME nor HOME is set");
    // On Linux this link leads to the running program's file, which works even when argv[0] is a
    // bare name found through PATH.
    const std::string systemDir = FindSystemFiles("/proc/self/exe", LUMO_UNINSTALLED_DATA);
    if (systemDir.empty()) return Refuse("cannot find the saver's own pictures (share/lumo-brivane beside the program)");

    PhotoScan scan = ScanPhotos(folders, recursive);
    // Problems are printed but do not stop the run; it goes on as long as one usable photo
    // remains.
    for (const std::string& problem : scan.problems) std::fprintf(stderr, "%s: %s\n", kName, problem.c_str());
    if (verbose)
        for (const std::string& line : scan.leftOut) std::fprintf(stderr, "%s: %s\n", kName, line.c_str());
    else if (!scan.leftOut.empty())
        std::fprintf(stderr, "%s: %zu file(s) left out that are no usable picture (--verbose names them)\n", kName,
                     scan.leftOut.size());
    // The shuffle below also relies on this return: with no photos, size() - 1 would wrap to a
    // huge index.
    if (scan.photos.empty()) return Refuse("no usable JPEG, PNG or BMP photo in the given folders; nothing written");

    // True when the option was given, whatever its value. With three photos, i = 2 swaps with one
    // of the places 0 to 2, then i = 1 with 0 or 1. Without a seed the scan's order stays.
    if (*seedOption) {
        std::mt19937 engine(seed);
        // Fisher-Yates with the engine's own numbers, so a seed gives one order everywhere.
        for (size_t i = scan.photos.size() - 1; i > 0; --i) std::swap(scan.photos[i], scan.photos[engine() % (i + 1)]);
        options.seed = seed;
    }
    const PlannedShow show = PlanShow(scan.photos, options);
    if (!show.note.empty()) std::fprintf(stderr, "%s: %s\n", kName, show.note.c_str());
    // Collected after the shuffle, because WriteShow pairs paths[i] with show.photoNames[i] by
    // index alone.
    std::vector<std::string> paths;
    for (const Photo& photo : scan.photos) paths.push_back(photo.path);
    const ShowWriteResult written = WriteShow(show, paths, folders, systemDir, out, force);
    if (!written.ok) return Refuse(written.message);
    if (written.copiedPhotos > 0)
        std::fprintf(stderr, "%s: %d photo(s) copied because links could not be made\n", kName, written.copiedPhotos);
    // The time is rounded to whole seconds: 10 photos at 6 s print 60, and 3 at 2.5 s print 8.
    std::printf("wrote a show of %zu photo(s), %.0f s a loop, to %s\n", scan.photos.size(),
                static_cast<double>(scan.photos.size()) * options.secondsPerPhoto, out.c_str());
    return 0;
}
