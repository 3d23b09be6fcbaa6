// A private connection to the system or the session bus for one power reading (or for
// the desktop's blank and lock, which keep theirs while the program runs). Every step
// (connecting, each call) is bounded by a short timeout, so that a hung bus or service
// never holds the saver up; services are never started for the purpose. Made and used on
// the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus/PowerInhibitors.h"

// An object of a service on a bus: the service's well-known name, the object's path and
// the interface whose members are meant.
struct PowerBusObject {
    const char* service;
    const char* path;
    const char* interface;
};

class PowerBus final {
public:
    enum class Kind { System, Session };

    // Connects to the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the standard socket) or
    // to the session bus (only at $DBUS_SESSION_BUS_ADDRESS: none is looked for or
    // launched without it). Connected() is false when that fails within `timeout`.
    PowerBus(Kind kind, std::chrono::milliseconds timeout);
    ~PowerBus();
    PowerBus(const PowerBus&) = delete;
    PowerBus& operator=(const PowerBus&) = delete;

    bool Connected() const;
    // The connection (a GDBusConnection*, owned by this object; null when not connected),
    // for callers that make calls or watch signals of their own. Its calls are safe from
    // any thread.
    void* Connection() const;
    // How long each call waits for its answer, in milliseconds.
    int TimeoutMs() const;
    // Why the last step failed, in a few words (for --verbose).
    const std::string& Error() const;

    // A property of `object`; nullopt when there is no connection, the service does not
    // answer within the timeout, or the value is of another type.
    std::optional<bool> GetBool(const PowerBusObject& object, const char* property);
    std::optional<std::string> GetString(const PowerBusObject& object, const char* property);
    std::optional<uint32_t> GetUInt32(const PowerBusObject& object, const char* property);
    std::optional<uint64_t> GetUInt64(const PowerBusObject& object, const char* property);
    // logind's ListInhibitors on `manager`; nullopt as for the properties.
    std::optional<std::vector<PowerInhibitor>> ListInhibitors(const PowerBusObject& manager);

    // The connection and its context (defined with the D-Bus code).
    struct State;

private:
    std::unique_ptr<State> state_;
};
