// A temporary configuration folder with a KeyFileRegistry on it, and the files of its
// settings folder as the tests look at them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/glib/KeyFileRegistry.h"
#include "tests/support/TempDir.h"

class SettingsFolder {
public:
    SettingsFolder() : registry_(home_.Path()) {}

    KeyFileRegistry& Registry() { return registry_; }
    const std::string& Home() const { return home_.Path(); }
    const std::string& Folder() const { return registry_.Folder(); }
    std::string Path(const std::string& name = "settings.ini") const { return Folder() + "/" + name; }

    // Opens the settings key; `*status` gets CreateKey's result.
    std::unique_ptr<RegistryHandle> Open(LSTATUS* status = nullptr) {
        std::unique_ptr<RegistryHandle> key;
        const LSTATUS result = registry_.CreateKey(RegistryRoot::CurrentUser, KeyFileRegistry::kSubKey, &key);
        if (status) *status = result;
        return key;
    }

    // Writes `bytes` as the settings file (the folder made as needed).
    void WriteFile(const std::string& bytes, const std::string& name = "settings.ini") const {
        home_.Write("lumo-brivane/" + name, bytes);
    }

    // The bytes of a file in the settings folder ("" when it cannot be read).
    std::string ReadFile(const std::string& name = "settings.ini") const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name = "settings.ini") const {
        struct stat st;
        return ::lstat(Path(name).c_str(), &st) == 0;
    }

    // The names in the settings folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TempDir home_;
    KeyFileRegistry registry_;
};
