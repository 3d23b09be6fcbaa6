// The scene engine's camera start.
#include "capture/CameraCapture.h"
#include "scene/SceneEngine.h"

HRESULT SceneEngine::StartCamera() {
    if (!cameraCapture || cameraCapture->StartCapture() != S_OK) {
        cameraRunning = 0;
        return E_FAIL;
    }
    // Set before PrepareVideoQuads because the graph already runs: a failure there returns E_FAIL
    // without clearing the flag here.
    cameraRunning = 1;
    return PrepareVideoQuads() == S_OK ? S_OK : E_FAIL;
}
