/*
 * Picks which probed devices to offer, as indexes into the caller's list, and gives providers
 * their short labels. V4L2 devices take a first pass of their own, which puts them in front and
 * completes the set of nodes before any PipeWire device is compared with it.
 */
#include "platform/gst/ProviderPreference.h"

#include <set>

std::vector<size_t> DevicesToOffer(const std::vector<ProbedDevice>& devices) {
    std::vector<size_t> offered;
    std::set<std::string> v4l2Nodes;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].provider != kV4l2ProviderName) continue;
        offered.push_back(i);
        if (!devices[i].v4l2Path.empty()) v4l2Nodes.insert(devices[i].v4l2Path);
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        const ProbedDevice& d = devices[i];
        if (d.provider == kV4l2ProviderName) continue;
        // Without a node path a PipeWire device cannot be matched to a V4L2 one, so it is kept.
        if (d.provider == kPipeWireProviderName && !d.v4l2Path.empty() && v4l2Nodes.count(d.v4l2Path)) continue;
        offered.push_back(i);
    }
    return offered;
}

std::string ProviderLabel(const std::string& factoryName) {
    if (factoryName == kV4l2ProviderName) return "v4l2";
    if (factoryName == kPipeWireProviderName) return "pipewire";
    return factoryName;
}
