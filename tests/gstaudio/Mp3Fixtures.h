// The test files of the music graph, made once per test program in a temporary folder:
// about one second of a tone encoded with GStreamer's lamemp3enc, once without and once
// with a Xing header (which tells the length); files that hold no playable sound.
#pragma once

#include <string>

struct Mp3Fixtures {
    std::string plainMp3;  // MP3 frames at a variable rate only: its length is unknown
    std::string xingMp3;   // the same sound behind a Xing header
    std::string textMp3;   // text, named .mp3
    std::string missing;   // no such file
    std::string folder;    // a folder, named .mp3
    std::string emptyMp3;  // no bytes
    std::string videoOnly; // an AVI file with pictures and no sound
};

// Seconds of sound in the MP3 fixtures (about).
inline constexpr double kFixtureSeconds = 1.0;

// The fixtures; GStreamer is initialised on the first call. Test failures when they
// cannot be made.
const Mp3Fixtures& TestMp3s();
