// GStreamer's one-time initialisation for the capture backend.
#pragma once

// Initialises GStreamer once per process (later calls return the first result); false
// when it cannot be initialised, and then never becomes true. Any thread.
bool EnsureGstInitialized();
