/*
 * Forwards run and stop to the pipeline shared with the graph.
 */
#include "platform/gst/GstMediaControl.h"

#include "platform/gst/GstCapturePipeline.h"

HRESULT GstMediaControl::Run() { return pipeline_->Run(); }

HRESULT GstMediaControl::Stop() { return pipeline_->Stop(); }
