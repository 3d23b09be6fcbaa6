// Settings mode of the whole program: the dialog comes from the settings-dialog module,
// which only settings mode loads, beside the program in the build folder or in the
// library folder of an installed prefix (never anywhere else); without a usable module
// the program says why in one line and ends with status 1. Saver mode loads neither the
// module nor GTK.
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>

#include "tests/saver/IsolatedSaver.h"
#include "tests/support/MappedWindows.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kModule = "lumo-brivane-settings-dialog.so";
constexpr const char* kCaption = "LUMO Brivane Screen Saver Setting";

class SaverSettingsModeTest : public IsolatedSaverTest {
protected:
    void SetUp() override {
        IsolatedSaverTest::SetUp();
        // The English caption, whatever the locale of the machine running the tests.
        extraVariables.push_back({"LC_ALL", "C.UTF-8"});
    }

    // The names of the mapped top-level windows ("" for one without a name).
    std::vector<std::string> MappedWindowNames() {
        std::vector<std::string> names;
        for (const MappedWindow& w : MappedTopLevelWindows(display)) names.push_back(w.name);
        return names;
    }
    size_t MappedWindows() { return MappedWindowNames().size(); }
    // Whether a mapped top-level window carries the dialog's caption.
    bool DialogShown() {
        const auto names = MappedWindowNames();
        return std::find(names.begin(), names.end(), kCaption) != names.end();
    }
    bool WaitForDialog(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (DialogShown()) return true;
            // Ended: left for WaitForExit to collect.
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // The files the running program has mapped.
    std::string Maps() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A copy of the built program as an installed prefix holds it: <prefix>/bin/lumo-brivane.
    std::string CopyProgram() {
        fs::create_directories(prefix.Path() + "/bin");
        const std::string copy = prefix.Path() + "/bin/lumo-brivane";
        fs::copy_file(LUMO_BINARY_DIR "/lumo-brivane", copy);
        return copy;
    }
    // Where the installed program looks for the module.
    std::string InstalledModulePath() const {
        return fs::weakly_canonical(fs::path(prefix.Path()) / "bin" / LUMO_SETTINGS_MODULE_DIR / kModule).string();
    }

    TempDir prefix;
};

TEST_F(SaverSettingsModeTest, TheBuiltProgramShowsTheDialogFromTheModuleBesideIt) {
    Start({"c"});
    ASSERT_TRUE(WaitForDialog(60s)) << StandardError();
    const std::string module = fs::canonical(LUMO_BINARY_DIR "/" + std::string(kModule)).string();
    EXPECT_NE(Maps().find(module), std::string::npos) << Maps();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(60s), 0) << StandardError();
}

TEST_F(SaverSettingsModeTest, AnInstalledProgramShowsTheDialogFromItsLibraryFolder) {
    program = CopyProgram();
    fs::create_directories(fs::path(InstalledModulePath()).parent_path());
    fs::copy_file(LUMO_BINARY_DIR "/" + std::string(kModule), InstalledModulePath());
    Start({"c"});
    ASSERT_TRUE(WaitForDialog(60s)) << StandardError();
    const std::string maps = Maps();
    EXPECT_NE(maps.find(InstalledModulePath()), std::string::npos) << maps;
    // Not the build's module: only the program's own prefix counts.
    EXPECT_EQ(maps.find(fs::canonical(LUMO_BINARY_DIR).string() + "/" + kModule), std::string::npos) << maps;
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(60s), 0) << StandardError();
}

struct UnusableModule {
    const char* name;
    // Puts what stands at the module's place (nothing at all for none).
    void (*place)(const std::string& path);
    const char* reason;  // in the message after the path
};

class SaverUnusableModuleTest : public SaverSettingsModeTest,
                                public ::testing::WithParamInterface<UnusableModule> {};

TEST_P(SaverUnusableModuleTest, SettingsModeSaysWhyInOneLineAndEndsWithStatusOne) {
    program = CopyProgram();
    fs::create_directories(fs::path(InstalledModulePath()).parent_path());
    GetParam().place(InstalledModulePath());
    Start({"c"});
    EXPECT_FALSE(WaitForDialog(60s)) << "a dialog was shown";
    EXPECT_EQ(WaitForExit(60s), 1) << StandardError();
    const std::string errors = StandardError();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    const std::string start = "lumo-brivane: cannot show the settings: " + InstalledModulePath();
    EXPECT_EQ(errors.rfind(start, 0), 0u) << errors;
    EXPECT_NE(errors.find(GetParam().reason, start.size()), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, SaverUnusableModuleTest,
    ::testing::Values(UnusableModule{"Missing", [](const std::string&) {}, " is missing"},
                      UnusableModule{"AFolder", [](const std::string& path) { fs::create_directory(path); },
                                     " is not a file"},
                      UnusableModule{"NotAModule",
                                     [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); },
                                     "ELF"},
                      UnusableModule{"WithoutTheEntryPoint",
                                     [](const std::string& path) { fs::copy_file(LUMO_TEST_NO_ENTRY_MODULE, path); },
                                     " has no entry point lumo_brivane_create_settings_dialog"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverSettingsModeTest, SaverModeLoadsNeitherTheModuleNorTheToolkit) {
    Start({"s", "--window", "320x240", "--data-dir", LUMO_SOURCE_DIR "/data", "--camera", "virtual"});
    // Up once its window is mapped and OpenGL is loaded.
    const auto end = std::chrono::steady_clock::now() + 60s;
    std::string maps;
    while (std::chrono::steady_clock::now() < end) {
        maps = Maps();
        if (MappedWindows() > 0 && maps.find("libGL") != std::string::npos) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(maps.find("libGL"), std::string::npos) << StandardError();
    EXPECT_EQ(maps.find(kModule), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libgtk-3"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libgdk-3"), std::string::npos) << maps;
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(60s), 0) << StandardError();
}

}  // namespace
