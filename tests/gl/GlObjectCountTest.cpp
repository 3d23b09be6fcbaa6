// The GL objects of the OpenGL device's context: what textures, vertex buffers and a
// Reset make is deleted again with them.
#include <gtest/gtest.h>

#include <array>

#include "compositor/LayerVertex.h"
#include "platform/gl/GlGraphicsDevice.h"
#include "tests/gl/GlFixture.h"

// How GoogleTest shows the counts; found next to the type.
void PrintTo(const GlObjectCounts& c, std::ostream* out) {
    *out << "textures " << c.textures << ", buffers " << c.buffers << ", framebuffers " << c.framebuffers
         << ", renderbuffers " << c.renderbuffers << ", shaders " << c.shaders << ", programs " << c.programs;
}

namespace {

class GlObjectCountTest : public GlFixture {
protected:
    GlObjectCounts Live() { return static_cast<GlGraphicsDevice*>(engine->device.get())->LiveObjects(); }

    // One frame drawing `texture` from client memory and the buffer's vertices, so that
    // both get their GL objects; then another texture is bound.
    void DrawOnce(Texture* texture, VertexBuffer* buffer) {
        GraphicsDevice& d = *engine->device;
        std::array<LayerVertex, 4> quad{};
        ASSERT_EQ(d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), S_OK);
        ASSERT_EQ(d.BeginScene(), S_OK);
        ASSERT_EQ(d.SetTexture(0, texture), S_OK);
        ASSERT_EQ(d.DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad.data(), kLayerVertexStride), S_OK);
        if (buffer) {
            ASSERT_EQ(d.SetStreamSource(0, buffer, kLayerVertexStride), S_OK);
            ASSERT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
        }
        ASSERT_EQ(d.SetTexture(0, nullptr), S_OK);
        ASSERT_EQ(d.EndScene(), S_OK);
        ASSERT_EQ(d.Present(), S_OK);
    }
};

TEST_F(GlObjectCountTest, TexturesBuffersAndResetLeaveNothingBehind) {
    GraphicsDevice& d = *engine->device;
    DrawOnce(nullptr, nullptr);
    const GlObjectCounts before = Live();
    EXPECT_EQ(before.framebuffers, 1);
    EXPECT_EQ(before.renderbuffers, 2);
    EXPECT_GE(before.textures, 1);  // the white texture
    EXPECT_GE(before.programs, 1);

    const Bytes file = WritePng(8, 8, std::vector<uint32_t>(64, 0xFF336699));
    std::unique_ptr<Texture> picture, lockable, uploaded;
    ASSERT_EQ(d.CreateTextureFromFileInMemory(file.data(), file.size(), &picture), S_OK);
    ASSERT_EQ(d.CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &lockable), S_OK);
    std::unique_ptr<DecodedPicture> decoded;
    std::unique_ptr<TextureUpload> upload;
    ASSERT_EQ(d.DecodePictureFile(file.data(), file.size(), &decoded), S_OK);
    ASSERT_EQ(d.CreateTextureUpload(std::move(decoded), &upload), S_OK);
    ASSERT_EQ(upload->Finish(&uploaded), S_OK);
    upload.reset();
    std::unique_ptr<VertexBuffer> buffer;
    ASSERT_EQ(d.CreateVertexBuffer(4 * kLayerVertexStride, 0, kLayerVertexFormat, D3DPOOL_MANAGED, &buffer), S_OK);
    // A lockable texture and a buffer get their GL objects when first drawn.
    DrawOnce(lockable.get(), buffer.get());
    DrawOnce(picture.get(), nullptr);
    DrawOnce(uploaded.get(), nullptr);
    GlObjectCounts made = before;
    made.textures += 3;
    made.buffers += 1;
    EXPECT_EQ(Live(), made);

    D3DPRESENT_PARAMETERS parameters = engine->presentParameters;
    ASSERT_EQ(d.Reset(&parameters), S_OK);
    DrawOnce(picture.get(), buffer.get());
    EXPECT_EQ(Live(), made);

    // The last one is destroyed while bound: it lives on until another is bound.
    ASSERT_EQ(d.SetTexture(0, lockable.get()), S_OK);
    picture.reset();
    uploaded.reset();
    buffer.reset();
    lockable.reset();
    made.textures -= 2;
    made.buffers -= 1;
    EXPECT_EQ(Live(), made);
    ASSERT_EQ(d.SetTexture(0, nullptr), S_OK);
    EXPECT_EQ(Live(), before);
}

}  // namespace
