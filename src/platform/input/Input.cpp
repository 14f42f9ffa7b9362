/*
 * Turns the events queued since the last frame into this frame's pointer state; Down then Up in
 * one frame sets both edges and leaves held false.
 */
#include "platform/input/Input.h"

namespace bf {

void Input::BeginFrame()
{
    pressedThisFrame = false;
    releasedThisFrame = false;
    frameEvents.swap(queued);
    queued.clear();
    for (const PointerEvent& e : frameEvents) {
        position = e.position;
        if (e.action == PointerAction::Down) {
            pressedThisFrame = true;
            held = true;
        } else if (e.action == PointerAction::Up) {
            releasedThisFrame = true;
            held = false;
        }
    }
}

}  // namespace bf
