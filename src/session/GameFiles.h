#pragma once
#include <string>

namespace bf {

// Where the game's files are unless the command line says otherwise.

// The scene file: content/scene.json of the checkout when run from there (so that messages read
// content/scene.json), else the one the build was configured with.
std::string DefaultScenePath();

// The data folder: $XDG_DATA_HOME/bridgefront, else ~/.local/share/bridgefront.
std::string DefaultDataDir();

}  // namespace bf
