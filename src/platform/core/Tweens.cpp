#include "platform/core/Tweens.h"

#include <algorithm>

#include "platform/core/Object.h"

namespace bf {

float Tweens::Evaluate(Ease ease, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad:
        return 1.0f - (1.0f - t) * (1.0f - t);
    }
    return t;
}

void Tweens::Move(Object& object, glm::vec3 target, float durationSeconds, Ease ease, std::function<void()> onComplete)
{
    Tween tween;
    tween.object = &object;
    tween.from = object.transform.GetPosition();
    tween.to = target;
    tween.duration = durationSeconds;
    tween.ease = ease;
    tween.onComplete = std::move(onComplete);
    tween.createdFrame = currentFrame;
    tweens.push_back(std::move(tween));
}

void Tweens::Move(Object& object, std::function<glm::vec3()> target, float durationSeconds, Ease ease,
                  std::function<void()> onComplete)
{
    const glm::vec3 now = target();
    Move(object, now, durationSeconds, ease, std::move(onComplete));
    tweens.back().toOf = std::move(target);
}

void Tweens::Advance(float deltaTime, uint64_t frame)
{
    currentFrame = frame;
    // Completion callbacks may start new tweens, which lands them at the end of the list; walk by
    // index and only over the tweens that existed when the pass began.
    const size_t count = tweens.size();
    for (size_t i = 0; i < count; ++i) {
        if (tweens[i].done || tweens[i].createdFrame >= frame) {
            continue;
        }
        Object* object = tweens[i].object.Get();
        if (!object) {
            tweens[i].done = true;
            continue;
        }
        tweens[i].elapsed += deltaTime;
        if (tweens[i].toOf) {
            tweens[i].to = tweens[i].toOf();
        }
        const Tween& t = tweens[i];
        // Float frame times summing to 0.49999 still end a 0.5 s tween on its 25th 0.02 s frame.
        const bool finished = t.elapsed >= t.duration - 1e-5f;
        const float progress = finished || t.duration <= 0.0f ? 1.0f : t.elapsed / t.duration;
        const float k = Evaluate(t.ease, progress);
        object->transform.SetPosition(t.from + (t.to - t.from) * k);
        if (finished) {
            tweens[i].done = true;
            if (tweens[i].onComplete) {
                auto callback = std::move(tweens[i].onComplete);
                callback();
            }
        }
    }
    tweens.erase(std::remove_if(tweens.begin(), tweens.end(), [](const Tween& t) { return t.done; }), tweens.end());
}

}  // namespace bf
