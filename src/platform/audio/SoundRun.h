#pragma once

namespace bf {

// A run of one effect, as coins landing in the counter make: each sound of the run a step higher
// than the one before and a little after it, up to a top step; a pause longer than `gapSeconds`
// since the last one starts a new run from the bottom. A hundred coins landing at once would queue
// their chimes for seconds after the coins are in: a sound that would wait longer than
// `maxWaitSeconds` is left out.
struct SoundRun {
    float stepSemitones = 1.0f;
    int maxSteps = 12;            // the run holds at its top step from here on
    float spacingSeconds = 0.05f; // least time between two starts of the run
    float gapSeconds = 0.4f;
    float maxWaitSeconds = 0.5f;
};

}  // namespace bf
