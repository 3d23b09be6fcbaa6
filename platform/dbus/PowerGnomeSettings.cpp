/*
 * Reads a few desktop settings, with a GSettings object opened and released within each call. A
 * reading first passes through Open, which checks session, schema and keys, and then checks the
 * type of each value it fetched. Whatever does not fit gives nullopt and a reason in `error_`; a
 * success leaves an older reason standing, so the text counts only after a nullopt.
 */
#include "platform/dbus/PowerGnomeSettings.h"

#include <gio/gio.h>

#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "platform/dbus/PowerIdleAction.h"
#include "platform/dbus/SessionBusAddress.h"

namespace {

// The settings of schema `id` when it is installed with all of `keys` at a fixed path;
// null with the reason in `error` otherwise.
GSettings* Open(const std::string& schemaDir, const char* id, std::initializer_list<const char*> keys,
                std::string& error) {
    // A GNOME session always has a session bus; without one the settings are not a
    // session's, and the settings backend would go looking for a bus of its own.
    if (!SessionBusAddress::Get()) {
        error = "no GNOME session ($DBUS_SESSION_BUS_ADDRESS names no bus)";
        return nullptr;
    }
    GSettingsSchemaSource* source = nullptr;
    if (schemaDir.empty()) {
        source = g_settings_schema_source_get_default();
        // The default source is borrowed while the one from a directory is owned. The extra
        // reference makes both alike, so the single unref after the lookup fits either.
        if (source) g_settings_schema_source_ref(source);
    } else {
        // With no parent source given, only schemas compiled in that directory are found, never
        // the installed ones.
        source = g_settings_schema_source_new_from_directory(schemaDir.c_str(), nullptr, TRUE, nullptr);
    }
    if (!source) {
        error = "no GSettings schemas" + (schemaDir.empty() ? std::string() : " in " + schemaDir);
        return nullptr;
    }
    // TRUE searches parent sources too, as the installed schemas may be spread over several data
    // directories.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    g_settings_schema_source_unref(source);
    if (!schema) {
        error = std::string(id) + " is not installed";
        return nullptr;
    }
    // A schema without a fixed path cannot be opened without naming one, and asking GSettings for
    // a key the schema lacks aborts the program. Both are therefore ruled out before the settings
    // object is made.
    bool complete = g_settings_schema_get_path(schema) != nullptr;
    for (const char* key : keys) complete = complete && g_settings_schema_has_key(schema, key);
    // The null arguments choose the default backend and the schema's own path.
    GSettings* settings = complete ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
    if (!complete) error = std::string(id) + " is not the expected schema";
    g_settings_schema_unref(schema);
    return settings;
}

// A duration key in seconds, signed or unsigned; a negative one is 0.
std::optional<uint32_t> Seconds(GSettings* settings, const char* key) {
    GVariant* value = g_settings_get_value(settings, key);
    // Stays empty for any type other than the two below, which callers report as an error.
    std::optional<uint32_t> seconds;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
        seconds = g_variant_get_uint32(value);
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
        const int32_t signedSeconds = g_variant_get_int32(value);
        // The sign is tested before the cast, as -1 would otherwise turn into 4294967295 seconds;
        // 900 stays 900.
        seconds = signedSeconds < 0 ? 0u : static_cast<uint32_t>(signedSeconds);
    }
    g_variant_unref(value);
    return seconds;
}

// An enumerated key by its nick (such keys hold strings).
std::optional<std::string> Nick(GSettings* settings, const char* key) {
    GVariant* value = g_settings_get_value(settings, key);
    std::optional<std::string> nick;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) nick = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return nick;
}

}  // namespace

PowerGnomeSettings::PowerGnomeSettings(std::string schemaDir) : schemaDir_(std::move(schemaDir)) {}

std::optional<uint32_t> PowerGnomeSettings::IdleDelay() {
    GSettings* settings = Open(schemaDir_, kSessionSchema, {"idle-delay"}, error_);
    if (!settings) return std::nullopt;
    const std::optional<uint32_t> delay = Seconds(settings, "idle-delay");
    g_object_unref(settings);
    // Tests for presence, not for zero: a delay of 0 is a valid reading. Open succeeded and left
    // `error_` alone, so the reason is set here.
    if (!delay) error_ = std::string(kSessionSchema) + " idle-delay is not a number of seconds";
    return delay;
}

std::optional<IdlePowerPolicy> PowerGnomeSettings::IdlePolicy() {
    GSettings* settings =
        Open(schemaDir_, kPowerSchema,
             {"sleep-inactive-ac-type", "sleep-inactive-ac-timeout", "sleep-inactive-battery-type",
              "sleep-inactive-battery-timeout"},
             error_);
    if (!settings) return std::nullopt;
    const auto acType = Nick(settings, "sleep-inactive-ac-type");
    const auto acTimeout = Seconds(settings, "sleep-inactive-ac-timeout");
    const auto dcType = Nick(settings, "sleep-inactive-battery-type");
    const auto dcTimeout = Seconds(settings, "sleep-inactive-battery-timeout");
    // All four values are copies by now, so the settings can go before the check and neither
    // return path has to release them.
    g_object_unref(settings);
    // All or nothing: one key of the wrong type discards the whole policy, so a caller never sees
    // half of one.
    if (!acType || !acTimeout || !dcType || !dcTimeout) {
        error_ = std::string(kPowerSchema) + " holds keys of unexpected types";
        return std::nullopt;
    }
    IdlePowerPolicy policy;
    // The timeout is kept whatever the action, so "nothing" with 1200 gives PowerActionNone and
    // 1200 seconds. Readers must look at the action before the timeout.
    policy.acAction = PowerIdleAction::FromName(*acType);
    policy.acTimeoutSeconds = *acTimeout;
    policy.dcAction = PowerIdleAction::FromName(*dcType);
    policy.dcTimeoutSeconds = *dcTimeout;
    return policy;
}

std::optional<bool> PowerGnomeSettings::LockEnabled() {
    GSettings* settings = Open(schemaDir_, kScreensaverSchema, {"lock-enabled"}, error_);
    if (!settings) return std::nullopt;
    GVariant* value = g_settings_get_value(settings, "lock-enabled");
    // False and unknown stay apart: a lock that is switched off gives false, a value of another
    // type gives nullopt.
    std::optional<bool> enabled;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) enabled = g_variant_get_boolean(value) != FALSE;
    else error_ = std::string(kScreensaverSchema) + " lock-enabled is not a boolean";
    g_variant_unref(value);
    g_object_unref(settings);
    return enabled;
}

std::optional<uint32_t> PowerGnomeSettings::LockDelay() {
    GSettings* settings = Open(schemaDir_, kScreensaverSchema, {"lock-delay"}, error_);
    if (!settings) return std::nullopt;
    const std::optional<uint32_t> delay = Seconds(settings, "lock-delay");
    g_object_unref(settings);
    // As with the idle delay, 0 seconds is a reading and does not come here.
    if (!delay) error_ = std::string(kScreensaverSchema) + " lock-delay is not a number of seconds";
    return delay;
}
