#include "platform/gst/GstCaptureSystem.h"

#include <gst/gst.h>

#include <cstring>

#include "platform/gst/GstCaptureDevice.h"
#include "platform/gst/GstCaptureGraphBuilder.h"
#include "platform/gst/GstFilterGraph.h"
#include "platform/gst/GstInit.h"
#include "platform/gst/ProviderPreference.h"
#include "platform/gst/VirtualCameraSource.h"

namespace {

// What a found device brings along, read while its provider still runs.
struct FoundDevice {
    GstDevice* device = nullptr;  // a reference of the list's
    std::string name;
    std::string provider;
    std::string v4l2Path;
};

// The V4L2 node of a device: V4L2's and PipeWire's providers name it in their
// properties ("api.v4l2.path", "device.path", or "object.path" as "v4l2:/dev/videoN").
std::string V4l2PathOf(GstDevice* device) {
    GstStructure* properties = gst_device_get_properties(device);
    if (!properties) return {};
    std::string path;
    for (const char* key : {"api.v4l2.path", "device.path", "object.path"}) {
        const char* value = gst_structure_get_string(properties, key);
        if (!value) continue;
        if (std::strncmp(value, "v4l2:", 5) == 0) value += 5;
        if (std::strncmp(value, "/dev/", 5) == 0) {
            path = value;
            break;
        }
    }
    gst_structure_free(properties);
    return path;
}

std::string ProviderOf(GstDevice* device) {
    std::string name;
    GstObject* parent = gst_object_get_parent(GST_OBJECT(device));
    if (parent && GST_IS_DEVICE_PROVIDER(parent)) {
        GstDeviceProviderFactory* factory = gst_device_provider_get_factory(GST_DEVICE_PROVIDER(parent));
        if (factory) name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    }
    if (parent) gst_object_unref(parent);
    return name;
}

}  // namespace

GstCaptureSystem::GstCaptureSystem(GstCaptureOptions options)
    : options_(std::move(options)), initialized_(EnsureGstInitialized()) {}

HRESULT GstCaptureSystem::CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) {
    if (!graph) return E_POINTER;
    if (!initialized_) return E_FAIL;
    *graph = std::make_unique<GstFilterGraph>(options_.connectTimeout, options_.report);
    return S_OK;
}

HRESULT GstCaptureSystem::CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) {
    if (!builder) return E_POINTER;
    if (!initialized_) return E_FAIL;
    *builder = std::make_unique<GstCaptureGraphBuilder>(options_.report);
    return S_OK;
}

HRESULT GstCaptureSystem::EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) {
    if (!devices) return E_POINTER;
    if (!initialized_) return E_FAIL;
    devices->clear();
    if (options_.virtualCamera) {
        devices->push_back(std::make_unique<GstCaptureDevice>(kVirtualCameraName, nullptr, VirtualCameraCaps(), ""));
        return S_OK;
    }

    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, options_.deviceClasses.c_str(), nullptr);
    // Hidden providers are shown, so that a provider hiding V4L2's (PipeWire's may)
    // cannot take the V4L2 nodes away; DevicesToOffer drops the duplicates instead.
    gst_device_monitor_set_show_all_devices(monitor, TRUE);
    // A started provider parents its devices, which tells which provider found each.
    std::vector<FoundDevice> found;
    if (gst_device_monitor_start(monitor)) {
        GList* list = gst_device_monitor_get_devices(monitor);
        for (GList* item = list; item; item = item->next) {
            GstDevice* device = GST_DEVICE(item->data);
            gchar* name = gst_device_get_display_name(device);
            found.push_back({device, name ? name : "", ProviderOf(device), V4l2PathOf(device)});
            g_free(name);
        }
        g_list_free(list);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);

    std::vector<std::string> providers;
    for (const FoundDevice& d : found) providers.push_back(d.provider);
    const std::vector<bool> offer = DevicesToOffer(providers);
    for (size_t i = 0; i < found.size(); ++i) {
        if (offer[i])
            devices->push_back(std::make_unique<GstCaptureDevice>(found[i].name, found[i].device,
                                                                  gst_device_get_caps(found[i].device),
                                                                  found[i].v4l2Path));
        gst_object_unref(found[i].device);
    }
    return devices->empty() ? S_FALSE : S_OK;
}
