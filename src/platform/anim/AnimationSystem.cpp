/*
 * For each enabled animator, advances playback, samples the outgoing and the current clip, blends
 * them and hands the result to ApplyPose with a lookup into that object's hierarchy. Advance must
 * come first, because it sets the clip ids, times and fade read here.
 */
#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/anim/ClipRegistry.h"
#include "platform/core/Scene.h"

namespace bf {
namespace {

// Searches depth first: a child's whole subtree comes before its next sibling, and the first match
// wins. The root itself is not compared.
Object* FindPart(Object& root, const char* name)
{
    for (const auto& child : root.transform.Children()) {
        if (Object* c = child.Get()) {
            if (c->name == name) {
                return c;
            }
            if (Object* deeper = FindPart(*c, name)) {
                return deeper;
            }
        }
    }
    return nullptr;
}

}  // namespace

void AnimationSystem::LateUpdate(Scene& scene, float deltaTime)
{
    for (Animator* animator : scene.ActiveComponents<Animator>()) {
        if (!animator->enabled) {
            continue;
        }
        Object* o = &animator->GetObject();
        animator->Advance(deltaTime);
        const auto& playback = animator->GetPlayback();
        if (playback.clip < 0) {
            continue;  // no known controller: the rig keeps its rest pose
        }
        // The previous id is valid here too: Advance sets both ids together when the first clip
        // starts.
        const Pose from = ClipRegistry::SampleClip(playback.previousClip, playback.previousClipTime);
        const Pose to = ClipRegistry::SampleClip(playback.clip, playback.clipTime);
        const Pose pose = Blend(from, to, playback.fade);
        animator->ApplyPose(pose, [&](const char* name) { return FindPart(*o, name); });
    }
}

}  // namespace bf
