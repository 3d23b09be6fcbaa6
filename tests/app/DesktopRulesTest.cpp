// The rules between the show and the desktop's blank and lock: the margin before the
// blank, the show time, the lock at the end, and the desktop settings as read.
#include <gtest/gtest.h>

#include "app/DesktopRules.h"

namespace {

using namespace DesktopRules;

TEST(DesktopRulesTest, TheWatcherStartsAMarginBeforeTheDesktopBlanks) {
    struct Case {
        int32_t desktop;
        bool blanks;
        int32_t expected;
    };
    // The expected delays fit desktop - min(10, desktop / 2) in whole numbers: 300 - 10 = 290, 19
    // - 9 = 10 and 1 - 0 = 1. A short delay thus loses at most half of itself and does not drop to
    // 0 unless it was 0. When the desktop does not blank, the delay comes back unchanged.
    for (const Case& c : {Case{300, true, 290}, Case{20, true, 10}, Case{19, true, 10}, Case{12, true, 6},
                          Case{2, true, 1}, Case{1, true, 1}, Case{0, true, 0}, Case{300, false, 300},
                          Case{5, false, 5}})
        EXPECT_EQ(DelayBeforeBlank(c.desktop, c.blanks), c.expected) << c.desktop << (c.blanks ? " blanks" : "");
}

// A given 0 is not the same as no value: 0 stays 0 against a delay of 290, while nullopt takes the
// delay.
TEST(DesktopRulesTest, AShowLastsTheGivenTimeElseTheWatchersDelay) {
    EXPECT_EQ(ShowSeconds(std::nullopt, 290), 290);
    EXPECT_EQ(ShowSeconds(std::nullopt, 0), 0);
    EXPECT_EQ(ShowSeconds(0, 290), 0);
    EXPECT_EQ(ShowSeconds(45, 290), 45);
    EXPECT_EQ(ShowSeconds(45, 0), 45);
}

TEST(DesktopRulesTest, TheEndLocksWhereTheDesktopWouldHaveLockedByThen) {
    const DesktopLockSettings gnome{300, true, 60};
    const DesktopLockSettings kde{600, true, 0};
    struct Case {
        LockChoice choice;
        DesktopKind kind;
        DesktopLockSettings settings;
        int64_t idleAtStart, shown;
        bool expected;
    };
    // The lock is due once the idle time at the start plus the time shown reaches the blank plus
    // the lock delay. For gnome that is 300 + 60 = 360, so 290 + 69 = 359 does not lock and 290 +
    // 70 = 360 does. An idle delay of 0 gives no lock however long the show ran. In the negative
    // rows -1000 counts as 0, leaving 400, which is past 360; added as it stands it would give
    // -600 and no lock.
    const Case cases[] = {
        // GNOME: the blank at idle-delay, the lock lock-delay later.
        {LockChoice::AsDesktop, DesktopKind::Gnome, gnome, 290, 69, false},
        {LockChoice::AsDesktop, DesktopKind::Gnome, gnome, 290, 70, true},
        {LockChoice::AsDesktop, DesktopKind::Gnome, {300, false, 0}, 290, 1000, false},
        {LockChoice::AsDesktop, DesktopKind::Gnome, {0, true, 0}, 290, 1000, false},
        // KDE: the lock at its timeout.
        {LockChoice::AsDesktop, DesktopKind::Kde, kde, 590, 9, false},
        {LockChoice::AsDesktop, DesktopKind::Kde, kde, 590, 10, true},
        {LockChoice::AsDesktop, DesktopKind::Kde, {600, false, 0}, 590, 100, false},
        // Elsewhere the desktop has no lock of its own.
        {LockChoice::AsDesktop, DesktopKind::Other, gnome, 10000, 10000, false},
        {LockChoice::Always, DesktopKind::Other, gnome, 0, 0, true},
        {LockChoice::Never, DesktopKind::Gnome, gnome, 10000, 10000, false},
        // Negative times count as none.
        {LockChoice::AsDesktop, DesktopKind::Gnome, gnome, -1000, 400, true},
        {LockChoice::AsDesktop, DesktopKind::Gnome, gnome, 400, -1000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockAtEnd(c.choice, c.kind, c.settings, c.idleAtStart, c.shown), c.expected)
            << static_cast<int>(c.choice) << " " << static_cast<int>(c.kind) << " " << c.idleAtStart << "+" << c.shown;
}

TEST(DesktopRulesTest, KdesLockerSettingsAreReadWithTheirDefaultsForWhatIsMissingOrOutOfRange) {
    struct Case {
        const char* text;
        int32_t seconds;
        bool lock;
    };
    // Timeout is in minutes and comes out in seconds: 10 gives 600 and 10080 gives 604800. Values
    // such as 0, -3, 20000, abc or a number too long for an integer give the default of 300. Each
    // key falls back on its own, so Timeout=abc beside Autolock=0 gives 300 and false. A header
    // without its closing bracket opens no group, so the 7 under it does not become 420.
    const Case cases[] = {
        {"", 300, true},
        {"[Daemon]\nTimeout=10\nAutolock=false\n", 600, false},
        {"[Daemon]\n  Timeout = 2 \nAutolock = true\n", 120, true},
        // Another group's keys are not the locker's.
        {"[Greeter]\nTimeout=10\n[Daemon]\nLockGrace=5\n", 300, true},
        {"[Daemon][$i]\nTimeout[$i]=15\n", 900, true},
        {"# comment\n[Daemon]\nTimeout=0\nAutolock=maybe\n", 300, true},
        {"[Daemon]\nTimeout=-3\n", 300, true},
        {"[Daemon]\nTimeout=99999999999999999999\n", 300, true},
        {"[Daemon]\nTimeout=20000\n", 300, true},
        {"[Daemon]\nTimeout=10080\n", 604800, true},
        {"[Daemon]\nTimeout=abc\nAutolock=0\n", 300, false},
        {"[Daemon\nTimeout=7\n", 300, true},
        {"\xff\xfe[Daemon]\nTimeout=4\n[Daemon]\nTimeout=\n", 300, true},
    };
    for (const Case& c : cases) {
        const DesktopLockSettings settings = ParseKdeLockerSettings(c.text);
        EXPECT_EQ(settings.idleDelaySeconds, c.seconds) << c.text;
        EXPECT_EQ(settings.lockEnabled, c.lock) << c.text;
        // The delay after the timeout is 0 in each case, the one with LockGrace=5 included.
        EXPECT_EQ(settings.lockDelaySeconds, 0) << c.text;
    }
}

TEST(DesktopRulesTest, GnomesSettingsOutOfRangeCountAsTheirDefaults) {
    DesktopLockSettings s = GnomeLockSettings(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(s.idleDelaySeconds, 300);
    EXPECT_TRUE(s.lockEnabled);
    EXPECT_EQ(s.lockDelaySeconds, 0);
    // An idle delay of 0 is in range and is kept, unlike a missing one, which becomes 300.
    s = GnomeLockSettings(0, false, 30);
    EXPECT_EQ(s.idleDelaySeconds, 0);
    EXPECT_FALSE(s.lockEnabled);
    EXPECT_EQ(s.lockDelaySeconds, 30);
    // 2^32 cut to 32 bits would be 0, which is a valid delay, so the range has to be checked on
    // the 64-bit value before it is narrowed.
    s = GnomeLockSettings(int64_t{1} << 32, true, -5);
    EXPECT_EQ(s.idleDelaySeconds, 300);
    EXPECT_EQ(s.lockDelaySeconds, 0);
}

}  // namespace
