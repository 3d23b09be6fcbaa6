// The virtual camera: a live GStreamer test picture in motion, YUY2, with its own frame
// number (from 0 at the first frame it gives) stamped into every frame.
#pragma once

#include "platform/gst/GstForward.h"

// The caps the virtual camera offers, preferred first: YUY2 320 x 240 at 15 frames per
// second, then other sizes and rates. The caller owns the caps. GStreamer initialised.
GstCaps* VirtualCameraCaps();

// A new bin (floating reference) holding the live test source, with one "src" ghost pad
// whose caps are within VirtualCameraCaps(). Each bin counts its frames from 0; the
// stamp is drawn on the streaming thread. Null when an element is missing.
GstElement* MakeVirtualCameraSource();
