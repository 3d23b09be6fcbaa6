// How a GstCaptureSystem finds its cameras.
#pragma once

#include <chrono>
#include <functional>
#include <string>

struct GstCaptureOptions {
    // Only the virtual camera is listed (a moving test picture with its frame number).
    bool virtualCamera = false;
    // The device classes listed: device providers and devices of all these classes.
    std::string deviceClasses = "Video/Source";
    // GStreamer is initialised, the camera graph's plugins are loaded and the cameras
    // probed once on a thread of its own, while the caller goes on (the saver makes its
    // window and drawing context meanwhile). The first call that needs them waits for
    // that thread; the first listing of the cameras is its probe.
    bool startEarly = false;
    // How long FilterGraph::Connect waits for the camera's first frame.
    std::chrono::milliseconds connectTimeout{5000};
    // Told, in one line, of each error of a graph: an element's error (a camera that is
    // unplugged or busy), a camera that gives no frame in time. Any thread; may be empty.
    std::function<void(const std::string&)> report;
};
