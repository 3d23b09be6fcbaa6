// GNOME's idle monitor played on a private bus: org.gnome.Mutter.IdleMonitor at
// /org/gnome/Mutter/IdleMonitor/Core with AddIdleWatch, RemoveWatch and GetIdletime, and
// Fire(), which sends WatchFired for every idle watch as the real monitor does when the
// idle time reaches their intervals. It runs on a thread of its own.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Registers one D-Bus object on its own connection and keeps the idle watches that clients add to
// it. The constructor sets everything up with blocking calls, then hands the main context to a
// thread whose loop runs OnMethodCall. Method calls fill and empty the watch map under the mutex,
// and the test's thread reads copies of it through Watches(). Work such as Fire() goes to the
// loop's thread through RunOnThread(). Check Ready() before relying on the mock.
class IdleMonitorMock {
public:
    explicit IdleMonitorMock(const std::string& address) {
        context_ = g_main_context_new();
        // GDBus delivers an object's method calls in the context that is the thread's default when
        // the object is registered. Without this push, OnMethodCall would not run on the mock's
        // thread.
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_clear_error(&error);
        if (connection_) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, &error);
            g_clear_error(&error);
            // The object is registered before the name is requested, so a client that sees the
            // name appear finds the object there. The raw `this` passed here is why the mock must
            // not be copied or moved.
            registration_ = node ? g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &kVtable,
                                                                     this, nullptr, nullptr)
                                 : 0;
            if (node) g_dbus_node_info_unref(node);
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", kName, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            g_clear_error(&error);
            guint32 result = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &result);
                g_variant_unref(reply);
            }
            // A failed RequestName leaves `result` at 0, so it counts as not ready, just as a
            // missing registration does.
            ready_ = registration_ != 0 && result == 1;
        }
        // Pushing a context also acquires it for the calling thread, so it has to be released here
        // before the new thread can push and run it.
        g_main_context_pop_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~IdleMonitorMock() {
        // Quitting from inside the loop means the quit cannot come before g_main_loop_run has
        // started, which would leave join() waiting forever.
        RunOnThread([this] { g_main_loop_quit(loop_); });
        thread_.join();
        // Only after the join is it certain that no handler is still using this object, so the
        // connection is taken down here.
        if (connection_) {
            if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    IdleMonitorMock(const IdleMonitorMock&) = delete;
    IdleMonitorMock& operator=(const IdleMonitorMock&) = delete;

    bool Ready() const { return ready_; }

    // The intervals of the watches now added, in milliseconds, by id.
    std::map<guint32, guint64> Watches() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return watches_;
    }
    // Sends WatchFired for every watch.
    void Fire() {
        RunOnThread([this] {
            // Watches() returns a copy, so the mutex is not held while the signals are sent. Fired
            // watches stay in the map, so a second Fire() signals them again.
            for (const auto& [id, interval] : Watches())
                g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, "WatchFired", g_variant_new("(u)", id),
                                              nullptr);
            // Once Fire() returns, the signals have been flushed to the bus and are not still
            // queued in this process.
            g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
        });
    }
    // Whether a watch of `intervalMs` is added within `limit`.
    bool WaitForWatch(guint64 intervalMs, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The map is looked at once even when `limit` is zero.
        do {
            for (const auto& [id, interval] : Watches())
                if (interval == intervalMs) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

private:
    static constexpr const char* kName = "org.gnome.Mutter.IdleMonitor";
    static constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
    static constexpr const char* kXml = R"xml(<node><interface name="org.gnome.Mutter.IdleMonitor">
        <method name="GetIdletime"><arg name="idletime" type="t" direction="out"/></method>
        <method name="AddIdleWatch"><arg name="interval" type="t" direction="in"/>
                                    <arg name="id" type="u" direction="out"/></method>
        <method name="AddUserActiveWatch"><arg name="id" type="u" direction="out"/></method>
        <method name="RemoveWatch"><arg name="id" type="u" direction="in"/></method>
        <method name="ResetIdletime"/>
        <signal name="WatchFired"><arg name="id" type="u"/></signal>
      </interface></node>)xml";

    // Runs `work` on the mock's thread and waits for it.
    template <typename F>
    void RunOnThread(F work) {
        // The job lives on the caller's stack, which is sound because the caller does not return
        // until `done` is set.
        struct Job {
            F work;
            std::mutex mutex;
            bool done = false;
        } job{std::move(work), {}, false};
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                auto* j = static_cast<Job*>(data);
                j->work();
                std::lock_guard<std::mutex> lock(j->mutex);
                j->done = true;
                // Runs the source once; a second run would use a job that is already gone.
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

    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<IdleMonitorMock*>(data);
        const std::string name = method;
        if (name == "AddIdleWatch") {
            guint64 interval = 0;
            g_variant_get(parameters, "(t)", &interval);
            std::lock_guard<std::mutex> lock(self->mutex_);
            const guint32 id = self->nextId_++;
            // The watch is visible before its reply is sent, so WaitForWatch() can return true
            // before the client knows its id.
            self->watches_[id] = interval;
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        } else if (name == "RemoveWatch") {
            guint32 id = 0;
            g_variant_get(parameters, "(u)", &id);
            std::lock_guard<std::mutex> lock(self->mutex_);
            // An id that is not in the map is ignored and still gets an empty reply.
            self->watches_.erase(id);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (name == "GetIdletime") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(t)", static_cast<guint64>(0)));
        } else {
            // AddUserActiveWatch and ResetIdletime are in the XML but end here with an error.
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported", method);
        }
    }

    static constexpr GDBusInterfaceVTable kVtable{OnMethodCall, nullptr, nullptr, {}};

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    bool ready_ = false;
    std::thread thread_;
    // Guards `watches_` and `nextId_`, which the loop's thread changes while a test reads the map.
    mutable std::mutex mutex_;
    std::map<guint32, guint64> watches_;
    // Ids are not reused after a removal: the first watch gets 7 and the next 8, even if 7 has
    // been removed. A new mock starts at 7 again.
    guint32 nextId_ = 7;
};
