// What the texture renderer writes into: the drawing device that makes the video
// textures, the place of each texture (video quad i keeps texture i), and the busy flag
// of each texture. Everything it points to belongs to the scene engine and outlives the
// renderer's use of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class GraphicsDevice;
class Texture;

struct VideoTextureHost {
    GraphicsDevice* device = nullptr;
    // Where texture i is stored; the holder owns it and releases it.
    std::vector<std::unique_ptr<Texture>*> textures;
    // One flag per texture: 1 exactly while the streaming thread holds it locked.
    std::atomic<uint16_t>* busy = nullptr;
};
