// Which video input device the camera capture takes.
#pragma once

#include <string>

struct CameraSelection {
    // The one camera model the saver was made for.
    static constexpr const char* kBuiltInName = "Ostrel Desktop Video Chat Camera DK-R110";
    // The friendly name of the virtual camera (a moving test picture with its frame
    // number), for trying the saver without a camera.
    static constexpr const char* kVirtualName = "LUMO Brivane virtual camera";
    // The longest device name a V4L2 driver can report (its 32-byte card field).
    static constexpr size_t kDeviceNameLimit = 31;

    // The friendly name looked for, matched byte for byte, case-sensitively.
    std::string name = kBuiltInName;
    // Take the first device found, whatever its name.
    bool any = false;

    // The built-in camera, a camera by its exact name, or the first one found.
    static CameraSelection BuiltIn() { return CameraSelection{}; }
    static CameraSelection Named(std::string exactName) { return CameraSelection{std::move(exactName), false}; }
    static CameraSelection First() { return CameraSelection{std::string(), true}; }
    static CameraSelection Virtual() { return Named(kVirtualName); }

    // Whether a device named `deviceName` is the one. The built-in name is longer than
    // a V4L2 device name can be, so a device name of exactly kDeviceNameLimit bytes also
    // matches the built-in name's first kDeviceNameLimit bytes; any other name must
    // match whole.
    bool Matches(const std::string& deviceName) const {
        if (any) return true;
        if (deviceName == name) return true;
        return name == kBuiltInName && deviceName.size() == kDeviceNameLimit &&
               name.compare(0, kDeviceNameLimit, deviceName) == 0;
    }
};
