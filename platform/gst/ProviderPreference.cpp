#include "platform/gst/ProviderPreference.h"

#include <algorithm>

namespace {

bool IsPipeWireProvider(const std::string& name) { return name.find("pipewire") != std::string::npos; }

}  // namespace

std::vector<bool> DevicesToOffer(const std::vector<std::string>& providerOfEachDevice) {
    const bool v4l2Found = std::find(providerOfEachDevice.begin(), providerOfEachDevice.end(),
                                     std::string(kV4l2ProviderName)) != providerOfEachDevice.end();
    std::vector<bool> offer;
    offer.reserve(providerOfEachDevice.size());
    for (const std::string& provider : providerOfEachDevice)
        offer.push_back(!(v4l2Found && IsPipeWireProvider(provider)));
    return offer;
}
