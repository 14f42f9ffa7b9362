/*
 * Picks the clip and moves its times and fade in Advance, then writes the blended pose into the
 * rig's transforms in ApplyPose. Between the two, the caller reads Playback to sample the clips.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cstring>

#include "platform/anim/ClipRegistry.h"
#include "platform/core/Object.h"

namespace bf {

void Animator::Advance(float deltaTime)
{
    // SetInteger clears clipResolved, but the controller is a public field that can be assigned
    // directly, so it is also compared with the name last looked up.
    if (!clipResolved || controller != resolvedController) {
        resolvedController = controller;
        resolvedClip = ClipRegistry::ClipFor(controller, GetInteger("value"));
        clipResolved = true;
    }
    const int32_t wanted = resolvedClip;
    if (wanted == ClipRegistry::kNoClip) {
        return;  // content names only registered controllers, but code may set any name
    }
    // The first clip becomes its own predecessor and fade is still 1, so nothing fades in.
    if (playback.clip < 0) {
        playback.clip = playback.previousClip = wanted;
    }
    if (wanted != playback.clip) {
        // The outgoing clip keeps its time, so it plays on while it fades.
        playback.previousClip = playback.clip;
        playback.previousClipTime = playback.clipTime;
        playback.clip = wanted;
        playback.clipTime = 0.0f;
        playback.fade = crossFadeSeconds > 0.0f ? 0.0f : 1.0f;
    }
    const float dt = deltaTime * speed;
    playback.clipTime += dt;
    playback.previousClipTime += dt;
    if (playback.fade < 1.0f) {
        // The fade ignores speed: with 0.15 s, a frame of 0.03 s adds 0.2. The lower bound
        // prevents a division by zero if the fade time is set to 0 midway.
        playback.fade = std::min(1.0f, playback.fade + deltaTime / std::max(crossFadeSeconds, 1e-4f));
    }
}

namespace {

template <class T>
bool SameBits(const T& a, const T& b)
{
    // Compares bits, not values: 0 and -0 count as different, which costs only one more
    // calculation.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Animator::ApplyPose(const Pose& pose, const std::function<Object*(const char*)>& findPart)
{
    // Runs on the first pose only: whatever the parts hold then becomes the rest pose, and a part
    // not found then is not looked for again.
    if (!partsFound) {
        partsFound = true;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (Object* part = findPart(kRigPartNames[i])) {
                parts[i].object = part;
                parts[i].restRotation = part->transform.localRotation;
                parts[i].restPosition = part->transform.localPosition;
            }
        }
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        Object* part = parts[i].object.Get();
        if (!part) {
            continue;
        }
        Part& p = parts[i];
        glm::quat& rotation = part->transform.localRotation;
        // Unless something else turned the part since, the same angles would give the same bits.
        if (!p.posed || !SameBits(p.posedAngles, pose.angles[i]) || !SameBits(p.posedRotation, rotation)) {
            // Starts from the rest rotation, not the current one, so turns do not add up over
            // frames.
            rotation = p.restRotation * glm::quat(glm::radians(pose.angles[i]));
            p.posed = true;
            p.posedAngles = pose.angles[i];
            p.posedRotation = rotation;
        }
        if (RigPart(i) == RigPart::Torso) {
            part->transform.localPosition = parts[i].restPosition + glm::vec3(0.0f, pose.torsoLift, 0.0f);
        }
    }
}

}  // namespace bf
