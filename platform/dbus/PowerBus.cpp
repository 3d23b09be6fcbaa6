/*
 * Makes a private bus connection and turns blocking calls on it into typed optionals. The
 * constructor finds an address, starts an asynchronous connect and iterates its own context until
 * that ends, leaving a connection or a reason in the shared State. The property getters go through
 * GetProperty, which like ListInhibitors goes through Call, the one place a method call is sent. A
 * success does not clear the error text, so it is meaningful only right after a step that gave
 * nothing.
 */
#include "platform/dbus/PowerBus.h"

#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/dbus/SessionBusAddress.h"

struct PowerBus::State {
    // Stays null when no bus address was found, which tells the destructor that there is nothing
    // to tear down.
    GMainContext* context = nullptr;
    GDBusConnection* bus = nullptr;
    int timeoutMs = 0;
    std::string error;
};

namespace {

// The outcome of the asynchronous connection, filled in on the reading's own context.
struct Pending {
    GDBusConnection* bus = nullptr;
    GError* error = nullptr;
    bool done = false;
};

// Runs inside the constructor's loop. The finish call gives either a connection that the receiver
// owns or an error, and `done` is set in both cases, since the loop has no other way out.
void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->bus = g_dbus_connection_new_for_address_finish(result, &pending->error);
    pending->done = true;
}

// Cancelling does not end the wait by itself: the connect then finishes with G_IO_ERROR_CANCELLED,
// and OnConnected reports it as done.
gboolean OnDeadline(gpointer cancellable) {
    g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
    return G_SOURCE_REMOVE;
}

std::string Describe(const GError* error, int timeoutMs) {
    if (!error) return "no answer";
    // Two codes stand for the same event: a call that runs out of time fails with TIMED_OUT, a
    // connect stopped by OnDeadline with CANCELLED.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return "no answer within " + std::to_string(timeoutMs) + " ms";
    // Stripping the remote error's "GDBus.Error:...:" prefix rewrites the message in place, so it
    // is done on a copy and the caller's error stays as it was.
    GError* copy = g_error_copy(error);
    g_dbus_error_strip_remote_error(copy);
    std::string text = copy->message;
    g_error_free(copy);
    return text;
}

// The bus address for `kind`, or empty with the reason in `error`.
std::string AddressOf(PowerBus::Kind kind, std::string& error) {
    if (kind == PowerBus::Kind::Session) {
        const char* address = SessionBusAddress::Get();
        if (!address) {
            error = "no session bus ($DBUS_SESSION_BUS_ADDRESS names none)";
            return {};
        }
        return address;
    }
    GError* failure = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &failure);
    if (!address) {
        error = "no system bus (" + Describe(failure, 0) + ")";
        g_clear_error(&failure);
        return {};
    }
    std::string text = address;
    g_free(address);
    return text;
}

// Calls `method`; the reply, or null with the reason in `state.error`. `parameters` is
// consumed when floating.
GVariant* Call(PowerBus::State& state, const char* service, const char* path, const char* interface,
               const char* method, GVariant* parameters, const GVariantType* replyType) {
    // `state.error` is left alone here, so it still holds the constructor's reason for having no
    // connection.
    if (!state.bus) {
        // The call below would have consumed floating parameters; sinking and releasing them here
        // keeps that promise when no call is made.
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    GError* error = nullptr;
    // GDBus checks the reply against `replyType` and turns a mismatch into an error, so callers
    // can unpack a non-null reply without checking its shape.
    GVariant* reply = g_dbus_connection_call_sync(state.bus, service, path, interface, method, parameters, replyType,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, state.timeoutMs, nullptr, &error);
    if (!reply) state.error = std::string(service) + ": " + Describe(error, state.timeoutMs);
    g_clear_error(&error);
    return reply;
}

// The value of a property when it is of `type` (owned by the caller), else null.
GVariant* GetProperty(PowerBus::State& state, const PowerBusObject& object, const char* property,
                      const GVariantType* type) {
    GVariant* reply = Call(state, object.service, object.path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", object.interface, property), G_VARIANT_TYPE("(v)"));
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    // Unpacking "v" gives a new reference to the inner value, which therefore outlives the reply
    // released next.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    // The "(v)" check in Call says nothing of what the variant holds, and the g_variant_get_*
    // functions require the matching type.
    if (!g_variant_is_of_type(value, type)) {
        state.error = std::string(object.service) + ": " + property + " is of type " + g_variant_get_type_string(value);
        g_variant_unref(value);
        return nullptr;
    }
    return value;
}

}  // namespace

PowerBus::PowerBus(Kind kind, std::chrono::milliseconds timeout) : state_(std::make_unique<State>()) {
    // Keeps the timeout within 1 to INT_MAX, so 0 or -5 becomes 1. A call timeout of -1 would mean
    // GDBus's own default instead.
    state_->timeoutMs = static_cast<int>(std::clamp<long long>(timeout.count(), 1, INT_MAX));
    const std::string address = AddressOf(kind, state_->error);
    if (address.empty()) return;
    // The connection is made on a context of its own, iterated here until it is made or
    // the deadline cancels it; the connection keeps that context for its own sources.
    state_->context = g_main_context_new();
    // An asynchronous operation reports to the context that is the thread's default when it
    // starts. Without this push, OnConnected would never run in the loop below.
    g_main_context_push_thread_default(state_->context);
    GCancellable* cancellable = g_cancellable_new();
    // Lives on this stack frame, so the constructor must not leave the loop before OnConnected has
    // written to it.
    Pending pending;
    g_dbus_connection_new_for_address(address.c_str(),
                                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, cancellable, OnConnected, &pending);
    GSource* deadline = g_timeout_source_new(static_cast<guint>(state_->timeoutMs));
    g_source_set_callback(deadline, OnDeadline, cancellable, nullptr);
    // Attached to the same context as the connect, so that one loop serves both and a blocking
    // iteration wakes at the deadline at the latest.
    g_source_attach(deadline, state_->context);
    while (!pending.done) g_main_context_iteration(state_->context, TRUE);
    // The source holds a bare pointer to `cancellable`, so it goes first. Destroying it is also
    // right when it has already fired and removed itself.
    g_source_destroy(deadline);
    g_source_unref(deadline);
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(state_->context);
    // Takes over the reference from the finish call; the destructor releases it.
    state_->bus = pending.bus;
    if (!state_->bus) {
        state_->error = std::string(kind == Kind::System ? "system" : "session") + " bus at " + address + ": " +
                        Describe(pending.error, state_->timeoutMs);
    }
    g_clear_error(&pending.error);
}

PowerBus::~PowerBus() {
    if (!state_->context) return;
    g_main_context_push_thread_default(state_->context);
    if (state_->bus) {
        // Closing comes before the release, and both before the loop that drains the context,
        // which must still exist to deliver what they leave behind.
        g_dbus_connection_close_sync(state_->bus, nullptr, nullptr);
        g_object_unref(state_->bus);
    }
    // What the connection left on its context (its "closed" notice) lets go of it.
    while (g_main_context_iteration(state_->context, FALSE)) {
    }
    g_main_context_pop_thread_default(state_->context);
    g_main_context_unref(state_->context);
}

bool PowerBus::Connected() const { return state_->bus != nullptr; }

void* PowerBus::Connection() const { return state_->bus; }

int PowerBus::TimeoutMs() const { return state_->timeoutMs; }

const std::string& PowerBus::Error() const { return state_->error; }

std::optional<bool> PowerBus::GetBool(const PowerBusObject& object, const char* property) {
    GVariant* value = GetProperty(*state_, object, property, G_VARIANT_TYPE_BOOLEAN);
    if (!value) return std::nullopt;
    // A property that is false gives an optional holding false, which differs from nullopt;
    // callers must test for presence first.
    const bool result = g_variant_get_boolean(value) != FALSE;
    g_variant_unref(value);
    return result;
}

std::optional<std::string> PowerBus::GetString(const PowerBusObject& object, const char* property) {
    GVariant* value = GetProperty(*state_, object, property, G_VARIANT_TYPE_STRING);
    if (!value) return std::nullopt;
    // The pointer belongs to `value`, so the text is copied before the release.
    std::string result = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return result;
}

std::optional<uint32_t> PowerBus::GetUInt32(const PowerBusObject& object, const char* property) {
    GVariant* value = GetProperty(*state_, object, property, G_VARIANT_TYPE_UINT32);
    if (!value) return std::nullopt;
    const uint32_t result = g_variant_get_uint32(value);
    g_variant_unref(value);
    return result;
}

std::optional<uint64_t> PowerBus::GetUInt64(const PowerBusObject& object, const char* property) {
    GVariant* value = GetProperty(*state_, object, property, G_VARIANT_TYPE_UINT64);
    if (!value) return std::nullopt;
    const uint64_t result = g_variant_get_uint64(value);
    g_variant_unref(value);
    return result;
}

std::optional<std::vector<PowerInhibitor>> PowerBus::ListInhibitors(const PowerBusObject& manager) {
    GVariant* reply = Call(*state_, manager.service, manager.path, manager.interface, "ListInhibitors", nullptr,
                           G_VARIANT_TYPE("(a(ssssuu))"));
    if (!reply) return std::nullopt;
    std::vector<PowerInhibitor> inhibitors;
    GVariantIter* entries = nullptr;
    // The iterator keeps its own hold on the array. An empty array gives an empty vector, not
    // nullopt.
    g_variant_get(reply, "(a(ssssuu))", &entries);
    const gchar *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    guint32 uid = 0, pid = 0;
    // "&s" lends pointers into the reply instead of copying, so nothing is freed per entry, but
    // each PowerInhibitor must copy its strings before the reply is released.
    while (g_variant_iter_next(entries, "(&s&s&s&suu)", &what, &who, &why, &mode, &uid, &pid))
        inhibitors.push_back(PowerInhibitor{what, who, why, mode, uid, pid});
    g_variant_iter_free(entries);
    g_variant_unref(reply);
    return inhibitors;
}
