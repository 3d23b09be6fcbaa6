// Desktop services played by a test on a private bus: one connection that owns the
// services' well-known names and answers their property reads and method calls from
// tables the test fills in, on a thread of its own. A service may instead be "silent":
// its name is owned but no call to it is ever answered.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class PowerServiceMock {
public:
    struct Service {
        std::string name;          // well-known name
        std::string path;          // object path
        std::string interfaceXml;  // introspection of its one interface
        bool silent = false;
    };

    PowerServiceMock(const std::string& address, const std::vector<Service>& services) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_clear_error(&error);
        bool ready = connection_ != nullptr;
        for (const Service& service : services) {
            if (!connection_) break;
            if (service.silent) {
                silentPaths_.insert(service.path);
            } else {
                GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(service.interfaceXml.c_str(), &error);
                g_clear_error(&error);
                const guint id = node && node->interfaces && node->interfaces[0]
                                     ? g_dbus_connection_register_object(connection_, service.path.c_str(),
                                                                         node->interfaces[0], &kVtable, this,
                                                                         nullptr, nullptr)
                                     : 0;
                if (node) g_dbus_node_info_unref(node);
                ready = ready && id != 0;
                if (id) registrations_.push_back(id);
            }
            ready = ready && Own(service.name);
        }
        if (connection_ && !silentPaths_.empty())
            filter_ = g_dbus_connection_add_filter(connection_, DropSilent, this, nullptr);
        g_main_context_pop_thread_default(context_);
        ready_ = ready;
        loop_ = g_main_loop_new(context_, FALSE);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }

    ~PowerServiceMock() {
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(quit, context_);
        g_source_unref(quit);
        thread_.join();
        if (connection_) {
            for (guint id : registrations_) g_dbus_connection_unregister_object(connection_, id);
            if (filter_) g_dbus_connection_remove_filter(connection_, filter_);
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        for (auto& [name, value] : properties_) g_variant_unref(value);
        for (auto& [name, value] : replies_) g_variant_unref(value);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    PowerServiceMock(const PowerServiceMock&) = delete;
    PowerServiceMock& operator=(const PowerServiceMock&) = delete;

    // True when every name is owned and every object served.
    bool Ready() const { return ready_; }

    // The value of the property `name` (of whichever service has it); a floating value
    // is taken over.
    void SetProperty(const std::string& name, GVariant* value) { Set(properties_, name, value); }
    // The reply tuple of the method `name`; a floating value is taken over.
    void SetReply(const std::string& name, GVariant* reply) { Set(replies_, name, reply); }
    // How many calls reached the method or property `name`.
    int Calls(const std::string& name) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = calls_.find(name);
        return found == calls_.end() ? 0 : found->second;
    }
    // The arguments of the last call of the method `name`, as GVariant text ("(false,)").
    std::string LastArguments(const std::string& name) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = arguments_.find(name);
        return found == arguments_.end() ? std::string() : found->second;
    }

private:
    void Set(std::map<std::string, GVariant*>& table, const std::string& name, GVariant* value) {
        g_variant_ref_sink(value);
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = table[name];
        if (slot) g_variant_unref(slot);
        slot = value;
    }

    // The value under `name`, with a reference for the caller; null when there is none.
    GVariant* Take(const std::map<std::string, GVariant*>& table, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_[name];
        const auto found = table.find(name);
        return found == table.end() ? nullptr : g_variant_ref(found->second);
    }

    // Takes `name`; a previous owner that has just closed its connection may still hold
    // it for a moment, until the bus has seen it go.
    bool Own(const std::string& name) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            GError* error = nullptr;
            // DBUS_NAME_FLAG_DO_NOT_QUEUE; replies 1 = primary owner, 3 = owned by another.
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                &error);
            g_clear_error(&error);
            guint32 result = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &result);
                g_variant_unref(reply);
            }
            if (result != 3) return result == 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        if (parameters) {
            gchar* text = g_variant_print(parameters, FALSE);
            std::lock_guard<std::mutex> lock(static_cast<PowerServiceMock*>(data)->mutex_);
            static_cast<PowerServiceMock*>(data)->arguments_[method] = text;
            g_free(text);
        }
        GVariant* reply = static_cast<PowerServiceMock*>(data)->Take(static_cast<PowerServiceMock*>(data)->replies_,
                                                                     method);
        if (!reply) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "no reply set");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, reply);
        g_variant_unref(reply);
    }

    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError** error, gpointer data) {
        auto* self = static_cast<PowerServiceMock*>(data);
        GVariant* value = self->Take(self->properties_, property);
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no value set");
        return value;
    }

    // Runs on the connection's worker thread: drops the calls to silent services.
    static GDBusMessage* DropSilent(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
        auto* self = static_cast<PowerServiceMock*>(data);
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            const gchar* path = g_dbus_message_get_path(message);
            if (path && self->silentPaths_.count(path)) {
                g_object_unref(message);
                return nullptr;
            }
        }
        return message;
    }

    static constexpr GDBusInterfaceVTable kVtable{OnMethodCall, OnGetProperty, nullptr, {}};

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::vector<guint> registrations_;
    std::set<std::string> silentPaths_;
    guint filter_ = 0;
    bool ready_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, GVariant*> properties_;
    std::map<std::string, GVariant*> replies_;
    std::map<std::string, int> calls_;
    std::map<std::string, std::string> arguments_;
};
