/*
 * Asks logind whether a transition is allowed and then requests it, each as one blocking call on
 * the system bus. Both methods go through CallLogind, which reduces a missing bus, an error reply
 * and a timeout alike to null.
 */
#include "platform/dbus/LogindPowerSystem.h"

#include <gio/gio.h>

#include <string>

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";
constexpr int kTimeoutMs = 5000;

// The caller owns the returned reply and must unref it. A floating `parameters` is consumed on
// both paths.
GVariant* CallLogind(const char* method, GVariant* parameters, const GVariantType* replyType) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        // The call that would take the floating reference is not reached, so it is sunk and
        // dropped here; otherwise the variant would leak.
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kInterface, method, parameters,
                                                  replyType, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
                                                  nullptr, &error);
    g_clear_error(&error);
    // Drops only this reference; the bus from g_bus_get_sync is shared within the process and is
    // not closed.
    g_object_unref(bus);
    return reply;
}

}  // namespace

bool LogindPowerSystem::EnablePowerPrivilege(PowerTransition transition) {
    const char* method = transition == PowerTransition::Standby ? "CanSuspend" : "CanHibernate";
    GVariant* reply = CallLogind(method, nullptr, G_VARIANT_TYPE("(s)"));
    if (!reply) return false;
    const gchar* answer = nullptr;
    // "&s" borrows the string from the reply, so it must be compared before the unref.
    g_variant_get(reply, "(&s)", &answer);
    const bool granted = answer && std::string(answer) == "yes";
    g_variant_unref(reply);
    return granted;
}

void LogindPowerSystem::SetSystemPowerState(PowerTransition transition, bool /*force*/) {
    const char* method = transition == PowerTransition::Standby ? "Suspend" : "Hibernate";
    GVariant* reply = CallLogind(method, g_variant_new("(b)", FALSE), nullptr);
    if (reply) g_variant_unref(reply);
}
