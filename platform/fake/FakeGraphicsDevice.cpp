/*
 * Turns drawing calls into lines of text in the script's record and keeps the little state that
 * describes a draw: the texture on stage 0, vertex stream 0 and the colour-write mask. A draw
 * joins these with a copy of the vertices it would have read, so a test can inspect them after the
 * buffer has changed. Decoding stands apart: it records into its own list under a mutex and leaves
 * the call record alone, because it may run on any thread.
 */
#include "platform/fake/FakeGraphicsDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/fake/FakeGraphicsScript.h"
#include "platform/fake/FakeTexture.h"
#include "platform/fake/FakeTextureUpload.h"
#include "platform/fake/FakeVertexBuffer.h"

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The %g format drops trailing zeros, so 1.0f is recorded as "1" and 0.5f as "0.5"; expected
// strings in tests must be written that way.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A list spends three vertices on each triangle, while a strip or fan needs two to start and one
// more per triangle: 2 primitives take 6 vertices or 4. Other types give 0, so their draws are
// recorded without vertex bytes.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitives) {
    switch (type) {
        case D3DPT_TRIANGLELIST: return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return primitives + 2;
        default: return 0;
    }
}

}  // namespace

FakeGraphicsDevice::FakeGraphicsDevice(FakeGraphicsScript& script) : script_(script) {}

FakeGraphicsDevice::~FakeGraphicsDevice() { script_.calls.push_back("Release device"); }

HRESULT FakeGraphicsDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    script_.calls.push_back("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
    script_.renderStates[state] = value;
    return S_OK;
}

HRESULT FakeGraphicsDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
    script_.calls.push_back("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(state) + " " +
                            std::to_string(value));
    // States of higher stages appear in the call record only.
    if (stage == 0) script_.stageStates[state] = value;
    return S_OK;
}

HRESULT FakeGraphicsDevice::SetVertexShader(uint32_t vertexFormat) {
    script_.calls.push_back("SetVertexShader " + Hex(vertexFormat));
    script_.vertexFormat = vertexFormat;
    return S_OK;
}

HRESULT FakeGraphicsDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) {
    script_.calls.push_back("SetTransform " + std::to_string(type));
    auto it = script_.transformResults.find(type);
    const HRESULT hr = it == script_.transformResults.end() ? S_OK : it->second;
    // A scripted failure leaves the matrix stored earlier in place, though the call has been
    // recorded.
    if (SUCCEEDED(hr)) script_.transforms[type] = matrix;
    return hr;
}

HRESULT FakeGraphicsDevice::Clear(uint32_t rectCount, const RECT*, uint32_t flags, D3DCOLOR colour, float z,
                                  uint32_t stencil) {
    script_.calls.push_back("Clear " + std::to_string(rectCount) + " " + std::to_string(flags) + " " + Hex(colour) +
                            " " + Number(z) + " " + std::to_string(stencil));
    return script_.clearResult;
}

HRESULT FakeGraphicsDevice::BeginScene() {
    script_.calls.push_back("BeginScene");
    return S_OK;
}

HRESULT FakeGraphicsDevice::EndScene() {
    script_.calls.push_back("EndScene");
    return S_OK;
}

HRESULT FakeGraphicsDevice::Present() {
    script_.calls.push_back("Present");
    return script_.presentResult;
}

HRESULT FakeGraphicsDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    script_.calls.push_back(std::string("Reset ") + (parameters ? "parameters" : "null"));
    return S_OK;
}

uint32_t FakeGraphicsDevice::ColourWrite() const {
    const auto found = script_.renderStates.find(D3DRS_COLORWRITEENABLE);
    return found == script_.renderStates.end() ? D3DCOLORWRITEENABLE_ALL : found->second;
}

HRESULT FakeGraphicsDevice::SetTexture(uint32_t stage, Texture* texture) {
    // The cast requires a texture made by this fake library. The name is kept as a string, not a
    // pointer, so later draws can still report it after the texture is gone.
    const std::string name = texture ? static_cast<FakeTexture*>(texture)->Name() : "none";
    script_.calls.push_back("SetTexture " + std::to_string(stage) + " " + name);
    if (stage == 0) boundTexture_ = name;
    return S_OK;
}

HRESULT FakeGraphicsDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                            uint32_t stride) {
    FakeDrawCall draw{"DrawPrimitiveUP", type, boundTexture_, {}, ColourWrite()};
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    // Copied now, because the array belongs to the caller and need only last for this call. A
    // strip of 2 triangles with stride 24 copies 4 * 24 = 96 bytes.
    if (bytes) draw.vertexBytes.assign(bytes, bytes + static_cast<size_t>(VertexCount(type, primitiveCount)) * stride);
    float z = 0;
    // Takes the vertex to begin with its position as three floats, which puts z at byte 8 and
    // needs 12 bytes; shorter data is recorded with z=0.
    if (draw.vertexBytes.size() >= 12) std::memcpy(&z, draw.vertexBytes.data() + 8, sizeof z);
    script_.calls.push_back("DrawPrimitiveUP " + std::to_string(type) + " " + std::to_string(primitiveCount) + " " +
                            std::to_string(stride) + " z=" + Number(z) + " tex=" + boundTexture_);
    script_.draws.push_back(std::move(draw));
    return S_OK;
}

HRESULT FakeGraphicsDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, D3DPOOL pool,
                                               std::unique_ptr<VertexBuffer>* buffer) {
    script_.calls.push_back("CreateVertexBuffer " + std::to_string(length) + " " + std::to_string(usage) + " " +
                            Hex(vertexFormat) + " " + std::to_string(pool));
    if (!buffer) return D3DERR_INVALIDCALL;
    // A negative limit allows any number. With a limit of 2, vb0 and vb1 are made and each later
    // request is refused; a refusal does not raise the count.
    if (script_.vertexBuffersAllowed >= 0 && buffersMade_ >= script_.vertexBuffersAllowed)
        return D3DERR_OUTOFVIDEOMEMORY;
    *buffer = std::make_unique<FakeVertexBuffer>(script_, "vb" + std::to_string(buffersMade_++), length);
    return S_OK;
}

HRESULT FakeGraphicsDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    auto* fake = static_cast<FakeVertexBuffer*>(buffer);
    script_.calls.push_back("SetStreamSource " + std::to_string(stream) + " " + (fake ? fake->Name() : "none") + " " +
                            std::to_string(stride));
    if (stream == 0) {
        // Kept without ownership: the buffer must stay alive for as long as draws may read from
        // it, or until another is set on stream 0.
        stream_ = fake;
        streamStride_ = stride;
    }
    return S_OK;
}

HRESULT FakeGraphicsDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) {
    FakeDrawCall draw{"DrawPrimitive", type, boundTexture_, {}, ColourWrite()};
    if (stream_) {
        // Start vertex 4 with stride 24 begins at byte 96; a strip of 2 triangles then ends at 96
        // + 4 * 24 = 192. Widening to size_t first keeps the products from wrapping at 32 bits.
        const size_t begin = static_cast<size_t>(startVertex) * streamStride_;
        const size_t end = begin + static_cast<size_t>(VertexCount(type, primitiveCount)) * streamStride_;
        const auto& bytes = stream_->Bytes();
        // The whole range must lie inside the buffer. A draw that runs past the end is still
        // recorded, but with no vertex bytes, which a test can check for.
        if (end <= bytes.size()) draw.vertexBytes.assign(bytes.begin() + static_cast<long>(begin),
                                                         bytes.begin() + static_cast<long>(end));
    }
    script_.calls.push_back("DrawPrimitive " + std::to_string(type) + " " + std::to_string(startVertex) + " " +
                            std::to_string(primitiveCount) + " tex=" + boundTexture_);
    script_.draws.push_back(std::move(draw));
    return S_OK;
}

HRESULT FakeGraphicsDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                          D3DFORMAT format, D3DPOOL pool, std::unique_ptr<Texture>* texture) {
    script_.calls.push_back("CreateTexture " + std::to_string(width) + " " + std::to_string(height) + " " +
                            std::to_string(levels) + " " + std::to_string(usage) + " " + std::to_string(format) + " " +
                            std::to_string(pool));
    // Checked before the scripted result, so a bad size gives D3DERR_INVALIDCALL even when the
    // script asks for another failure. A side of 4096 is accepted and 4097 refused.
    if (!texture || width == 0 || height == 0 || width > 4096 || height > 4096) return D3DERR_INVALIDCALL;
    if (FAILED(script_.createTextureResult)) return script_.createTextureResult;
    *texture = std::make_unique<FakeTexture>(script_, "video" + std::to_string(videoTexturesMade_++), width, height,
                                             true);
    return S_OK;
}

HRESULT FakeGraphicsDevice::CreateTextureFromFileInMemory(const void* data, size_t size,
                                                          std::unique_ptr<Texture>* texture) {
    const char* text = static_cast<const char*>(data);
    // The length is bounded because the data need not end in a zero byte; null data gives an empty
    // name. When there is no newline, find returns npos and the name stays whole.
    std::string name(text ? text : "", text ? std::min<size_t>(size, 40) : 0);
    name = name.substr(0, name.find('\n'));
    script_.calls.push_back("CreateTextureFromFileInMemory " + name);
    if (!texture || !data || size == 0 || name.rfind("broken", 0) == 0) return D3DXERR_INVALIDDATA;
    *texture = std::make_unique<FakeTexture>(script_, name, 1, 1, false);
    ++script_.fileTexturesCreated;
    return S_OK;
}

HRESULT FakeGraphicsDevice::DecodePictureFile(const void* data, size_t size, std::unique_ptr<DecodedPicture>* picture) {
    const char* text = static_cast<const char*>(data);
    std::string name(text ? text : "", text ? std::min<size_t>(size, 40) : 0);
    name = name.substr(0, name.find('\n'));
    {
        // Several threads may decode at once, so the list is guarded. On Linux a nice value
        // belongs to a thread, hence gettid: the entry shows the priority of the thread that is
        // decoding.
        std::lock_guard<std::mutex> hold(script_.decodeMutex);
        script_.decodes.push_back(
            {name, std::this_thread::get_id(), ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()))});
    }
    if (!picture) return D3DERR_INVALIDCALL;
    // Emptied before the data is judged, so a refused file cannot leave an earlier picture in the
    // caller's pointer.
    picture->reset();
    if (!data || size == 0 || name.rfind("broken", 0) == 0) return D3DXERR_INVALIDDATA;
    *picture = std::make_unique<FakeDecodedPicture>(name, script_.decodedPictureRows);
    return S_OK;
}

HRESULT FakeGraphicsDevice::CreateTextureUpload(std::unique_ptr<DecodedPicture> picture,
                                                std::unique_ptr<TextureUpload>* upload) {
    // A null picture or one of another class fails the cast and is refused without a record. The
    // picture was passed by value, so it is destroyed on return either way; the upload takes over
    // only its name and row count.
    auto* own = dynamic_cast<FakeDecodedPicture*>(picture.get());
    if (!upload || !own) return D3DERR_INVALIDCALL;
    script_.calls.push_back("CreateTextureUpload " + own->Name());
    *upload = std::make_unique<FakeTextureUpload>(script_, own->Name(), own->Height());
    return S_OK;
}

HRESULT FakeGraphicsDevice::GetFrontBufferData(std::vector<uint32_t>*, uint32_t*, uint32_t*) {
    script_.calls.push_back("GetFrontBufferData");
    // There are no drawn pixels to give back, so the outputs are left untouched.
    return D3DERR_NOTAVAILABLE;
}
