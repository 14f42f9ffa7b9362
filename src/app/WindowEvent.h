#pragma once
#include <string>

#include <glm/glm.hpp>

namespace bf {

// One input or window event, in the app's own terms. Pointer positions are framebuffer pixels with
// the origin at the bottom left: the pixels the renderer draws and WorldToScreenPoint returns.
struct WindowEvent {
    enum class Type {
        Quit,
        PointerDown,
        PointerUp,
        PointerMove,
        Resized,       // size: the new framebuffer size
        FocusLost,     // the app pauses
        FocusGained,   // the app resumes
        Minimized,     // also a mobile app going to the background
        Restored,
        KeyDown,
        KeyUp,
    };

    Type type = Type::Quit;
    int pointerId = 0;           // 0 the mouse; touches 1, 2, ... (the lowest free number when a finger lands)
    int button = 0;              // mouse button (1 left, 2 middle, 3 right); 1 for a touch; 0 for a hover move
    bool pressed = false;        // PointerMove: whether that pointer is down
    glm::vec2 position{0.0f};
    glm::ivec2 size{0};
    std::string key;             // SDL's key name: "F11", "Escape", "Space", "R", ...
    bool repeat = false;         // KeyDown from holding the key
};

}  // namespace bf
