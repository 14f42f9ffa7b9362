#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Result.h"
#include "platform/core/RegularFile.h"
#include "platform/input/Input.h"
#include "session/AppEvent.h"

namespace bf {

// A recorded run: everything that decides how the game goes besides the program itself. The seed, the
// frame time, the screen size, the content (by absolute path and fingerprint), the stored settings at the start
// and every frame's pointer input. Played back in a fresh data folder it ends in the same state.
//
// The file is JSON lines: a header, one line per frame that had pointer input (or a frame time or
// screen size other than the header's), and an end line with the number of frames:
//   {"replay":"bridgefront","version":1,"seed":7,"dt":0.0166666675,"screen":[540,960],"level":null,
//    "content":"content/scene.json","contentHash":"8c3f...","settings":{"level":2}}
//   {"frame":130,"events":[["down",270.5,331.25]]}
//   {"frame":131,"dt":0.0170000009,"events":[["move",271,334]]}
//   {"frame":502,"app":["pauseKey"]}
//   {"end":1800}
class Replay {
public:
    static constexpr int kVersion = 1;

    struct Frame {
        int64_t index = 0;
        std::optional<float> dt;           // this frame only; the header's otherwise
        std::optional<glm::vec2> screen;   // from this frame on
        std::vector<PointerEvent> events;
        std::vector<AppEvent> appEvents;  // sent before the frame, in order
    };

    uint64_t seed = 0;
    float dt = 1.0f / 60.0f;
    glm::vec2 screen{540.0f, 960.0f};
    std::optional<int32_t> level;
    std::string content;
    std::string contentHash;
    std::map<std::string, int32_t> settings;  // stored values at the start; absent keys were absent
    std::vector<Frame> frames;                // in rising frame order, only frames with something in them
    int64_t frameCount = 0;

    // Reads and checks a recording; a fault names the file and its line ("run.replay: line 3: ...").
    // The file is read line by line, a line and the whole file each within a bound, and it may ask for
    // no more frames than a run may have (OptionValues::kMaxFrames).
    static Result<Replay> Load(const std::string& path);
    static Result<Replay> Parse(const std::string& name, const std::string& text);

    // The scene file this recording was made with: the recorded path (absolute since recordings began
    // writing it so), else that path taken beside the recording, else the game's own scene file,
    // whichever has the recorded fingerprint.
    Result<std::string> FindContent(const std::string& replayPath) const;

    std::string HeaderLine() const;
    static std::string FrameLine(const Frame& frame);
    static std::string EndLine(int64_t frameCount);

    // Fingerprint of a content file's bytes (64-bit FNV-1a, hex).
    static Result<std::string> ContentFingerprint(const std::string& path);
    // The stored settings a run starts from, as far as the game uses them.
    static std::map<std::string, int32_t> StoredSettings();
    static void RestoreSettings(const std::map<std::string, int32_t>& settings);

private:
    static Result<Replay> ParseLines(const std::string& name,
                                     const std::function<RegularFile::LineStatus(std::string&)>& next);
};

}  // namespace bf
