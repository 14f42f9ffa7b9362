#include <vector>

#include <gtest/gtest.h>

#include "app/PrimaryPointer.h"

namespace bf {
namespace {

WindowEvent Pointer(WindowEvent::Type type, int id, glm::vec2 at, int button = 1)
{
    WindowEvent e;
    e.type = type;
    e.pointerId = id;
    e.button = button;
    e.pressed = type != WindowEvent::Type::PointerUp;
    e.position = at;
    return e;
}

std::vector<PointerEvent> Fed(const std::vector<WindowEvent>& events)
{
    PrimaryPointer pointer;
    Input input;
    for (const WindowEvent& e : events) {
        pointer.Handle(e, input);
    }
    input.BeginFrame();
    return input.FrameEvents();
}

void ExpectEvents(const std::vector<PointerEvent>& got, const std::vector<PointerEvent>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].action, expected[i].action) << i;
        EXPECT_EQ(got[i].position, expected[i].position) << i;
    }
}

using T = WindowEvent::Type;

// Two fingers on the glass: the first one draws from its landing to its lifting; the second one's
// landing, moves and lifting reach the game not at all, before, during or after.
TEST(PrimaryPointer, TheFirstFingerDownOwnsTheDrawingUntilItLifts)
{
    const glm::vec2 a0(100, 200), a1(110, 260), a2(120, 320), b0(400, 500), b1(380, 520);
    ExpectEvents(Fed({
                     Pointer(T::PointerDown, 1, a0),
                     Pointer(T::PointerDown, 2, b0),
                     Pointer(T::PointerMove, 2, b1),
                     Pointer(T::PointerMove, 1, a1),
                     Pointer(T::PointerUp, 2, b1),
                     Pointer(T::PointerMove, 1, a2),
                     Pointer(T::PointerUp, 1, a2),
                 }),
                 {{PointerAction::Down, a0}, {PointerAction::Move, a1}, {PointerAction::Move, a2}, {PointerAction::Up, a2}});
    // The second finger lifts after the first: once the first is up, the still-touching second finger
    // does not take over halfway through its touch.
    ExpectEvents(Fed({
                     Pointer(T::PointerDown, 1, a0),
                     Pointer(T::PointerDown, 2, b0),
                     Pointer(T::PointerUp, 1, a0),
                     Pointer(T::PointerMove, 2, b1),
                     Pointer(T::PointerUp, 2, b1),
                 }),
                 {{PointerAction::Down, a0}, {PointerAction::Up, a0}});
    // A touch while the mouse button is held is the second pointer then.
    ExpectEvents(Fed({
                     Pointer(T::PointerDown, 0, a0, 1),
                     Pointer(T::PointerDown, 1, b0),
                     Pointer(T::PointerMove, 1, b1),
                     Pointer(T::PointerUp, 1, b1),
                     Pointer(T::PointerUp, 0, a1, 1),
                 }),
                 {{PointerAction::Down, a0}, {PointerAction::Up, a1}});
}

// The mouse draws with its left button only; between presses its hover moves pass through.
TEST(PrimaryPointer, OnlyTheLeftButtonPressesAndHoverMovesPass)
{
    const glm::vec2 p(50, 60), q(70, 80);
    ExpectEvents(Fed({
                     Pointer(T::PointerDown, 0, p, 3),
                     Pointer(T::PointerMove, 0, q, 0),
                     Pointer(T::PointerUp, 0, q, 3),
                 }),
                 {{PointerAction::Move, q}});
}

}  // namespace
}  // namespace bf
