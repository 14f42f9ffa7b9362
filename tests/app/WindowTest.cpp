/*
 * Checks how Window turns SDL events into WindowEvents. The fixture opens a hidden window, and
 * Push() puts hand-made events into SDL's queue and returns what PollEvents() makes of them.
 * Window keeps state between events, such as whether the button is down and which finger has which
 * id, so the order of pushed events matters, even across calls to Push(). The last test closes the
 * window and opens it again on the same object.
 */
#include "app/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace bf {
namespace {

// Events are injected into SDL's queue, so these check our translation, not the X server.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowConfig config;
        config.hidden = true;
        config.size = {200, 400};
        const Result<void> opened = window.Open(config);
        // A fatal failure in SetUp() keeps the test body from running, so no test works on a
        // window that did not open.
        ASSERT_TRUE(opened) << opened.ErrorText() << " (these tests need a display, e.g. Xvfb)";
        window.PollEvents();  // whatever the window system said on opening
        // Mouse events come in window points and results in framebuffer pixels; the two differ on
        // a high-density display, so both sizes are kept.
        pixels = glm::vec2(window.FramebufferSize());
        points = glm::vec2(window.WindowSize());
    }

    std::vector<WindowEvent> Push(std::initializer_list<SDL_Event> events)
    {
        // The copy is needed because the list's elements are const and SDL_PushEvent() takes a
        // pointer to a changeable event.
        for (SDL_Event e : events) {
            SDL_PushEvent(&e);
        }
        std::vector<WindowEvent> out;
        for (const WindowEvent& e : window.PollEvents()) {
            // The window system may add focus or size news of its own; keep to what we pushed.
            if (e.type != WindowEvent::Type::Resized) {
                out.push_back(e);
            }
        }
        return out;
    }
    // SDL_Event is a union, so the position goes into the member that fits the type. The button
    // state fields stay zero: a press is told by its type, and a move's pressed flag has to come
    // from the events before it.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        return e;
    }
    // Finger positions are fractions of the window from 0 to 1, with y counted from the top.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    Window window;
    glm::vec2 pixels{0.0f};
    glm::vec2 points{0.0f};
};

TEST_F(WindowTest, MousePositionsArePixelsFromTheBottomLeft)
{
    // Positions refer to the middle of a point, hence the added 0.5. With a window of 200x400 and
    // a scale of 1, y = 390 becomes 400 - 390.5 = 9.5, and the bottom row, 399, becomes 0.5.
    const auto events = Push({Mouse(SDL_MOUSEBUTTONDOWN, 0, 0), Mouse(SDL_MOUSEMOTION, 10, 390),
                              Mouse(SDL_MOUSEBUTTONUP, 199, 399)});
    ASSERT_EQ(events.size(), 3u);
    const glm::vec2 scale = pixels / points;
    EXPECT_EQ(events[0].type, WindowEvent::Type::PointerDown);
    EXPECT_EQ(events[0].pointerId, 0);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_NEAR(events[0].position.x, 0.5f * scale.x, 1e-3f);
    EXPECT_NEAR(events[0].position.y, pixels.y - 0.5f * scale.y, 1e-3f) << "SDL's top row is our highest";
    EXPECT_EQ(events[1].type, WindowEvent::Type::PointerMove);
    EXPECT_TRUE(events[1].pressed) << "the left button is still down";
    EXPECT_NEAR(events[1].position.y, pixels.y - 390.5f * scale.y, 1e-3f);
    EXPECT_EQ(events[2].type, WindowEvent::Type::PointerUp);
    EXPECT_NEAR(events[2].position.x, 199.5f * scale.x, 1e-3f);
    EXPECT_NEAR(events[2].position.y, 0.5f * scale.y, 1e-3f);

    // The release in the previous Push() must have been remembered, or this move would still count
    // as pressed.
    const auto hover = Push({Mouse(SDL_MOUSEMOTION, 5, 5)});
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_FALSE(hover[0].pressed);
}

TEST_F(WindowTest, OneTouchIsOnePointer)
{
    // The mouse events SDL makes up from a touch are dropped; fingers get small stable ids.
    const auto events = Push({Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f), Mouse(SDL_MOUSEBUTTONDOWN, 50, 300, SDL_TOUCH_MOUSEID),
                              Mouse(SDL_MOUSEMOTION, 50, 300, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f),
                              Finger(SDL_FINGERMOTION, 77, 0.3f, 0.7f), Finger(SDL_FINGERUP, 77, 0.3f, 0.7f),
                              Finger(SDL_FINGERDOWN, 79, 0.9f, 0.1f), Finger(SDL_FINGERUP, 78, 0.5f, 0.5f)});
    // Eight events went in; the two marked SDL_TOUCH_MOUSEID are dropped, which leaves the six
    // finger events in order.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, WindowEvent::Type::PointerDown);
    // Fingers count from 1, as 0 is the mouse.
    EXPECT_EQ(events[0].pointerId, 1);
    EXPECT_NEAR(events[0].position.x, 0.25f * pixels.x, 1e-3f);
    // 0.75 from the top is 0.25 from the bottom; being a fraction, it needs no half-point shift.
    EXPECT_NEAR(events[0].position.y, 0.25f * pixels.y, 1e-3f);
    EXPECT_EQ(events[1].pointerId, 2);
    EXPECT_EQ(events[2].type, WindowEvent::Type::PointerMove);
    EXPECT_EQ(events[2].pointerId, 1);
    EXPECT_TRUE(events[2].pressed);
    EXPECT_EQ(events[3].type, WindowEvent::Type::PointerUp);
    EXPECT_EQ(events[3].pointerId, 1);
    // Finger 77 lifted and gave back 1, so finger 79 gets it, while finger 78 keeps 2 until it
    // lifts.
    EXPECT_EQ(events[4].pointerId, 1) << "a lifted finger's id is free again";
    EXPECT_EQ(events[5].type, WindowEvent::Type::PointerUp);
    EXPECT_EQ(events[5].pointerId, 2);
}

TEST_F(WindowTest, WindowAndAppEventsBecomePauseResumeAndQuit)
{
    struct Case {
        SDL_Event event;
        WindowEvent::Type expected;
    };
    auto windowEvent = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto plain = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    // The two SDL_APP events come from mobile systems and share their results with minimize and
    // restore, so a game handles both alike.
    const std::vector<Case> cases = {
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent::Type::FocusLost},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent::Type::FocusGained},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent::Type::Minimized},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent::Type::Restored},
        {plain(SDL_APP_WILLENTERBACKGROUND), WindowEvent::Type::Minimized},
        {plain(SDL_APP_DIDENTERFOREGROUND), WindowEvent::Type::Restored},
        {plain(SDL_QUIT), WindowEvent::Type::Quit},
    };
    for (const Case& c : cases) {
        // Pushed one at a time, so each must yield exactly one event; the check is fatal because
        // events[0] is read next.
        const auto events = Push({c.event});
        ASSERT_EQ(events.size(), 1u) << "event type " << c.event.type;
        EXPECT_EQ(events[0].type, c.expected) << "event type " << c.event.type;
    }
}

TEST_F(WindowTest, KeysCarryTheirNames)
{
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_ESCAPE;
    // Both copies keep the Escape key; held differs from down only in its repeat mark, and up only
    // in its type.
    SDL_Event held = down;
    held.key.repeat = 1;
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    const auto events = Push({down, held, up});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, WindowEvent::Type::KeyDown);
    EXPECT_EQ(events[0].key, "Escape");
    EXPECT_FALSE(events[0].repeat);
    // Auto-repeat is passed on with a mark rather than dropped, leaving the choice to the
    // receiver.
    EXPECT_TRUE(events[1].repeat);
    EXPECT_EQ(events[2].type, WindowEvent::Type::KeyUp);
}

TEST_F(WindowTest, OpensAgainAfterClosing)
{
    window.Close();
    EXPECT_FALSE(window.IsOpen());
    // The size may be asked for while closed and is then zero, not the last known value.
    EXPECT_EQ(window.FramebufferSize(), glm::ivec2(0));
    WindowConfig config;
    config.hidden = true;
    config.msaaSamples = 4;  // falls back when the display cannot
    // SetUp() already opened this object once, so this shows that Close() leaves nothing that
    // blocks a second Open().
    const Result<void> opened = window.Open(config);
    ASSERT_TRUE(opened) << opened.ErrorText();
    EXPECT_GT(window.FramebufferSize().x, 0);
    window.SetVsync(false);
    EXPECT_FALSE(window.IsVsync());
}

}  // namespace
}  // namespace bf
