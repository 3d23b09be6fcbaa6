#include "platform/gst/GstCaptureSystem.h"

#include <gst/gst.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gst/GstCaptureDevice.h"
#include "platform/gst/GstCaptureGraphBuilder.h"
#include "platform/gst/GstFilterGraph.h"
#include "platform/gst/GstInit.h"
#include "platform/gst/ProviderPreference.h"
#include "platform/gst/VirtualCameraSource.h"

namespace {

// What a probed device brings along.
struct FoundDevice {
    GstDevice* device = nullptr;  // a reference of our own
    std::string name;
    std::string provider;  // factory name of its provider
    std::string v4l2Path;
    std::string serial;  // PipeWire's object.serial
};

std::string StringProperty(GstDevice* device, const char* key) {
    GstStructure* properties = gst_device_get_properties(device);
    if (!properties) return {};
    std::string text;
    if (const char* value = gst_structure_get_string(properties, key)) {
        text = value;
    } else if (gst_structure_has_field(properties, key)) {
        GValue string = G_VALUE_INIT;
        g_value_init(&string, G_TYPE_STRING);
        if (g_value_transform(gst_structure_get_value(properties, key), &string) && g_value_get_string(&string))
            text = g_value_get_string(&string);
        g_value_unset(&string);
    }
    gst_structure_free(properties);
    return text;
}

// The V4L2 node of a device: V4L2's and PipeWire's providers name it in their
// properties ("api.v4l2.path", "device.path", or "object.path" as "v4l2:/dev/videoN").
std::string V4l2PathOf(GstDevice* device) {
    for (const char* key : {"api.v4l2.path", "device.path", "object.path"}) {
        std::string value = StringProperty(device, key);
        if (value.rfind("v4l2:", 0) == 0) value.erase(0, 5);
        if (value.rfind("/dev/", 0) == 0) return value;
    }
    return {};
}

// The devices of `classes` that each provider of such devices probes, providers by rank
// (those a device monitor would use: any rank above none).
// No provider is started: a started PipeWire provider (0.3.65) frees twice when stopped,
// while an unstarted one connects, lists and disconnects within the call. Probing the
// providers one by one also tells which found each device, as probed devices have no
// parent.
std::vector<FoundDevice> ProbeProviders(const std::string& classes) {
    std::vector<FoundDevice> found;
    GList* factories = gst_device_provider_factory_list_get_device_providers(static_cast<GstRank>(GST_RANK_NONE + 1));
    for (GList* item = factories; item; item = item->next) {
        GstDeviceProviderFactory* factory = GST_DEVICE_PROVIDER_FACTORY(item->data);
        if (!gst_device_provider_factory_has_classes(factory, classes.c_str())) continue;
        const std::string providerName = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
        GstDeviceProvider* provider = gst_device_provider_factory_get_by_name(providerName.c_str());
        if (!provider) continue;
        GList* devices = gst_device_provider_get_devices(provider);
        for (GList* d = devices; d; d = d->next) {
            GstDevice* device = GST_DEVICE(d->data);
            if (!gst_device_has_classes(device, classes.c_str())) continue;
            gchar* name = gst_device_get_display_name(device);
            found.push_back({GST_DEVICE(gst_object_ref(device)), name ? name : "", providerName, V4l2PathOf(device),
                             StringProperty(device, "object.serial")});
            g_free(name);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_object_unref(provider);
    }
    gst_plugin_feature_list_free(factories);
    return found;
}

// Loads the plugins of the elements every camera graph makes (and of the virtual
// camera's source), so that the first graph finds them in memory.
void LoadGraphPlugins(bool virtualCamera) {
    std::vector<const char*> names = {"capsfilter", "videoconvert", "videoflip", "appsink"};
    if (virtualCamera) names.push_back("videotestsrc");
    for (const char* name : names) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory) continue;
        if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory))) gst_object_unref(loaded);
        gst_object_unref(factory);
    }
}

}  // namespace

// What the early start's thread found; the thread and the system share it.
struct GstCaptureSystem::EarlyStart {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool initialized = false;        // GStreamer could be initialised
    std::vector<FoundDevice> found;  // each holding a reference of its own

    // The probe, taken out (mutex held).
    std::vector<FoundDevice> TakeFound() {
        std::vector<FoundDevice> taken = std::move(found);
        found.clear();
        return taken;
    }

    ~EarlyStart() {
        for (const FoundDevice& d : found) gst_object_unref(d.device);
    }
};

GstCaptureSystem::GstCaptureSystem(GstCaptureOptions options) : options_(std::move(options)) {
    if (options_.startEarly) {
        auto early = std::make_shared<EarlyStart>();
        try {
            // Joined once it is done; a probe that never returns (a PipeWire daemon that
            // accepts and never answers) holds only its own thread: the system waits for
            // it when it needs GStreamer, and for a bounded time when it is destroyed.
            thread_ = std::thread([early, virtualCamera = options_.virtualCamera, classes = options_.deviceClasses] {
                const bool initialized = EnsureGstInitialized();
                std::vector<FoundDevice> found;
                if (initialized) {
                    LoadGraphPlugins(virtualCamera);
                    if (!virtualCamera) found = ProbeProviders(classes);
                }
                const std::lock_guard<std::mutex> lock(early->mutex);
                early->initialized = initialized;
                early->found = std::move(found);
                early->finished = true;
                early->done.notify_all();
            });
            early_ = std::move(early);
            return;
        } catch (const std::system_error&) {
            // No thread to be had: everything happens here and when needed.
        }
    }
    initialized_ = EnsureGstInitialized();
}

GstCaptureSystem::~GstCaptureSystem() {
    // An early start still under way is waited for a while (it ends within milliseconds
    // unless a device provider hangs), then left to end on its own.
    if (!early_) return;
    std::vector<FoundDevice> found;
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(early_->mutex);
        finished = early_->done.wait_for(lock, kEarlyStartWait, [this] { return early_->finished; });
        if (finished) found = early_->TakeFound();
    }
    if (thread_.joinable()) {
        if (finished) thread_.join();
        else thread_.detach();
    }
    // Released here rather than by the thread's last reference, so that what the next
    // system allocates is made after this is freed.
    for (const FoundDevice& d : found) gst_object_unref(d.device);
}

bool GstCaptureSystem::Initialized() {
    if (early_) {
        std::unique_lock<std::mutex> lock(early_->mutex);
        early_->done.wait(lock, [this] { return early_->finished; });
        initialized_ = early_->initialized;
        lock.unlock();
        if (thread_.joinable()) thread_.join();  // done: it only returns now
        // Kept only while its probe waits for the first listing (the virtual camera has none).
        if (options_.virtualCamera) early_.reset();
    }
    return initialized_;
}

HRESULT GstCaptureSystem::CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) {
    if (!graph) return E_POINTER;
    if (!Initialized()) return E_FAIL;
    *graph = std::make_unique<GstFilterGraph>(options_.connectTimeout, options_.report);
    return S_OK;
}

HRESULT GstCaptureSystem::CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) {
    if (!builder) return E_POINTER;
    if (!Initialized()) return E_FAIL;
    *builder = std::make_unique<GstCaptureGraphBuilder>(options_.report);
    return S_OK;
}

HRESULT GstCaptureSystem::EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) {
    if (!devices) return E_POINTER;
    if (!Initialized()) return E_FAIL;
    devices->clear();
    if (options_.virtualCamera) {
        devices->push_back(
            std::make_unique<GstCaptureDevice>(kVirtualCameraName, nullptr, VirtualCameraCaps(), "", "virtual"));
        return S_OK;
    }

    // The first listing takes the early start's probe; every later one probes anew.
    std::vector<FoundDevice> found;
    if (early_) {
        const std::lock_guard<std::mutex> lock(early_->mutex);
        found = early_->TakeFound();
    } else {
        found = ProbeProviders(options_.deviceClasses);
    }
    early_.reset();
    std::vector<ProbedDevice> probed;
    for (const FoundDevice& d : found) probed.push_back({d.provider, d.v4l2Path});
    for (size_t i : DevicesToOffer(probed)) {
        const FoundDevice& d = found[i];
        const std::string provider = ProviderLabel(d.provider);
        const std::string node = d.provider == kPipeWireProviderName ? d.serial : d.v4l2Path;
        devices->push_back(std::make_unique<GstCaptureDevice>(d.name, d.device, gst_device_get_caps(d.device),
                                                              d.v4l2Path, provider, node));
    }
    for (const FoundDevice& d : found) gst_object_unref(d.device);
    return devices->empty() ? S_FALSE : S_OK;
}
