// Which of the probed video sources the capture system offers, and in which order, by the
// GStreamer device provider each came from and the V4L2 node it names. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// GStreamer's V4L2 provider, whose devices carry the node path the camera controls need.
inline constexpr const char* kV4l2ProviderName = "v4l2deviceprovider";
// PipeWire's provider: cameras that PipeWire publishes, those of libcamera (MIPI cameras)
// among them, and V4L2 cameras again when PipeWire's own V4L2 monitor runs.
inline constexpr const char* kPipeWireProviderName = "pipewiredeviceprovider";

struct ProbedDevice {
    std::string provider;  // factory name of its provider
    std::string v4l2Path;  // the V4L2 node it names; empty when none
};

// The devices to offer, as indices into `devices`, in the order offered: the V4L2
// provider's devices first, then the other providers' in the order given. A PipeWire
// device that names the node of a V4L2 provider's device is that camera again, reached
// through the PipeWire daemon and without its controls: it is left out. Every other
// device is offered, PipeWire-only cameras included.
std::vector<size_t> DevicesToOffer(const std::vector<ProbedDevice>& devices);

// The short name of a provider: "v4l2", "pipewire", or else the factory name itself.
std::string ProviderLabel(const std::string& factoryName);
