// lumo-brivane --list-cameras: every camera the capture system finds, in the order
// "--camera any" tries them, each with the mode the saver would ask of it and its
// picture controls.
#pragma once

#include <cstdio>

#include "platform/gst/GstCaptureOptions.h"

// Writes one block per camera to `out`:
//   camera "NAME" (PROVIDER NODE)
//     mode: WxH FORMAT N/D -> 320x240 15/1 (STEPS)      or    not usable: REASON
//     control NAME: MIN..MAX default D                     (one per picture control)
// or "no camera found". Returns the exit status: 0.
int ListCameras(const GstCaptureOptions& options, std::FILE* out);
