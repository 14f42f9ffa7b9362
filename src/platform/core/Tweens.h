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
    // The same towards a place asked for afresh every frame (where another object stands now, where a
    // layout puts an element after the window changed size), so the move ends where it belongs.
    void Move(Object& object, std::function<glm::vec3()> target, float durationSeconds, Ease ease = kDefaultEase,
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
        std::function<glm::vec3()> toOf;  // where set, read each frame instead of `to`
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
