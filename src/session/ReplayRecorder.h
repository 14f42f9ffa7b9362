#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Input.h"
#include "session/Replay.h"

namespace bf {

class GameSession;

// Writes a replay while a run goes on: the header when the session has started, then one line for
// every frame with pointer input (or a frame time or screen size of its own), and the end line.
class ReplayRecorder {
public:
    ReplayRecorder() = default;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    ~ReplayRecorder();

    // Call once the session has started and before its first frame: the stored settings are read now.
    // `dt` is the run's usual frame time.
    Result<void> Open(const std::string& path, const GameSession& session, float dt);
    // After each frame: the frame time and screen size it ran with and the input it took in
    // (Input::FrameEvents(), GameSession::FrameAppEvents()).
    void RecordFrame(float dt, glm::vec2 screen, const std::vector<PointerEvent>& events,
                     const std::vector<AppEvent>& appEvents = {});
    // Writes the end line; fails if the file could not be written.
    Result<void> Close();
    bool IsOpen() const { return open; }
    int64_t Frames() const { return frame; }

private:
    std::ofstream out;
    std::string path;
    Replay header;
    glm::vec2 screen{0.0f};
    int64_t frame = 0;
    bool open = false;
};

}  // namespace bf
