// The compositor's idle notifier as an idle source, in this process, against real
// compositors: sway 1.7 (org_kde_kwin_idle only) and KWin (ext_idle_notifier_v1 besides).
// One idle report per idle period, the next after activity (a key from wtype's virtual
// keyboard) and the interval again; the caller's descriptors wake a wait; a compositor
// that ends is a lost source. Every wait is bounded by a timer descriptor of the test's.
#include <gtest/gtest.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/wayland/WaylandIdleSource.h"
#include "tests/support/KwinServer.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SwayServer.h"
#include "tests/support/TempDir.h"

namespace {

// A descriptor that becomes readable `ms` milliseconds from now.
class Timer {
public:
    explicit Timer(int ms) : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
        itimerspec due{};
        due.it_value.tv_sec = ms / 1000;
        due.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
        ::timerfd_settime(fd_, 0, &due, nullptr);
    }
    ~Timer() { ::close(fd_); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// $WAYLAND_DISPLAY set for the test's own connections, put back afterwards.
class WaylandDisplayVariable {
public:
    explicit WaylandDisplayVariable(const std::string& value) {
        if (const char* old = std::getenv("WAYLAND_DISPLAY")) old_ = old;
        if (value.empty())
            ::unsetenv("WAYLAND_DISPLAY");
        else
            ::setenv("WAYLAND_DISPLAY", value.c_str(), 1);
    }
    ~WaylandDisplayVariable() {
        if (old_)
            ::setenv("WAYLAND_DISPLAY", old_->c_str(), 1);
        else
            ::unsetenv("WAYLAND_DISPLAY");
    }

private:
    std::optional<std::string> old_;
};

class SwayIdleSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = SwayServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        sway = std::make_unique<SwayServer>();
        ASSERT_FALSE(sway->Socket().empty()) << "sway did not start; its log: " << sway->Log();
        display = std::make_unique<WaylandDisplayVariable>(sway->Socket());
    }
    // One key through a virtual keyboard of wtype's: activity on sway's seat.
    void TypeKey() {
        ASSERT_EQ(::access("/usr/bin/wtype", X_OK), 0) << "needs wtype (Debian package wtype)";
        const std::string command = "WAYLAND_DISPLAY='" + sway->Socket() + "' XDG_RUNTIME_DIR='" + runtime.Path() +
                                    "' /usr/bin/wtype -s 300 -k Shift_L";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TempDir runtime;
    std::unique_ptr<SwayServer> sway;
    std::unique_ptr<WaylandDisplayVariable> display;
};

TEST_F(SwayIdleSourceTest, OneIdleReportPerIdlePeriodAndTheNextAfterActivity) {
    WaylandIdleSource source;
    ASSERT_TRUE(source.Available()) << source.Error();
    EXPECT_EQ(source.Name(), "the compositor's idle notifier (org_kde_kwin_idle)");
    ASSERT_TRUE(source.Watch(1000)) << source.Error();
    {
        Timer limit(15000);
        ASSERT_EQ(source.Wait({limit.Fd()}), IdleSource::Wake::Idle) << source.Error();
    }
    {
        // Still the same idle period: only the caller's descriptor ends the wait.
        Timer limit(3000);
        EXPECT_EQ(source.Wait({-1, limit.Fd()}), IdleSource::Wake::Other) << source.Error();
    }
    ASSERT_NO_FATAL_FAILURE(TypeKey());
    Timer limit(15000);
    EXPECT_EQ(source.Wait({limit.Fd()}), IdleSource::Wake::Idle) << source.Error();
}

TEST_F(SwayIdleSourceTest, ACompositorThatEndsIsLost) {
    WaylandIdleSource source;
    ASSERT_TRUE(source.Watch(600000)) << source.Error();
    sway.reset();
    Timer limit(15000);
    EXPECT_EQ(source.Wait({limit.Fd()}), IdleSource::Wake::Lost);
    EXPECT_EQ(source.Error().rfind("the connection to the compositor broke", 0), 0u) << source.Error();
}

TEST(WaylandIdleSourceTest, WithoutACompositorItIsNotAvailable) {
    TempDir folder;
    {
        WaylandDisplayVariable display("");
        WaylandIdleSource source;
        EXPECT_FALSE(source.Available());
        EXPECT_EQ(source.Error(), "no Wayland display ($WAYLAND_DISPLAY is not set)");
        EXPECT_FALSE(source.Watch(1000));
    }
    WaylandDisplayVariable display(folder.Path() + "/wayland-none");
    WaylandIdleSource source;
    EXPECT_FALSE(source.Available());
    EXPECT_EQ(source.Error().rfind("the Wayland display " + folder.Path() + "/wayland-none cannot be reached", 0), 0u)
        << source.Error();
}

TEST(KwinIdleSourceTest, KwinsExtIdleNotifierIsTakenBeforeItsOwnProtocol) {
    if (const std::string missing = KwinServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "no private session bus";
    KwinServer kwin(bus.Address());
    ASSERT_FALSE(kwin.Socket().empty()) << "KWin did not start; its log: " << kwin.Log();
    WaylandDisplayVariable display(kwin.Socket());
    WaylandIdleSource source;
    ASSERT_TRUE(source.Available()) << source.Error();
    EXPECT_EQ(source.Name(), "the compositor's idle notifier (ext-idle-notify-v1)");
    ASSERT_TRUE(source.Watch(1000)) << source.Error();
    {
        Timer limit(15000);
        ASSERT_EQ(source.Wait({limit.Fd()}), IdleSource::Wake::Idle) << source.Error();
    }
    Timer limit(3000);
    EXPECT_EQ(source.Wait({limit.Fd()}), IdleSource::Wake::Other) << source.Error();
}

}  // namespace
