// The environment every power test reads in: a private bus standing in for both the
// system and the session bus (checked before anything is read), GSettings in memory,
// temporary home and XDG folders, no X display, no GNOME schemas, and a power-supply
// folder that does not exist until a test writes one. Services are played by a
// PowerServiceMock; GNOME schemas of the real ids are compiled into temporary folders.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbus/LinuxPowerReadings.h"
#include "tests/power/PowerServiceMock.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

inline const PowerServiceMock::Service kUPower{
    "org.freedesktop.UPower", "/org/freedesktop/UPower",
    R"xml(<node><interface name="org.freedesktop.UPower">
         <property name="OnBattery" type="b" access="read"/>
       </interface></node>)xml"};
inline const PowerServiceMock::Service kLogind{
    "org.freedesktop.login1", "/org/freedesktop/login1",
    R"xml(<node><interface name="org.freedesktop.login1.Manager">
         <property name="IdleAction" type="s" access="read"/>
         <property name="IdleActionUSec" type="t" access="read"/>
         <method name="ListInhibitors"><arg name="inhibitors" type="a(ssssuu)" direction="out"/></method>
       </interface></node>)xml"};
inline const PowerServiceMock::Service kSessionManager{
    "org.gnome.SessionManager", "/org/gnome/SessionManager",
    R"xml(<node><interface name="org.gnome.SessionManager">
         <property name="InhibitedActions" type="u" access="read"/>
       </interface></node>)xml"};

// The same service, owned but never answering.
inline PowerServiceMock::Service Silent(PowerServiceMock::Service service) {
    service.silent = true;
    return service;
}

// The GNOME schemas the readings use, with the real ids, paths, key names and types.
inline constexpr const char* kSessionSchemaXml = R"(
  <schema id="org.gnome.desktop.session" path="/org/gnome/desktop/session/">
    <key name="idle-delay" type="u"><default>300</default></key>
  </schema>)";
inline constexpr const char* kPowerSchemaXml = R"(
  <enum id="org.gnome.settings-daemon.GsdPowerActionType">
    <value nick="blank" value="0"/><value nick="suspend" value="1"/><value nick="shutdown" value="2"/>
    <value nick="hibernate" value="3"/><value nick="interactive" value="4"/><value nick="nothing" value="5"/>
    <value nick="logout" value="6"/>
  </enum>
  <schema id="org.gnome.settings-daemon.plugins.power" path="/org/gnome/settings-daemon/plugins/power/">
    <key name="sleep-inactive-ac-type" enum="org.gnome.settings-daemon.GsdPowerActionType">
      <default>'suspend'</default></key>
    <key name="sleep-inactive-ac-timeout" type="i"><default>1200</default></key>
    <key name="sleep-inactive-battery-type" enum="org.gnome.settings-daemon.GsdPowerActionType">
      <default>'suspend'</default></key>
    <key name="sleep-inactive-battery-timeout" type="i"><default>1200</default></key>
  </schema>)";

class PowerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
        ASSERT_FALSE(temp.Path().empty());
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::unsetenv("DISPLAY");
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
            const std::string folder = temp.Path() + "/" + name;
            std::filesystem::create_directories(folder);
            ::setenv(name, folder.c_str(), 1);
        }
        ::setenv("XDG_DATA_DIRS", (temp.Path() + "/XDG_DATA_HOME").c_str(), 1);
        // Nothing below may reach the machine's own buses or settings.
        ASSERT_STREQ(std::getenv("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address().c_str());
        ASSERT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), bus.Address().c_str());
        ASSERT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory");

        options.gsettingsSchemaDir = Schemas("none", "");
        options.powerSupplyDir = temp.Path() + "/power_supply";
        options.xscreensaverConfig = temp.Path() + "/HOME/.xscreensaver";
        options.report = [this](const std::string& line) { reports.push_back(line); };
    }

    void TearDown() override {
        services.reset();
        for (GSettings* settings : opened) {
            GSettingsSchema* schema = nullptr;
            g_object_get(settings, "settings-schema", &schema, nullptr);
            gchar** keys = g_settings_schema_list_keys(schema);
            for (gchar** key = keys; key && *key; ++key) g_settings_reset(settings, *key);
            g_strfreev(keys);
            g_settings_schema_unref(schema);
            g_object_unref(settings);
        }
    }

    // Starts the services on the private bus.
    PowerServiceMock& Serve(const std::vector<PowerServiceMock::Service>& list) {
        services.reset();  // the names of the ones before are let go first
        services = std::make_unique<PowerServiceMock>(bus.Address(), list);
        EXPECT_TRUE(services->Ready());
        return *services;
    }

    // A folder named `name` holding `schemaXml` compiled (nothing when empty).
    std::string Schemas(const std::string& name, const std::string& schemaXml) {
        const std::string folder = temp.Path() + "/schemas-" + name;
        std::filesystem::create_directories(folder);
        if (schemaXml.empty()) return folder;
        temp.Write("schemas-" + name + "/test.gschema.xml", "<schemalist>" + schemaXml + "</schemalist>");
        const std::string command = "glib-compile-schemas --strict '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return folder;
    }

    // The settings of schema `id` from the compiled folder `folder` (the installed
    // schemas when empty), on the memory backend; null when the schema is not there.
    GSettings* Settings(const std::string& folder, const char* id) {
        GSettingsSchemaSource* source = nullptr;
        if (folder.empty()) {
            source = g_settings_schema_source_get_default();
            if (source) g_settings_schema_source_ref(source);
        } else {
            source = g_settings_schema_source_new_from_directory(folder.c_str(), nullptr, TRUE, nullptr);
        }
        if (!source) return nullptr;
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
        g_settings_schema_source_unref(source);
        if (!schema) return nullptr;
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        g_settings_schema_unref(schema);
        opened.push_back(settings);
        return settings;
    }

    // A supply of the power-supply folder with its attribute files.
    void Supply(const std::string& name, const std::map<std::string, std::string>& attributes) {
        std::filesystem::create_directories(options.powerSupplyDir);
        for (const auto& [attribute, value] : attributes)
            temp.Write("power_supply/" + name + "/" + attribute, value + "\n");
    }

    // Whether a report line names `source`.
    bool Reported(const std::string& source) const {
        for (const std::string& line : reports)
            if (line.find(source) != std::string::npos) return true;
        return false;
    }

    PrivateBus bus;
    TempDir temp;
    LinuxPowerOptions options;
    std::vector<std::string> reports;
    std::unique_ptr<PowerServiceMock> services;
    std::vector<GSettings*> opened;
};
