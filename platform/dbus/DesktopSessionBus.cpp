/*
 * Detects the running desktop, then reads, blanks, locks or holds off its screen with blocking
 * D-Bus calls on the caller's thread. Method calls go through State::Call, which stores the reason
 * for a failure; the LockedHint property and the lock settings are read by other routes. When
 * watching is on, the constructor subscribes to signals on a private main context and hands that
 * context to a thread. The callbacks there only raise an eventfd, which TakeScreenTaken clears for
 * the caller. The destructor ends that thread before it takes down what the callbacks use.
 */
#include "platform/dbus/DesktopSessionBus.h"

#include <gio/gio.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "app/DesktopRules.h"
#include "platform/dbus/PowerBus.h"
#include "platform/dbus/PowerGnomeSettings.h"

namespace {

constexpr const char* kShieldService = "org.gnome.Shell.ScreenShield";
constexpr const char* kShieldPath = "/org/gnome/ScreenSaver";
constexpr const char* kShieldInterface = "org.gnome.ScreenSaver";
constexpr const char* kSessionManagerService = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
constexpr const char* kKdeService = "org.kde.screensaver";
constexpr const char* kKdePath = "/ScreenSaver";
constexpr const char* kKdeInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
constexpr const char* kLogindSession = "org.freedesktop.login1.Session";
// The screen locker's settings file is small; anything larger is not read.
constexpr gsize kLargestLockerFile = 64 * 1024;
// GNOME's session manager's flag for idle.
constexpr guint32 kInhibitIdle = 8;

GDBusConnection* ConnectionOf(const PowerBus& bus) { return static_cast<GDBusConnection*>(bus.Connection()); }

// Strips GDBus's remote-error prefix from the message in place and returns a copy, so the caller
// still owns `error` and may free it right after. A null error gives a plain text instead of a
// crash.
std::string Describe(GError* error) {
    if (!error) return "no answer";
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return "no answer in time";
    g_dbus_error_strip_remote_error(error);
    return error->message;
}

}  // namespace

// Shared by the caller's thread and the signal thread without a lock. That holds because the
// callbacks touch nothing here but `eventFd`, which is set before the thread starts and closed
// after it is joined; `error` and `cookie` belong to the caller's thread.
struct DesktopSessionBus::State {
    State()
        : session(PowerBus::Kind::Session, std::chrono::milliseconds(kCallLimitMs)),
          system(PowerBus::Kind::System, std::chrono::milliseconds(kCallLimitMs)) {}

    // Calls `method`; the reply (owned by the caller) or null with the reason in `error`.
    // `parameters` is consumed when floating.
    GVariant* Call(PowerBus& bus, const char* service, const char* path, const char* interface, const char* method,
                   GVariant* parameters, const GVariantType* replyType) {
        GDBusConnection* connection = ConnectionOf(bus);
        if (!connection) {
            // No call will consume the parameters on this path. Sinking first turns a floating
            // reference into an owned one, so the unref frees it; a reference the caller already
            // owned is left as it was.
            if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
            error = bus.Error().empty() ? "no bus" : bus.Error();
            return nullptr;
        }
        GError* failure = nullptr;
        // A reply that does not match `replyType` comes back as a failure, so callers that name a
        // type can unpack the reply without checking it again.
        GVariant* reply =
            g_dbus_connection_call_sync(connection, service, path, interface, method, parameters, replyType,
                                        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallLimitMs, nullptr, &failure);
        // The text reads like "org.gnome.SessionManager Inhibit: no answer in time". It is written
        // on failure only, so an old reason stays in place after a later call succeeds.
        if (!reply) error = std::string(service) + " " + method + ": " + Describe(failure);
        g_clear_error(&failure);
        return reply;
    }
    // A call whose answer carries nothing or is not used.
    bool Do(PowerBus& bus, const char* service, const char* path, const char* interface, const char* method,
            GVariant* parameters) {
        // With no reply type given, an answer of any shape counts as success: true means the
        // service answered without an error, not that the screen has already changed.
        GVariant* reply = Call(bus, service, path, interface, method, parameters, nullptr);
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    }
    // Takes over `reply` and releases it. Null passes through as "unknown", which lets the result
    // of Call be handed in directly; a non-null reply must be of type (b).
    std::optional<bool> Boolean(GVariant* reply) {
        if (!reply) return std::nullopt;
        gboolean value = FALSE;
        g_variant_get(reply, "(b)", &value);
        g_variant_unref(reply);
        return value != FALSE;
    }
    // A failed call counts as "no owner", so without a session bus both desktop checks fail and
    // the kind stays Other.
    bool HasOwner(const char* name) {
        GVariant* reply = Call(session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"));
        return Boolean(reply).value_or(false);
    }
    // logind's object of the session this process belongs to ($XDG_SESSION_ID, else by
    // process id); empty when there is none.
    void FindLogindSession() {
        // An empty variable counts as unset. When an id is given, the process id is not tried as
        // well, even if logind does not know that id.
        const char* id = std::getenv("XDG_SESSION_ID");
        GVariant* reply =
            id && *id ? Call(system, kLogindService, kLogindPath, kLogindManager, "GetSession", g_variant_new("(s)", id),
                             G_VARIANT_TYPE("(o)"))
                      : Call(system, kLogindService, kLogindPath, kLogindManager, "GetSessionByPID",
                             g_variant_new("(u)", static_cast<guint32>(::getpid())), G_VARIANT_TYPE("(o)"));
        if (!reply) return;
        const gchar* path = nullptr;
        // "&o" lends a pointer into the reply's own memory, so the path must be copied before the
        // reply is released.
        g_variant_get(reply, "(&o)", &path);
        logindSession = path;
        g_variant_unref(reply);
    }

    // Runs on the signal thread. The write adds one to the eventfd's counter, so several signals
    // before the next read merge into one wake-up. The result is dropped because a counter too
    // full to add to is readable anyway.
    void Signal() {
        const uint64_t one = 1;
        if (eventFd >= 0) (void)!::write(eventFd, &one, sizeof one);
    }

    PowerBus session;
    PowerBus system;
    DesktopKind kind = DesktopKind::Other;
    std::string logindSession;
    // Means something only while `inhibited` is true; it is the number the desktop wants back to
    // release the inhibitor.
    guint32 cookie = 0;
    bool inhibited = false;
    std::string error;
    int eventFd = -1;
    // The thread that hears the signals, on a context of its own.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    // Pairs of connection and subscription id. No reference to the connection is taken here, so
    // the destructor must unsubscribe them while the buses above still exist.
    std::vector<std::pair<GDBusConnection*, guint>> subscriptions;
    std::thread thread;
};

namespace {

// ActiveChanged(true) of the desktop's blank, logind's Lock.
void OnScreenSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                    GVariant* parameters, gpointer data) {
    auto* state = static_cast<DesktopSessionBus::State*>(data);
    // Lock needs no look at its arguments and goes straight to Signal. ActiveChanged does: its
    // type is checked first, because unpacking a value with the wrong format is an error in GLib,
    // and a change to false (the screen came back) is no event.
    if (g_strcmp0(member, "ActiveChanged") == 0) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
        gboolean active = FALSE;
        g_variant_get(parameters, "(b)", &active);
        if (!active) return;
    }
    state->Signal();
}

// logind's PropertiesChanged for the session: LockedHint turning true.
void OnSessionProperties(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data) {
    auto* state = static_cast<DesktopSessionBus::State*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    // The signal carries the interface name, the changed properties and the names of invalidated
    // ones; child 1 is the dictionary of changes.
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    gboolean locked = FALSE;
    // The lookup fails when LockedHint is absent or not a boolean, so changes to the session's
    // other properties pass without a wake-up.
    if (g_variant_lookup(changed, "LockedHint", "b", &locked) && locked) state->Signal();
    g_variant_unref(changed);
}

}  // namespace

DesktopSessionBus::DesktopSessionBus(const Options& options) : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (s.HasOwner(kShieldService)) s.kind = DesktopKind::Gnome;
    else if (s.HasOwner(kKdeService)) s.kind = DesktopKind::Kde;
    // Without a known desktop, Lock and Locked work on the logind session, so it is needed even
    // when nothing is watched. On GNOME and KDE it serves the watching alone and is looked up
    // further down.
    if (s.kind == DesktopKind::Other) s.FindLogindSession();
    if (!options.watchScreen) return;

    // Non-blocking, so that TakeScreenTaken returns at once when nothing has happened.
    s.eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.context = g_main_context_new();
    // Subscribed with the thread's context as this thread's default: the signals are
    // delivered there.
    g_main_context_push_thread_default(s.context);
    // Skips a bus that could not be reached, which leaves the other subscriptions working. The
    // callbacks get a plain pointer to the state; it stays valid because the state lives on the
    // heap until the destructor has removed the subscriptions.
    const auto subscribe = [&s](PowerBus& bus, const char* sender, const char* interface, const char* member,
                                const char* path, GDBusSignalCallback callback) {
        GDBusConnection* connection = ConnectionOf(bus);
        if (!connection) return;
        const guint id = g_dbus_connection_signal_subscribe(connection, sender, interface, member, path, nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, callback, &s, nullptr);
        s.subscriptions.emplace_back(connection, id);
    };
    switch (s.kind) {
    case DesktopKind::Gnome:
        subscribe(s.session, kShieldService, kShieldInterface, "ActiveChanged", kShieldPath, OnScreenSignal);
        break;
    case DesktopKind::Kde:
        // On both of its paths.
        subscribe(s.session, kKdeService, kKdeInterface, "ActiveChanged", nullptr, OnScreenSignal);
        break;
    case DesktopKind::Other:
        break;
    }
    // A lock through logind (loginctl lock-session, a locker that sets the hint) counts
    // on every desktop.
    if (s.logindSession.empty() && s.kind != DesktopKind::Other) s.FindLogindSession();
    if (!s.logindSession.empty()) {
        subscribe(s.system, kLogindService, kLogindSession, "Lock", s.logindSession.c_str(), OnScreenSignal);
        subscribe(s.system, kLogindService, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                  s.logindSession.c_str(), OnSessionProperties);
    }
    // Pushing a context also acquires it for the thread. It must be released here, before the new
    // thread pushes it, or that thread could not acquire it.
    g_main_context_pop_thread_default(s.context);
    // Made before the thread starts, so the destructor has a loop to quit however early it runs.
    s.loop = g_main_loop_new(s.context, FALSE);
    s.thread = std::thread([&s] {
        g_main_context_push_thread_default(s.context);
        g_main_loop_run(s.loop);
        g_main_context_pop_thread_default(s.context);
    });
}

DesktopSessionBus::~DesktopSessionBus() {
    State& s = *state_;
    // Goes first, while the bus is still there to carry the release.
    if (s.inhibited) Uninhibit();
    if (s.thread.joinable()) {
        // The quit is queued on the context instead of being called from here. If the thread has
        // not yet entered g_main_loop_run, a direct quit would be lost, since run marks the loop
        // as running afterwards, and join would wait forever; the queued source waits until the
        // loop dispatches it.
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
    // After the join no callback can be running on the other thread, so the subscriptions can go
    // without a lock.
    for (const auto& [connection, id] : s.subscriptions) g_dbus_connection_signal_unsubscribe(connection, id);
    if (s.context) {
        // What the subscriptions left on the context lets go of it.
        while (g_main_context_iteration(s.context, FALSE)) {
        }
        g_main_context_unref(s.context);
    }
    if (s.loop) g_main_loop_unref(s.loop);
    if (s.eventFd >= 0) ::close(s.eventFd);
}

DesktopKind DesktopSessionBus::Kind() const { return state_->kind; }

std::string DesktopSessionBus::Name() const {
    switch (state_->kind) {
    case DesktopKind::Gnome:
        return "GNOME Shell's screen shield";
    case DesktopKind::Kde:
        return "KDE's screen locker";
    case DesktopKind::Other:
        break;
    }
    return "logind's session lock";
}

DesktopLockSettings DesktopSessionBus::LockSettings() {
    State& s = *state_;
    switch (s.kind) {
    case DesktopKind::Gnome: {
        // Read anew on each call. A setting that cannot be read is passed on as empty, not as
        // zero, so the rules can tell the two apart.
        PowerGnomeSettings gnome({});
        const auto idle = gnome.IdleDelay();
        const auto enabled = gnome.LockEnabled();
        const auto delay = gnome.LockDelay();
        return DesktopRules::GnomeLockSettings(idle ? std::optional<int64_t>(*idle) : std::nullopt, enabled,
                                               delay ? std::optional<int64_t>(*delay) : std::nullopt);
    }
    case DesktopKind::Kde: {
        gchar* path = g_build_filename(g_get_user_config_dir(), "kscreenlockerrc", nullptr);
        std::string text;
        struct stat info {};
        // Checked before opening, so a directory or a pipe of that name is not read. The limit is
        // inclusive: 65536 bytes are read, 65537 are not. In those cases, and when the file is
        // missing, the parser gets an empty text.
        if (::stat(path, &info) == 0 && S_ISREG(info.st_mode) && static_cast<gsize>(info.st_size) <= kLargestLockerFile) {
            gchar* contents = nullptr;
            gsize length = 0;
            if (g_file_get_contents(path, &contents, &length, nullptr)) text.assign(contents, length);
            g_free(contents);
        }
        g_free(path);
        return DesktopRules::ParseKdeLockerSettings(text);
    }
    case DesktopKind::Other:
        break;
    }
    return {};
}

bool DesktopSessionBus::Inhibit() {
    State& s = *state_;
    // A second inhibitor would overwrite the first cookie, and the first could then no longer be
    // released.
    if (s.inhibited) return true;
    GVariant* reply = nullptr;
    switch (s.kind) {
    case DesktopKind::Gnome:
        // The arguments are the application id, a window id (0 for none), the reason and the
        // flags. The session manager's bus name is also its interface name, hence the repeated
        // constant.
        reply = s.Call(s.session, kSessionManagerService, kSessionManagerPath, kSessionManagerService, "Inhibit",
                       g_variant_new("(susu)", kApplication, 0u, kReason, kInhibitIdle), G_VARIANT_TYPE("(u)"));
        break;
    case DesktopKind::Kde:
        reply = s.Call(s.session, kKdeService, kKdePath, kKdeInterface, "Inhibit",
                       g_variant_new("(ss)", kApplication, kReason), G_VARIANT_TYPE("(u)"));
        break;
    case DesktopKind::Other:
        s.error = "no desktop blank to keep off";
        return false;
    }
    if (!reply) return false;
    g_variant_get(reply, "(u)", &s.cookie);
    g_variant_unref(reply);
    // Set only once a cookie has been stored, so Uninhibit does not send a number that was never
    // handed out.
    s.inhibited = true;
    return true;
}

void DesktopSessionBus::Uninhibit() {
    State& s = *state_;
    if (!s.inhibited) return;
    // Cleared before the call, so a release that fails is not tried again; its reason is left in
    // `error`.
    s.inhibited = false;
    // The two services spell the method differently, "Uninhibit" and "UnInhibit", and D-Bus names
    // are case-sensitive.
    if (s.kind == DesktopKind::Gnome)
        s.Do(s.session, kSessionManagerService, kSessionManagerPath, kSessionManagerService, "Uninhibit",
             g_variant_new("(u)", s.cookie));
    else if (s.kind == DesktopKind::Kde)
        s.Do(s.session, kKdeService, kKdePath, kKdeInterface, "UnInhibit", g_variant_new("(u)", s.cookie));
}

bool DesktopSessionBus::Blank() {
    State& s = *state_;
    switch (s.kind) {
    case DesktopKind::Gnome:
        return s.Do(s.session, kShieldService, kShieldPath, kShieldInterface, "SetActive", g_variant_new("(b)", TRUE));
    case DesktopKind::Kde:
        return s.Do(s.session, kKdeService, kKdePath, kKdeInterface, "SetActive", g_variant_new("(b)", TRUE));
    case DesktopKind::Other:
        break;
    }
    s.error = "no desktop blank";
    return false;
}

bool DesktopSessionBus::Lock() {
    State& s = *state_;
    switch (s.kind) {
    case DesktopKind::Gnome:
        return s.Do(s.session, kShieldService, kShieldPath, kShieldInterface, "Lock", nullptr);
    case DesktopKind::Kde:
        return s.Do(s.session, kKdeService, kKdePath, kKdeInterface, "Lock", nullptr);
    case DesktopKind::Other:
        break;
    }
    if (s.logindSession.empty()) {
        // Keeps a reason that is already there, such as the one Call stored when the session
        // lookup failed, as it says more than this text.
        if (s.error.empty()) s.error = "no logind session";
        return false;
    }
    return s.Do(s.system, kLogindService, s.logindSession.c_str(), kLogindSession, "Lock", nullptr);
}

// Empty means the state could not be learned, which callers must not take for "unlocked". On GNOME
// and KDE the answer is whether the shield or saver is active; elsewhere it is the hint that the
// session's locker sets.
std::optional<bool> DesktopSessionBus::Locked() {
    State& s = *state_;
    switch (s.kind) {
    case DesktopKind::Gnome:
        return s.Boolean(
            s.Call(s.session, kShieldService, kShieldPath, kShieldInterface, "GetActive", nullptr, G_VARIANT_TYPE("(b)")));
    case DesktopKind::Kde:
        return s.Boolean(
            s.Call(s.session, kKdeService, kKdePath, kKdeInterface, "GetActive", nullptr, G_VARIANT_TYPE("(b)")));
    case DesktopKind::Other:
        break;
    }
    if (s.logindSession.empty()) return std::nullopt;
    const std::optional<bool> locked =
        s.system.GetBool({kLogindService, s.logindSession.c_str(), kLogindSession}, "LockedHint");
    // This read bypasses Call, so the reason has to be fetched from the bus.
    if (!locked) s.error = s.system.Error();
    return locked;
}

// Stays -1 unless watching was asked for. The descriptor still belongs to this object: callers
// poll it and leave closing to the destructor.
int DesktopSessionBus::EventDescriptor() const { return state_->eventFd; }

// Reading an eventfd returns the whole count and resets it to zero. After three signals the first
// call reads 3 and returns true; the next finds nothing to read and returns false.
bool DesktopSessionBus::TakeScreenTaken() {
    uint64_t count = 0;
    return state_->eventFd >= 0 && ::read(state_->eventFd, &count, sizeof count) == sizeof count && count > 0;
}

// A reference to the live text, which a later failing call replaces; copy it to keep it.
const std::string& DesktopSessionBus::Error() const { return state_->error; }
