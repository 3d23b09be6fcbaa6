// What the fake drawing objects answer, and the record they keep of what they were asked.
// Shared by the fake system, adapter, device, textures and vertex buffers. Main thread,
// except the texture lock counters.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/GraphicsTypes.h"

struct FakeDrawCall {
    std::string call;     // "DrawPrimitiveUP" or "DrawPrimitive"
    uint32_t primitive;   // D3DPT_*
    std::string texture;  // name of the texture bound at the draw, "none" when none
    std::vector<uint8_t> vertexBytes;  // the vertices drawn, as the device read them
    uint32_t colourWrite = D3DCOLORWRITEENABLE_ALL;  // D3DRS_COLORWRITEENABLE at the draw
};

// One DecodePictureFile call: the picture's name, the thread that asked and that
// thread's scheduling priority (its nice value).
struct FakeDecode {
    std::string name;
    std::thread::id thread;
    int niceness = 0;
};

struct FakeGraphicsScript {
    // Answers.
    bool createReturnsNull = false;
    HRESULT displayModeResult = S_OK;
    D3DFORMAT displayFormat = D3DFMT_X8R8G8B8;
    HRESULT hardwareDeviceResult = S_OK;
    HRESULT softwareDeviceResult = S_OK;
    BOOL clientRectKnown = TRUE;
    RECT clientRect{0, 0, 1024, 768};
    HRESULT clearResult = S_OK;
    HRESULT presentResult = S_OK;
    std::map<uint32_t, HRESULT> transformResults;  // by D3DTS_* value; S_OK when absent
    int vertexBuffersAllowed = -1;                 // creations that succeed; -1 any number
    bool vertexBufferLockFails = false;
    // Lockable textures: the format they report, and failing locks and unlocks (any
    // thread may lock, so these are atomic).
    D3DFORMAT lockableTextureFormat = D3DFMT_A8R8G8B8;
    HRESULT createTextureResult = S_OK;
    std::atomic<bool> textureLockFails{false};
    std::atomic<bool> textureUnlockFails{false};

    // Record, in call order: "Clear 3 ff000000 1 0", "SetTexture 0 normal", ...
    std::vector<std::string> calls;
    std::vector<FakeDrawCall> draws;
    std::map<uint32_t, uint32_t> renderStates;
    std::map<uint32_t, uint32_t> stageStates;  // stage 0
    std::map<uint32_t, D3DMATRIX> transforms;
    uint32_t vertexFormat = 0;
    int texturesAlive = 0;
    int fileTexturesCreated = 0;
    std::atomic<int> textureLocks{0};
    // The rectangle of the last texture lock (the whole level when none was given).
    std::atomic<int32_t> lastLockRight{0}, lastLockBottom{0};
    // Decodes may come from any thread: kept apart from `calls`, under their own mutex.
    std::mutex decodeMutex;
    std::vector<FakeDecode> decodes;
    // Rows of a decoded fake picture (its width is 1 texel of 4 bytes).
    uint32_t decodedPictureRows = 8;
};
