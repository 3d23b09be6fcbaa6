#include <gtest/gtest.h>

#include <array>

#include "tests/glib/ChildProcess.h"
#include "tests/glib/SettingsFolder.h"

namespace {

constexpr uint32_t kRounds = 200;

// Starts a writer process per entry of `writers`, held at a gate until all are started,
// and returns their exit codes.
std::vector<int> RunTogether(const std::vector<std::function<int()>>& writers) {
    int gate[2];
    if (::pipe(gate) != 0) return {};
    std::vector<pid_t> pids;
    for (const auto& writer : writers) {
        pids.push_back(StartChild([&] {
            ::close(gate[1]);
            char byte;
            // Returns at end of file: when the parent closes its end, all start at once.
            while (::read(gate[0], &byte, 1) > 0) {}
            return writer();
        }));
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<int> results;
    for (const pid_t pid : pids) results.push_back(pid < 0 ? -1 : WaitForChild(pid));
    return results;
}

// A process writing `name` = round for every round through its own store. Before each
// write it checks that its previous write is still there: a write of the other process
// that was made from an older file would have put an older value (or none) back.
std::function<int()> RoundWriter(const std::string& home, const std::string& name) {
    return [home, name] {
        KeyFileRegistry registry(home);
        std::unique_ptr<RegistryHandle> key;
        if (registry.CreateKey(RegistryRoot::CurrentUser, KeyFileRegistry::kSubKey, &key) != ERROR_SUCCESS) return 1;
        for (uint32_t round = 0; round < kRounds; ++round) {
            uint32_t value = 0;
            const LSTATUS status = key->QueryValue(name, &value);
            if (round == 0 ? status != ERROR_FILE_NOT_FOUND : (status != ERROR_SUCCESS || value != round - 1)) return 2;
            if (key->SetValue(name, round) != ERROR_SUCCESS) return 3;
        }
        return 0;
    };
}

TEST(KeyFileProcessesTest, TwoProcessesWritingDifferentKeysLoseNothing) {
    SettingsFolder folder;
    folder.WriteFile("# put here before the writers start\n[settings]\n");
    EXPECT_EQ(RunTogether({RoundWriter(folder.Home(), "brightness"), RoundWriter(folder.Home(), "hue")}),
              (std::vector<int>{0, 0}));
    auto key = folder.Open();
    ASSERT_TRUE(key);
    for (const char* name : {"brightness", "hue"}) {
        uint32_t value = 0;
        EXPECT_EQ(key->QueryValue(name, &value), ERROR_SUCCESS) << name;
        EXPECT_EQ(value, kRounds - 1) << name;
    }
    EXPECT_EQ(folder.ReadFile().rfind("# put here before the writers start\n", 0), 0u) << folder.ReadFile();
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"settings.ini", "settings.ini.lock"}));
}

TEST(KeyFileProcessesTest, TwoProcessesWritingTheSameKeyLeaveOneOfTheirLastValues) {
    SettingsFolder folder;
    auto writer = [&](uint32_t base) {
        return [home = folder.Home(), base] {
            KeyFileRegistry registry(home);
            std::unique_ptr<RegistryHandle> key;
            if (registry.CreateKey(RegistryRoot::CurrentUser, KeyFileRegistry::kSubKey, &key) != ERROR_SUCCESS) return 1;
            for (uint32_t round = 0; round < kRounds; ++round)
                if (key->SetValue("brightness", base + round) != ERROR_SUCCESS) return 3;
            return 0;
        };
    };
    EXPECT_EQ(RunTogether({writer(1000), writer(2000)}), (std::vector<int>{0, 0}));
    auto key = folder.Open();
    ASSERT_TRUE(key);
    uint32_t value = 0;
    ASSERT_EQ(key->QueryValue("brightness", &value), ERROR_SUCCESS);
    EXPECT_TRUE(value == 1000 + kRounds - 1 || value == 2000 + kRounds - 1) << value;
    EXPECT_EQ(folder.ReadFile(), "[settings]\nbrightness=" + std::to_string(value) + "\n");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"settings.ini", "settings.ini.lock"}));
}

}  // namespace
