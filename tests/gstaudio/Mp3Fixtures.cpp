/*
 * Makes the sound and video files the audio tests play, by running small GStreamer pipelines into
 * a temporary folder. TestMp3s() has Make() build the set on its first call and hands out the
 * paths; RunToEnd() does the encoding and reports by text, where an empty string means success.
 * Failures are non-fatal test failures, so the paths are returned even when a file could not be
 * encoded.
 */
#include "tests/gstaudio/Mp3Fixtures.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace {

// Runs a gst-launch style description to its end; the error text when it fails.
std::string RunToEnd(const std::string& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        std::string text = error ? error->message : "cannot parse";
        g_clear_error(&error);
        return text;
    }
    // gst_parse_launch can set an error and still return a pipeline, so the error is cleared here
    // before the variable is used again.
    g_clear_error(&error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits at most 20 seconds, dropping messages of other types; a null result means that neither
    // the end nor an error came in time.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    std::string result;
    if (!message) {
        result = "no end of stream";
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        gst_message_parse_error(message, &error, nullptr);
        result = error ? error->message : "error";
        g_clear_error(&error);
    }
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

Mp3Fixtures Make(const TempDir& dir) {
    // Has to come before the first pipeline is parsed; further calls do nothing.
    gst_init(nullptr, nullptr);
    Mp3Fixtures files;
    files.plainMp3 = dir.Path() + "/plain.mp3";
    files.xingMp3 = dir.Path() + "/xing.mp3";
    files.textMp3 = dir.Write("text.mp3", "This is not music.\nJust a few lines of text.\n");
    files.missing = dir.Path() + "/missing.mp3";
    files.folder = dir.Path() + "/folder.mp3";
    std::filesystem::create_directory(files.folder);
    files.emptyMp3 = dir.Write("empty.mp3", "");
    files.videoOnly = dir.Path() + "/video.avi";
    // 43 buffers of 1024 samples at 44.1 kHz: one second, encoded at a variable rate, so
    // that without the Xing header nothing tells its length (as with the demo's music).
    const std::string tone =
        "audiotestsrc num-buffers=43 samplesperbuffer=1024 freq=440 ! audio/x-raw,rate=44100,channels=2 ! "
        "audioconvert ! lamemp3enc ! ";
    // The path goes unquoted into the description, so the temporary folder's name must not contain
    // spaces.
    const std::string plain = RunToEnd(tone + "filesink location=" + files.plainMp3);
    EXPECT_EQ(plain, "") << "encoding " << files.plainMp3;
    const std::string xing = RunToEnd(tone + "xingmux ! filesink location=" + files.xingMp3);
    EXPECT_EQ(xing, "") << "encoding " << files.xingMp3;
    const std::string video = RunToEnd(
        "videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48 ! jpegenc ! avimux ! filesink location=" +
        files.videoOnly);
    EXPECT_EQ(video, "") << "encoding " << files.videoOnly;
    return files;
}

}  // namespace

const Mp3Fixtures& TestMp3s() {
    // Declared before the files made in it, so it is initialised first and destroyed last.
    static const TempDir dir;
    static const Mp3Fixtures files = Make(dir);
    const std::string video = RunToEnd(
        "videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48 ! jpegenc ! avimux ! filesink location=" +
        files.videoOnly);
    EXPECT_EQ(video, "") << "encoding " << files.videoOnly;
    return files;
}
