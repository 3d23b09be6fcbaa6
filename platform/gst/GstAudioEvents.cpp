/*
 * Takes at most one event per call from the shared pipeline; the outputs are zeroed first, so
 * E_ABORT for a time-out leaves no stale values.
 */
#include "platform/gst/GstAudioEvents.h"

#include "platform/CaptureTypes.h"
#include "platform/gst/GstAudioPipeline.h"

HRESULT GstAudioEvents::GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs) {
    if (!code || !param1 || !param2) return E_POINTER;
    *code = 0;
    *param1 = 0;
    *param2 = 0;
    HRESULT result = S_OK;
    if (!pipeline_->NextEvent(timeoutMs, code, &result)) return E_ABORT;
    if (*code == EC_ERRORABORT) *param1 = result;
    return S_OK;
}

HRESULT GstAudioEvents::FreeEventParams(long, intptr_t, intptr_t) { return S_OK; }
