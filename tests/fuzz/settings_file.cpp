// Settings files of any bytes: opened as the settings key (kept aside when they do not
// parse), every setting read, one written and all read again.
#include <filesystem>
#include <glib.h>
#include <memory>
#include <string>

#include "platform/glib/KeyFileRegistry.h"
#include "platform/glib/SettingsFile.h"
#include "settings/CameraSettings.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

const char* const kNames[] = {CameraSettings::kBrightness,    CameraSettings::kContrast,
                              CameraSettings::kHue,           CameraSettings::kSaturation,
                              CameraSettings::kSharpness,     CameraSettings::kWhiteBalance,
                              CameraSettings::kBacklightCompensation, CameraSettings::kBackgroundMusic};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

struct Reading {
    LSTATUS status = 0;
    uint32_t value = 0;
    bool operator==(const Reading&) const = default;
};

Reading Query(RegistryHandle& key, const char* name) {
    Reading reading{0, 0xDEADBEEF};
    reading.status = key.QueryValue(name, &reading.value);
    FUZZ_CHECK(reading.status == ERROR_SUCCESS || reading.status == ERROR_FILE_NOT_FOUND ||
               reading.status == ERROR_INVALID_DATA);
    // The value is written on success only.
    if (reading.status != ERROR_SUCCESS) FUZZ_CHECK(reading.value == 0xDEADBEEF);
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& home = FuzzFolder();
    KeyFileRegistry registry(home);
    // A fresh settings folder holding the input as its file.
    std::error_code ignored;
    std::filesystem::remove_all(registry.Folder(), ignored);
    FUZZ_CHECK(std::filesystem::create_directories(registry.Folder()));
    const SettingsFile file(registry.Folder());
    WriteWholeFile(file.Path(), data, size);

    std::unique_ptr<RegistryHandle> key;
    FUZZ_CHECK(registry.CreateKey(RegistryRoot::CurrentUser, KeyFileRegistry::kSubKey, &key) == ERROR_SUCCESS);
    FUZZ_CHECK(key != nullptr);
    // What is left at the path parses; a file that did not is kept aside.
    GKeyFile* keyFile = g_key_file_new();
    const SettingsFile::Contents contents = file.Load(keyFile);
    g_key_file_free(keyFile);
    FUZZ_CHECK(contents == SettingsFile::Contents::Loaded || contents == SettingsFile::Contents::Absent);

    Reading before[kNameCount];
    for (size_t i = 0; i < kNameCount; ++i) before[i] = Query(*key, kNames[i]);
    // A write changes its own value and no other.
    constexpr uint32_t kWritten = 41;
    const size_t written = size % kNameCount;
    FUZZ_CHECK(key->SetValue(kNames[written], kWritten) == ERROR_SUCCESS);
    for (size_t i = 0; i < kNameCount; ++i) {
        const Reading after = Query(*key, kNames[i]);
        if (i == written) FUZZ_CHECK((after == Reading{ERROR_SUCCESS, kWritten}));
        else FUZZ_CHECK(after == before[i]);
    }
    return 0;
}
