#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace bf {

enum class PointerAction { Down, Up, Move };

struct PointerEvent {
    PointerAction action = PointerAction::Move;
    glm::vec2 position{0.0f};  // pixels, origin at the bottom left
};

// The primary pointer as the frame sees it. The window, tests, the autoplay bot and replays all feed
// it the same way, through Feed; the edges of a frame are whatever arrived since the last frame.
class Input {
public:
    void Feed(const PointerEvent& event) { queued.push_back(event); }
    void BeginFrame();

    bool GetPointerDown() const { return pressedThisFrame; }
    bool GetPointerUp() const { return releasedThisFrame; }
    bool GetPointer() const { return held; }
    glm::vec2 PointerPosition() const { return position; }
    // What reached this frame, in order (for recording).
    const std::vector<PointerEvent>& FrameEvents() const { return frameEvents; }

private:
    std::vector<PointerEvent> queued;
    std::vector<PointerEvent> frameEvents;
    glm::vec2 position{0.0f};
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

}  // namespace bf
