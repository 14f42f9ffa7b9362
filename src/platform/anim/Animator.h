#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Pose.h"
#include "platform/core/Component.h"

namespace bf {

class Object;

// Integer parameters ("value") that pick a procedural clip of the object's rig. Which clip each value
// plays is fixed by the controller, named from those registered with the ClipRegistry; the animation
// system poses the rig every frame with a short cross-fade between clips.
class Animator final : public ComponentOf<Animator> {
public:
    static constexpr const char* kTypeName = "Animator";

    std::string controller;  // a controller registered with the ClipRegistry
    float crossFadeSeconds = 0.15f;
    float speed = 1.0f;

    Animator() = default;
    Animator(const Animator& other)
        : ComponentOf(other), controller(other.controller), crossFadeSeconds(other.crossFadeSeconds), speed(other.speed)
    {
    }

    void SetInteger(const std::string& name, int32_t value)
    {
        parameters[name] = value;
        clipResolved = false;
    }
    int32_t GetInteger(const std::string& name) const
    {
        auto it = parameters.find(name);
        return it == parameters.end() ? 0 : it->second;
    }

    void Fields(FieldVisitor& v) override
    {
        v("controller", controller);
        v("crossFadeSeconds", crossFadeSeconds);
        v("speed", speed);
    }

    struct Playback {
        int32_t clip = -1;  // a ClipRegistry id; none until the first frame with a known controller
        int32_t previousClip = 0;
        float clipTime = 0.0f;
        float previousClipTime = 0.0f;
        float fade = 1.0f;  // 1: fully on the current clip
    };
    const Playback& GetPlayback() const { return playback; }

    // Moves playback on by a frame and switches clips when "value" changed.
    void Advance(float deltaTime);
    // Turns the rig's parts to the pose, relative to the rest pose they had when first posed.
    void ApplyPose(const Pose& pose, const std::function<Object*(const char*)>& findPart);

private:
    friend class AnimationSystem;
    std::map<std::string, int32_t> parameters;
    Playback playback;
    // The clip "value" picks, looked up again only when a parameter or the controller changed.
    std::string resolvedController;
    int32_t resolvedClip = -1;
    bool clipResolved = false;
    struct Part {
        Ref<Object> object;
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 restPosition{0.0f};
        // The angles last turned to and the rotation they gave: a still pose is not worked out again.
        bool posed = false;
        glm::vec3 posedAngles{0.0f};
        glm::quat posedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    std::array<Part, size_t(RigPart::Count)> parts;
    bool partsFound = false;
};

}  // namespace bf
