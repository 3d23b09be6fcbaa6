// Names of the GStreamer types that the backend's headers pass around, declared without
// the library's headers (which only the backend's .cpp files include). The declarations
// match the library's own, so both may meet in one translation unit.
#pragma once

typedef struct _GstCaps GstCaps;
typedef struct _GstDevice GstDevice;
typedef struct _GstElement GstElement;
