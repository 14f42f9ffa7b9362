#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/anim/Pose.h"

namespace bf {

// Procedural clips by name, and the animator controllers that map the integer "value" to them. The
// game registers its own; a controller name that content gives an animator must be registered.
class ClipRegistry {
public:
    // The pose of a clip `seconds` after it started playing; clips that repeat handle it themselves.
    using Sample = Pose (*)(float seconds);
    static constexpr int32_t kNoClip = -1;

    // Returns the clip's id; a name registered again keeps its id and takes the new sampler.
    static int32_t RegisterClip(const std::string& name, Sample sample);
    // Which clip each value plays; any value not listed plays `otherwise`. The clips must be registered.
    static void RegisterController(const std::string& name, const std::map<int32_t, std::string>& clips,
                                   const std::string& otherwise);

    static bool HasController(const std::string& name);
    static std::vector<std::string> ControllerNames();
    // kNoClip for an unknown controller.
    static int32_t ClipFor(const std::string& controller, int32_t value);
    // kNoClip for an unknown name.
    static int32_t FindClip(const std::string& name);
    static Pose SampleClip(int32_t clip, float seconds);
};

}  // namespace bf
