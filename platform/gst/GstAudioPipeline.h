// What the interfaces of one playback graph share: a playbin for one file, audio only,
// its sound going through a volume element of its own to the options' sink; its bus keeps
// only the end of the stream, errors and warnings. Its end sets the playbin to NULL and
// frees it. Main thread only.
//
// The volume is not playbin's soft volume: playsink does not free that element with the
// pipeline (GStreamer 1.22), and a sink's own stream volume would be remembered by the
// sound server for the application.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"
#include "platform/gst/GstAudioOptions.h"
#include "platform/gst/GstForward.h"

class GstAudioPipeline {
public:
    // The names of the sink element and of the volume element before it, inside the playbin.
    static constexpr const char* kSinkName = "lumo-audio-sink";
    static constexpr const char* kVolumeName = "lumo-audio-volume";

    explicit GstAudioPipeline(GstAudioOptions options);
    ~GstAudioPipeline();
    GstAudioPipeline(const GstAudioPipeline&) = delete;
    GstAudioPipeline& operator=(const GstAudioPipeline&) = delete;

    // Builds the playbin for the file `hostPath` (an earlier one is dropped) and waits
    // up to the options' preroll time-out for it to stand paused at the start with its
    // first sound decoded. VFW_E_NOT_FOUND when the file is missing or cannot be read;
    // VFW_E_UNSUPPORTED_STREAM when it holds no audio that can be decoded, or it did
    // not get ready in time; E_FAIL when the playbin or the sink cannot be made. On
    // failure there is no playbin afterwards.
    HRESULT Render(const std::string& hostPath);
    // PLAYING. VFW_E_WRONG_STATE without a playbin, E_FAIL when it refuses.
    HRESULT Play();
    // PAUSED, where the playbin holds its position. S_OK without a playbin.
    HRESULT Pause();
    // The volume element's linear factor. VFW_E_WRONG_STATE without a playbin.
    HRESULT SetVolume(double linear);
    // The file's length in nanoseconds as the playbin knows it now; -1 when unknown or
    // without a playbin. Without a length header it may be an estimate from the frames
    // parsed so far, so the smallest length told is kept for Seek.
    int64_t DurationNs();
    // A flushing, accurate seek from `startNs` (-1: the current position) to `stopNs`
    // (-1: the end of the file). A stop at or after a length DurationNs told is taken as
    // the end of the file, so that an estimate that falls short does not cut the music
    // off. VFW_E_WRONG_STATE without a playbin, E_FAIL when it refuses.
    HRESULT Seek(int64_t startNs, int64_t stopNs);
    // Takes the next end of stream (EC_COMPLETE), error (EC_ERRORABORT, with its HRESULT
    // in `*result`) or warning (EC_WARNING) from the bus, waiting at most `timeoutMs`
    // (negative: without limit); false when none came, or without a playbin. Errors and
    // warnings are told to the options' report.
    bool NextEvent(long timeoutMs, long* code, HRESULT* result);

    // The playbin (borrowed), null without one.
    GstElement* Element() const { return playbin_; }

private:
    void Drop();
    // The bin the playbin plays into: the volume element, then the sink; null (and
    // reported) when one of them cannot be made.
    GstElement* MakeOutput();
    void Report(const std::string& line) const;

    GstAudioOptions options_;
    GstElement* playbin_ = nullptr;
    GstElement* volume_ = nullptr;  // inside the playbin
    int64_t shortestLengthNs_ = -1;  // the smallest length DurationNs told, -1: none
};
