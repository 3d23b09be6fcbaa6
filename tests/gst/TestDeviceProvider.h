// A GStreamer device provider of the tests' own cameras, registered once for the whole
// test program. Its provider and devices have the class kDeviceClasses, which no
// provider of the machine has, so a capture system told to list those classes sees the
// tests' devices only and never touches a real camera. Main thread only.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

namespace TestDevices {

inline constexpr const char* kDeviceClasses = "Video/Source/LumoTest";
inline constexpr const char* kProviderName = "lumotestdeviceprovider";

// What a device's source element is.
enum class Source {
    Stamped,  // the virtual camera's stamped test picture (MakeVirtualCameraSource)
    Plain,    // a live test picture held to the device's caps
    Silent,   // a live source with the device's caps that never gives a frame
    Edges,    // a live picture of a green middle between red edges, each edge 1/8 of the
              // width, held to the device's caps (raw, or motion JPEG)
};

struct Spec {
    std::string name = {};
    // The caps the device reports; empty: ANY (it tells nothing).
    std::string caps = {};
    Source source = Source::Stamped;
    // The caps a Plain, Edges or Silent source really gives; empty: those it reports. A
    // Plain or Edges source gives motion JPEG when these caps are image/jpeg.
    std::string givenCaps = {};
    // Frames a Plain source gives before its stream ends; -1: no end.
    int frames = -1;
    // One property of the device (as a camera's node path); empty key: none.
    std::string propertyKey = {};
    std::string propertyValue = {};
};

// Registers the provider (the first time) and makes it list `devices` from now on.
void Use(std::vector<Spec> devices);

// A reference to the source element the latest device made (null when none was made
// since Use); the caller unrefs it.
GstElement* TakeLastSource();

}  // namespace TestDevices
