// A service played on a private bus for tests: one connection on a thread of its own that
// owns the names given and serves objects described by introspection XML. Each method
// call is recorded ("Interface.Method(args)") and answered by the handler the test gives
// (on the mock's thread); signals are sent on request. Stopped with the object.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BusMock {
public:
    // The answer to a call: a reply value (a tuple, or null for none), or a D-Bus error
    // name (then `reply` is ignored), or none at all (`silent`: a hung service; the call
    // is answered with an error only when the mock goes).
    struct Answer {
        GVariant* reply = nullptr;
        std::string error;
        bool silent = false;
    };
    using Handler = std::function<Answer(const std::string& interface, const std::string& method, GVariant* parameters,
                                         const std::string& sender)>;

    // Serves `xml` (one <node> with its interfaces) at each of `paths` and owns each of
    // `names` on the bus at `address`. `handler` answers every call.
    BusMock(const std::string& address, const std::vector<std::string>& names, const std::vector<std::string>& paths,
            const char* xml, Handler handler)
        : handler_(std::move(handler)) {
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
        if (connection_) {
            node_ = g_dbus_node_info_new_for_xml(xml, &error);
            g_clear_error(&error);
            ready = node_ != nullptr;
            for (const std::string& path : paths)
                for (int i = 0; node_ && node_->interfaces[i]; ++i) {
                    const guint id = g_dbus_connection_register_object(connection_, path.c_str(), node_->interfaces[i],
                                                                       &kVtable, this, nullptr, nullptr);
                    ready = ready && id != 0;
                    registrations_.push_back(id);
                }
            for (const std::string& name : names) {
                GVariant* reply = g_dbus_connection_call_sync(
                    connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "RequestName", g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
                g_clear_error(&error);
                guint32 result = 0;
                if (reply) {
                    g_variant_get(reply, "(u)", &result);
                    g_variant_unref(reply);
                }
                ready = ready && result == 1;
            }
        }
        ready_ = ready;
        g_main_context_pop_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~BusMock() {
        Run([this] {
            for (GDBusMethodInvocation* held : held_)
                g_dbus_method_invocation_return_dbus_error(held, "org.freedesktop.DBus.Error.NoReply", "gone");
            held_.clear();
            g_main_loop_quit(loop_);
        });
        thread_.join();
        if (connection_) {
            for (const guint id : registrations_)
                if (id) g_dbus_connection_unregister_object(connection_, id);
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        if (node_) g_dbus_node_info_unref(node_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    BusMock(const BusMock&) = delete;
    BusMock& operator=(const BusMock&) = delete;

    bool Ready() const { return ready_; }

    // Answers property reads (on the mock's thread): the value (floating or not), or null
    // for an unknown property. Set before the first read.
    void ServeProperties(std::function<GVariant*(const std::string& interface, const std::string& property)> get) {
        properties_ = std::move(get);
    }

    // The calls answered so far, in order: "org.gnome.ScreenSaver.SetActive((true,))".
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& call : Calls())
            if (call.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Whether a call starting with `prefix` is answered within `limit`.
    bool WaitForCall(const std::string& prefix, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            if (Count(prefix) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return Count(prefix) > 0;
    }

    // Sends a signal from `path` (`parameters` a tuple, consumed when floating). Any
    // thread, the handler's included.
    void Emit(const std::string& path, const std::string& interface, const std::string& member, GVariant* parameters) {
        GVariant* held = g_variant_ref_sink(parameters);
        const auto send = [&] {
            g_dbus_connection_emit_signal(connection_, nullptr, path.c_str(), interface.c_str(), member.c_str(), held,
                                          nullptr);
        };
        if (std::this_thread::get_id() == thread_.get_id()) {
            send();
        } else {
            Run([&] {
                send();
                g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
            });
        }
        g_variant_unref(held);
    }

private:
    // Runs `work` on the mock's thread and waits for it.
    void Run(const std::function<void()>& work) {
        struct Job {
            const std::function<void()>* work;
            std::mutex mutex;
            bool done = false;
        } job{&work, {}, false};
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                auto* j = static_cast<Job*>(data);
                (*j->work)();
                std::lock_guard<std::mutex> lock(j->mutex);
                j->done = true;
                return G_SOURCE_REMOVE;
            },
            &job, nullptr);
        g_source_attach(source, context_);
        g_source_unref(source);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(job.mutex);
                if (job.done) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer data) {
        auto* self = static_cast<BusMock*>(data);
        gchar* args = g_variant_print(parameters, FALSE);
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->calls_.push_back(std::string(interface) + "." + method + "(" + args + ")");
        }
        g_free(args);
        Answer answer = self->handler_(interface, method, parameters, sender ? sender : "");
        if (answer.silent) {
            if (answer.reply) g_variant_unref(g_variant_ref_sink(answer.reply));
            self->held_.push_back(invocation);
        } else if (!answer.error.empty()) {
            if (answer.reply) g_variant_unref(g_variant_ref_sink(answer.reply));
            g_dbus_method_invocation_return_dbus_error(invocation, answer.error.c_str(), method);
        } else {
            g_dbus_method_invocation_return_value(invocation, answer.reply);
        }
    }

    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                   const gchar* property, GError** error, gpointer data) {
        auto* self = static_cast<BusMock*>(data);
        GVariant* value = self->properties_ ? self->properties_(interface, property) : nullptr;
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return value;
    }

    static constexpr GDBusInterfaceVTable kVtable{OnMethodCall, OnGetProperty, nullptr, {}};

    Handler handler_;
    std::function<GVariant*(const std::string&, const std::string&)> properties_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    std::vector<guint> registrations_;
    std::vector<GDBusMethodInvocation*> held_;  // calls of a silent service, unanswered
    bool ready_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};
