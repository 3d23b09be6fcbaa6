/*
 * Counts rows instead of copying pixels. Continue moves forward in bands, and Finish hands over a
 * 1 by 1 texture once, after which both refuse further calls.
 */
#include "platform/fake/FakeTextureUpload.h"

#include <algorithm>

#include "platform/fake/FakeGraphicsScript.h"
#include "platform/fake/FakeTexture.h"

FakeTextureUpload::FakeTextureUpload(FakeGraphicsScript& script, std::string name, uint32_t rows)
    : script_(script), name_(std::move(name)), rows_(rows) {}

HRESULT FakeTextureUpload::Continue(size_t maxBytes, bool* done) {
    if (finished_) return D3DERR_INVALIDCALL;
    // A row counts as four bytes, and at least one row moves per call. With 10 rows and 16 bytes a
    // call, the total goes 4, 8, 10.
    const uint32_t band = static_cast<uint32_t>(std::clamp<size_t>(maxBytes / 4, 1, std::max(rows_, 1u)));
    uploaded_ = std::min(rows_, uploaded_ + band);
    script_.calls.push_back("Continue " + name_ + " " + std::to_string(uploaded_));
    if (done) *done = uploaded_ >= rows_;
    return S_OK;
}

HRESULT FakeTextureUpload::Finish(std::unique_ptr<Texture>* texture) {
    if (finished_ || !texture) return D3DERR_INVALIDCALL;
    finished_ = true;
    script_.calls.push_back("Finish " + name_);
    *texture = std::make_unique<FakeTexture>(script_, name_, 1, 1, false);
    ++script_.fileTexturesCreated;
    return S_OK;
}
