// Plays a data directory headless on a virtual clock with the saver's own window logic,
// timers, sequencer and compositor, drawing off-screen; writes frames, a contact sheet
// and a trace.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/gl/GlApi.h"
#include "tools/storyboard/FrameImage.h"

// The state of a run at one moment, for watching memory and GL objects over long runs.
struct StoryboardReport {
    enum class Moment {
        StartUp,   // the device is made, the show has loaded nothing yet
        Play,      // one of the asked moments of play
        ShutDown,  // everything the show made is released; the device alone is left
    };
    Moment moment = Moment::Play;
    uint64_t ms = 0;           // milliseconds of play
    uint64_t framesDrawn = 0;  // frames drawn and presented so far
    GlObjectCounts gl;         // GL objects alive on the device's context
    int64_t peakRssKib = -1;   // the process's peak resident memory so far (VmHWM); -1 unknown
    int64_t rssKib = -1;       // its resident memory now (VmRSS); -1 unknown
};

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
    bool pictureLoader = true;         // make their textures on the worker too (EGL), as the saver can
    // Draw into a window shown on the X display of $DISPLAY and present there, instead
    // of off-screen (for comparing what a real window receives).
    bool onDisplay = false;
    // Called at each frame moment (milliseconds of play) with the frame as read from the
    // device and the window it was presented to; frames are read for it even without
    // outDir.
    std::function<void(uint64_t ms, const FrameImage& frame, HWND window)> onFrame;
    // Called at start-up, after the play up to each of `reportAtMs` (milliseconds of play;
    // those after the end are not reached) and at shut-down. The saver draws every frame
    // whether or not frames are read.
    std::function<void(const StoryboardReport& report)> onReport;
    std::vector<uint64_t> reportAtMs;
};

struct StoryboardResult {
    int exitCode = 0;     // 0 played, 1 could not draw, 2 unusable arguments or top script
    std::string message;  // one line for the user when exitCode is not 0
    int framesWritten = 0;
    int framesWithContent = 0;  // frames that are not one flat colour
    int ticks = 0;
};

StoryboardResult RunStoryboard(const StoryboardOptions& options);
