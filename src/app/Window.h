#pragma once
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/WindowEvent.h"

struct SDL_Window;

#include "platform/core/Result.h"

namespace bf {

struct WindowConfig {
    std::string title = "Bridgefront";
    glm::ivec2 size{540, 960};   // window size in screen points; portrait
    bool hidden = false;         // for screenshots and tests: nothing appears on screen
    bool fullscreen = false;
    bool vsync = true;
    int msaaSamples = 0;         // 0 off; falls back to off when the display cannot do it
};

// The SDL2 window with its OpenGL 3.3 core context, and input translated into WindowEvents.
class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() { Close(); }

    // What the window system reads from the environment, set where the environment leaves it open.
    // It changes the environment: call it before the process has threads that may read it.
    static void PrepareProcess();

    Result<void> Open(const WindowConfig& config);
    void Close();
    bool IsOpen() const { return window != nullptr; }

    // Everything that happened since the last call. F11 also toggles fullscreen here.
    std::vector<WindowEvent> PollEvents();
    void SwapBuffers();

    glm::ivec2 FramebufferSize() const;  // pixels; larger than WindowSize on high-DPI screens
    glm::ivec2 WindowSize() const;       // screen points
    bool SetVsync(bool on);              // false when the driver refuses
    bool IsVsync() const { return vsync; }
    void SetFullscreen(bool on);
    bool IsFullscreen() const { return fullscreen; }
    void SetTitle(const std::string& title);

private:
    glm::vec2 MouseToPixels(int x, int y) const;
    glm::vec2 TouchToPixels(float x, float y) const;
    int AcquireFinger(long long fingerId);
    int ReleaseFinger(long long fingerId);

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool vsync = false;
    bool fullscreen = false;
    int mouseButtons = 0;                     // buttons held, as a bit mask
    std::map<long long, int> fingers;         // SDL finger id -> our pointer id
};

}  // namespace bf
