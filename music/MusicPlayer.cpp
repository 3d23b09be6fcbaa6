/*
 * Plays one file in a loop by seeking back when the end event arrives, so the music repeats only
 * while Poll keeps being called after Open. Open obtains a graph and three interfaces on it, and
 * the other methods test the one they need, so before Open, or when it could not be obtained, they
 * do nothing.
 */
#include "music/MusicPlayer.h"

#include "scene/HostPath.h"

MusicPlayer::MusicPlayer(AudioSystem* audio, const HostPath* paths, std::function<void(const std::string&)> report)
    : audio_(audio), paths_(paths), report_(std::move(report)) {}

MusicPlayer::~MusicPlayer() {
    if (control) Close();
    // Whatever a failed Open left goes in Close's order.
    seeking.reset();
    events.reset();
    graph.reset();
}

void MusicPlayer::Open(const std::string& path) {
    fileName = path;
    if (audio_) audio_->CreateFilterGraph(&graph);
    if (graph) {
        graph->QueryMediaControl(&control);
        graph->QueryMediaEvent(&events);
        graph->QueryMediaSeeking(&seeking);
    }
    hostFileName = paths_ ? paths_->Map(fileName) : std::string();
    HRESULT rendered = E_FAIL;
    if (graph) rendered = graph->RenderFile(hostFileName);
    if (FAILED(rendered) && report_) {
        const std::string where = hostFileName.empty() ? std::string(" (no such place on this machine)")
                                                       : " (" + hostFileName + ")";
        report_(audio_ ? "no music: cannot play " + fileName + where : "no music: no audio output");
    }
    // The range is read after RenderFile because it belongs to the rendered file; Poll later uses
    // it for the loop.
    if (seeking) seeking->GetAvailable(&earliestPosition, &latestPosition);
    if (control) control->Run();
}

void MusicPlayer::SetVolume(long hundredthsOfDecibel) {
    if (!control) return;
    std::unique_ptr<BasicAudio> basicAudio;
    control->QueryBasicAudio(&basicAudio);
    if (basicAudio) basicAudio->put_Volume(hundredthsOfDecibel);
}

void MusicPlayer::Poll() {
    if (!events) return;
    long code = 0;
    intptr_t param1 = 0, param2 = 0;
    // Takes one event per call, so an end event queued behind two others is acted on at the third
    // Poll.
    if (events->GetEvent(&code, &param1, &param2, kPollTimeoutMs) != S_OK) return;
    lastEventCode = code;
    lastParam1 = param1;
    lastParam2 = param2;
    // After this, lastParam1 and lastParam2 are bare numbers and must not be used to reach what
    // they referred to.
    events->FreeEventParams(code, param1, param2);
    if (code == EC_COMPLETE && seeking)
        seeking->SetPositions(&earliestPosition, AM_SEEKING_AbsolutePositioning, &latestPosition,
                              AM_SEEKING_AbsolutePositioning);
}

void MusicPlayer::Stop() {
    if (control) control->Stop();
}

void MusicPlayer::Run() {
    if (control) control->Run();
}

void MusicPlayer::Close() {
    if (control) control->Stop();
    seeking.reset();
    control.reset();
    events.reset();
    graph.reset();
}
