#pragma once
#include <string>

#include "platform/audio/MusicParams.h"
#include "platform/audio/SoundParams.h"

namespace bf {

// One sound as the scene file names it: an effect or a music loop, with its synth parameters, and how
// it is played. Rendered once at start-up.
struct SoundDefinition {
    std::string name;
    bool isMusic = false;
    SoundParams effect;   // unless isMusic
    MusicParams music;    // when isMusic
    bool sting = false;   // an effect the music ducks under (the win and the loss)
};

}  // namespace bf
