// org.freedesktop.ScreenSaver as the idle watcher serves it, on a private bus standing in
// for the session bus: inhibits held and ended by their own callers only, ended when a
// caller leaves, bounded in number and size, every other method refused, and the name
// given up to a program that takes it over.
#include "platform/dbus/ScreenSaverService.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PrivateBus.h"

namespace {

using namespace std::chrono_literals;

// Drives the ScreenSaver service through real client connections and compares the answers they get
// with what the service object says of itself: its status, its count of inhibits, its wake
// descriptor and its report lines. A test starts the service, waits for the status it needs and
// only then makes calls, because the name is won or lost asynchronously. Effects of a call are
// checked right after its reply, while effects of a caller leaving or a name changing hands are
// polled for. Report lines come in through a callback and are shared under a mutex.
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

// The outcome of a call: the reply, or the D-Bus error's name.
struct Outcome {
    // Owned here and released by the destructor. Copying is deleted because two copies would
    // release the same reply twice; callers pass an Outcome by reference for Call to fill.
    GVariant* reply = nullptr;
    // Stays empty when the call succeeds, which is how UnInhibit's result is read.
    std::string error;
    ~Outcome() {
        if (reply) g_variant_unref(reply);
    }
    Outcome() = default;
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
};

class ScreenSaverServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    }
    void TearDown() override {
        // The service goes first: its callback uses `mutex` and `reports`, which are declared
        // after it and would otherwise be destroyed before it.
        service.reset();
        // Clients a test has closed itself are null by now, and Close skips them.
        for (GDBusConnection* c : clients) Close(c);
    }

    void StartService() {
        service = std::make_unique<ScreenSaverService>([this](const std::string& line) {
            // The callback may run on another thread while the test reads the lines.
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(line);
        });
    }
    bool WaitForStatus(ScreenSaverService::Status status) const {
        return WaitUntil([&] { return service->GetStatus() == status; });
    }
    static bool WaitUntil(const std::function<bool()>& condition) {
        // Gives up after about 5 s. The condition runs many times and once more for the result, so
        // it must have no side effects.
        for (int i = 0; i < 250 && !condition(); ++i) std::this_thread::sleep_for(20ms);
        return condition();
    }

    GDBusConnection* Client() {
        GError* error = nullptr;
        // A connection of its own rather than GLib's shared session one, so each client has a
        // separate unique name and counts as a separate caller.
        GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            bus.Address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        EXPECT_NE(c, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        if (c) clients.push_back(c);
        return c;
    }
    // Takes the pointer by reference to null the caller's variable, and nulls the matching entry
    // in `clients` too, so that TearDown does not close or release the connection a second time.
    // Entries are nulled, not erased, because TearDown calls this while it loops over the same
    // vector.
    void Close(GDBusConnection*& c) {
        if (!c) return;
        g_dbus_connection_close_sync(c, nullptr, nullptr);
        g_object_unref(c);
        for (GDBusConnection*& held : clients)
            if (held == c) held = nullptr;
        c = nullptr;
    }

    static void Call(GDBusConnection* c, const char* method, GVariant* parameters, Outcome& outcome,
                     const char* path = kPath) {
        GError* error = nullptr;
        // Consumes `parameters` when it is a floating variant, so each call needs a newly made
        // one. No reply type is demanded, and auto-start is off so that the bus does not launch
        // some installed screen saver when nobody owns the name.
        outcome.reply = g_dbus_connection_call_sync(c, ScreenSaverService::kName, path, ScreenSaverService::kName,
                                                    method, parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000,
                                                    nullptr, &error);
        if (error) {
            // Null when the error did not come from the bus or the other side, as with a timeout;
            // the message then stands in, so `error` is still filled.
            gchar* name = g_dbus_error_get_remote_error(error);
            outcome.error = name ? name : error->message;
            g_free(name);
            g_error_free(error);
        }
    }
    // Inhibit's cookie, or nullopt with the error in `error`.
    static std::optional<uint32_t> Inhibit(GDBusConnection* c, const std::string& application,
                                           const std::string& reason, std::string* error = nullptr,
                                           const char* path = kPath) {
        Outcome outcome;
        Call(c, "Inhibit", g_variant_new("(ss)", application.c_str(), reason.c_str()), outcome, path);
        // Written on success as well, which clears the error left by an earlier call.
        if (error) *error = outcome.error;
        if (!outcome.reply) return std::nullopt;
        guint32 cookie = 0;
        g_variant_get(outcome.reply, "(u)", &cookie);
        return cookie;
    }
    // Returns the error's name, or an empty string on success. An unknown cookie also gives an
    // empty string, so whether an inhibit really ended shows only in the service's count.
    static std::string UnInhibit(GDBusConnection* c, uint32_t cookie) {
        Outcome outcome;
        Call(c, "UnInhibit", g_variant_new("(u)", cookie), outcome);
        return outcome.error;
    }
    // RequestName's answer for `flags` (1 primary owner, 3 exists, 4 already owner).
    static uint32_t RequestName(GDBusConnection* c, uint32_t flags) {
        GVariant* reply = g_dbus_connection_call_sync(
            c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", ScreenSaverService::kName, flags), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr);
        // Stays 0 when the call itself fails, a value the bus does not use as an answer.
        guint32 result = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
        }
        return result;
    }
    bool WakeReadable() const {
        // A zero timeout only looks and returns at once. Looking does not clear the wake; TakeWake
        // does.
        pollfd fd{service->WakeFd(), POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1;
    }
    std::vector<std::string> Reports() {
        // Returns a copy made under the lock, so a test can search it while more lines come in.
        std::lock_guard<std::mutex> lock(mutex);
        return reports;
    }

    // Declared first and so destroyed last, after everything that is connected to it.
    PrivateBus bus;
    std::unique_ptr<ScreenSaverService> service;
    std::vector<GDBusConnection*> clients;
    // Guards `reports`.
    std::mutex mutex;
    std::vector<std::string> reports;
};

// Follows the count through 0, 1, 2, 1, 0. Only the first and last steps change whether idle is
// inhibited, so only those two may wake.
TEST_F(ScreenSaverServiceTest, AnInhibitHoldsUntilItsCallerEndsItAndEachChangeWakes) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    GDBusConnection* player = Client();
    EXPECT_FALSE(service->Inhibited());
    EXPECT_FALSE(WakeReadable());

    const auto film = Inhibit(player, "player", "playing a film");
    ASSERT_TRUE(film);
    // Checked without waiting: the service has to record the inhibit and raise the wake before the
    // caller sees its reply.
    EXPECT_TRUE(service->Inhibited());
    EXPECT_TRUE(WakeReadable());
    service->TakeWake();
    EXPECT_FALSE(WakeReadable());
    // The older path serves the same inhibits.
    const auto slides = Inhibit(player, "slides", "presenting", nullptr, "/ScreenSaver");
    ASSERT_TRUE(slides);
    // Both paths draw on one set of cookies, so UnInhibit on the main path can end an inhibit made
    // on the older one.
    EXPECT_NE(*slides, *film);
    EXPECT_EQ(service->Inhibits(), 2u);
    // Still inhibited: no wake.
    EXPECT_FALSE(WakeReadable());

    EXPECT_EQ(UnInhibit(player, *film), "");
    EXPECT_TRUE(service->Inhibited());
    EXPECT_EQ(UnInhibit(player, *slides), "");
    EXPECT_FALSE(service->Inhibited());
    // The earlier wake was taken and the descriptor seen quiet since, so this one comes from the
    // last inhibit ending.
    EXPECT_TRUE(WakeReadable());

    const std::vector<std::string> lines = Reports();
    // Compares whole lines, so any change in the wording of a report fails here.
    auto said = [&lines](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(said("player inhibits idle: playing a film"));
    EXPECT_TRUE(said("player no longer inhibits idle"));
    EXPECT_TRUE(said("slides no longer inhibits idle"));
}

TEST_F(ScreenSaverServiceTest, ACallerCannotEndAnotherCallersInhibitAndUnknownCookiesAreIgnored) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    GDBusConnection* player = Client();
    GDBusConnection* intruder = Client();
    // Each caller holds one inhibit, so a wrongly honoured cookie would show as a count below 2.
    const auto film = Inhibit(player, "player", "film");
    const auto own = Inhibit(intruder, "intruder", "its own");
    ASSERT_TRUE(film && own);
    // The player's cookie and others that are nobody's, tried by the other caller.
    for (uint32_t cookie : {*film, *film + 1000, 0u, 0xffffffffu}) EXPECT_EQ(UnInhibit(intruder, cookie), "");
    EXPECT_EQ(service->Inhibits(), 2u);
    // Ending its own inhibit works, which shows that the calls above were ignored because of whose
    // cookies they were and not because this caller's calls fail.
    EXPECT_EQ(UnInhibit(intruder, *own), "");
    EXPECT_EQ(service->Inhibits(), 1u);
    // Unknown cookies of its own are ignored too.
    EXPECT_EQ(UnInhibit(player, *film + 1000), "");
    // By now this cookie has been ended by its owner, so it is unknown to everybody.
    EXPECT_EQ(UnInhibit(player, *own), "");
    EXPECT_TRUE(service->Inhibited());
    EXPECT_EQ(UnInhibit(player, *film), "");
    EXPECT_FALSE(service->Inhibited());
}

TEST_F(ScreenSaverServiceTest, ACallerLeavingTheBusEndsItsInhibits) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    GDBusConnection* player = Client();
    GDBusConnection* other = Client();
    // Three inhibits from one connection: its departure has to end them all, not just one.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Inhibit(player, "player", "film " + std::to_string(i)));
    ASSERT_TRUE(Inhibit(other, "other", "slides"));
    EXPECT_EQ(service->Inhibits(), 4u);
    Close(player);
    // Polled, because the service learns of the departure from the bus and no reply marks the
    // moment. The count falls from 4 to 1, the other caller's inhibit staying.
    EXPECT_TRUE(WaitUntil([&] { return service->Inhibits() == 1u; }));
    Close(other);
    EXPECT_TRUE(WaitUntil([&] { return !service->Inhibited(); }));
    EXPECT_TRUE(WakeReadable());
    const std::vector<std::string> lines = Reports();
    // The suffix tells an inhibit ended by departure from one ended by UnInhibit.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "player no longer inhibits idle (it left the bus)"), lines.end());
}

TEST_F(ScreenSaverServiceTest, InhibitsAreBoundedInNumberAndSize) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    GDBusConnection* greedy = Client();
    std::string error;
    // Fills the caller's allowance exactly; the next request is the first over the limit.
    for (size_t i = 0; i < ScreenSaverService::kMostInhibitsPerCaller; ++i)
        ASSERT_TRUE(Inhibit(greedy, "greedy", "one more", &error)) << i << ": " << error;
    EXPECT_FALSE(Inhibit(greedy, "greedy", "one too many", &error));
    EXPECT_EQ(error, "org.freedesktop.DBus.Error.LimitsExceeded");
    // The refused request must leave nothing behind in the count.
    EXPECT_EQ(service->Inhibits(), ScreenSaverService::kMostInhibitsPerCaller);

    // Another caller's limit is its own.
    GDBusConnection* player = Client();
    struct Case {
        size_t applicationBytes;
        size_t reasonBytes;
        bool taken;
    };
    const size_t most = ScreenSaverService::kLongestText;
    // Both texts at the limit are taken, and one byte more in either is refused even when the
    // other is short. Empty texts are allowed.
    const std::vector<Case> cases = {{most, most, true}, {most + 1, 1, false}, {1, most + 1, false},
                                     {0, 0, true},       {1 << 16, 1, false}};
    for (const Case& c : cases) {
        // Plain ASCII filler, so the number of characters equals the number of bytes.
        const auto cookie = Inhibit(player, std::string(c.applicationBytes, 'a'), std::string(c.reasonBytes, 'r'), &error);
        EXPECT_EQ(cookie.has_value(), c.taken) << c.applicationBytes << " + " << c.reasonBytes;
        if (!c.taken) {
            EXPECT_EQ(error, "org.freedesktop.DBus.Error.InvalidArgs");
        }
    }
    // The greedy caller's full allowance plus the two cases taken from the player: both texts at
    // the limit, and both empty.
    EXPECT_EQ(service->Inhibits(), ScreenSaverService::kMostInhibitsPerCaller + 2);
}

TEST_F(ScreenSaverServiceTest, EveryOtherMethodIsRefusedAndChangesNothing) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    GDBusConnection* client = Client();
    // One inhibit is held throughout, so that a refused method which cleared or added one would
    // show in the final count.
    ASSERT_TRUE(Inhibit(client, "player", "film"));
    struct Case {
        const char* method;
        // A function and not a ready variant: Call consumes its parameters, and each case runs
        // once for each path.
        GVariant* (*parameters)();
    };
    // A null variant means no arguments. The casts give those lambdas a GVariant* return type,
    // without which they would not convert to the function pointer.
    const std::vector<Case> cases = {
        {"SetActive", [] { return g_variant_new("(b)", FALSE); }},
        {"SetActive", [] { return g_variant_new("(b)", TRUE); }},
        {"GetActive", [] { return static_cast<GVariant*>(nullptr); }},
        {"Lock", [] { return static_cast<GVariant*>(nullptr); }},
        {"SimulateUserActivity", [] { return static_cast<GVariant*>(nullptr); }},
        {"GetSessionIdleTime", [] { return static_cast<GVariant*>(nullptr); }},
        {"Throttle", [] { return g_variant_new("(ss)", "a", "b"); }},
    };
    for (const char* path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}) {
        for (const Case& c : cases) {
            Outcome outcome;
            Call(client, c.method, c.parameters(), outcome, path);
            EXPECT_EQ(outcome.reply, nullptr) << path << " " << c.method;
            // The exact name matters: a caller is told that the method exists but is not
            // supported, so UnknownMethod would fail here.
            EXPECT_EQ(outcome.error, "org.freedesktop.DBus.Error.NotSupported") << path << " " << c.method;
        }
    }
    // Wrong argument types are refused before they reach the service.
    Outcome wrong;
    Call(client, "Inhibit", g_variant_new("(u)", 5u), wrong);
    EXPECT_EQ(wrong.error, "org.freedesktop.DBus.Error.InvalidArgs");
    // Still the inhibit taken at the start, after 14 refused calls and the one with wrong types.
    EXPECT_EQ(service->Inhibits(), 1u);
}

TEST_F(ScreenSaverServiceTest, WhatCallersSayIsReportedWithoutControlCharacters) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    GDBusConnection* client = Client();
    // Holds escape, newline, carriage return, tab and delete, and also U+0085, a control character
    // that takes two bytes in UTF-8.
    ASSERT_TRUE(Inhibit(client, "evil\x1b[2J\nplayer", "line\rone\tand \xc2\x85 two\x7f"));
    const std::vector<std::string> lines = Reports();
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
    // Each control character becomes one question mark, the two-byte one included. The printable
    // "[2J" stays, harmless as text once its escape is gone.
    EXPECT_EQ(line, "evil?[2J?player inhibits idle: line?one?and ? two?");
}

// Four callers at once each make and end 400 inhibits, then keep 5. A caller holds one at a time
// during the rounds and 5 at the end, so kKept must not exceed the limit per caller or the last
// requests would be refused.
TEST_F(ScreenSaverServiceTest, AFloodOfCallsFromSeveralCallersLeavesTheCountRight) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    constexpr int kCallers = 4;
    constexpr int kRounds = 400;
    constexpr int kKept = 5;
    std::vector<GDBusConnection*> callers;
    for (int i = 0; i < kCallers; ++i) callers.push_back(Client());
    // The threads only count failures; the expectation is checked on the test's own thread after
    // the join.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kCallers; ++i) {
        // The connection is captured by value. `i` is captured by reference and moves on while the
        // thread runs, so the body must not use it.
        threads.emplace_back([&, c = callers[i]] {
            for (int round = 0; round < kRounds; ++round) {
                const auto cookie = Inhibit(c, "flood", "round " + std::to_string(round));
                if (!cookie) {
                    ++failures;
                    continue;
                }
                // Unknown and doubled ends change nothing.
                if (!UnInhibit(c, *cookie + 7919).empty()) ++failures;
                // The second call repeats a cookie already ended and must still succeed without
                // lowering the count.
                if (!UnInhibit(c, *cookie).empty() || !UnInhibit(c, *cookie).empty()) ++failures;
            }
            for (int k = 0; k < kKept; ++k)
                if (!Inhibit(c, "flood", "kept")) ++failures;
        });
    }
    // Joined before any connection is closed, since the threads use them until they end.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // 4 callers with 5 kept each: 20. Ends lost or counted twice in the rounds would show as
    // another number.
    EXPECT_EQ(service->Inhibits(), static_cast<size_t>(kCallers * kKept));
    Close(callers[0]);
    Close(callers[1]);
    // Two of the four callers have left, so 10 remain.
    EXPECT_TRUE(WaitUntil([&] { return service->Inhibits() == static_cast<size_t>(2 * kKept); }));
    Close(callers[2]);
    Close(callers[3]);
    EXPECT_TRUE(WaitUntil([&] { return !service->Inhibited(); }));
}

TEST_F(ScreenSaverServiceTest, TheNameIsGivenUpWhenAnotherProgramTakesItOver) {
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Serving));
    GDBusConnection* player = Client();
    ASSERT_TRUE(Inhibit(player, "player", "film"));
    // Clears the wake raised by the inhibit, so that the one expected below can only come from
    // losing the name.
    service->TakeWake();
    // The takeover succeeds only if the service asked for its name with replacement allowed.
    // Otherwise the bus would answer 3, since this request also refuses to queue.
    GDBusConnection* desktop = Client();
    // DBUS_NAME_FLAG_REPLACE_EXISTING | DO_NOT_QUEUE: the desktop's own service comes.
    EXPECT_EQ(RequestName(desktop, 2u | 4u), 1u);
    // The bus tells the old owner by a signal, which may arrive after the new owner has its
    // answer, hence the wait.
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Off));
    // The inhibits held here went with the name.
    EXPECT_FALSE(service->Inhibited());
    EXPECT_TRUE(WakeReadable());
    // The desktop owns the name, and the service does not wait in line behind it.
    GVariant* reply = g_dbus_connection_call_sync(
        player, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListQueuedOwners",
        g_variant_new("(s)", ScreenSaverService::kName), G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        nullptr);
    ASSERT_NE(reply, nullptr);
    gchar* owners = g_variant_print(reply, FALSE);
    // A one-element tuple prints with a trailing comma, as in ([':1.5'],). The queue lists the
    // owner first, so a single entry means nobody is waiting behind it.
    EXPECT_EQ(std::string(owners), std::string("(['") + g_dbus_connection_get_unique_name(desktop) + "'],)");
    g_free(owners);
    g_variant_unref(reply);
    // An inhibit asked for now reaches the desktop's service, not this one.
    EXPECT_FALSE(Inhibit(player, "player", "film"));
    EXPECT_FALSE(service->Inhibited());
}

TEST_F(ScreenSaverServiceTest, TheNameIsNotTakenWhenAnotherProgramServesIt) {
    GDBusConnection* desktop = Client();
    // Takes the name without allowing replacement, so the service cannot win it afterwards.
    ASSERT_EQ(RequestName(desktop, 4u), 1u);
    StartService();
    ASSERT_TRUE(WaitForStatus(ScreenSaverService::Status::Off));
    GDBusConnection* player = Client();
    // The desktop connection owns the name but exports no object, so the call ends in an error.
    EXPECT_FALSE(Inhibit(player, "player", "film"));
    EXPECT_FALSE(service->Inhibited());
    // Waits for the line separately, as seeing the status Off does not promise that the report has
    // been stored yet.
    ASSERT_TRUE(WaitUntil([&] { return !Reports().empty(); }));
    const std::vector<std::string> lines = Reports();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "org.freedesktop.ScreenSaver is not served here: another program serves the name");
}

TEST_F(ScreenSaverServiceTest, WithoutASessionBusNothingIsServed) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    StartService();
    // Read without waiting: with no bus to connect to, the status has to be Off as soon as the
    // constructor returns.
    EXPECT_EQ(service->GetStatus(), ScreenSaverService::Status::Off);
    EXPECT_FALSE(service->Inhibited());
}

}  // namespace
