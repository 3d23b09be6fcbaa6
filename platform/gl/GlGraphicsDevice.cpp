/*
 * Carries out a Direct3D-style fixed-function interface with OpenGL. The state setters only store
 * values; PrepareDraw turns them into GL state right before a draw, and Present copies the
 * off-screen target to the window. The applied_ record mirrors what GL was last given, so code
 * that changes one of those GL states has to update the record as well, or later draws skip a
 * change they need. The bound texture and vertex stream are kept in the context, which can drop
 * them when the object goes away.
 */
#include "platform/gl/GlGraphicsDevice.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gl/GlContext.h"
#include "platform/gl/GlTexture.h"
#include "platform/gl/GlTextureUpload.h"
#include "platform/gl/GlVertexBuffer.h"
#include "platform/image/PictureDecoder.h"

namespace {

// A vertex is 36 bytes: position at 0 (12 bytes), normal at 12 (12), colour at 24 (4) and texture
// coordinate at 28 (8).
constexpr uint32_t kLayerVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr uint32_t kLayerVertexStride = 36;

// Writes only the diagonal, so it relies on a new D3DMATRIX holding zeros elsewhere.
D3DMATRIX Identity() {
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// With row vectors the left matrix is applied first: v * (a * b) is (v * a) * b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// D3DBLEND_ONE and any value not listed become GL_ONE.
unsigned int BlendFactor(uint32_t blend) {
    switch (blend) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

// Less-or-equal, the device's default, also stands in for values not listed.
unsigned int DepthFunction(uint32_t cmp) {
    switch (cmp) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        case D3DCMP_ALWAYS: return GL_ALWAYS;
        default: return GL_LEQUAL;
    }
}

// Wrapping is the default address mode and also what unlisted values get.
int AddressMode(uint32_t mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

// Neither result reads mipmaps, so both suit textures with a single level. Every filter other than
// linear becomes nearest.
int FilterMode(uint32_t filter) { return filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; }

// Turns a primitive count into a vertex count: two triangles take 6 vertices as a list and 4 as a
// strip or fan. For an unsupported type the vertex count is 0, which the draw calls refuse.
unsigned int Primitive(D3DPRIMITIVETYPE type, uint32_t count, int* vertices) {
    switch (type) {
        case D3DPT_TRIANGLELIST: *vertices = static_cast<int>(count * 3); return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: *vertices = static_cast<int>(count + 2); return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: *vertices = static_cast<int>(count + 2); return GL_TRIANGLE_FAN;
        default: *vertices = 0; return 0;
    }
}

}  // namespace

GlGraphicsDevice::GlGraphicsDevice(std::shared_ptr<GlContext> context)
    : context_(std::move(context)), world_(Identity()), view_(Identity()), projection_(Identity()) {
    // The defaults of the fixed-function device.
    renderStates_ = {{D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_ZWRITEENABLE, TRUE},
                     {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},     {D3DRS_CULLMODE, D3DCULL_CCW},
                     {D3DRS_ALPHABLENDENABLE, FALSE},     {D3DRS_SRCBLEND, D3DBLEND_ONE},
                     {D3DRS_DESTBLEND, D3DBLEND_ZERO},    {D3DRS_LIGHTING, TRUE},
                     {D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL}};
    // These defaults multiply the colour and take the texel's alpha, so their program key is 6 <<
    // 3 | 2 = 50.
    stageStates_ = {{D3DTSS_COLOROP, D3DTOP_MODULATE},    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                    {D3DTSS_COLORARG2, D3DTA_CURRENT},    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},    {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
                    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},  {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
                    {D3DTSS_MAGFILTER, D3DTEXF_POINT},    {D3DTSS_MINFILTER, D3DTEXF_POINT}};
}

GlGraphicsDevice::~GlGraphicsDevice() = default;

// Any state is accepted and stored; one that PrepareDraw does not read has no effect on drawing.
HRESULT GlGraphicsDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    renderStates_[state] = value;
    return S_OK;
}

HRESULT GlGraphicsDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
    if (stage != 0) return D3DERR_INVALIDCALL;
    stageStates_[state] = value;
    return S_OK;
}

HRESULT GlGraphicsDevice::SetVertexShader(uint32_t vertexFormat) {
    // Stored even when it is refused, so draws fail in PrepareDraw until the supported format is
    // set.
    vertexFormat_ = vertexFormat;
    return vertexFormat == kLayerVertexFormat ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT GlGraphicsDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) {
    switch (type) {
        case D3DTS_WORLD: world_ = matrix; break;
        case D3DTS_VIEW: view_ = matrix; break;
        case D3DTS_PROJECTION: projection_ = matrix; break;
        default: return D3DERR_INVALIDCALL;
    }
    // The combined matrix is worked out at the next draw, once for however many transforms were
    // set before it.
    matrixChanged_ = true;
    return S_OK;
}

HRESULT GlGraphicsDevice::Clear(uint32_t rectCount, const RECT*, uint32_t flags, D3DCOLOR colour, float z,
                                uint32_t) {
    // Only the whole target can be cleared. The stencil value is ignored, as the target has no
    // stencil buffer.
    if (rectCount != 0) return D3DERR_INVALIDCALL;
    context_->MakeCurrent();
    if (!context_->TargetComplete()) return D3DERR_DEVICELOST;
    const GlApi& gl = context_->Api();
    context_->BindTarget();
    unsigned int mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // A clear writes every channel, whatever the draws' colour-write state.
        const int all = static_cast<int>(D3DCOLORWRITEENABLE_ALL);
        // A GL clear obeys the colour mask, so the mask is opened first. Recording that lets the
        // next draw see the difference and put its own mask back.
        if (applied_.colourWrite != all) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        applied_.colourWrite = all;
        // The packed colour is A, R, G, B from the top byte down: 0xFF336699 gives red 0.2, green
        // 0.4, blue 0.6 and alpha 1.
        gl.ClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                      (colour >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        // The depth mask holds back a depth clear in the same way, so it is opened and recorded
        // too.
        if (applied_.depthWrite != 1) gl.DepthMask(GL_TRUE);
        applied_.depthWrite = 1;
        gl.ClearDepth(std::clamp(static_cast<double>(z), 0.0, 1.0));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask) gl.Clear(mask);
    return S_OK;
}

// Scenes do not nest, and PrepareDraw refuses draws outside one. No GL call is needed for either
// end of a scene.
HRESULT GlGraphicsDevice::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return S_OK;
}

HRESULT GlGraphicsDevice::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return S_OK;
}

HRESULT GlGraphicsDevice::Present() {
    context_->MakeCurrent();
    if (!context_->TargetComplete()) return D3DERR_DEVICELOST;
    const GlApi& gl = context_->Api();
    uint32_t windowWidth = 0, windowHeight = 0;
    context_->WindowSize(&windowWidth, &windowHeight);
    // The window becomes the draw framebuffer below. Without clearing the flag, the BindTarget
    // after the swap would do nothing and later draws would land in the window.
    context_->UnbindTarget();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, context_->TargetFramebuffer());
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const uint32_t w = context_->TargetWidth(), h = context_->TargetHeight();
    // The copy to the window writes every channel, whatever the last draw's colour writes.
    const int all = static_cast<int>(D3DCOLORWRITEENABLE_ALL);
    if (applied_.colourWrite != all) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applied_.colourWrite = all;
    // A copy of the same size takes each pixel as it is; only a scaled one filters.
    const bool sameSize = w == windowWidth && h == windowHeight;
    // Both framebuffers have their origin at the bottom left, so the picture is copied without a
    // flip. Depth is not copied.
    gl.BlitFramebuffer(0, 0, static_cast<int>(w), static_cast<int>(h), 0, 0, static_cast<int>(windowWidth),
                       static_cast<int>(windowHeight), GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    context_->SwapWindow();
    context_->BindTarget();
    // Only running out of memory counts as a lost device; other GL errors do not fail the call.
    return gl.GetError() == GL_OUT_OF_MEMORY ? D3DERR_DEVICELOST : S_OK;
}

// Remakes only the target. The GL context stays, so textures, buffers, stored states and the
// applied_ record remain valid.
HRESULT GlGraphicsDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    context_->MakeCurrent();
    uint32_t width = parameters ? parameters->BackBufferWidth : 0;
    uint32_t height = parameters ? parameters->BackBufferHeight : 0;
    if (width == 0 || height == 0) context_->WindowSize(&width, &height);
    // A scene left open is dropped, so the caller can begin a new one after the reset.
    inScene_ = false;
    return context_->CreateTarget(width, height) ? S_OK : D3DERR_DEVICELOST;
}

HRESULT GlGraphicsDevice::SetTexture(uint32_t stage, Texture* texture) {
    if (stage != 0) return D3DERR_INVALIDCALL;
    // The orphan was kept only for being the bound texture; setting another one, or none, ends
    // that.
    context_->ReleaseOrphan();
    // The pointer is borrowed, not owned; ForgetTexture clears it when the texture goes away.
    context_->boundTexture = static_cast<GlTexture*>(texture);
    return S_OK;
}

// Brings GL in line with the stored state and leaves program, matrix and texture ready. On false
// the caller must not draw. Vertex pointers are left to the caller, since they depend on where the
// vertices are.
bool GlGraphicsDevice::PrepareDraw(uint32_t stride) {
    if (!inScene_ || vertexFormat_ != kLayerVertexFormat || stride != kLayerVertexStride) return false;
    context_->MakeCurrent();
    if (!context_->TargetComplete()) return false;
    const GlApi& gl = context_->Api();
    context_->BindTarget();
    // A state that was never set reads as 0, because the map's operator[] adds it with that value.
    auto state = [this](uint32_t which) { return renderStates_[which]; };
    const uint32_t stage[6] = {stageStates_[D3DTSS_COLOROP], stageStates_[D3DTSS_COLORARG1],
                               stageStates_[D3DTSS_COLORARG2], stageStates_[D3DTSS_ALPHAOP],
                               stageStates_[D3DTSS_ALPHAARG1], stageStates_[D3DTSS_ALPHAARG2]};
    // Has to come before the matrix upload, which writes to the program in use.
    GlStageProgram* program = context_->UseStageProgram(stage);
    if (!program) return false;

    // Each piece of fixed state is given to GL only when it differs from what it has.
    auto enable = [&gl](unsigned int capability, bool on, int* applied) {
        if (*applied == (on ? 1 : 0)) return;
        if (on) gl.Enable(capability);
        else gl.Disable(capability);
        *applied = on ? 1 : 0;
    };
    // Any value other than D3DZB_FALSE turns the depth test on.
    enable(GL_DEPTH_TEST, state(D3DRS_ZENABLE) != D3DZB_FALSE, &applied_.depthTest);
    const int depthWrite = state(D3DRS_ZWRITEENABLE) ? 1 : 0;
    if (applied_.depthWrite != depthWrite) gl.DepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    applied_.depthWrite = depthWrite;
    // Bits outside the four channels are dropped, so they cannot make equal masks look different.
    const int colourWrite = static_cast<int>(state(D3DRS_COLORWRITEENABLE) & D3DCOLORWRITEENABLE_ALL);
    if (applied_.colourWrite != colourWrite) {
        gl.ColorMask((colourWrite & D3DCOLORWRITEENABLE_RED) ? GL_TRUE : GL_FALSE,
                     (colourWrite & D3DCOLORWRITEENABLE_GREEN) ? GL_TRUE : GL_FALSE,
                     (colourWrite & D3DCOLORWRITEENABLE_BLUE) ? GL_TRUE : GL_FALSE,
                     (colourWrite & D3DCOLORWRITEENABLE_ALPHA) ? GL_TRUE : GL_FALSE);
        applied_.colourWrite = colourWrite;
    }
    const unsigned int depthFunc = DepthFunction(state(D3DRS_ZFUNC));
    if (applied_.depthFunc != depthFunc) gl.DepthFunc(depthFunc);
    applied_.depthFunc = depthFunc;
    // Front faces turn clockwise on a screen whose y points down, which is
    // counter-clockwise in GL's window coordinates (y up), GL's default front face;
    // D3DCULL_CCW drops the others.
    const uint32_t cullMode = state(D3DRS_CULLMODE);
    enable(GL_CULL_FACE, cullMode == D3DCULL_CW || cullMode == D3DCULL_CCW, &applied_.cull);
    // Clockwise triangles are the front faces here, so D3DCULL_CW drops GL_FRONT.
    const unsigned int cullFace = cullMode == D3DCULL_CW ? GL_FRONT : GL_BACK;
    // A new face is sent only while culling is on. If it changes while culling is off, the record
    // keeps the old face and the difference shows up once culling is on again.
    if (applied_.cull == 1 && applied_.cullFace != cullFace) {
        gl.CullFace(cullFace);
        applied_.cullFace = cullFace;
    }
    enable(GL_BLEND, state(D3DRS_ALPHABLENDENABLE) != 0, &applied_.blend);
    // Blend factors wait in the same way until blending is enabled.
    if (applied_.blend == 1) {
        const unsigned int source = BlendFactor(state(D3DRS_SRCBLEND)), dest = BlendFactor(state(D3DRS_DESTBLEND));
        if (applied_.sourceBlend != source || applied_.destBlend != dest) gl.BlendFunc(source, dest);
        applied_.sourceBlend = source;
        applied_.destBlend = dest;
    }

    // Row vectors times world, view and projection; then depth 0..1 becomes the GL clip
    // range (z' = 2z - w), so that the depth buffer receives the same values.
    if (matrixChanged_) {
        // For a row vector, column 2 of this matrix gives 2z - w. With w = 1, depth 0 becomes -1,
        // 0.5 becomes 0 and 1 stays 1.
        D3DMATRIX toGl = Identity();
        toGl.m[2][2] = 2.0f;
        toGl.m[3][2] = -1.0f;
        // The order follows the row vectors: world first, then view, then projection, and the
        // depth change last.
        all_ = Multiply(Multiply(Multiply(world_, view_), projection_), toGl);
        matrixChanged_ = false;
    }
    // Stored row by row, a row-vector matrix is the column-major form of its transpose.
    if (!program->matrixSet || std::memcmp(program->matrix, &all_.m[0][0], sizeof program->matrix) != 0) {
        // GL keeps uniforms per program, so each program remembers the matrix it was given. After
        // a switch, a program that still holds an older matrix gets the new one here, even if no
        // transform changed since the last draw.
        gl.UniformMatrix4fv(program->matrixUniform, 1, GL_FALSE, &all_.m[0][0]);
        std::memcpy(program->matrix, &all_.m[0][0], sizeof program->matrix);
        program->matrixSet = true;
    }

    // Unit 0 is the one every program's uTexture was set to.
    gl.ActiveTexture(GL_TEXTURE0);
    // One of three is bound: the live texture, the GL texture left by one destroyed while bound,
    // or white when no texture is set.
    if (context_->boundTexture) context_->boundTexture->PrepareForDrawing();
    else if (context_->boundOrphan) gl.BindTexture(GL_TEXTURE_2D, context_->boundOrphan);
    else gl.BindTexture(GL_TEXTURE_2D, context_->WhiteTexture());
    // GL stores wrapping and filtering in the texture, while here they belong to the stage. They
    // are therefore set again at each draw, after binding, on whichever texture was bound.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(stageStates_[D3DTSS_ADDRESSU]));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(stageStates_[D3DTSS_ADDRESSV]));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterMode(stageStates_[D3DTSS_MINFILTER]));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterMode(stageStates_[D3DTSS_MAGFILTER]));
    return true;
}

// Describes the 36-byte vertex to GL, either in the caller's memory or in the bound buffer. The
// normal at offset 12 is skipped, as the shader has no input for it.
void GlGraphicsDevice::SetVertexPointers(const uint8_t* base, uint32_t stride) {
    const GlApi& gl = context_->Api();
    const int s = static_cast<int>(stride);
    // With a vertex buffer bound `base` is null and the pointers are offsets into the
    // buffer; they are formed as integers, since arithmetic on a null pointer is undefined.
    const uintptr_t at = reinterpret_cast<uintptr_t>(base);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<const void*>(at));
    // Normalised bytes: 255 arrives in the shader as 1.0. The shader then swaps blue and red back
    // into place.
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<const void*>(at + 24));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<const void*>(at + 28));
}

HRESULT GlGraphicsDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                          uint32_t stride) {
    int count = 0;
    const unsigned int mode = Primitive(type, primitiveCount, &count);
    // PrepareDraw stands last, so a call with bad arguments is refused before any GL state
    // changes.
    if (!vertices || count == 0 || !PrepareDraw(stride)) return D3DERR_INVALIDCALL;
    const GlApi& gl = context_->Api();
    // With a buffer bound, GL would take the pointers as offsets into it; 0 makes it read the
    // caller's memory.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    SetVertexPointers(static_cast<const uint8_t*>(vertices), stride);
    // GL reads client memory before this returns, so the caller may reuse the vertices afterwards.
    gl.DrawArrays(mode, 0, count);
    return S_OK;
}

HRESULT GlGraphicsDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, D3DPOOL,
                                             std::unique_ptr<VertexBuffer>* buffer) {
    // The length is in bytes and at most 64 MiB (64 << 20 = 67108864).
    if (!buffer || length == 0 || length > (64u << 20)) return D3DERR_INVALIDCALL;
    *buffer = std::make_unique<GlVertexBuffer>(context_, length);
    return S_OK;
}

HRESULT GlGraphicsDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;
    // Borrowed like the texture, and cleared by ForgetBuffer. Null is accepted here; DrawPrimitive
    // then refuses to draw.
    context_->streamSource = static_cast<GlVertexBuffer*>(buffer);
    context_->streamStride = stride;
    return S_OK;
}

HRESULT GlGraphicsDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) {
    int count = 0;
    const unsigned int mode = Primitive(type, primitiveCount, &count);
    GlVertexBuffer* buffer = context_->streamSource;
    const uint32_t stride = context_->streamStride;
    // The end of the range is computed in 64 bits, so a large start vertex cannot wrap round and
    // pass. Two strip triangles from vertex 4 use 4 vertices and need (4 + 4) * 36 = 288 bytes.
    if (!buffer || count == 0 || stride == 0 ||
        (uint64_t{startVertex} + static_cast<uint64_t>(count)) * stride > buffer->Length() || !PrepareDraw(stride))
        return D3DERR_INVALIDCALL;
    // GL ties each attribute pointer to the buffer bound when the pointer is set, so the buffer is
    // made ready first.
    buffer->PrepareForDrawing();
    SetVertexPointers(nullptr, stride);
    context_->Api().DrawArrays(mode, static_cast<int>(startVertex), count);
    context_->Api().BindBuffer(GL_ARRAY_BUFFER, 0);
    return S_OK;
}

HRESULT GlGraphicsDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t, uint32_t, D3DFORMAT, D3DPOOL,
                                        std::unique_ptr<Texture>* texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    const uint32_t maxSide = static_cast<uint32_t>(context_->MaxTextureSize());
    // The requested size is checked before rounding, which keeps bit_ceil within the range it can
    // represent.
    if (width == 0 || height == 0 || width > maxSide || height > maxSide) return D3DERR_INVALIDCALL;
    // Powers of two, as a device that needs them gives: the texels beyond the requested
    // size are there but unused.
    const uint32_t w = std::bit_ceil(width), h = std::bit_ceil(height);
    // Rounding can enlarge both sides: 600 x 300 becomes 1024 x 512. The limits are therefore
    // checked again, with the area in 64 bits so that the product cannot overflow.
    if (w > maxSide || h > maxSide || uint64_t{w} * h > kMaxDecodedPixels) return D3DERR_OUTOFVIDEOMEMORY;
    *texture = std::make_unique<GlTexture>(context_, w, h);
    return S_OK;
}

HRESULT GlGraphicsDevice::CreateTextureFromFileInMemory(const void* data, size_t size,
                                                        std::unique_ptr<Texture>* texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    // Emptied first, so a failed decode leaves the caller with null and not with the previous
    // texture.
    texture->reset();
    Picture picture;
    if (!DecodePicture(static_cast<const uint8_t*>(data), size, static_cast<uint32_t>(context_->MaxTextureSize()),
                       &picture))
        return D3DXERR_INVALIDDATA;
    *texture = std::make_unique<GlTexture>(context_, picture);
    // The pages go back only after the texture was constructed from them.
    ReturnPicturePages(picture);
    return S_OK;
}

// Reads the off-screen target, not the window, so the result has the target's size and does not
// depend on how Present scales it.
HRESULT GlGraphicsDevice::GetFrontBufferData(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
    if (!pixels || !width || !height) return D3DERR_INVALIDCALL;
    context_->MakeCurrent();
    if (!context_->TargetComplete()) return D3DERR_DEVICELOST;
    const GlApi& gl = context_->Api();
    const uint32_t w = context_->TargetWidth(), h = context_->TargetHeight();
    std::vector<uint32_t> bottomUp(static_cast<size_t>(w) * h);
    context_->BindTarget();
    // Rows of 4-byte pixels always fit this alignment, so GL adds no padding and the vector's size
    // is exact.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // This format and type give each pixel as one 32-bit number, 0xAARRGGBB.
    gl.ReadPixels(0, 0, static_cast<int>(w), static_cast<int>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  bottomUp.data());
    pixels->resize(bottomUp.size());
    // GL returns the bottom row first, the caller gets the top row first: with a height of 480,
    // row 0 is taken from row 479. Alpha is forced to 255, so every pixel is opaque.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            (*pixels)[static_cast<size_t>(y) * w + x] = bottomUp[static_cast<size_t>(h - 1 - y) * w + x] | 0xFF000000u;
    *width = w;
    *height = h;
    return S_OK;
}

GlObjectCounts GlGraphicsDevice::LiveObjects() const { return context_->LiveObjects(); }

// The context keeps ownership; the pointer is null when there is no loader.
GlPictureLoader* GlGraphicsDevice::PictureLoader() const { return context_->Loader().get(); }

// Blocks until GL has completed all commands given so far on this context.
void GlGraphicsDevice::Finish() {
    context_->MakeCurrent();
    context_->Api().Finish();
}
