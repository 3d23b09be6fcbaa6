/*
 * Turns a level in hundredths of a decibel into the pipeline's linear volume factor.
 */
#include "platform/gst/GstAudioVolume.h"

#include <algorithm>
#include <cmath>

#include "platform/gst/GstAudioPipeline.h"

double GstAudioVolume::LinearVolume(long hundredthsOfDecibel) {
    const long level = std::clamp(hundredthsOfDecibel, -10000L, 0L);
    // Hence 0 gives 1.0, -2000 (-20 dB) gives 0.1 and -10000 gives 0.00001.
    return std::pow(10.0, static_cast<double>(level) / 2000.0);
}

HRESULT GstAudioVolume::put_Volume(long hundredthsOfDecibel) {
    return pipeline_->SetVolume(LinearVolume(hundredthsOfDecibel));
}
