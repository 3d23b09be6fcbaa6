// Every test of this program runs against its own virtual X server at 1024 × 768, with
// SDL on its X11 driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/XvfbServer.h"

namespace {

class UiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->Display().empty()) << "Xvfb could not be started";
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<XvfbServer> server_;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace
