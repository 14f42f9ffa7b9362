/*
 * Keeps two process-wide tables: clips, where the position in the vector is the id, and
 * controllers, which map values to those ids. Clips must be registered before the controllers that
 * name them, because names are turned into ids at registration and playback then uses ids alone.
 */
#include "platform/anim/ClipRegistry.h"

#include <cassert>
#include <utility>

namespace bf {
namespace {

struct Controller {
    std::map<int32_t, int32_t> clips;
    int32_t otherwise = ClipRegistry::kNoClip;
};

// The static is built on the first call, so registration during another file's static
// initialisation works too. Entries are not removed or reordered, which keeps ids stable.
std::vector<std::pair<std::string, ClipRegistry::Sample>>& Clips()
{
    static std::vector<std::pair<std::string, ClipRegistry::Sample>> clips;
    return clips;
}

std::map<std::string, Controller>& Controllers()
{
    static std::map<std::string, Controller> controllers;
    return controllers;
}

}  // namespace

int32_t ClipRegistry::RegisterClip(const std::string& name, Sample sample)
{
    if (const int32_t id = FindClip(name); id != kNoClip) {
        Clips()[size_t(id)].second = sample;
        return id;
    }
    Clips().emplace_back(name, sample);
    return int32_t(Clips().size()) - 1;
}

void ClipRegistry::RegisterController(const std::string& name, const std::map<int32_t, std::string>& clips,
                                      const std::string& otherwise)
{
    Controller controller;
    for (const auto& [value, clip] : clips) {
        controller.clips[value] = FindClip(clip);
        // With NDEBUG defined the assert vanishes and kNoClip is stored; Animator::Advance then
        // leaves playback as it was for that value.
        assert(controller.clips[value] != kNoClip && "a controller names a clip that is not registered");
    }
    controller.otherwise = FindClip(otherwise);
    assert(controller.otherwise != kNoClip && "a controller names a clip that is not registered");
    // Replaces a controller of the same name as a whole. An animator that has already resolved its
    // clip keeps that id until a parameter or its controller name changes.
    Controllers()[name] = std::move(controller);
}

bool ClipRegistry::HasController(const std::string& name) { return Controllers().count(name) > 0; }

std::vector<std::string> ClipRegistry::ControllerNames()
{
    std::vector<std::string> names;
    for (const auto& [name, controller] : Controllers()) {
        names.push_back(name);
    }
    return names;
}

int32_t ClipRegistry::ClipFor(const std::string& controller, int32_t value)
{
    auto it = Controllers().find(controller);
    if (it == Controllers().end()) {
        return kNoClip;
    }
    auto clip = it->second.clips.find(value);
    return clip == it->second.clips.end() ? it->second.otherwise : clip->second;
}

int32_t ClipRegistry::FindClip(const std::string& name)
{
    const auto& clips = Clips();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].first == name) {
            return int32_t(i);
        }
    }
    return kNoClip;
}

Pose ClipRegistry::SampleClip(int32_t clip, float seconds)
{
    // Callers must rule out kNoClip first, as the animation system does by skipping negative ids.
    assert(clip >= 0 && size_t(clip) < Clips().size() && "sampled a clip that is not registered");
    return Clips()[size_t(clip)].second(seconds);
}

}  // namespace bf
