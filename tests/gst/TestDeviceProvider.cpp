/*
 * Puts made-up cameras into GStreamer's device listing. Use stores the specs in gSpecs and
 * registers the provider, so it must run before devices are listed. Probe turns each stored spec
 * into a device that carries its own copy, and CreateElement later builds the source that copy
 * asks for. The newest source is kept in gLastSource for TakeLastSource, and gMutex guards both
 * globals.
 */
#include "tests/gst/TestDeviceProvider.h"

#include <mutex>
#include <vector>

#include "platform/gst/GstInit.h"
#include "platform/gst/VirtualCameraSource.h"

namespace {

std::mutex gMutex;
std::vector<TestDevices::Spec> gSpecs;
// Holds a reference of its own, so the element stays valid after its pipeline is gone, until the
// next CreateElement or Use drops it.
GstElement* gLastSource = nullptr;

struct LumoTestDevice {
    GstDevice parent;
    // Owned, and freed in FinalizeDevice. It is a pointer because GObject allocates the instance
    // without running C++ constructors, so a Spec held by value would never be constructed.
    TestDevices::Spec* spec;
};
struct LumoTestDeviceClass {
    GstDeviceClass parentClass;
};

struct LumoTestProvider {
    GstDeviceProvider parent;
};
struct LumoTestProviderClass {
    GstDeviceProviderClass parentClass;
};

}  // namespace

// The macros declare the static init and class_init functions defined further down, and the
// parent_class pointer that FinalizeDevice chains to.
G_DEFINE_TYPE(LumoTestDevice, lumo_test_device, GST_TYPE_DEVICE)
G_DEFINE_TYPE(LumoTestProvider, lumo_test_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

// A live test picture held to the device's caps: videotestsrc, for Edges a frame of red
// borders about it (videobox), jpegenc when the caps are motion JPEG, and a caps filter.
GstElement* MakePlainSource(const TestDevices::Spec& spec) {
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    // Live means frames are paced by the clock. With frames = 30 the stream ends after 30 buffers;
    // -1 never ends it.
    g_object_set(source, "is-live", TRUE, "num-buffers", spec.frames, nullptr);
    // givenCaps lets a device deliver something other than what it reports; without it both are
    // the same.
    const std::string& caps = spec.givenCaps.empty() ? spec.caps : spec.givenCaps;
    std::vector<GstElement*> chain{source};
    if (spec.source == TestDevices::Source::Edges) {
        gst_util_set_object_arg(G_OBJECT(source), "pattern", "solid-color");
        g_object_set(source, "foreground-color", 0xff00ff00u, nullptr);
        // The middle 3/4 of the width is the test picture; the borders are red.
        GstCaps* wanted = gst_caps_from_string(caps.c_str());
        int width = 0;
        gst_structure_get_int(gst_caps_get_structure(wanted, 0), "width", &width);
        gst_caps_unref(wanted);
        GstElement* box = gst_element_factory_make("videobox", nullptr);
        // Negative values make videobox add a border instead of cropping. For width 640 each side
        // gets 80 pixels, and since the filter holds the total to 640, the source negotiates the
        // remaining 480.
        g_object_set(box, "left", -(width / 8), "right", -(width / 8), nullptr);
        gst_util_set_object_arg(G_OBJECT(box), "fill", "red");
        chain.push_back(box);
    } else {
        gst_util_set_object_arg(G_OBJECT(source), "pattern", "ball");
    }
    // Only a prefix match, so caps with further fields such as width or framerate still count as
    // JPEG.
    if (caps.rfind("image/jpeg", 0) == 0) {
        chain.push_back(gst_element_factory_make("videoconvert", nullptr));
        chain.push_back(gst_element_factory_make("jpegenc", nullptr));
    }
    chain.push_back(filter);
    // A capsfilter left without caps lets every format through.
    if (!caps.empty()) gst_util_set_object_arg(G_OBJECT(filter), "caps", caps.c_str());
    // All elements go into the bin before any is linked, because linking needs them to share a
    // parent.
    for (GstElement* element : chain) gst_bin_add(GST_BIN(bin), element);
    for (size_t i = 0; i + 1 < chain.size(); ++i) gst_element_link(chain[i], chain[i + 1]);
    GstPad* pad = gst_element_get_static_pad(filter, "src");
    // The ghost pad makes the inner filter's output the bin's own, so the bin links like a single
    // source. It keeps its own reference to the target, hence the unref after it.
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
    gst_object_unref(pad);
    return bin;
}

// An appsrc into which nothing here pushes a buffer: it negotiates and starts as a live source,
// but no frame arrives.
GstElement* MakeSilentSource(const TestDevices::Spec& spec) {
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    g_object_set(source, "is-live", TRUE, "format", GST_FORMAT_TIME, nullptr);
    const std::string& caps = spec.givenCaps.empty() ? spec.caps : spec.givenCaps;
    if (!caps.empty()) gst_util_set_object_arg(G_OBJECT(source), "caps", caps.c_str());
    return source;
}

// The element name GStreamer passes is ignored. The remembered reference is an extra one, so the
// caller gets the element just as it was made.
GstElement* CreateElement(GstDevice* device, const gchar*) {
    const TestDevices::Spec& spec = *reinterpret_cast<LumoTestDevice*>(device)->spec;
    GstElement* element = nullptr;
    switch (spec.source) {
        case TestDevices::Source::Stamped: element = MakeVirtualCameraSource(); break;
        case TestDevices::Source::Plain:
        case TestDevices::Source::Edges: element = MakePlainSource(spec); break;
        case TestDevices::Source::Silent: element = MakeSilentSource(spec); break;
    }
    std::lock_guard lock(gMutex);
    if (gLastSource) gst_object_unref(gLastSource);
    gLastSource = element ? GST_ELEMENT(gst_object_ref(element)) : nullptr;
    return element;
}

void FinalizeDevice(GObject* object) {
    delete reinterpret_cast<LumoTestDevice*>(object)->spec;
    // Chaining up is required: the parent class frees the name, caps and properties it holds.
    G_OBJECT_CLASS(lumo_test_device_parent_class)->finalize(object);
}

GList* Probe(GstDeviceProvider*) {
    std::vector<TestDevices::Spec> specs;
    {
        // Copied under the lock, so that the devices are built without holding it.
        std::lock_guard lock(gMutex);
        specs = gSpecs;
    }
    GList* devices = nullptr;
    for (const TestDevices::Spec& spec : specs) {
        // The device monitor lists no device without caps: one that tells nothing has ANY.
        GstCaps* caps = spec.caps.empty() ? gst_caps_new_any() : gst_caps_from_string(spec.caps.c_str());
        GstStructure* properties = nullptr;
        if (!spec.propertyKey.empty())
            properties = gst_structure_new("lumo-test-device", spec.propertyKey.c_str(), G_TYPE_STRING,
                                           spec.propertyValue.c_str(), nullptr);
        gpointer device = g_object_new(lumo_test_device_get_type(), "display-name", spec.name.c_str(), "caps", caps,
                                       "device-class", TestDevices::kDeviceClasses, "properties", properties, nullptr);
        // Each device gets a copy, so a later Use does not change devices that were already
        // listed.
        reinterpret_cast<LumoTestDevice*>(device)->spec = new TestDevices::Spec(spec);
        // The device keeps what it needs of the caps and properties; these are the local
        // references.
        gst_caps_unref(caps);
        if (properties) gst_structure_free(properties);
        devices = g_list_append(devices, device);
    }
    return devices;
}

}  // namespace

// Null until Probe fills it in; deleting null in FinalizeDevice does nothing.
static void lumo_test_device_init(LumoTestDevice* device) { device->spec = nullptr; }

static void lumo_test_device_class_init(LumoTestDeviceClass* klass) {
    GST_DEVICE_CLASS(klass)->create_element = CreateElement;
    G_OBJECT_CLASS(klass)->finalize = FinalizeDevice;
}

static void lumo_test_provider_init(LumoTestProvider*) {}

static void lumo_test_provider_class_init(LumoTestProviderClass* klass) {
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = Probe;
    gst_device_provider_class_set_static_metadata(provider, "LUMO test cameras", TestDevices::kDeviceClasses,
                                                  "Cameras made by the capture tests", "LUMO Brivane tests");
}

namespace TestDevices {

void Use(std::vector<Spec> devices) {
    // A static local runs its initialiser once, so later calls only replace the list. Registration
    // is skipped when GStreamer did not start.
    static const bool registered = EnsureGstInitialized() &&
                                   gst_device_provider_register(nullptr, kProviderName, GST_RANK_PRIMARY,
                                                                lumo_test_provider_get_type());
    (void)registered;
    std::lock_guard lock(gMutex);
    gSpecs = std::move(devices);
    // Forgets the source of the previous list, so TakeLastSource gives null until one of the new
    // devices makes an element.
    if (gLastSource) gst_object_unref(gLastSource);
    gLastSource = nullptr;
}

GstElement* TakeLastSource() {
    std::lock_guard lock(gMutex);
    return gLastSource ? GST_ELEMENT(gst_object_ref(gLastSource)) : nullptr;
}

}  // namespace TestDevices
