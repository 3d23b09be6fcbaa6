// The pipeline state the compositor sets once on its device, in the order it sets it;
// everything else keeps the device defaults (depth writes on, less-or-equal test).
#pragma once

#include <cstdint>

#include "platform/GraphicsTypes.h"

struct PipelineSetting {
    bool stage;  // a texture-stage state of stage 0, else a render state
    uint32_t state;
    uint32_t value;
};

inline constexpr PipelineSetting kPipelineState[] = {
    {false, D3DRS_CULLMODE, D3DCULL_NONE},
    {false, D3DRS_LIGHTING, 0},
    {false, D3DRS_ZENABLE, D3DZB_TRUE},
    {true, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {true, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {true, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {true, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {true, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR},
    {true, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR},
    {true, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    {true, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
    {false, D3DRS_ALPHABLENDENABLE, 1},
    {false, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {false, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
};

// The value the pipeline gives `state`, or `fallback` (the device default) when it
// leaves it alone.
constexpr uint32_t PipelineValue(bool stage, uint32_t state, uint32_t fallback) {
    for (const PipelineSetting& setting : kPipelineState)
        if (setting.stage == stage && setting.state == state) return setting.value;
    return fallback;
}

// True when a fragment's alpha is texel alpha x vertex alpha, blended as source alpha
// over inverse source alpha with depth test and depth writes as the defaults have them:
// a texel and vertex of alpha 255 then replace the pixel, and vertex alpha 0 leaves it.
constexpr bool PipelineBlendsByTexelTimesVertexAlpha() {
    const uint32_t arg1 = PipelineValue(true, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    const uint32_t arg2 = PipelineValue(true, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    const bool texelTimesVertex = (arg1 == D3DTA_TEXTURE && (arg2 == D3DTA_CURRENT || arg2 == D3DTA_DIFFUSE)) ||
                                  (arg2 == D3DTA_TEXTURE && (arg1 == D3DTA_CURRENT || arg1 == D3DTA_DIFFUSE));
    return PipelineValue(true, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1) == D3DTOP_MODULATE && texelTimesVertex &&
           PipelineValue(false, D3DRS_ALPHABLENDENABLE, 0) == 1 &&
           PipelineValue(false, D3DRS_SRCBLEND, D3DBLEND_ONE) == D3DBLEND_SRCALPHA &&
           PipelineValue(false, D3DRS_DESTBLEND, D3DBLEND_ZERO) == D3DBLEND_INVSRCALPHA &&
           PipelineValue(false, D3DRS_ZENABLE, D3DZB_TRUE) == D3DZB_TRUE &&
           PipelineValue(false, D3DRS_ZWRITEENABLE, 1) == 1 &&
           PipelineValue(false, D3DRS_ZFUNC, D3DCMP_LESSEQUAL) == D3DCMP_LESSEQUAL &&
           PipelineValue(false, D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL) == D3DCOLORWRITEENABLE_ALL;
}
