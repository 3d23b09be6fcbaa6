/*
 * Plays one audio file through a playbin whose output is a bin holding a volume element and a
 * sink. Render builds the playbin, brings it to PAUSED and drops it again on failure; the other
 * calls act on that playbin and test playbin_ for null first. Bus messages pass a filter when they
 * are posted and then wait for NextEvent. DurationNs and Seek are tied together by the smallest
 * length seen, which tells Seek when a stop means the end of the file.
 */
#include "platform/gst/GstAudioPipeline.h"

#include <gst/gst.h>

#include <filesystem>
#include <sstream>
#include <utility>

#include "platform/AudioSystem.h"
#include "platform/CaptureTypes.h"
#include "platform/gst/GstInit.h"

namespace {

// Used by both the bus filter and NextEvent's pop, so a further type needs adding here and a
// branch of its own in NextEvent.
constexpr GstMessageType kEventMessages =
    static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_WARNING);

// Keeps on the bus only what NextEvent hands out, so that nothing piles up between polls.
// A message that is dropped is the handler's to release; it may hold its element.
GstBusSyncReply KeepEventMessages(GstBus*, GstMessage* message, gpointer) {
    if (GST_MESSAGE_TYPE(message) & kEventMessages) return GST_BUS_PASS;
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// An error of an element as an HRESULT: a file that cannot be opened or read is not found.
HRESULT ResultOfError(const GError* error) {
    // The domain is checked first, because error codes are numbered separately in each domain.
    if (error && error->domain == GST_RESOURCE_ERROR &&
        (error->code == GST_RESOURCE_ERROR_NOT_FOUND || error->code == GST_RESOURCE_ERROR_OPEN_READ ||
         error->code == GST_RESOURCE_ERROR_OPEN_READ_WRITE || error->code == GST_RESOURCE_ERROR_READ))
        return VFW_E_NOT_FOUND;
    return E_FAIL;
}

// One line for an error or warning message: the element, the text, the details.
std::string DescribeProblem(GstMessage* message, GError** error) {
    // The debug text is freed here, but the error passes to the caller, who still needs its domain
    // and code and must clear it.
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, error, &debug);
    else
        gst_message_parse_warning(message, error, &debug);
    std::string line = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ? "music error" : "music warning";
    if (GST_MESSAGE_SRC(message)) line += std::string(" in ") + GST_MESSAGE_SRC_NAME(message);
    line += ": ";
    line += (*error && (*error)->message) ? (*error)->message : "unknown";
    if (debug) line += std::string(" (") + debug + ")";
    g_free(debug);
    return line;
}

}  // namespace

GstAudioPipeline::GstAudioPipeline(GstAudioOptions options) : options_(std::move(options)) {}

GstAudioPipeline::~GstAudioPipeline() { Drop(); }

void GstAudioPipeline::Drop() {
    // Without a playbin there is nothing to do, so Render, its failure paths and the destructor
    // can call this in any state.
    if (!playbin_) return;
    // GStreamer requires an element to be in NULL before its last reference goes.
    gst_element_set_state(playbin_, GST_STATE_NULL);
    gst_object_unref(playbin_);
    playbin_ = nullptr;
    volume_ = nullptr;
    // The length belongs to the old file: after a 3-minute one, a stop at 4 minutes in a 5-minute
    // file would otherwise count as its end.
    shortestLengthNs_ = -1;
}

void GstAudioPipeline::Report(const std::string& line) const {
    if (options_.report) options_.report(line);
}

HRESULT GstAudioPipeline::Render(const std::string& hostPath) {
    // Dropping first means that each early return below leaves no playbin, not the previous
    // file's.
    Drop();
    if (!EnsureGstInitialized()) return E_FAIL;
    std::error_code ignored;
    if (hostPath.empty() || !std::filesystem::is_regular_file(hostPath, ignored)) {
        Report("music file not found: " + hostPath);
        return VFW_E_NOT_FOUND;
    }
    // The conversion escapes special characters and makes a relative path absolute; the string
    // must be freed on each way out.
    gchar* uri = gst_filename_to_uri(hostPath.c_str(), nullptr);
    if (!uri) return VFW_E_NOT_FOUND;

    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        Report("music: no playbin element");
        g_free(uri);
        return E_FAIL;
    }
    // Takes over the floating reference, which Drop later releases; storing it now lets Drop clean
    // up the failures below.
    playbin_ = GST_ELEMENT(gst_object_ref_sink(playbin));
    GstElement* output = MakeOutput();
    if (!output) {
        g_free(uri);
        Drop();
        return E_FAIL;
    }
    // Audio only, with no volume of playsink's own: the output's volume element does it.
    gst_util_set_object_arg(G_OBJECT(playbin_), "flags", "audio");
    g_object_set(playbin_, "uri", uri, "audio-sink", output, nullptr);
    g_free(uri);

    GstBus* bus = gst_element_get_bus(playbin_);
    // Installed before the state change, since streaming threads may post messages as soon as that
    // starts.
    gst_bus_set_sync_handler(bus, KeepEventMessages, nullptr, nullptr);

    GstStateChangeReturn change = gst_element_set_state(playbin_, GST_STATE_PAUSED);
    // Reaching PAUSED needs decoded sound at the sink, so the change usually finishes later. The
    // wait is in nanoseconds: 3000 ms become 3,000,000,000. After a time-out the result is still
    // ASYNC, which picks the report's wording below.
    if (change == GST_STATE_CHANGE_ASYNC)
        change = gst_element_get_state(playbin_, nullptr, nullptr,
                                       static_cast<GstClockTime>(options_.prerollTimeout.count()) * GST_MSECOND);
    // Stays 0 when the change failed or timed out, so the one test below catches those cases and a
    // file without sound.
    gint audioStreams = 0;
    if (change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL)
        g_object_get(playbin_, "n-audio", &audioStreams, nullptr);

    HRESULT result = S_OK;
    if (audioStreams <= 0) {
        result = VFW_E_UNSUPPORTED_STREAM;
        // Does not wait: an error already posted names the cause better than the general lines
        // below.
        if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            GError* error = nullptr;
            Report(DescribeProblem(message, &error));
            if (ResultOfError(error) == VFW_E_NOT_FOUND) result = VFW_E_NOT_FOUND;
            g_clear_error(&error);
            gst_message_unref(message);
        } else {
            Report(change == GST_STATE_CHANGE_ASYNC ? "music: the file did not get ready in time: " + hostPath
                                                    : "music: no audio in " + hostPath);
        }
    }
    gst_object_unref(bus);
    // Comes after the error has been read, because a pipeline going to NULL flushes its bus by
    // default.
    if (FAILED(result)) Drop();
    return result;
}

// Returns a floating bin for the caller to hand to a parent; volume_ is set only on success and is
// borrowed from that bin.
GstElement* GstAudioPipeline::MakeOutput() {
    // "factory" or "factory property=value ...": one element, never a pipeline.
    std::istringstream words(options_.sink.empty() ? std::string("autoaudiosink") : options_.sink);
    std::string sinkFactory;
    words >> sinkFactory;
    GstElement* sink = gst_element_factory_make(sinkFactory.c_str(), kSinkName);
    GstElement* volume = gst_element_factory_make("volume", kVolumeName);
    std::string setting;
    bool settable = true;
    // For "filesink location=/tmp/out.raw" the one setting splits at index 8 into "location" and
    // "/tmp/out.raw". Settings are separated by blanks, so a value cannot contain one.
    while (sink && settable && words >> setting) {
        const size_t equals = setting.find('=');
        const std::string name = setting.substr(0, equals);
        // A word without "=" or with nothing before it is refused, as is a property the sink
        // lacks; the loop then stops with `setting` holding the word to report.
        settable = equals != std::string::npos && equals > 0 &&
                   g_object_class_find_property(G_OBJECT_GET_CLASS(sink), name.c_str()) != nullptr;
        if (settable) gst_util_set_object_arg(G_OBJECT(sink), name.c_str(), setting.c_str() + equals + 1);
    }
    if (!sink || !volume || !settable) {
        Report(!sink     ? "music: no sink element \"" + sinkFactory + "\""
               : !volume ? std::string("music: no volume element")
                         : "music: the sink element \"" + sinkFactory + "\" has no setting \"" + setting + "\"");
        // New elements are floating, so each is sunk first to give the unref a reference of its
        // own to release.
        if (sink) gst_object_unref(gst_object_ref_sink(sink));
        if (volume) gst_object_unref(gst_object_ref_sink(volume));
        return nullptr;
    }
    // Sinks such as fakesink do not sync by default and would race through the file. Coming after
    // the settings, this also overrides a "sync" given there.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync")) g_object_set(sink, "sync", TRUE, nullptr);
    GstElement* output = gst_bin_new("lumo-audio-output");
    gst_bin_add_many(GST_BIN(output), volume, sink, nullptr);
    GstPad* input = gst_element_get_static_pad(volume, "sink");
    // The ghost pad exposes the volume element's input on the bin, as the playbin can link only to
    // a pad of the bin itself.
    const bool linked = gst_element_link(volume, sink) &&
                        gst_element_add_pad(output, gst_ghost_pad_new("sink", input));
    gst_object_unref(input);
    if (!linked) {
        Report("music: the sink element \"" + sinkFactory + "\" takes no audio");
        // The bin already owns both elements, so releasing it frees them too.
        gst_object_unref(gst_object_ref_sink(output));
        return nullptr;
    }
    volume_ = volume;
    return output;
}

HRESULT GstAudioPipeline::Play() {
    if (!playbin_) return VFW_E_WRONG_STATE;
    // ASYNC counts as success, so S_OK may come before the playbin has reached PLAYING.
    return gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ? E_FAIL : S_OK;
}

HRESULT GstAudioPipeline::Pause() {
    if (!playbin_) return S_OK;
    return gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ? E_FAIL : S_OK;
}

HRESULT GstAudioPipeline::SetVolume(double linear) {
    if (!playbin_ || !volume_) return VFW_E_WRONG_STATE;
    // The factor lives in the element, so the next Render starts again at the element's default.
    g_object_set(volume_, "volume", linear, nullptr);
    return S_OK;
}

int64_t GstAudioPipeline::DurationNs() {
    gint64 duration = -1;
    if (!playbin_ || !gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) || duration < 0) return -1;
    if (shortestLengthNs_ < 0 || duration < shortestLengthNs_) shortestLengthNs_ = duration;
    return duration;
}

// Negative arguments stand for the current position and the end. If DurationNs told 1,234,567,890
// ns, a caller sees 12,345,678 units and hands back 1,234,567,800 ns; the length is cut down
// likewise, so that stop still counts as the end.
HRESULT GstAudioPipeline::Seek(int64_t startNs, int64_t stopNs) {
    if (!playbin_) return VFW_E_WRONG_STATE;
    if (startNs < 0) {
        gint64 position = -1;
        if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position) || position < 0) return E_FAIL;
        startNs = position;
    }
    // The length reaches the caller in units of 100 ns, cut down to them.
    if (stopNs >= 0 && shortestLengthNs_ >= 0 && stopNs >= shortestLengthNs_ / 100 * 100) stopNs = -1;
    // FLUSH discards queued sound, so the jump is heard at once and works after the end of the
    // stream; ACCURATE asks for the exact position.
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // The stop is set even when there is none, which clears the stop of an earlier seek.
    const bool ok = gst_element_seek(playbin_, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, startNs,
                                     GST_SEEK_TYPE_SET, stopNs >= 0 ? stopNs : GST_CLOCK_TIME_NONE);
    return ok ? S_OK : E_FAIL;
}

bool GstAudioPipeline::NextEvent(long timeoutMs, long* code, HRESULT* result) {
    if (!playbin_) return false;
    GstBus* bus = gst_element_get_bus(playbin_);
    // Zero only polls.
    const GstClockTime timeout =
        timeoutMs < 0 ? GST_CLOCK_TIME_NONE : static_cast<GstClockTime>(timeoutMs) * GST_MSECOND;
    GstMessage* message = gst_bus_timed_pop_filtered(bus, timeout, kEventMessages);
    gst_object_unref(bus);
    if (!message) return false;
    *result = S_OK;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        *code = EC_COMPLETE;
    } else {
        GError* error = nullptr;
        Report(DescribeProblem(message, &error));
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            *code = EC_ERRORABORT;
            *result = ResultOfError(error);
        } else {
            *code = EC_WARNING;
        }
        g_clear_error(&error);
    }
    gst_message_unref(message);
    return true;
}
