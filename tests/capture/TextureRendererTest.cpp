/*
 * Drives a TextureRenderer with hand-made frames and checks the path from media type to textures.
 * SetMediaType fixes the frame size, makes three textures and a ring of 225 slots; each
 * DoRenderSample then converts a frame into the slot at writeIndex and fills the textures: 0 with
 * the live frame, 2 with the one 45 frames back and 1 with the one 90 back. Further tests cover
 * refused types, failures in the middle of a frame, the pin's ownership and the busy flags shared
 * with another thread. No frame is taken before a type is set.
 */
#include <cstring>

#include "tests/capture/RendererFixture.h"

namespace {

using TextureRendererTest = RendererFixture;

struct TypeCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // characters that gtest allows there.
    const char* name;
    MediaMajorType major;
    MediaSubtype subtype;
    MediaFormatType format;
    HRESULT expected;
};

// RendererFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CheckMediaTypeTest : public RendererFixture, public ::testing::WithParamInterface<TypeCase> {};

// Starts from an accepted type and replaces three fields. A wrong major type or subtype gives
// E_FAIL, while a format block other than VideoInfo gives E_INVALIDARG.
TEST_P(CheckMediaTypeTest, OnlyRgb24VideoWithAVideoInfoHeaderIsAccepted) {
    auto renderer = MakeRenderer();
    MediaType type = FakeCaptureScript::RgbType(320, 240);
    type.majortype = GetParam().major;
    type.subtype = GetParam().subtype;
    type.formattype = GetParam().format;
    EXPECT_EQ(renderer->CheckMediaType(type), GetParam().expected);
}

// Each refused row differs from the accepted first row in a single field, so a failure points to
// the check of that field.
INSTANTIATE_TEST_SUITE_P(
    Types, CheckMediaTypeTest,
    ::testing::Values(
        TypeCase{"Rgb24", MediaMajorType::Video, MediaSubtype::RGB24, MediaFormatType::VideoInfo, S_OK},
        TypeCase{"Yuy2", MediaMajorType::Video, MediaSubtype::YUY2, MediaFormatType::VideoInfo, E_FAIL},
        TypeCase{"Rgb32", MediaMajorType::Video, MediaSubtype::RGB32, MediaFormatType::VideoInfo, E_FAIL},
        TypeCase{"VideoInfo2", MediaMajorType::Video, MediaSubtype::RGB24, MediaFormatType::VideoInfo2, E_INVALIDARG},
        TypeCase{"NoFormat", MediaMajorType::Video, MediaSubtype::RGB24, MediaFormatType::None, E_INVALIDARG},
        TypeCase{"Audio", MediaMajorType::Audio, MediaSubtype::RGB24, MediaFormatType::VideoInfo, E_FAIL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureRendererTest, SetMediaTypeMakesTheTexturesAndTheRing) {
    auto renderer = ConnectedRenderer();
    EXPECT_EQ(renderer->videoWidth, 320);
    EXPECT_EQ(renderer->videoHeight, 240);
    EXPECT_EQ(renderer->sourcePitch, 960);
    // Slots hold 4 bytes per pixel whatever the source has: 320 * 240 * 4 = 307200, with rows of
    // 320 * 4 = 1280. The source pitch of 960 is 320 * 3, already a multiple of 4.
    EXPECT_EQ(renderer->frameBytes, 307200);
    EXPECT_EQ(renderer->rowBytes, 1280);
    EXPECT_EQ(renderer->textureFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(renderer->writeIndex, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NE(textures[i], nullptr);
    // One call per texture. The 21 is the numeric value of D3DFMT_A8R8G8B8, the format checked
    // above.
    EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "CreateTexture 320 240 1 0 21 1"), 3);
    for (int s = 0; s < TextureRenderer::kRingSlots; ++s) {
        ASSERT_NE(renderer->slots[static_cast<size_t>(s)], nullptr);
        EXPECT_EQ(renderer->slotStates[static_cast<size_t>(s)], TextureRenderer::Empty);
    }
    // Neighbouring slots lie exactly one frame apart, with no gap between them.
    EXPECT_EQ(renderer->slots[1] - renderer->slots[0], 307200);
}

TEST_F(TextureRendererTest, FirstFrameFillsAllThreeTextures) {
    auto renderer = ConnectedRenderer();
    ASSERT_EQ(Render(*renderer, 0), S_OK);
    for (int k = 0; k < 3; ++k) {
        // Frame 0 starts with the bytes 0, 0, 7, which are blue, green and red; with opaque alpha
        // that makes 0xFF070000. The replay textures show it too, as there is no older frame yet.
        EXPECT_EQ(static_cast<FakeTexture*>(textures[k].get())->Texel(0, 0), 0xFF070000u) << k;
        EXPECT_EQ(renderer->TextureFrame(k), 0);
    }
    EXPECT_EQ(renderer->slotStates[0], TextureRenderer::Complete);
    EXPECT_EQ(renderer->writeIndex, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(busy[k].load(), 0);
    // Only the frame's corner of the 512 x 256 textures is locked as written.
    EXPECT_EQ(script.lastLockRight.load(), 320);
    EXPECT_EQ(script.lastLockBottom.load(), 240);
}

TEST_F(TextureRendererTest, ReplaysLagFortyFiveAndNinetyFramesThroughTheWrap) {
    auto renderer = ConnectedRenderer();
    // The checks sit on both sides of each edge: 45 and 90, where a replay starts to move, and 225
    // and 450, where the ring wraps.
    const std::vector<int> checks = {0, 1, 44, 45, 46, 89, 90, 91, 223, 224, 225, 226, 449, 450, 700};
    size_t next = 0;
    for (int n = 0; n <= 700; ++n) {
        ASSERT_EQ(Render(*renderer, n), S_OK) << n;
        if (next < checks.size() && n == checks[next]) {
            ++next;
            EXPECT_EQ(FrameIn(0), n) << "live after frame " << n;
            // After frame 226, which went into slot 1, texture 2 shows frame 181 and texture 1
            // frame 136, both from before the wrap, and writeIndex is 227 % 225 = 2.
            EXPECT_EQ(FrameIn(2), n < 45 ? 0 : n - 45) << "3 s replay after frame " << n;
            EXPECT_EQ(FrameIn(1), n < 90 ? 0 : n - 90) << "6 s replay after frame " << n;
            EXPECT_EQ(renderer->TextureFrame(1), FrameIn(1));
            EXPECT_EQ(renderer->TextureFrame(2), FrameIn(2));
            EXPECT_EQ(renderer->writeIndex, (n + 1) % 225);
        }
    }
    // Makes sure that the loop reached every checkpoint, so none was passed over silently.
    EXPECT_EQ(next, checks.size());
}

// For frame 0 the 45-frame replay would come from slot 0 - 45 + 225 = 180, which is still empty,
// so slot 0 stands in. From frame 45 on, the target is a slot that has been written.
TEST_F(TextureRendererTest, FrameFortyFiveTakesSlotZeroAsItsCompleteTarget) {
    auto renderer = ConnectedRenderer();
    for (int n = 0; n < 45; ++n) ASSERT_EQ(Render(*renderer, n), S_OK);
    // Slot 0 is no longer the stand-in for a missing frame but the real target: make it
    // distinguishable from the empty-slot rule by having the ring's slot 0 hold frame 0.
    EXPECT_EQ(renderer->slotStates[180], TextureRenderer::Empty);
    ASSERT_EQ(Render(*renderer, 45), S_OK);
    EXPECT_EQ(FrameIn(2), 0);
    ASSERT_EQ(Render(*renderer, 46), S_OK);
    EXPECT_EQ(FrameIn(2), 1);
    EXPECT_EQ(FrameIn(1), 0);
}

TEST_F(TextureRendererTest, ConvertsBgrToOpaqueBgraWithoutFlippingAndSkipsRowPadding) {
    // 5 pixels of 3 bytes: rows of 15 bytes padded to 16.
    auto renderer = ConnectedRenderer(5, 3);
    EXPECT_EQ(renderer->sourcePitch, 16);
    // The 0xEE stays only in the sixteenth byte of each row. If the padding were read as pixels,
    // the following rows would shift and their texels would not match.
    std::vector<uint8_t> bytes(16 * 3, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = &bytes[static_cast<size_t>(y * 16 + x * 3)];
            p[0] = static_cast<uint8_t>(10 * y + x);  // blue
            p[1] = static_cast<uint8_t>(100 + y);     // green
            p[2] = static_cast<uint8_t>(200 + x);     // red
        }
    BufferSample sample(bytes);
    ASSERT_EQ(renderer->DoRenderSample(sample), S_OK);
    for (int k = 0; k < 3; ++k) {
        auto* texture = static_cast<FakeTexture*>(textures[k].get());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Row y of the buffer is expected in texel row y, so a bottom-up frame stays
                // bottom-up in the texture.
                const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(200 + x) << 16 |
                                          static_cast<uint32_t>(100 + y) << 8 | static_cast<uint32_t>(10 * y + x);
                EXPECT_EQ(texture->Texel(x, y), expected) << k << " " << x << "," << y;
            }
    }
    uint32_t first;
    std::memcpy(&first, renderer->slots[0], 4);
    // The first pixel has red 200 (0xC8), green 100 (0x64) and blue 0, so the ring holds the same
    // opaque texel as the textures.
    EXPECT_EQ(first, 0xFFC86400u);
}

TEST_F(TextureRendererTest, LargerFramesScaleTheRing) {
    auto renderer = ConnectedRenderer(640, 480);
    EXPECT_EQ(renderer->frameBytes, 1228800);
    // Slot 224 is the last one. At this size the ring spans 225 * 1228800 = 276480000 bytes, so
    // memory use grows directly with the frame area.
    EXPECT_EQ(renderer->slots[224] - renderer->slots[0], 224 * 1228800);
    ASSERT_EQ(Render(*renderer, 3, 640, 480), S_OK);
    EXPECT_EQ(FrameIn(0), 3);
}

TEST_F(TextureRendererTest, TopDownFramesAreTakenWithTheirHeightAndRowsAsStored) {
    auto renderer = MakeRenderer();
    // A negative height marks a top-down frame. Its size is taken as 4, and the rows are not
    // reordered.
    ASSERT_EQ(renderer->SetMediaType(FakeCaptureScript::RgbType(8, -4)), S_OK);
    EXPECT_EQ(renderer->videoHeight, 4);
    std::vector<uint8_t> bytes(24 * 4, 0);
    for (int y = 0; y < 4; ++y) bytes[static_cast<size_t>(y * 24)] = static_cast<uint8_t>(y + 1);
    BufferSample sample(bytes);
    ASSERT_EQ(renderer->DoRenderSample(sample), S_OK);
    auto* live = static_cast<FakeTexture*>(textures[0].get());
    for (int y = 0; y < 4; ++y) EXPECT_EQ(live->Texel(0, y) & 0xFF, static_cast<uint32_t>(y + 1));
}

TEST_F(TextureRendererTest, ADeviceWithoutThirtyTwoOrSixteenBitTexturesIsRefused) {
    // X8R8G8B8 has 32 bits but no alpha, and it is neither of the two formats that the other tests
    // see accepted.
    script.lockableTextureFormat = D3DFMT_X8R8G8B8;
    auto renderer = MakeRenderer();
    EXPECT_EQ(renderer->SetMediaType(FakeCaptureScript::RgbType(320, 240)), VFW_E_TYPE_NOT_ACCEPTED);
    // The refusal comes before the ring is made, so no slot points anywhere.
    EXPECT_EQ(renderer->slots[0], nullptr);
}

TEST_F(TextureRendererTest, SixteenBitTexturesGetTheirOwnConversion) {
    script.lockableTextureFormat = D3DFMT_A1R5G5B5;
    auto renderer = ConnectedRenderer(4, 2);
    std::vector<uint8_t> bytes(12 * 2, 0);
    bytes[0] = 0xFF;  // blue
    bytes[1] = 0x80;  // green
    bytes[2] = 0x08;  // red
    BufferSample sample(bytes);
    ASSERT_EQ(renderer->DoRenderSample(sample), S_OK);
    // Each colour keeps its top 5 bits: 0x08 gives 0x01, 0x80 gives 0x10 and 0xFF gives 0x1F. The
    // 0x8000 is the alpha bit, which a black pixel has as well.
    const uint16_t expected = 0x8000 | (0x01 << 10) | (0x10 << 5) | 0x1F;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(static_cast<FakeTexture*>(textures[k].get())->Texel16(0, 0), expected) << k;
        EXPECT_EQ(static_cast<FakeTexture*>(textures[k].get())->Texel16(1, 0), 0x8000) << k;
    }
    uint32_t slotTexel;
    std::memcpy(&slotTexel, renderer->slots[0], 4);
    EXPECT_EQ(slotTexel, 0xFF0880FFu) << "the ring keeps 32-bit texels";
}

TEST_F(TextureRendererTest, ATextureThatCannotBeMadeFailsWithItsError) {
    // The device's own error has to come back, not the VFW_E_TYPE_NOT_ACCEPTED used for an
    // unsuitable format or size.
    script.createTextureResult = D3DERR_OUTOFVIDEOMEMORY;
    auto renderer = MakeRenderer();
    EXPECT_EQ(renderer->SetMediaType(FakeCaptureScript::RgbType(320, 240)), D3DERR_OUTOFVIDEOMEMORY);
}

TEST_F(TextureRendererTest, UnusableFrameSizesAreRefusedBeforeAnythingIsMade) {
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before a negative
    // height is turned into a row count.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 240}, {-320, 240}, {320, 0}, {5000, 10}, {10, INT32_MIN}}) {
        auto renderer = MakeRenderer();
        EXPECT_EQ(renderer->SetMediaType(FakeCaptureScript::RgbType(w, h)), VFW_E_TYPE_NOT_ACCEPTED) << w << "x" << h;
    }
    EXPECT_EQ(std::count_if(script.calls.begin(), script.calls.end(),
                            [](const std::string& c) { return c.rfind("CreateTexture", 0) == 0; }),
              0);
}

TEST_F(TextureRendererTest, DestroyingARendererThatNeverGotATypeFreesNothingAndDoesNotFail) {
    auto renderer = MakeRenderer();
    EXPECT_EQ(Render(*renderer, 0), E_FAIL) << "no frame is taken before the type is set";
    renderer.reset();
    EXPECT_EQ(script.texturesAlive, 0);
}

// The flags must go down on the error path too, or a reader of the flags would see the textures as
// busy after the frame has ended.
TEST_F(TextureRendererTest, AFailedUnlockEndsTheFrameWithTheFlagDown) {
    auto renderer = ConnectedRenderer();
    ASSERT_EQ(Render(*renderer, 0), S_OK);
    script.textureUnlockFails = true;
    EXPECT_EQ(Render(*renderer, 1), E_FAIL);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(busy[k].load(), 0) << k;
    EXPECT_EQ(renderer->writeIndex, 1) << "the failed slot is written again by the next frame";
    script.textureUnlockFails = false;
    ASSERT_EQ(Render(*renderer, 2), S_OK);
    // Frame 2 went into slot 1, which frame 1 had failed to complete. After such a failure a
    // slot's index no longer follows from the number of frames sent.
    EXPECT_EQ(renderer->writeIndex, 2);
    EXPECT_EQ(FrameIn(0), 2);
}

// The slot is marked Writing before the texture is locked, and it becomes Complete only when the
// frame succeeds. The live texture keeps showing frame 0.
TEST_F(TextureRendererTest, AFailedLockLeavesTheSlotWritingAndTheIndexWhereItWas) {
    auto renderer = ConnectedRenderer();
    ASSERT_EQ(Render(*renderer, 0), S_OK);
    script.textureLockFails = true;
    EXPECT_EQ(Render(*renderer, 1), E_FAIL);
    EXPECT_EQ(renderer->slotStates[1], TextureRenderer::Writing);
    EXPECT_EQ(renderer->writeIndex, 1);
    EXPECT_EQ(busy[0].load(), 0);
    EXPECT_EQ(FrameIn(0), 0);
}

TEST_F(TextureRendererTest, ASampleShorterThanAFrameIsNotRead) {
    auto renderer = ConnectedRenderer();
    std::vector<uint8_t> bytes = Frame(320, 240, 9);
    // Four bytes less than the 960 * 240 that the type promises. The length is checked before the
    // slot is touched, so the state stays Empty, unlike after a failed lock.
    bytes.resize(bytes.size() - 4);
    BufferSample sample(bytes);
    EXPECT_EQ(renderer->DoRenderSample(sample), E_FAIL);
    EXPECT_EQ(renderer->writeIndex, 0);
    EXPECT_EQ(renderer->slotStates[0], TextureRenderer::Empty);
}

TEST_F(TextureRendererTest, ItsPinHoldsTheRendererAlive) {
    auto renderer = MakeRenderer();
    std::unique_ptr<Pin> pin;
    ASSERT_EQ(renderer->EnumFirstPin(&pin), S_OK);
    // The weak pointer watches the renderer without keeping it alive, so after the reset below the
    // pin is its only owner.
    std::weak_ptr<TextureRenderer> weak = renderer;
    renderer.reset();
    auto* input = dynamic_cast<RendererInputPin*>(pin.get());
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(weak.expired());
    pin.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(TextureRendererTest, TheStreamingThreadWritesWhileTheMainThreadReadsTheFlags) {
    auto renderer = ConnectedRenderer();
    std::atomic<bool> done{false};
    std::thread streaming([&] {
        for (int n = 0; n < 120; ++n) EXPECT_EQ(Render(*renderer, n), S_OK);
        done = true;
    });
    int seenBusy = 0;
    while (!done) {
        // Only the atomic flags are read while the other thread runs; the textures wait until
        // after the join.
        for (auto& flag : busy) seenBusy += flag.load() == 1;
        std::this_thread::yield();
    }
    streaming.join();
    for (auto& flag : busy) EXPECT_EQ(flag.load(), 0);
    // The last frame is 119, so the texture that lags by 90 shows frame 29. How often a flag was
    // seen up depends on timing, so that count is not checked.
    EXPECT_EQ(FrameIn(1), 119 - 90);
    (void)seenBusy;
}

}  // namespace
