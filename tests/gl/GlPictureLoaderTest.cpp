// Picture textures made by the EGL loader on another thread: the same pixels on screen
// as a texture uploaded on the drawing thread, storage refilled for a picture of the
// same size, and the band upload where the loader is turned off or unavailable.
#include <gtest/gtest.h>

#include <thread>

#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/GlPictureLoader.h"
#include "tests/gl/GlFixture.h"

namespace {

// A picture with a different colour in every texel, so that any misplaced row, column
// or channel shows.
Bytes Pattern(uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u | ((x * 7 + seed) & 0xFF) << 16 | ((y * 5 + seed * 3) & 0xFF) << 8 | (((x ^ y) + seed) & 0xFF);
    return WritePng(width, height, pixels);
}

class GlPictureLoaderTest : public GlFixture {
protected:
    GlGraphicsDevice& Device() { return static_cast<GlGraphicsDevice&>(*engine->device); }

    // The texture of `file` decoded on another thread and finished here, with whether
    // the upload had rows left to upload after it was made.
    std::unique_ptr<Texture> DecodedElsewhere(const Bytes& file, bool* uploadedHere) {
        std::unique_ptr<DecodedPicture> decoded;
        std::thread worker([&] { Device().DecodePictureFile(file.data(), file.size(), &decoded); });
        worker.join();
        std::unique_ptr<TextureUpload> upload;
        std::unique_ptr<Texture> texture;
        if (!decoded || FAILED(Device().CreateTextureUpload(std::move(decoded), &upload))) return nullptr;
        bool done = false;
        upload->Continue(1, &done);  // a single row, or nothing when the loader filled it
        *uploadedHere = !done || file.empty();
        if (FAILED(upload->Finish(&texture))) return nullptr;
        return texture;
    }

    // The texture of `file` made here in one go.
    std::unique_ptr<Texture> MadeHere(const Bytes& file) {
        std::unique_ptr<Texture> texture;
        Device().CreateTextureFromFileInMemory(file.data(), file.size(), &texture);
        return texture;
    }

    // The frame with layer 2 showing `texture` over the whole view, drawn twice over at
    // different sizes so that sampling between texels is compared as well.
    std::vector<uint32_t> Shown(const std::shared_ptr<Texture>& texture) {
        const std::string white = White();
        Layer& big = Rectangle(2, white, 0, 0, 200, 150, 2, 255, 255, 255, 255);
        Layer& small = Rectangle(3, white, 50, 20, 37, 23, 1, 255, 255, 255, 255);
        big.texture = texture;
        small.texture = texture;
        Render();
        return frame;
    }
};

TEST_F(GlPictureLoaderTest, APictureMadeOnTheLoaderShowsTheSamePixelsAsOneUploadedHere) {
    GlPictureLoader* loader = Device().PictureLoader();
    ASSERT_NE(loader, nullptr) << "the offscreen context is an EGL context with image support";
    const Bytes file = Pattern(97, 61, 1);
    std::shared_ptr<Texture> here = MadeHere(file);
    ASSERT_NE(here, nullptr);
    bool uploadedHere = true;
    std::shared_ptr<Texture> loaded = DecodedElsewhere(file, &uploadedHere);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(uploadedHere);
    EXPECT_EQ(loader->LoadCounts().loaded, 1u);

    const std::vector<uint32_t> want = Shown(here);
    EXPECT_EQ(Shown(loaded), want);
}

TEST_F(GlPictureLoaderTest, AReleasedPictureOfTheSameSizeIsRefilledWithTheNewTexels) {
    GlPictureLoader* loader = Device().PictureLoader();
    ASSERT_NE(loader, nullptr);
    const Bytes first = Pattern(64, 40, 1), second = Pattern(64, 40, 9), other = Pattern(40, 64, 5);
    bool uploadedHere = true;
    std::shared_ptr<Texture> loaded = DecodedElsewhere(first, &uploadedHere);
    ASSERT_NE(loaded, nullptr);
    const std::vector<uint32_t> firstShown = Shown(loaded);
    // Released while still bound: the storage goes back once another texture is bound.
    engine->LayerAt(2).texture.reset();
    engine->LayerAt(3).texture.reset();
    loaded.reset();
    ASSERT_EQ(engine->device->SetTexture(0, nullptr), S_OK);
    EXPECT_EQ(loader->PooledImages(), 1u);

    loaded = DecodedElsewhere(second, &uploadedHere);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loader->LoadCounts().refilled, 1u);
    std::shared_ptr<Texture> here = MadeHere(second);
    ASSERT_NE(here, nullptr);
    const std::vector<uint32_t> want = Shown(here);
    EXPECT_NE(want, firstShown);
    EXPECT_EQ(Shown(loaded), want);

    // A picture of another size gets storage of its own; the pool keeps nothing unusable.
    engine->LayerAt(2).texture.reset();
    engine->LayerAt(3).texture.reset();
    here.reset();
    loaded.reset();
    ASSERT_EQ(engine->device->SetTexture(0, nullptr), S_OK);
    std::shared_ptr<Texture> third = DecodedElsewhere(other, &uploadedHere);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(loader->LoadCounts().refilled, 1u);
    EXPECT_EQ(loader->LoadCounts().loaded, 3u);
    EXPECT_EQ(loader->PooledImages(), 0u);
}

TEST_F(GlPictureLoaderTest, OnTheDrawingThreadThePictureIsUploadedInBands) {
    ASSERT_NE(Device().PictureLoader(), nullptr);
    const Bytes file = Pattern(16, 16, 2);
    std::unique_ptr<DecodedPicture> decoded;
    ASSERT_EQ(Device().DecodePictureFile(file.data(), file.size(), &decoded), S_OK);
    std::unique_ptr<TextureUpload> upload;
    ASSERT_EQ(Device().CreateTextureUpload(std::move(decoded), &upload), S_OK);
    bool done = true;
    ASSERT_EQ(upload->Continue(1, &done), S_OK);
    EXPECT_FALSE(done);
    EXPECT_EQ(Device().PictureLoader()->LoadCounts().loaded, 0u);
}

// The same engine with the loader turned off, as $LUMO_BRIVANE_PICTURE_LOADER=bands does.
class GlWithoutLoaderTest : public GlPictureLoaderTest {
protected:
    void SetUp() override {
        graphicsOptions.pictureLoader = false;
        graphicsOptions.report = [this](const std::string& line) { reports.push_back(line); };
        GlPictureLoaderTest::SetUp();
    }
    std::vector<std::string> reports;
};

TEST_F(GlWithoutLoaderTest, PicturesDecodedElsewhereAreUploadedHereInBandsAndTheReportSaysWhy) {
    EXPECT_EQ(Device().PictureLoader(), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("uploaded on the drawing thread in bands"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("turned off"), std::string::npos) << reports[0];
    const Bytes file = Pattern(33, 17, 3);
    bool uploadedHere = false;
    std::shared_ptr<Texture> banded = DecodedElsewhere(file, &uploadedHere);
    ASSERT_NE(banded, nullptr);
    EXPECT_TRUE(uploadedHere);
    std::shared_ptr<Texture> here = MadeHere(file);
    ASSERT_NE(here, nullptr);
    const std::vector<uint32_t> want = Shown(here);
    EXPECT_EQ(Shown(banded), want);
}

}  // namespace

namespace {

TEST_F(GlWithoutLoaderTest, AReleasedPictureOfTheSameSizeRefilledHereShowsOnlyTheNewTexels) {
    const Bytes first = Pattern(64, 40, 1), second = Pattern(64, 40, 9);
    std::shared_ptr<Texture> fresh = MadeHere(second);
    ASSERT_NE(fresh, nullptr);
    const std::vector<uint32_t> want = Shown(fresh);
    const GlObjectCounts before = Device().LiveObjects();
    std::shared_ptr<Texture> old = MadeHere(first);
    ASSERT_NE(old, nullptr);
    EXPECT_NE(Shown(old), want);
    // Both released, the older one while bound: their storage waits to be refilled.
    engine->LayerAt(2).texture.reset();
    engine->LayerAt(3).texture.reset();
    fresh.reset();
    old.reset();
    ASSERT_EQ(engine->device->SetTexture(0, nullptr), S_OK);
    bool uploadedHere = false;
    std::shared_ptr<Texture> refilled = DecodedElsewhere(second, &uploadedHere);
    ASSERT_NE(refilled, nullptr);
    EXPECT_TRUE(uploadedHere);
    EXPECT_EQ(Shown(refilled), want);
    EXPECT_EQ(Device().LiveObjects(), before);
}

}  // namespace
