// The scene sequencer: plays scene scripts as a timeline of blocks.
#include <cmath>
#include <cstdint>
#include <limits>

#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "scene/ScriptNumber.h"

namespace {

// Most passes one load makes over blocks due at 0, and one AdvanceScenes call over due
// blocks: they cut endless chains of switches.
constexpr int kLoadPasses = 202;
constexpr int kAdvancePasses = 2001;

}  // namespace

int32_t SceneEngine::DueMilliseconds(float wait) {
    // The 32-bit wait in double precision, truncated: 2.3 gives 2299.
    const double ms = std::trunc(static_cast<double>(wait) * 1000.0);
    if (std::isnan(ms)) return 0;
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (ms <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(ms);
}

bool SceneEngine::PendingIsSwitch() const { return sceneReader.flag == 1 && !sceneExhausted; }

bool SceneEngine::SwitchScript(bool reset) {
    ++sequenceSteps_;
    ResolvePath(scriptDirectory, sceneReader.name);
    const std::string path = sceneReader.name;
    // The folder ends at the last backslash that is a character of its own (not the second
    // byte of a Japanese character).
    const size_t slash = HostPath::LastBackslash(path);
    scriptDirectory = slash == std::string::npos ? std::string("\\") : path.substr(0, slash + 1);
    sceneReader.Close();
    if (reset) sceneReader.ResetToDefaults();
    if (sceneReader.Open(path)) return true;
    ReportUnused("scene script", path);
    return false;
}

void SceneEngine::ApplyPendingBlock() {
    ++sequenceSteps_;
    ResolvePath(scriptDirectory, sceneReader.name);
    ApplyObjectFile(sceneReader.name, sceneReader.sx, sceneReader.sy, sceneReader.effect);
}

HRESULT SceneEngine::LoadSceneScript(int32_t layout) {
    ++sequenceSteps_;  // a fresh start: its pending block is prefetched even if unchanged
    const HRESULT hr = SetupView(layout);
    if (FAILED(hr)) return hr;
    if (!sceneReader.Open(kTopSceneScript)) {
        ReportUnused("top scene script", kTopSceneScript);
        return E_FAIL;
    }
    sceneReader.ParseSceneBlock(sceneExhausted);
    if (sceneReader.wait == 0.0f) {
        for (int passes = 1;; ++passes) {
            // A pending switch met here keeps the values its block set.
            if (PendingIsSwitch()) SwitchScript(false);
            else ApplyPendingBlock();
            if (sceneReader.ParseSceneBlock(sceneExhausted)) {
                SwitchScript(true);
                sceneReader.ParseSceneBlock(sceneExhausted);
            }
            if (sceneExhausted || passes >= kLoadPasses || sceneReader.wait != 0.0f) break;
        }
    }
    nextStepDue = DueMilliseconds(sceneReader.wait);
    PrefetchPendingBlock();
    return S_OK;
}

void SceneEngine::AdvanceScenes(double& sceneTime) {
    float t = NarrowToFloat(sceneTime);
    int passes = 0;
    while (static_cast<double>(t) + 0.01 >= static_cast<double>(sceneReader.wait)) {
        if (passes >= kAdvancePasses) break;
        ++passes;
        if (!PendingIsSwitch()) {
            ApplyPendingBlock();
            if (!sceneReader.ParseSceneBlock(sceneExhausted)) {
                if (sceneExhausted) {
                    // The script ended without a switch: nothing more becomes due.
                    sceneReader.wait = 0.0f;
                    break;
                }
                continue;
            }
        }
        if (!SwitchScript(true)) {
            nextStepDue = 0;
            return;
        }
        // The old script's layers stop where they are and stay until replaced.
        if (layers)
            for (int i = 0; i < kLayerCount; ++i) layers[static_cast<size_t>(i)].animating = 0;
        t = 0.0f;
        sceneTime = 0.0;
        sceneReader.ParseSceneBlock(sceneExhausted);
    }
    nextStepDue = DueMilliseconds(sceneReader.wait);
    PrefetchPendingBlock();
}
