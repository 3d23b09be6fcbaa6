#include "platform/gst/GstInit.h"

#include <gst/gst.h>

bool EnsureGstInitialized() {
    // A function-local static runs its initialiser once, also under concurrent first calls.
    static const bool initialized = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error) != FALSE;
        g_clear_error(&error);
        return ok;
    }();
    return initialized;
}
