// Plays a data directory headless on a virtual clock with the saver's own window logic,
// timers, sequencer and compositor, drawing off-screen; writes frames, a contact sheet
// and a trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct StoryboardOptions {
    std::string dataDir;
    int width = 1024;
    int height = 768;
    double seconds = 30.0;
    std::string camera = "none";
    std::optional<unsigned int> seed;  // fixed seed of "random"; none: the calendar time
    std::string outDir;                // frames and storyboard.png; empty: none
    double every = 1.0;                // seconds between frames
    std::string tracePath;             // JSON lines; empty: none
    bool verbose = false;              // say on standard error what was not used
    bool prefetchPictures = true;      // decode pictures ahead on a worker, as the saver does
};

struct StoryboardResult {
    int exitCode = 0;     // 0 played, 1 could not draw, 2 unusable arguments or top script
    std::string message;  // one line for the user when exitCode is not 0
    int framesWritten = 0;
    int framesWithContent = 0;  // frames that are not one flat colour
    int ticks = 0;
};

StoryboardResult RunStoryboard(const StoryboardOptions& options);
