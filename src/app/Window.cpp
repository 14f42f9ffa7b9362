/*
 * Owns one SDL window and its GL context and translates SDL's event queue into WindowEvents. Open
 * builds both and Close takes them down; in between, PollEvents converts mouse and touch positions
 * to framebuffer pixels with y upwards and gives pointers small stable numbers. The held mouse
 * buttons and the finger map carry over from one poll to the next, since a move or a lift must be
 * matched with an earlier press. Most other calls do nothing, or return zero or false, while no
 * window is open.
 */
#include "app/Window.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>

#include "app/render/GlContext.h"

namespace bf {

void Window::PrepareProcess()
{
#ifndef __EMSCRIPTEN__
    // The game takes no text, yet the input method X opens for SDL parses the locale's compose table
    // at every start: half a megabyte for a UTF-8 locale. X's own table for the C locale is empty;
    // where that file is missing X reads the locale's as before, and a table the environment names
    // is kept.
    setenv("XCOMPOSEFILE", "/usr/share/X11/locale/C/Compose", 0);
#endif
}

Result<void> Window::Open(const WindowConfig& config)
{
    // The message is put together before Close, whose own SDL calls could replace the text
    // SDL_GetError returns.
    auto fail = [&](const std::string& what) -> Result<void> {
        Error error{"", "", what + ": " + SDL_GetError()};
        Close();
        return error;
    };
    Close();
    // One touch is one pointer: no mouse events made up from touches, no touches made up from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Error{"", "", std::string("SDL video: ") + SDL_GetError()};
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (config.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // Tries the wanted multisampling first, then none. SDL applies the GL attributes when it
    // creates the window, so a window whose context failed is destroyed and made anew rather than
    // reused. With msaaSamples 4 that is up to two attempts; with 0 the check at the end stops
    // after one.
    for (int samples : {config.msaaSamples, 0}) {
        SetGlContextAttributes(samples);
        window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.size.x,
                                  config.size.y, flags);
        if (window) {
            context = SDL_GL_CreateContext(window);
            if (context) {
                break;
            }
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (samples == 0) {
            break;
        }
    }
    if (!window) {
        return fail(std::string("cannot open a window with an ") + kGlContextName + " context");
    }
    // The swap interval belongs to the current context, so the context is made current before
    // SetVsync.
    SDL_GL_MakeCurrent(window, context);
    fullscreen = config.fullscreen;
    SetVsync(config.vsync);
    return {};
}

void Window::Close()
{
    // The context goes before the window it was made for. Cleared pointers make a second Close
    // harmless, which matters because Open, its failure path and the destructor all call it.
    if (context) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Presses held in the old window must not show up as held in the next one.
    fingers.clear();
    mouseButtons = 0;
}

bool Window::SetVsync(bool on)
{
    if (!window) {
        return false;
    }
    // Adaptive sync first where asked for vsync: it tears rather than halving the rate on a slow frame.
    const bool ok = on ? (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0)
                       : SDL_GL_SetSwapInterval(0) == 0;
    // When the driver refuses, the flag records the interval really in force, so IsVsync tells the
    // actual state and not the wish.
    vsync = ok ? on : SDL_GL_GetSwapInterval() != 0;
    return ok;
}

void Window::SetFullscreen(bool on)
{
    if (!window || on == fullscreen) {
        return;
    }
    // The flag changes only when SDL reports success, so after a refusal the same call can be
    // tried again instead of being taken for done.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen = on;
    }
}

void Window::SetTitle(const std::string& title)
{
    if (window) {
        SDL_SetWindowTitle(window, title.c_str());
    }
}

void Window::SwapBuffers()
{
    if (window) {
        SDL_GL_SwapWindow(window);
    }
}

glm::ivec2 Window::FramebufferSize() const
{
    return window ? GlDrawableSize(window) : glm::ivec2(0);
}

glm::ivec2 Window::WindowSize() const
{
    glm::ivec2 size(0);
    if (window) {
        SDL_GetWindowSize(window, &size.x, &size.y);
    }
    return size;
}

glm::vec2 Window::MouseToPixels(int x, int y) const
{
    const glm::vec2 points = WindowSize();
    const glm::vec2 pixels = FramebufferSize();
    // Guards the division below while no window is open or its size is zero.
    if (points.x <= 0 || points.y <= 0) {
        return glm::vec2(0.0f);
    }
    // With a 540x960 window on a 1080x1920 framebuffer the scale is 2, and the top left point (0,
    // 0) becomes (1, 1919): the middle of its 2x2 block of pixels, measured from the bottom.
    const glm::vec2 scale = pixels / points;
    // The centre of the pointed-at point, with y turned to run upwards.
    return {(x + 0.5f) * scale.x, pixels.y - (y + 0.5f) * scale.y};
}

glm::vec2 Window::TouchToPixels(float x, float y) const
{
    // SDL gives touches as fractions of the window from its top left, so no scale from points is
    // needed: (0.25, 0.25) on 1080x1920 becomes (270, 1440).
    const glm::vec2 pixels = FramebufferSize();
    return {x * pixels.x, (1.0f - y) * pixels.y};
}

int Window::AcquireFinger(long long fingerId)
{
    auto it = fingers.find(fingerId);
    if (it != fingers.end()) {
        return it->second;
    }
    // The search starts at 1 because 0 is the mouse. With fingers 1 and 2 down, lifting the first
    // frees 1 for the next finger, while the other keeps 2 for its whole touch.
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    fingers[fingerId] = id;
    return id;
}

int Window::ReleaseFinger(long long fingerId)
{
    auto it = fingers.find(fingerId);
    if (it == fingers.end()) {
        return AcquireFinger(fingerId);  // a lift we never saw land still gets a consistent id
    }
    const int id = it->second;
    fingers.erase(it);
    return id;
}

// Empties the SDL queue and returns the events in the order they came. Each one starts from
// WindowEvent's defaults, so a case sets only the fields that matter to it; kinds not listed are
// dropped.
std::vector<WindowEvent> Window::PollEvents()
{
    std::vector<WindowEvent> events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent out;
        switch (e.type) {
        case SDL_QUIT:
            out.type = WindowEvent::Type::Quit;
            events.push_back(out);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                break;  // already reported as a touch
            }
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::PointerDown : WindowEvent::Type::PointerUp;
            out.pointerId = 0;
            out.button = e.button.button;
            out.position = MouseToPixels(e.button.x, e.button.y);
            // Bit n stands for SDL button n, so left is bit 1 and bit 0 stays unused. The mask is
            // kept here because the motion case reads it to tell a drag from a hover.
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouseButtons |= 1 << e.button.button;
            } else {
                mouseButtons &= ~(1 << e.button.button);
            }
            out.pressed = e.type == SDL_MOUSEBUTTONDOWN;
            events.push_back(out);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            out.type = WindowEvent::Type::PointerMove;
            out.pointerId = 0;
            out.button = 0;
            // A move names one button, the lowest held: with left and right down it reports 1.
            // With none of the five held it stays 0, which makes the move a hover.
            for (int b = 1; b <= 5; ++b) {
                if (mouseButtons & (1 << b)) {
                    out.button = b;
                    break;
                }
            }
            out.pressed = out.button != 0;
            out.position = MouseToPixels(e.motion.x, e.motion.y);
            events.push_back(out);
            break;
        case SDL_FINGERDOWN:
            out.type = WindowEvent::Type::PointerDown;
            out.pointerId = AcquireFinger(static_cast<long long>(e.tfinger.fingerId));
            out.button = 1;
            out.pressed = true;
            out.position = TouchToPixels(e.tfinger.x, e.tfinger.y);
            events.push_back(out);
            break;
        case SDL_FINGERUP:
            out.type = WindowEvent::Type::PointerUp;
            // The number is read before it is freed, so the lift carries the same id as its
            // landing; pressed keeps its default of false.
            out.pointerId = ReleaseFinger(static_cast<long long>(e.tfinger.fingerId));
            out.button = 1;
            out.position = TouchToPixels(e.tfinger.x, e.tfinger.y);
            events.push_back(out);
            break;
        case SDL_FINGERMOTION:
            out.type = WindowEvent::Type::PointerMove;
            out.pointerId = AcquireFinger(static_cast<long long>(e.tfinger.fingerId));
            out.button = 1;
            out.pressed = true;
            out.position = TouchToPixels(e.tfinger.x, e.tfinger.y);
            events.push_back(out);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                out.type = WindowEvent::Type::Resized;
                // Asked from the window, because SDL's event gives the size in screen points,
                // which differs from pixels on a high-DPI screen.
                out.size = FramebufferSize();
                events.push_back(out);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out.type = WindowEvent::Type::FocusLost;
                events.push_back(out);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.type = WindowEvent::Type::FocusGained;
                events.push_back(out);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                out.type = WindowEvent::Type::Minimized;
                events.push_back(out);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                out.type = WindowEvent::Type::Restored;
                events.push_back(out);
                break;
            default:
                break;
            }
            break;
        // Mobile systems announce a switch of apps with these two events, reported here like
        // minimizing and restoring a desktop window.
        case SDL_APP_WILLENTERBACKGROUND:
            out.type = WindowEvent::Type::Minimized;
            events.push_back(out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.type = WindowEvent::Type::Restored;
            events.push_back(out);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = e.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
            out.key = SDL_GetKeyName(e.key.keysym.sym);
            out.repeat = e.key.repeat != 0;
            // Key repeats are left out, or holding F11 would flip the mode back and forth. The key
            // press is still passed on to the caller.
            if (e.type == SDL_KEYDOWN && !out.repeat && e.key.keysym.sym == SDLK_F11) {
                SetFullscreen(!fullscreen);
            }
            events.push_back(out);
            break;
        default:
            break;
        }
    }
    return events;
}

}  // namespace bf
