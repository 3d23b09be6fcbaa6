// The one vertex layout of the compositor: position, normal, packed colour, texture
// coordinates; 36 bytes without padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/GraphicsTypes.h"

struct LayerVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    D3DCOLOR diffuse = 0;
    float tu = 0, tv = 0;
};

inline constexpr uint32_t kLayerVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
inline constexpr uint32_t kLayerVertexStride = 36;

static_assert(kLayerVertexFormat == 0x152);
static_assert(sizeof(LayerVertex) == kLayerVertexStride);
static_assert(offsetof(LayerVertex, diffuse) == 24 && offsetof(LayerVertex, tu) == 28);
