// Which of the enumerated video sources the capture system offers, by the GStreamer
// device provider each came from. Pure; any thread.
#pragma once

#include <string>
#include <vector>

// GStreamer's V4L2 provider, whose devices carry the node path the camera controls need.
inline constexpr const char* kV4l2ProviderName = "v4l2deviceprovider";

// For each device (given as the factory name of its provider, empty when unknown)
// whether to offer it. When the V4L2 provider found devices, a PipeWire provider's
// devices are the same cameras again, reached through the PipeWire daemon and without
// their V4L2 node, so those are left out; otherwise every device is offered.
std::vector<bool> DevicesToOffer(const std::vector<std::string>& providerOfEachDevice);
