#include "platform/dbus/ScreenSaverService.h"

#include <gio/gio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>

#include "platform/dbus/SessionBusAddress.h"

namespace {

constexpr const char* kName = ScreenSaverService::kName;
// The paths programs use: the interface's own and the older KDE one.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
constexpr int kConnectTimeoutMs = 2000;

// Every method of the interface, so that those not served answer NotSupported rather than
// UnknownMethod; GDBus checks the argument types of each call against these.
constexpr const char* kXml = R"xml(<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit"><arg name="application" type="s" direction="in"/>
    <arg name="reason" type="s" direction="in"/><arg name="cookie" type="u" direction="out"/></method>
  <method name="UnInhibit"><arg name="cookie" type="u" direction="in"/></method>
  <method name="Lock"/>
  <method name="SimulateUserActivity"/>
  <method name="GetActive"><arg type="b" direction="out"/></method>
  <method name="GetActiveTime"><arg name="seconds" type="u" direction="out"/></method>
  <method name="GetSessionIdleTime"><arg name="seconds" type="u" direction="out"/></method>
  <method name="SetActive"><arg type="b" direction="in"/><arg type="b" direction="out"/></method>
  <method name="Throttle"><arg name="application" type="s" direction="in"/>
    <arg name="reason" type="s" direction="in"/><arg name="cookie" type="u" direction="out"/></method>
  <method name="UnThrottle"><arg name="cookie" type="u" direction="in"/></method>
</interface></node>)xml";

struct Inhibit {
    std::string application;
    std::string reason;
};

// One caller's inhibits, and the watch that ends them when it leaves the bus.
struct Caller {
    guint watch = 0;
    std::map<uint32_t, Inhibit> inhibits;  // by cookie
};

// A copy of `text` safe to print on one line: control characters (C0, DEL, C1) become '?'.
// `text` is valid UTF-8 (the bus sees to that).
std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += '?';
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out += '?';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

struct ScreenSaverService::State {
    std::function<void(const std::string&)> report;
    std::string address;
    int wakeFd = -1;
    std::atomic<int> status{static_cast<int>(Status::Starting)};
    std::atomic<size_t> count{0};

    // The service's thread only, from here on.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GCancellable* cancellable = nullptr;
    GDBusConnection* bus = nullptr;
    bool connecting = false;
    bool serving = false;
    guint owner = 0;
    std::vector<guint> registrations;
    std::map<std::string, Caller> callers;  // by unique name
    uint32_t nextCookie = 1;
    std::thread thread;

    void Report(const std::string& line) const {
        if (report) report(line);
    }
    void SetCount(size_t value) {
        const bool before = count.load() > 0;
        count.store(value);
        if (before != (value > 0)) {
            const uint64_t one = 1;
            // A full counter only means the watcher has not looked yet: it is readable.
            (void)!::write(wakeFd, &one, sizeof one);
        }
    }
    size_t Total() const {
        size_t total = 0;
        for (const auto& [name, caller] : callers) total += caller.inhibits.size();
        return total;
    }
    // Ends every inhibit of `name` (it left the bus, or the service stops serving).
    void DropCaller(const std::string& name, const char* why) {
        const auto found = callers.find(name);
        if (found == callers.end()) return;
        for (const auto& [cookie, inhibit] : found->second.inhibits)
            Report(Printable(inhibit.application) + " no longer inhibits idle (" + why + ")");
        if (found->second.watch) g_bus_unwatch_name(found->second.watch);
        callers.erase(found);
        SetCount(Total());
    }
    void DropAll(const char* why) {
        while (!callers.empty()) DropCaller(callers.begin()->first, why);
    }
    // Said once: a closed connection is also a lost name. The inhibits are gone by the
    // time the status says so.
    void StopServing(const std::string& why) {
        serving = false;
        DropAll("the service stopped");
        const bool wasOff = status.exchange(static_cast<int>(Status::Off)) == static_cast<int>(Status::Off);
        if (!wasOff) Report(std::string(kName) + " is not served here: " + why);
    }
};

namespace {

using State = ScreenSaverService::State;

// The watch data of one caller: the state and the caller's unique name.
struct CallerWatch {
    State* state;
    std::string name;
};

void OnCallerVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* watch = static_cast<CallerWatch*>(data);
    watch->state->DropCaller(watch->name, "it left the bus");
}

void ReturnError(GDBusMethodInvocation* invocation, const char* name, const std::string& message) {
    g_dbus_method_invocation_return_dbus_error(invocation, name, message.c_str());
}

void HandleInhibit(State& s, const std::string& sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const gchar* application = nullptr;
    const gchar* reason = nullptr;
    g_variant_get(parameters, "(&s&s)", &application, &reason);
    const std::string app = application, why = reason;
    if (app.size() > ScreenSaverService::kLongestText || why.size() > ScreenSaverService::kLongestText) {
        ReturnError(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                    "the application name and the reason may be at most " +
                        std::to_string(ScreenSaverService::kLongestText) + " bytes long");
        return;
    }
    const auto found = s.callers.find(sender);
    if (found != s.callers.end() && found->second.inhibits.size() >= ScreenSaverService::kMostInhibitsPerCaller) {
        ReturnError(invocation, "org.freedesktop.DBus.Error.LimitsExceeded",
                    "a caller may hold at most " + std::to_string(ScreenSaverService::kMostInhibitsPerCaller) +
                        " inhibits");
        return;
    }
    if (s.count.load() >= ScreenSaverService::kMostInhibits) {
        ReturnError(invocation, "org.freedesktop.DBus.Error.LimitsExceeded", "too many inhibits are held");
        return;
    }
    Caller& caller = s.callers[sender];
    if (!caller.watch) {
        // Also called at once when the caller has already gone.
        caller.watch = g_bus_watch_name_on_connection(
            s.bus, sender.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, OnCallerVanished,
            new CallerWatch{&s, sender}, [](gpointer data) { delete static_cast<CallerWatch*>(data); });
    }
    // Cookies are unique among the inhibits held (0 is never one); a cookie means
    // nothing to any other caller.
    uint32_t cookie = 0;
    do {
        cookie = s.nextCookie++;
    } while (cookie == 0 || caller.inhibits.count(cookie));
    caller.inhibits[cookie] = Inhibit{app, why};
    s.SetCount(s.Total());
    s.Report(Printable(app) + " inhibits idle: " + Printable(why));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
}

void HandleUnInhibit(State& s, const std::string& sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
    guint32 cookie = 0;
    g_variant_get(parameters, "(u)", &cookie);
    const auto found = s.callers.find(sender);
    // Only the caller's own cookies count; anything else is ignored.
    if (found != s.callers.end()) {
        const auto inhibit = found->second.inhibits.find(cookie);
        if (inhibit != found->second.inhibits.end()) {
            s.Report(Printable(inhibit->second.application) + " no longer inhibits idle");
            found->second.inhibits.erase(inhibit);
            if (found->second.inhibits.empty()) {
                g_bus_unwatch_name(found->second.watch);
                s.callers.erase(found);
            }
            s.SetCount(s.Total());
        }
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& s = *static_cast<State*>(data);
    const std::string name = method;
    if (!s.serving || !sender) {
        ReturnError(invocation, "org.freedesktop.DBus.Error.NotSupported", std::string(kName) + " is not served here");
    } else if (name == "Inhibit") {
        HandleInhibit(s, sender, parameters, invocation);
    } else if (name == "UnInhibit") {
        HandleUnInhibit(s, sender, parameters, invocation);
    } else {
        ReturnError(invocation, "org.freedesktop.DBus.Error.NotSupported",
                    "only Inhibit and UnInhibit are served here");
    }
}

constexpr GDBusInterfaceVTable kVtable{OnMethodCall, nullptr, nullptr, {}};

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
    auto& s = *static_cast<State*>(data);
    s.serving = true;
    s.status.store(static_cast<int>(ScreenSaverService::Status::Serving));
    s.Report(std::string("serving ") + kName + ": programs can hold the show off through it");
}

void OnNameLost(GDBusConnection* connection, const gchar*, gpointer data) {
    auto& s = *static_cast<State*>(data);
    s.StopServing(!connection ? "the session bus went away"
                  : s.serving ? "another program took the name over"
                              : "another program serves the name");
}

void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    static_cast<State*>(data)->StopServing("the session bus went away");
}

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
    auto& s = *static_cast<State*>(data);
    s.connecting = false;
    GError* error = nullptr;
    s.bus = g_dbus_connection_new_for_address_finish(result, &error);
    if (!s.bus) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        s.StopServing(cancelled ? "the session bus did not answer within " + std::to_string(kConnectTimeoutMs) + " ms"
                                : std::string("the session bus cannot be reached: ") + error->message);
        g_clear_error(&error);
        return;
    }
    g_dbus_connection_set_exit_on_close(s.bus, FALSE);
    g_signal_connect(s.bus, "closed", G_CALLBACK(OnClosed), &s);
    // The objects are there before the name is asked for, and refuse calls until it is
    // ours: a call right after the name changed hands finds them.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    for (const char* path : kPaths) {
        const guint id = g_dbus_connection_register_object(s.bus, path, node->interfaces[0], &kVtable, &s, nullptr,
                                                           nullptr);
        if (id) s.registrations.push_back(id);
    }
    g_dbus_node_info_unref(node);
    s.owner = g_bus_own_name_on_connection(
        s.bus, kName,
        static_cast<GBusNameOwnerFlags>(G_BUS_NAME_OWNER_FLAGS_ALLOW_REPLACEMENT | G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE),
        OnNameAcquired, OnNameLost, &s, nullptr);
}

gboolean OnConnectDeadline(gpointer data) {
    auto& s = *static_cast<State*>(data);
    if (s.connecting) g_cancellable_cancel(s.cancellable);
    return G_SOURCE_REMOVE;
}

void Run(State& s) {
    g_main_context_push_thread_default(s.context);
    s.connecting = true;
    g_dbus_connection_new_for_address(s.address.c_str(),
                                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, s.cancellable, OnConnected, &s);
    GSource* deadline = g_timeout_source_new(kConnectTimeoutMs);
    g_source_set_callback(deadline, OnConnectDeadline, &s, nullptr);
    g_source_attach(deadline, s.context);
    g_main_loop_run(s.loop);
    // Asked to end: a connection still being made is cancelled and waited for.
    g_source_destroy(deadline);
    g_source_unref(deadline);
    g_cancellable_cancel(s.cancellable);
    while (s.connecting) g_main_context_iteration(s.context, TRUE);
    if (s.bus) {
        g_signal_handlers_disconnect_by_data(s.bus, &s);
        s.serving = false;
        s.DropAll("the watcher ends");
        // Closing lets go of the name; the ownership is dropped after it, so that a name
        // another program took over is not released again (which GLib warns of).
        g_dbus_connection_close_sync(s.bus, nullptr, nullptr);
        if (s.owner) g_bus_unown_name(s.owner);
        for (const guint id : s.registrations) g_dbus_connection_unregister_object(s.bus, id);
        g_object_unref(s.bus);
        s.bus = nullptr;
    }
    // What the connection left on this context (its notices) lets go of it.
    while (g_main_context_iteration(s.context, FALSE)) {
    }
    g_main_context_pop_thread_default(s.context);
}

}  // namespace

ScreenSaverService::ScreenSaverService(std::function<void(const std::string&)> report)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.report = std::move(report);
    s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const char* address = SessionBusAddress::Get();
    if (!address) {
        s.StopServing("no session bus");
        return;
    }
    s.address = address;
    s.context = g_main_context_new();
    s.loop = g_main_loop_new(s.context, FALSE);
    s.cancellable = g_cancellable_new();
    s.thread = std::thread([&s] { Run(s); });
}

ScreenSaverService::~ScreenSaverService() {
    State& s = *state_;
    if (s.thread.joinable()) {
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            s.loop, nullptr);
        g_source_attach(quit, s.context);
        g_source_unref(quit);
        s.thread.join();
    }
    if (s.cancellable) g_object_unref(s.cancellable);
    if (s.loop) g_main_loop_unref(s.loop);
    if (s.context) g_main_context_unref(s.context);
    if (s.wakeFd >= 0) ::close(s.wakeFd);
}

ScreenSaverService::Status ScreenSaverService::GetStatus() const { return static_cast<Status>(state_->status.load()); }

bool ScreenSaverService::Inhibited() const { return state_->count.load() > 0; }

size_t ScreenSaverService::Inhibits() const { return state_->count.load(); }

int ScreenSaverService::WakeFd() const { return state_->wakeFd; }

void ScreenSaverService::TakeWake() {
    uint64_t value = 0;
    (void)!::read(state_->wakeFd, &value, sizeof value);
}
