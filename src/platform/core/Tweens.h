#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace bf {

class Object;

enum class Ease { Linear, OutQuad };

// Position tweens: move an object's world position to a target over a duration. A tween advances from
// the frame after the one that created it; its completion callback runs once, at the frame it ends. A
// tween whose object is gone stops silently, without its callback.
class Tweens {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    void Move(Object& object, glm::vec3 target, float durationSeconds, Ease ease = kDefaultEase,
              std::function<void()> onComplete = {});
    // The scene tells the frame number first, so that tweens made during this frame wait for the next.
    void BeginFrame(uint64_t frame) { currentFrame = frame; }
    void Advance(float deltaTime, uint64_t frame);
    void Clear() { tweens.clear(); }
    size_t Count() const { return tweens.size(); }

    static float Evaluate(Ease ease, float t);

private:
    struct Tween {
        Ref<Object> object;
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        float duration = 0.0f;
        float elapsed = 0.0f;
        Ease ease = kDefaultEase;
        std::function<void()> onComplete;
        uint64_t createdFrame = 0;
        bool done = false;
    };
    std::vector<Tween> tweens;
    uint64_t currentFrame = 0;
};

}  // namespace bf
