#pragma once

namespace bf {

// The loudness of one layer over its life: up from silence, down to a held level, then away to silence.
// The layer lasts exactly the sum of the four times; decay and release fall along an exponential curve
// (fast at first, like a struck object) that still lands exactly on its target at the segment's end, so
// a layer always ends in silence and never clicks off.
struct Envelope {
    float attackSeconds = 0.005f;   // 0..10: silence to full level; under ~2 ms the onset clicks
    float decaySeconds = 0.15f;     // 0..10: full level down to the sustain level
    float sustainLevel = 0.0f;      // 0..1 of full level
    float sustainSeconds = 0.0f;    // 0..30: held at the sustain level
    float releaseSeconds = 0.05f;   // 0..10: sustain level down to silence

    static constexpr float kMinDurationSeconds = 0.001f;

    float DurationSeconds() const { return attackSeconds + decaySeconds + sustainSeconds + releaseSeconds; }
    // 0..1 at `seconds` after the layer's start; 0 before and after.
    float LevelAt(float seconds) const;
    // What is wrong across fields, for the validator; null when nothing is.
    const char* Problem() const
    {
        return DurationSeconds() < kMinDurationSeconds ? "the four times add up to less than 1 ms: the layer is silent"
                                                       : nullptr;
    }

    template <class Visitor>
    void Fields(Visitor& v)
    {
        v.Float("attackSeconds", attackSeconds, 0.0f, 10.0f);
        v.Float("decaySeconds", decaySeconds, 0.0f, 10.0f);
        v.Float("sustainLevel", sustainLevel, 0.0f, 1.0f);
        v.Float("sustainSeconds", sustainSeconds, 0.0f, 30.0f);
        v.Float("releaseSeconds", releaseSeconds, 0.0f, 10.0f);
    }
};

}  // namespace bf
