#pragma once
#include <cstdint>

#include "platform/audio/Envelope.h"
#include "platform/audio/SoundFilter.h"
#include "platform/audio/Waveform.h"

namespace bf {

// One voice of a synthesised effect: a waveform through a filter, shaped by an envelope, starting
// `delaySeconds` after the sound does. A layer's pitch sweeps exponentially (equal musical steps per
// second) from frequencyHz to frequencyEndHz over the envelope's whole duration.
struct SoundLayer {
    Waveform waveform = Waveform::Sine;
    float gain = 1.0f;               // 0..4, linear; the layers of a sound add up
    float delaySeconds = 0.0f;       // 0..10 after the sound's start
    float frequencyHz = 440.0f;      // 20..20000 at the layer's start; noise ignores it
    float frequencyEndHz = 440.0f;   // 20..20000 at the layer's end
    float duty = 0.5f;               // 0.01..0.99: a square wave's high share of the cycle
    Envelope envelope;
    SoundFilter filter;

    template <class Visitor>
    void Fields(Visitor& v)
    {
        auto waveformValue = int32_t(waveform);
        v.Enum("waveform", waveformValue, kWaveformNames);
        waveform = Waveform(waveformValue);
        v.Float("gain", gain, 0.0f, 4.0f);
        v.Float("delaySeconds", delaySeconds, 0.0f, 10.0f);
        v.Float("frequencyHz", frequencyHz, 20.0f, 20000.0f);
        v.Float("frequencyEndHz", frequencyEndHz, 20.0f, 20000.0f);
        v.Float("duty", duty, 0.01f, 0.99f);
        v.Struct("envelope", envelope);
        v.Struct("filter", filter);
    }
};

}  // namespace bf
