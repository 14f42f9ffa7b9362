#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/SoundDefinition.h"
#include "platform/core/Result.h"

namespace bf {

// Reads the scene file's "sounds" object: each entry, by name, is an effect (with "layers") or a music
// loop (with "tracks"), its fields those of SoundParams or MusicParams under the same names. A value of
// the wrong kind, an unknown key and a value out of its range are each one error at its JSON path
// ("content/scene.json: /sounds/CoinLand/layers/0/envelope/decaySeconds: must be a number from 0 to
// 10, found 12").
Errors ReadSounds(const nlohmann::json& sounds, const std::string& file, std::vector<SoundDefinition>& out);

}  // namespace bf
