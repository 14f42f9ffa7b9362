#pragma once
#include "app/WindowEvent.h"
#include "platform/input/Input.h"

namespace bf {

// The game knows one pointer. The first that goes down (the left mouse button or a finger) is it until
// it comes up: a second finger on the glass does not steal the drawing, and its moves and lifts are
// not the first finger's. Between presses the mouse's hover moves pass.
class PrimaryPointer {
public:
    void Handle(const WindowEvent& e, Input& input);

private:
    int primary = -1;
};

}  // namespace bf
