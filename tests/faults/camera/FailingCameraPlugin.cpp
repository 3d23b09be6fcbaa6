// A GStreamer plugin of the fault tests, loaded by the saver through GST_PLUGIN_PATH: a
// device provider of one camera, "LUMO Failing Camera", whose source gives a moving test
// picture (YUY2 320 x 240 at 15 frames a second) and then fails with a stream error after
// kFramesBeforeFailure frames, as an unplugged or broken camera does. The saver finds it
// like any camera, through its device monitor; nothing in the saver knows about it.
// The source module name GStreamer records for the plugin.
#define PACKAGE "lumo-brivane-tests"

#include <gst/gst.h>

namespace {

constexpr const char* kDisplayName = "LUMO Failing Camera";
constexpr const char* kCaps = "video/x-raw,format=YUY2,width=320,height=240,framerate=15/1,pixel-aspect-ratio=1/1";
constexpr int kFramesBeforeFailure = 100;

struct FailingCamera {
    GstDevice parent;
};
struct FailingCameraClass {
    GstDeviceClass parentClass;
};
struct FailingCameraProvider {
    GstDeviceProvider parent;
};
struct FailingCameraProviderClass {
    GstDeviceProviderClass parentClass;
};

}  // namespace

G_DEFINE_TYPE(FailingCamera, lumo_failing_camera, GST_TYPE_DEVICE)
G_DEFINE_TYPE(FailingCameraProvider, lumo_failing_camera_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

// The live test picture, held to the camera's caps; `identity` fails the stream (a flow
// error and an error message on the bus) once the frames are given.
GstElement* CreateElement(GstDevice*, const gchar* name) {
    gchar* description = g_strdup_printf("videotestsrc is-live=true pattern=ball ! %s ! identity error-after=%d", kCaps,
                                         kFramesBeforeFailure);
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    g_free(description);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    if (name) gst_object_set_name(GST_OBJECT(bin), name);
    return bin;
}

GList* Probe(GstDeviceProvider*) {
    GstCaps* caps = gst_caps_from_string(kCaps);
    gpointer device = g_object_new(lumo_failing_camera_get_type(), "display-name", kDisplayName, "caps", caps,
                                   "device-class", "Video/Source", nullptr);
    gst_caps_unref(caps);
    return g_list_append(nullptr, device);
}

}  // namespace

static void lumo_failing_camera_init(FailingCamera*) {}

static void lumo_failing_camera_class_init(FailingCameraClass* klass) {
    GST_DEVICE_CLASS(klass)->create_element = CreateElement;
}

static void lumo_failing_camera_provider_init(FailingCameraProvider*) {}

static void lumo_failing_camera_provider_class_init(FailingCameraProviderClass* klass) {
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = Probe;
    gst_device_provider_class_set_static_metadata(provider, "LUMO failing camera", "Video/Source",
                                                  "A camera that fails after some frames", "LUMO Brivane tests");
}

static gboolean PluginInit(GstPlugin* plugin) {
    return gst_device_provider_register(plugin, "lumofailingcameraprovider", GST_RANK_PRIMARY,
                                        lumo_failing_camera_provider_get_type());
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, lumofaults, "Cameras of the fault tests", PluginInit, "1.0",
                  "LGPL", "lumo-brivane-tests", "local")
