/*
 * Picks the default scene file and data folder from the working directory and the environment,
 * without creating or opening either.
 */
#include "session/GameFiles.h"

#include <cstdlib>
#include <filesystem>

namespace bf {

std::string DefaultScenePath()
{
    if (std::filesystem::exists("content/scene.json")) {
        return "content/scene.json";
    }
    return std::string(BF_CONTENT_DIR) + "/scene.json";
}

std::string DefaultDataDir()
{
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset, so the next choice applies.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return (fs::path(xdg) / "bridgefront").string();
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return (fs::path(home) / ".local" / "share" / "bridgefront").string();
    }
    return "bridgefront-data";
}

}  // namespace bf
