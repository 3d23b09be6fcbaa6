/*
 * Prints a text report of the cameras found. ListCameras enumerates the devices through a
 * GstCaptureSystem and passes each GstCaptureDevice to ListOne, which plans a capture from the
 * device's caps and the fixed request of CaptureRequest, then reads the picture controls.
 */
#include "app/main/CameraListing.h"

#include <memory>
#include <string>
#include <vector>

#include "capture/CameraCapture.h"
#include "platform/gst/CameraModes.h"
#include "platform/gst/GstCaptureDevice.h"
#include "platform/gst/GstCaptureSystem.h"
#include "platform/v4l2/V4l2ControlRanges.h"
#include "platform/v4l2/V4l2DeviceNode.h"

namespace {

// What the camera capture asks of every camera.
MediaType CaptureRequest() {
    MediaType type;
    type.majortype = MediaMajorType::Video;
    type.subtype = MediaSubtype::YUY2;
    type.formattype = MediaFormatType::VideoInfo;
    type.video.biWidth = CameraCapture::kWidth;
    type.video.biHeight = CameraCapture::kHeight;
    // YUY2 stores two pixels in four bytes, so 16 bits each.
    type.video.biBitCount = 16;
    type.video.biCompression = kFourCCYUY2;
    type.video.AvgTimePerFrame = CameraCapture::kAvgTimePerFrame;
    return type;
}

void ListOne(GstCaptureDevice& device, std::FILE* out) {
    std::string name;
    device.ReadFriendlyName(&name);
    // A device without a node shows its provider alone, with no trailing space.
    const std::string where = device.Node().empty() ? device.Provider() : device.Provider() + " " + device.Node();
    std::fprintf(out, "camera \"%s\" (%s)\n", name.c_str(), where.c_str());
    const CapturePlan plan = PlanCapture(device.Caps(), CaptureRequest());
    if (plan.conversion)
        std::fprintf(out, "  mode: %s\n", plan.conversion->Describe().c_str());
    else
        std::fprintf(out, "  not usable: %s\n", plan.reason.c_str());
    // Without a V4L2 path there are no controls to read, so the block ends after its mode line.
    if (device.V4l2Path().empty()) return;
    V4l2DeviceNode node;
    for (const V4l2ControlRange& control : PictureControlRanges(node, device.V4l2Path()))
        std::fprintf(out, "  control %s: %d..%d default %d\n", control.name.c_str(), control.minimum, control.maximum,
                     control.defaultValue);
}

}  // namespace

int ListCameras(const GstCaptureOptions& options, std::FILE* out) {
    GstCaptureSystem system(options);
    // Declared after the system, so the devices are destroyed before it.
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    // Any status but S_OK counts as no camera, even if the list was partly filled.
    if (system.EnumerateVideoInputDevices(&devices) != S_OK) devices.clear();
    if (devices.empty()) std::fputs("no camera found\n", out);
    for (auto& device : devices)
        if (auto* own = dynamic_cast<GstCaptureDevice*>(device.get())) ListOne(*own, out);
    return 0;
}
