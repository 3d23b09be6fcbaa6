// The power source: UPower's OnBattery first, the kernel's power-supply folder when
// UPower does not answer.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "tests/power/PowerFixture.h"

namespace {

using namespace std::chrono_literals;
using Attributes = std::map<std::string, std::string>;

// Reads the power status with UPower played by the mock, absent, silent or out of reach, and with
// a power-supply folder written by the fixture's Supply. These attribute sets are the building
// blocks of the folders. Read turns the outcome into one number, and the report lines tell which
// source gave it. Folder and reports outlive a single reading, so the tests that loop over rows
// empty both before each one.
const Attributes kMainsOnline{{"type", "Mains"}, {"online", "1"}};
const Attributes kMainsOffline{{"type", "Mains"}, {"online", "0"}};
const Attributes kDischarging{{"type", "Battery"}, {"present", "1"}, {"status", "Discharging"}};

class PowerSourceTest : public PowerFixture {
protected:
    // The status read, or -1 when the reading failed (the output left untouched).
    int Read() {
        // 77 is a marker that shows whether a failed reading wrote to the output. A status is at
        // most 255 and never negative, so -1 cannot be mistaken for one.
        uint8_t status = 77;
        const BOOL ok = LinuxPowerReadings(options).GetSystemPowerStatus(&status);
        if (!ok) {
            EXPECT_EQ(status, 77);
            return -1;
        }
        return status;
    }
};

TEST_F(PowerSourceTest, UPowerDecidesOverThePowerSupplyFolder) {
    auto& upower = Serve({kUPower});
    struct Case {
        bool onBattery;
        Attributes folderSays;  // the opposite, to show UPower wins
        int expected;
    };
    // Each row's folder says the opposite of UPower, so a reading taken from the folder would
    // fail.
    for (const Case& c : {Case{false, kDischarging, AC_LINE_ONLINE}, Case{true, kMainsOnline, AC_LINE_OFFLINE}}) {
        // Both rows use the supply name X, and without this the second would still hold the
        // battery's "status" and "present" files.
        std::filesystem::remove_all(options.powerSupplyDir);
        Supply("X", c.folderSays);
        upower.SetProperty("OnBattery", g_variant_new_boolean(c.onBattery));
        // Otherwise the second row could pass on the line reported for the first.
        reports.clear();
        EXPECT_EQ(Read(), c.expected) << "OnBattery " << c.onBattery;
        EXPECT_TRUE(Reported("from UPower"));
    }
    // One property read for each of the two rows: the value is asked afresh every time.
    EXPECT_EQ(upower.Calls("OnBattery"), 2);
}

TEST_F(PowerSourceTest, WithoutUPowerThePowerSupplyFolderDecides) {
    // A local type named plain Supply would hide the fixture's method of that name, which the loop
    // below calls.
    struct Supply_ {
        std::string name;
        Attributes attributes;
    };
    struct Case {
        const char* what;
        std::vector<Supply_> supplies;
        int expected;
    };
    // An online mains or USB supply decides at once. Failing that, the system's batteries do:
    // discharging means offline, charging means online, and one without status makes the result
    // unknown even beside a discharging one. Batteries of devices and those with "present" 0 are
    // not counted, and with none left the machine is taken to be on mains, even if its mains
    // supply says offline.
    const std::vector<Case> cases{
        {"mains online with a battery", {{"AC", kMainsOnline}, {"BAT0", kDischarging}}, AC_LINE_ONLINE},
        {"mains offline with a battery", {{"AC", kMainsOffline}, {"BAT0", kDischarging}}, AC_LINE_OFFLINE},
        {"a battery only", {{"BAT0", kDischarging}}, AC_LINE_OFFLINE},
        {"a charging battery only", {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}}}}, AC_LINE_ONLINE},
        {"USB online with a battery",
         {{"ucsi", {{"type", "USB"}, {"online", "1"}}}, {"BAT0", kDischarging}},
         AC_LINE_ONLINE},
        {"USB offline, mains online", {{"ucsi", {{"type", "USB"}, {"online", "0"}}}, {"AC", kMainsOnline}},
         AC_LINE_ONLINE},
        // No battery of the system at all: a desktop, on mains.
        {"a mouse battery only",
         {{"hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}}}},
         AC_LINE_ONLINE},
        {"a removed battery only", {{"BAT0", {{"type", "Battery"}, {"present", "0"}}}}, AC_LINE_ONLINE},
        {"an empty folder", {}, AC_LINE_ONLINE},
        {"mains offline, no battery", {{"AC", kMainsOffline}}, AC_LINE_ONLINE},
        // A battery whose state cannot be read: undetermined, unless mains says otherwise.
        {"a battery without status", {{"BAT0", {{"type", "Battery"}, {"present", "1"}}}}, AC_LINE_UNKNOWN},
        {"a battery without status, mains online",
         {{"AC", kMainsOnline}, {"BAT0", {{"type", "Battery"}, {"present", "1"}}}},
         AC_LINE_ONLINE},
        {"a discharging battery and one without status",
         {{"BAT0", kDischarging}, {"BAT1", {{"type", "Battery"}}}},
         AC_LINE_UNKNOWN},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(options.powerSupplyDir);
        // Supply creates the folder only when a row has supplies. The empty row needs it to exist,
        // since an empty folder reads as online but a missing one is a failure.
        std::filesystem::create_directories(options.powerSupplyDir);
        for (const Supply_& s : c.supplies) Supply(s.name, s.attributes);
        reports.clear();
        EXPECT_EQ(Read(), c.expected) << c.what;
        EXPECT_TRUE(Reported("from " + options.powerSupplyDir)) << c.what;
    }
}

TEST_F(PowerSourceTest, FailsWhenNothingCanBeRead) {
    // The fixture sets this path without creating it, and the failures below depend on that.
    EXPECT_FALSE(std::filesystem::exists(options.powerSupplyDir));
    // Here the bus answers but has no UPower; the next reading has no bus either, and both must
    // fail alike.
    EXPECT_EQ(Read(), -1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    EXPECT_EQ(Read(), -1);
    EXPECT_TRUE(Reported("cannot be read"));
}

TEST_F(PowerSourceTest, WithoutASystemBusThePowerSupplyFolderDecides) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    Supply("AC", kMainsOffline);
    // The battery is needed for the offline result: mains offline with no battery would read as
    // online.
    Supply("BAT1", kDischarging);
    EXPECT_EQ(Read(), AC_LINE_OFFLINE);
}

TEST_F(PowerSourceTest, AHungUPowerIsGivenUpForTheFolder) {
    // With its name owned, UPower is not refused by the bus, so the reading has to time out before
    // it turns to the folder.
    Serve({Silent(kUPower)});
    Supply("AC", kMainsOnline);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(), AC_LINE_ONLINE);
    // Far below GDBus's own 25 s call timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(Reported("no answer within"));
}

TEST_F(PowerSourceTest, AHungBusIsGivenUpForTheFolder) {
    // A socket that takes connections and never says a word.
    const std::string path = temp.Path() + "/mute_bus_socket";
    // Nothing accepts on this socket. The kernel still lets clients connect while the backlog has
    // room, so the reading gets stuck in the bus handshake, before any method call whose timeout
    // could end it.
    const int mute = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(mute, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because strcpy also writes the closing zero byte.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(mute, 8), 0);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    Supply("AC", kMainsOnline);
    const auto start = std::chrono::steady_clock::now();
    // The time limit therefore has to cover connecting to the bus as well as the call itself.
    EXPECT_EQ(Read(), AC_LINE_ONLINE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(Reported("no answer within"));
    ::close(mute);
}

}  // namespace
