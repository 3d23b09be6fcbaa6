/*
 * Checks the settings store against a fake registry that keeps values in memory and logs the calls
 * made on it. Constructing a store opens the key; ReadValue then returns the stored number or, if
 * there is none, the caller's default, which it also writes back. Further tests make opening or
 * writing fail, close the store early or give it no registry at all, and expect the default each
 * time. The last one covers StoreSettingsReader, which has to be opened before it reads.
 */
#include <gtest/gtest.h>

#include "platform/fake/FakeRegistry.h"
#include "settings/CameraSettings.h"
#include "settings/SettingsStore.h"
#include "settings/StoreSettingsReader.h"

namespace {

const std::string kKey = SettingsStore::kSubKey;

struct Default {
    const char* name;
    uint32_t value;
};
// Handed to ReadValue by the tests themselves: the store takes the default from its caller with
// each read.
constexpr Default kDefaults[] = {{"brightness", 32}, {"contrast", 32},      {"hue", 32},
                                 {"saturation", 32}, {"sharpness", 32},     {"white balance", 0},
                                 {"backlight compensation", 0},             {"background music", 1}};

class SettingsStoreTest : public ::testing::Test {
protected:
    void Put(const std::string& name, uint32_t value) { registry.state.keys[kKey][name] = {value, {}}; }
    // Fills the text and leaves the number empty, which makes a value of the wrong type.
    void PutText(const std::string& name, const std::string& text) { registry.state.keys[kKey][name] = {{}, text}; }
    std::optional<uint32_t> Stored(const std::string& name) { return registry.state.Number(kKey, name); }
    std::vector<std::string>& Log() { return registry.state.log.entries; }

    FakeRegistry registry;
};

TEST_F(SettingsStoreTest, OpeningCreatesTheKeyOfTheCurrentUser) {
    SettingsStore store(&registry);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(Log(), (std::vector<std::string>{"CreateKey Software\\Ostrel Corporation\\LUMO Brivane Screen Saver"}));
}

TEST_F(SettingsStoreTest, AFirstStartReadsAndLeavesTheEightDefaults) {
    SettingsStore store(&registry);
    for (const Default& d : kDefaults) EXPECT_EQ(store.ReadValue(d.name, d.value), d.value) << d.name;
    // A second pass over the registry itself shows that the reads also stored the defaults and did
    // not just return them.
    for (const Default& d : kDefaults) EXPECT_EQ(Stored(d.name), d.value) << d.name;
}

TEST_F(SettingsStoreTest, OnlyTheMissingValueIsWritten) {
    // 5 is none of the defaults, so reading 5 proves that the value came from the registry.
    for (const Default& d : kDefaults)
        if (std::string(d.name) != "hue") Put(d.name, 5);
    SettingsStore store(&registry);
    for (const Default& d : kDefaults) {
        const uint32_t expected = std::string(d.name) == "hue" ? 32 : 5;
        EXPECT_EQ(store.ReadValue(d.name, d.value), expected) << d.name;
    }
    int sets = 0;
    // The comparison adds 1 for an entry that starts with "Set " and 0 for others.
    for (const auto& e : Log()) sets += e.rfind("Set ", 0) == 0;
    EXPECT_EQ(sets, 1);
    EXPECT_TRUE(std::count(Log().begin(), Log().end(), "Set hue 32"));
}

TEST_F(SettingsStoreTest, ValuesOutsideTheRangesAreReturnedAsStored) {
    Put("background music", 5);
    Put("brightness", 200);
    // The largest 32-bit number must come back whole, neither cut to a range nor taken for an
    // error or a missing value.
    Put("white balance", 0xFFFFFFFFu);
    SettingsStore store(&registry);
    EXPECT_EQ(store.ReadValue("background music", 1), 5u);
    EXPECT_EQ(store.ReadValue("brightness", 32), 200u);
    EXPECT_EQ(store.ReadValue("white balance", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Stored("background music"), 5u);
}

TEST_F(SettingsStoreTest, AValueThatIsNoNumberIsReplacedByItsDefault) {
    PutText("brightness", "a long string value");
    SettingsStore store(&registry);
    EXPECT_EQ(store.ReadValue("brightness", 32), 32u);
    // The text is gone: the default has been written over it as a number.
    EXPECT_EQ(Stored("brightness"), 32u);
}

TEST_F(SettingsStoreTest, AKeyThatCannotBeOpenedGivesDefaultsAndWritesNothing) {
    registry.state.createFails = true;
    SettingsStore store(&registry);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.ReadValue("hue", 32), 32u);
    // Writing without an open key must report an error, although reading quietly falls back to the
    // default.
    EXPECT_NE(store.WriteValue("hue", 7), ERROR_SUCCESS);
    EXPECT_TRUE(registry.state.keys.empty());
}

TEST_F(SettingsStoreTest, AFailedWriteBackStillGivesTheDefault) {
    // Only writing fails here, so the key opens and the read finds no value. Its failed write-back
    // stays hidden from the caller, while a direct WriteValue passes the error on.
    registry.state.writeFails = true;
    SettingsStore store(&registry);
    EXPECT_EQ(store.ReadValue("contrast", 32), 32u);
    EXPECT_EQ(store.WriteValue("contrast", 40), ERROR_WRITE_FAULT);
}

TEST_F(SettingsStoreTest, ClosingTwiceIsHarmlessAndAClosedStoreGivesDefaults) {
    Put("hue", 9);
    SettingsStore store(&registry);
    store.CloseKey();
    store.CloseKey();
    // The second CloseKey must not reach the registry, so just one "Close" is logged.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Close"), 1);
    EXPECT_EQ(store.ReadValue("hue", 32), 32u);
    EXPECT_EQ(Stored("hue"), 9u) << "a closed store writes nothing";
}

TEST_F(SettingsStoreTest, NoRegistryAtAllGivesDefaults) {
    SettingsStore store(nullptr);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.ReadValue("sharpness", 32), 32u);
}

TEST_F(SettingsStoreTest, TheSaversReaderOpensAStoreOfItsOwnUntilClosed) {
    // 0 differs from the default of 1 passed below, so the two reads show whether the reader has
    // looked in the registry.
    Put("background music", 0);
    StoreSettingsReader reader(&registry);
    EXPECT_EQ(reader.ReadValue("background music", 1), 1u) << "not open: the default, nothing read";
    reader.Open();
    EXPECT_EQ(reader.ReadValue("background music", 1), 0u);
    reader.Close();
    reader.Close();
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Close"), 1);
}

}  // namespace
