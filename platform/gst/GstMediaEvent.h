// The graph's event interface: nothing is waited on; errors and the end of the stream
// are noted by the graph itself (GstFilterGraph::LastError, StreamEnded).
#pragma once

#include "platform/CaptureSystem.h"

class GstMediaEvent final : public MediaEvent {};
