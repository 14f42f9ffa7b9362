#pragma once
#include <memory>

#include <nlohmann/json.hpp>

namespace bf {

// The frames of a run that draws, as its target drives them. The desktop build loops until the run is
// over. The browser build hands the page one frame at a time (requestAnimationFrame), because a page
// shows nothing and hears nothing until the code returns to the browser. Which of the two is chosen
// by the build: app/desktop/ or app/web/.
class FrameLoop {
public:
    virtual ~FrameLoop() = default;

    // One frame: events, the game's step, drawing, presenting. False once the run is over.
    virtual bool Frame() = 0;
    // After the last frame: closes what the run wrote and returns its exit status.
    virtual int Finish() = 0;
    // The least time a frame may take, in seconds, or 0: the desktop sleeps the rest of it away;
    // in the browser the display paces the frames.
    virtual double MinFrameSeconds() const { return 0.0; }
    // The page went out of sight (another tab, another app on a phone) or came back. Called between
    // frames, as it happens: a hidden page gets no frames in which to notice.
    virtual void SetHidden(bool hidden) {}
    // What the run shows, for the page's tests and tools to read: the level, the coins, where the
    // islands and buttons are on the screen.
    virtual nlohmann::json Describe() const { return nlohmann::json::object(); }
};

// Runs the loop's frames. The desktop build returns the loop's exit status once they end. The browser
// build returns 0 at once and keeps the loop alive for the page's frames; Finish runs after the last.
int RunFrames(std::unique_ptr<FrameLoop> loop);

}  // namespace bf
