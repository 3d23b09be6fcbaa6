/*
 * Subscribes to logind's sleep signal on a private connection and delivers it from a main loop on
 * a dedicated thread. The constructor connects and subscribes on the calling thread with the new
 * context as thread default, then starts the thread that iterates that context. The destructor
 * reverses this: it quits the loop, joins the thread, and only then releases what the thread was
 * using.
 */
#include "platform/dbus/LogindSleepWatcher.h"

#include <gio/gio.h>

#include <thread>

struct LogindSleepWatcher::State {
    std::function<void()> onSleep;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    std::thread thread;
};

namespace {

// `data` is the bare State pointer, valid because the destructor joins the thread before State
// goes. onSleep must not destroy the watcher, which would make the thread join itself, and the
// destructor waits for a running onSleep to return.
void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
    auto* state = static_cast<LogindSleepWatcher::State*>(data);
    gboolean starting = FALSE;
    // g_variant_get requires a matching type, so a signal of another shape is dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    g_variant_get(parameters, "(b)", &starting);
    // TRUE before the system sleeps, FALSE once it is back.
    if (starting && state->onSleep) state->onSleep();
}

}  // namespace

LogindSleepWatcher::LogindSleepWatcher(std::function<void()> onSleep) : state_(std::make_unique<State>()) {
    state_->onSleep = std::move(onSleep);
    state_->context = g_main_context_new();
    // The connection dispatches its signals in this thread's context.
    g_main_context_push_thread_default(state_->context);
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (address) {
        // A connection of its own can be closed in the destructor without cutting off other users
        // of the process's shared bus.
        state_->bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
    }
    g_clear_error(&error);
    if (state_->bus) {
        // GDBus delivers to the context that is thread default at the time of subscribing, so this
        // must stay between the push and the pop.
        state_->subscription = g_dbus_connection_signal_subscribe(
            state_->bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
            "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnPrepareForSleep, state_.get(), nullptr);
    }
    g_main_context_pop_thread_default(state_->context);
    // Without a bus, loop stays null and no thread starts; the destructor tests for both.
    if (!state_->bus) return;
    state_->loop = g_main_loop_new(state_->context, FALSE);
    State* state = state_.get();
    state_->thread = std::thread([state] {
        g_main_context_push_thread_default(state->context);
        g_main_loop_run(state->loop);
        g_main_context_pop_thread_default(state->context);
    });
}

LogindSleepWatcher::~LogindSleepWatcher() {
    if (state_->loop) {
        // A source in the loop's own context quits it once it runs, also when the thread
        // has not reached the loop yet.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            state_->loop, nullptr);
        g_source_attach(quit, state_->context);
        // Attaching gave the context its own reference, so ours can go at once.
        g_source_unref(quit);
    }
    // From here on no callback can run, so the subscription, connection, loop and context can be
    // released. Destroying a thread that is still joinable would end the process.
    if (state_->thread.joinable()) state_->thread.join();
    if (state_->bus) {
        if (state_->subscription) g_dbus_connection_signal_unsubscribe(state_->bus, state_->subscription);
        g_dbus_connection_close_sync(state_->bus, nullptr, nullptr);
        g_object_unref(state_->bus);
    }
    if (state_->loop) g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

bool LogindSleepWatcher::Active() const { return state_->bus != nullptr && state_->subscription != 0; }
