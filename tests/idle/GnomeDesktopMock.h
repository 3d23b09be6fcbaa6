// GNOME's blank and lock played on a private session bus: the shell's screen shield
// (org.gnome.Shell.ScreenShield: org.gnome.ScreenSaver at /org/gnome/ScreenSaver with
// GetActive, SetActive, Lock and ActiveChanged) and the session manager's inhibitors
// (org.gnome.SessionManager Inhibit and Uninhibit). The shield keeps its state: SetActive
// and Lock change it and send ActiveChanged, as the shell does.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "tests/support/BusMock.h"

class GnomeDesktopMock {
public:
    explicit GnomeDesktopMock(const std::string& address) {
        shield = std::make_unique<BusMock>(
            address, std::vector<std::string>{"org.gnome.Shell.ScreenShield"},
            std::vector<std::string>{"/org/gnome/ScreenSaver"}, kShieldXml,
            [this](const std::string&, const std::string& method, GVariant* parameters, const std::string&) {
                BusMock::Answer answer;
                if (silent) {
                    answer.silent = true;
                } else if (method == "GetActive") {
                    answer.reply = g_variant_new("(b)", active.load());
                } else if (method == "SetActive") {
                    gboolean value = FALSE;
                    g_variant_get(parameters, "(b)", &value);
                    SetActive(value != FALSE);
                } else if (method == "Lock") {
                    SetActive(true);
                } else {
                    answer.error = "org.freedesktop.DBus.Error.NotSupported";
                }
                return answer;
            });
        session = std::make_unique<BusMock>(
            address, std::vector<std::string>{"org.gnome.SessionManager"},
            std::vector<std::string>{"/org/gnome/SessionManager"}, kSessionXml,
            [this](const std::string&, const std::string& method, GVariant*, const std::string&) {
                BusMock::Answer answer;
                if (silent) {
                    answer.silent = true;
                } else if (method == "Inhibit") {
                    answer.reply = g_variant_new("(u)", ++cookies);
                    ++inhibits;
                } else if (method == "Uninhibit") {
                    --inhibits;
                } else {
                    answer.error = "org.freedesktop.DBus.Error.NotSupported";
                }
                return answer;
            });
    }
    bool Ready() const { return shield->Ready() && session->Ready(); }

    // The shield comes or goes, as the shell does it (its signal included).
    void SetActive(bool value) {
        if (active.exchange(value) == value) return;
        shield->Emit("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", g_variant_new("(b)", value));
    }

    std::atomic<bool> active{false};
    // A hung desktop: its names are owned, no call is ever answered.
    std::atomic<bool> silent{false};
    std::atomic<int> inhibits{0};  // inhibitors now held
    std::unique_ptr<BusMock> shield;
    std::unique_ptr<BusMock> session;

private:
    std::atomic<guint32> cookies{40};
    static constexpr const char* kShieldXml = R"xml(<node><interface name="org.gnome.ScreenSaver">
        <method name="Lock"/>
        <method name="GetActive"><arg type="b" direction="out"/></method>
        <method name="SetActive"><arg type="b" direction="in"/></method>
        <method name="GetActiveTime"><arg type="u" direction="out"/></method>
        <signal name="ActiveChanged"><arg type="b"/></signal>
      </interface></node>)xml";
    static constexpr const char* kSessionXml = R"xml(<node><interface name="org.gnome.SessionManager">
        <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/>
                               <arg type="s" direction="in"/><arg type="u" direction="in"/>
                               <arg type="u" direction="out"/></method>
        <method name="Uninhibit"><arg type="u" direction="in"/></method>
      </interface></node>)xml";
};
