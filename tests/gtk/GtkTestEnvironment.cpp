// Every test of this program runs on its own virtual X server, with GTK started once on
// it in a private environment: temporary XDG folders, settings in memory, no session or
// accessibility bus, GTK's own theme and input method. The locale is C.UTF-8 (English)
// unless LUMO_GTK_TEST_LOCALE names another: the language tests start this program
// again that way. With LUMO_GTK_TEST_NO_DISPLAY set there is no display at all, and
// what starting GTK says is written to the file named by LUMO_GTK_TEST_RESULTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/gtk/GtkSettingsDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

namespace {

class GtkTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        const bool noDisplay = std::getenv("LUMO_GTK_TEST_NO_DISPLAY") != nullptr;
        if (noDisplay) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
        } else {
            server_ = std::make_unique<XvfbServer>("1024x768x24");
            ASSERT_FALSE(server_->Display().empty()) << "Xvfb could not be started";
        }
        ::setenv("XDG_CONFIG_HOME", (home_.Path() + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_.Path() + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_.Path() + "/cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("GTK_THEME", "Adwaita", 1);
        ::setenv("GDK_SCALE", "1", 1);
        ::setenv("GDK_DPI_SCALE", "1", 1);
        ::setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        ::unsetenv("GTK_MODULES");
        ::unsetenv("GTK3_MODULES");

        const char* locale = std::getenv("LUMO_GTK_TEST_LOCALE");
        const std::string chosen = locale && *locale ? locale : "C.UTF-8";
        ::setenv("LC_ALL", chosen.c_str(), 1);
        const std::string language = chosen.substr(0, chosen.find_first_of("_.@"));
        if (language == "C" || language == "POSIX") ::unsetenv("LANGUAGE");
        else ::setenv("LANGUAGE", language.c_str(), 1);

        std::string error;
        const bool started = GtkSettingsDialog::Initialize(&error);
        if (noDisplay) {
            const char* results = std::getenv("LUMO_GTK_TEST_RESULTS");
            std::ofstream(results ? results : "/dev/null") << (started ? "started" : "error: " + error);
            return;
        }
        ASSERT_TRUE(started) << error;
    }
    void TearDown() override { server_.reset(); }

private:
    TempDir home_;
    TempDir runtime_;
    std::unique_ptr<XvfbServer> server_;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GtkTestEnvironment);

}  // namespace
