// KDE's screen locker played on a private session bus: org.kde.screensaver serving
// org.freedesktop.ScreenSaver at /ScreenSaver (Inhibit, UnInhibit, GetActive, SetActive,
// Lock, ActiveChanged), keeping its state as the locker does.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "tests/support/BusMock.h"

// Answers the screen saver calls of a bus client from one handler given to a BusMock, and holds
// the state behind the answers in atomics that a test can also read and change directly. Bus calls
// and the test meet in SetActive, which sends the signal for a change through the same BusMock.
class KdeDesktopMock {
public:
    explicit KdeDesktopMock(const std::string& address) {
        // Built in the constructor body, when the state the handler uses is already initialised.
        // The handler keeps this pointer, so the mock has to stay at its address; its atomic
        // members rule out copying and moving.
        locker = std::make_unique<BusMock>(
            address, std::vector<std::string>{"org.kde.screensaver"}, std::vector<std::string>{"/ScreenSaver"}, kXml,
            [this](const std::string&, const std::string& method, GVariant* parameters, const std::string&) {
                BusMock::Answer answer;
                if (method == "Inhibit") {
                    // Raised before use, so the first cookie handed out is 71, the next 72.
                    answer.reply = g_variant_new("(u)", ++cookies);
                    ++inhibits;
                } else if (method == "UnInhibit") {
                    // Counts calls, not cookies: two Inhibit and one UnInhibit leave 1, whatever
                    // cookie was passed.
                    --inhibits;
                } else if (method == "GetActive") {
                    answer.reply = g_variant_new("(b)", active.load());
                } else if (method == "SetActive") {
                    gboolean value = FALSE;
                    g_variant_get(parameters, "(b)", &value);
                    SetActive(value != FALSE);
                    answer.reply = g_variant_new("(b)", TRUE);
                } else if (method == "Lock") {
                    SetActive(true);
                } else {
                    answer.error = "org.freedesktop.DBus.Error.NotSupported";
                }
                return answer;
            });
    }
    bool Ready() const { return locker->Ready(); }

    void SetActive(bool value) {
        // The exchange reads and writes in one step, so two callers setting the same new value
        // cause one signal, not two.
        if (active.exchange(value) == value) return;
        locker->Emit("/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", g_variant_new("(b)", value));
    }

    std::atomic<bool> active{false};
    std::atomic<int> inhibits{0};
    std::unique_ptr<BusMock> locker;

private:
    std::atomic<guint32> cookies{70};
    static constexpr const char* kXml = R"xml(<node><interface name="org.freedesktop.ScreenSaver">
        <method name="Lock"/>
        <method name="GetActive"><arg type="b" direction="out"/></method>
        <method name="SetActive"><arg type="b" direction="in"/><arg type="b" direction="out"/></method>
        <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
                               <arg type="u" direction="out"/></method>
        <method name="UnInhibit"><arg type="u" direction="in"/></method>
        <signal name="ActiveChanged"><arg type="b"/></signal>
      </interface></node>)xml";
};
