/*
 * Waits for the user to become idle by registering a watch with GNOME's idle monitor over a
 * private session bus connection. Available connects and finds the monitor, Watch registers the
 * interval, and Wait then blocks until the watch fires, another descriptor becomes readable or the
 * watch is lost. There is no extra thread: the signal callbacks run while Wait, or the
 * destructor's clean-up, iterates the private context, and they report back through flags in the
 * shared state. When the monitor's service restarts, the watch is registered again from within
 * Wait.
 */
#include "platform/dbus/GnomeIdleMonitor.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdlib>

struct GnomeIdleMonitor::State {
    GMainContext* context = nullptr;
    GDBusConnection* bus = nullptr;
    guint signal = 0;
    guint nameWatch = 0;
    // Kept so that the watch can be registered again with a new owner of the service.
    uint64_t intervalMs = 0;
    guint32 watchId = 0;
    bool watching = false;
    // Stays set until Wait reports it, whereas `lost` is final: nothing clears it.
    bool fired = false;
    bool lost = false;
    // Three cases: empty when the monitor was not found, a unique name such as ":1.20" while it is
    // served, and "-" after it has vanished.
    std::string owner;  // the monitor's unique name while it has one
    std::string error;
};

namespace {

// Calls a method of the monitor; the reply (owned by the caller) or null with the reason
// in `state.error`.
GVariant* CallMonitor(GnomeIdleMonitor::State& state, const char* method, GVariant* parameters,
                      const GVariantType* replyType) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(state.bus, GnomeIdleMonitor::kService, GnomeIdleMonitor::kPath,
                                                  GnomeIdleMonitor::kInterface, method, parameters, replyType,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
    if (!reply) {
        g_dbus_error_strip_remote_error(error);
        state.error = std::string("GNOME's idle monitor: ") + method + ": " + error->message;
        g_clear_error(&error);
    }
    return reply;
}

bool AddWatch(GnomeIdleMonitor::State& state) {
    // g_variant_new takes variable arguments, so the number must have exactly the 64-bit width
    // that "t" stands for.
    GVariant* reply = CallMonitor(state, "AddIdleWatch", g_variant_new("(t)", static_cast<guint64>(state.intervalMs)),
                                  G_VARIANT_TYPE("(u)"));
    if (!reply) return false;
    g_variant_get(reply, "(u)", &state.watchId);
    g_variant_unref(reply);
    return true;
}

// The id alone is not enough, as a restarted monitor may hand out the same numbers again: watch 7
// from ":1.20" is not watch 7 from ":1.95". The sender must therefore be the current owner too.
void OnWatchFired(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                  GVariant* parameters, gpointer data) {
    auto& state = *static_cast<GnomeIdleMonitor::State*>(data);
    if (!state.watching || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) return;
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    // Another client's watch on the same monitor fires too: only ours counts.
    if (id == state.watchId && state.owner == (sender ? sender : "")) state.fired = true;
}

void OnAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
    auto& state = *static_cast<GnomeIdleMonitor::State*>(data);
    // The first report normally names the owner Available already found, so nothing changes and no
    // second watch is made. After a restart the name goes from ":1.20" to "-" to ":1.95", which
    // counts as a change.
    const bool changed = !state.owner.empty() && state.owner != owner;
    state.owner = owner;
    // A new owner (the shell restarted) knows nothing of our watch.
    if (state.watching && changed && !AddWatch(state)) state.lost = true;
}

void OnVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto& state = *static_cast<GnomeIdleMonitor::State*>(data);
    // Must not become empty: OnAppeared would then see no change and skip the new watch. No unique
    // name can equal "-", since they begin with a colon.
    if (!state.owner.empty()) state.owner = "-";  // gone; a new owner gets a new watch
}

void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    auto& state = *static_cast<GnomeIdleMonitor::State*>(data);
    state.lost = true;
    state.error = "the session bus closed";
}

gboolean OnOtherReadable(gint, GIOCondition, gpointer data) {
    *static_cast<bool*>(data) = true;
    // One wake-up is enough, so the source leaves the context; Wait still holds a reference and
    // can destroy it again without harm.
    return G_SOURCE_REMOVE;
}

}  // namespace

GnomeIdleMonitor::GnomeIdleMonitor() : state_(std::make_unique<State>()) {}

GnomeIdleMonitor::~GnomeIdleMonitor() {
    State& s = *state_;
    if (s.bus) {
        g_main_context_push_thread_default(s.context);
        // The monitor is asked to drop the watch only when there is still one to ask.
        if (s.watching && !s.lost && !s.owner.empty() && s.owner != "-") {
            GVariant* reply = CallMonitor(s, "RemoveWatch", g_variant_new("(u)", s.watchId), nullptr);
            if (reply) g_variant_unref(reply);
        }
        if (s.nameWatch) g_bus_unwatch_name(s.nameWatch);
        if (s.signal) g_dbus_connection_signal_unsubscribe(s.bus, s.signal);
        // Closing the connection emits "closed"; the handler has to be gone by then, as it would
        // record a loss.
        g_signal_handlers_disconnect_by_data(s.bus, &s);
        g_dbus_connection_close_sync(s.bus, nullptr, nullptr);
        g_object_unref(s.bus);
        while (g_main_context_iteration(s.context, FALSE)) {
        }
        g_main_context_pop_thread_default(s.context);
    }
    if (s.context) g_main_context_unref(s.context);
}

const std::string& GnomeIdleMonitor::Error() const { return state_->error; }

bool GnomeIdleMonitor::Available() {
    State& s = *state_;
    // Once connected, the answer comes from the stored owner. "-" still counts as available,
    // because a restarted monitor is expected to return.
    if (s.bus) return !s.owner.empty();
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        s.error = "no session bus ($DBUS_SESSION_BUS_ADDRESS is not set)";
        return false;
    }
    s.context = g_main_context_new();
    // GDBus delivers "closed" and the signals to the context that is the thread's default when the
    // connection and subscriptions are made, so it must be pushed before both.
    g_main_context_push_thread_default(s.context);
    GError* error = nullptr;
    // A connection of its own, not GLib's shared one, so the destructor can close it without
    // cutting off other users in the process.
    s.bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!s.bus) {
        s.error = std::string("the session bus cannot be reached: ") + (error ? error->message : "no answer");
        g_clear_error(&error);
        g_main_context_pop_thread_default(s.context);
        return false;
    }
    // With this on, GLib would end the process when the bus goes away; OnClosed turns that into a
    // lost watch instead.
    g_dbus_connection_set_exit_on_close(s.bus, FALSE);
    g_signal_connect(s.bus, "closed", G_CALLBACK(OnClosed), &s);
    GVariant* reply = g_dbus_connection_call_sync(s.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", kService), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply) {
        const gchar* owner = nullptr;
        g_variant_get(reply, "(&s)", &owner);
        s.owner = owner;
        g_variant_unref(reply);
    } else {
        s.error = std::string("nothing on the session bus serves ") + kService;
        g_clear_error(&error);
    }
    if (!s.owner.empty()) {
        s.signal = g_dbus_connection_signal_subscribe(s.bus, kService, kInterface, "WatchFired", kPath, nullptr,
                                                      G_DBUS_SIGNAL_FLAGS_NONE, OnWatchFired, &s, nullptr);
        s.nameWatch = g_bus_watch_name_on_connection(s.bus, kService, G_BUS_NAME_WATCHER_FLAGS_NONE, OnAppeared,
                                                     OnVanished, &s, nullptr);
    }
    g_main_context_pop_thread_default(s.context);
    return !s.owner.empty();
}

bool GnomeIdleMonitor::Watch(uint64_t intervalMs) {
    if (!Available()) return false;
    State& s = *state_;
    s.intervalMs = intervalMs;
    g_main_context_push_thread_default(s.context);
    const bool added = AddWatch(s);
    g_main_context_pop_thread_default(s.context);
    // A failed registration leaves this false, and Wait then returns Lost at once instead of
    // blocking for a signal that cannot come.
    s.watching = added;
    return added;
}

IdleSource::Wake GnomeIdleMonitor::Wait(const std::vector<int>& otherFds) {
    State& s = *state_;
    if (!s.watching) return Wake::Lost;
    g_main_context_push_thread_default(s.context);
    bool other = false;
    std::vector<GSource*> sources;
    for (const int fd : otherFds) {
        // A negative descriptor means there is nothing to watch, as with a desktop session that
        // was not asked to watch the screen.
        if (fd < 0) continue;
        GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
        // The callback of a descriptor source has its own signature, and GLib casts it back before
        // calling. The step through a plain function pointer keeps the compiler from warning about
        // the mismatch.
        g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(OnOtherReadable)),
                              &other, nullptr);
        g_source_attach(source, s.context);
        sources.push_back(source);
    }
    while (!s.fired && !other && !s.lost) g_main_context_iteration(s.context, TRUE);
    // The sources point at the local `other`, so they must be gone before this function returns.
    for (GSource* source : sources) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    g_main_context_pop_thread_default(s.context);
    // Idle wins when several things happened in the same turn. A descriptor that is still
    // readable, or a lost watch, is reported by the next call. Clearing the flag makes that call
    // wait for a new signal; the watch itself stays registered.
    if (s.fired) {
        s.fired = false;
        return Wake::Idle;
    }
    return s.lost ? Wake::Lost : Wake::Other;
}
