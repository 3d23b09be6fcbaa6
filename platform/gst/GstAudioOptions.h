// How a GstAudioSystem plays its files.
#pragma once

#include <chrono>
#include <functional>
#include <string>

struct GstAudioOptions {
    // The element the sound goes to: its factory name, such as "fakesink", optionally
    // followed by property settings ("filesink location=/tmp/out.raw"); empty:
    // "autoaudiosink" (the desktop's sound server, or silence in real time without one).
    // An element with a "sync" property is made to keep to the clock.
    std::string sink;
    // How long RenderFile waits for the file to be opened and its first sound decoded.
    std::chrono::milliseconds prerollTimeout{3000};
    // Told, in one line, of each error and warning of a graph: a file that cannot be
    // played, a sink that cannot be made, a broken stream. Main thread; may be empty.
    std::function<void(const std::string&)> report;
};
