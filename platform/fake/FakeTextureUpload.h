// The fake device's decoded pictures and staged uploads: names and row counts only.
#pragma once

#include <string>

#include "platform/GraphicsDevice.h"

struct FakeGraphicsScript;

// Stands for a picture one texel wide, so the row count alone gives its size.
class FakeDecodedPicture final : public DecodedPicture {
public:
    FakeDecodedPicture(std::string name, uint32_t rows) : name_(std::move(name)), rows_(rows) {}
    uint32_t Width() const override { return 1; }
    uint32_t Height() const override { return rows_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    uint32_t rows_;
};

class FakeTextureUpload final : public TextureUpload {
public:
    FakeTextureUpload(FakeGraphicsScript& script, std::string name, uint32_t rows);
    HRESULT Continue(size_t maxBytes, bool* done) override;
    HRESULT Finish(std::unique_ptr<Texture>* texture) override;

private:
    FakeGraphicsScript& script_;
    std::string name_;
    uint32_t rows_;
    // Continue caps this at rows_.
    uint32_t uploaded_ = 0;
    // Set by the first successful Finish and not cleared afterwards. A Finish with a null texture
    // pointer is refused before this is set, so it can be tried again.
    bool finished_ = false;
};
