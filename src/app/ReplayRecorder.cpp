/*
 * Writes a session to a file as a header line, a line for each frame that has something to tell,
 * and an end line. Open stores the header and resets the frame counter, RecordFrame compares each
 * frame with that state, and Close ends the file, at the latest from the destructor.
 */
#include "app/ReplayRecorder.h"

#include "app/GameSession.h"
#include "platform/content/SceneContent.h"

namespace bf {

ReplayRecorder::~ReplayRecorder()
{
    std::string ignored;
    Close(ignored);
}

bool ReplayRecorder::Open(const std::string& file, const GameSession& session, float dt, std::string& error)
{
    const SessionOptions& s = session.Options();
    header = Replay{};
    header.seed = s.seed;
    header.dt = dt;
    header.screen = s.screenSize;
    header.level = s.level;
    header.content = s.contentPath.empty() ? SceneContent::DefaultPath() : s.contentPath;
    header.contentHash = Replay::ContentFingerprint(header.content);
    header.settings = Replay::StoredSettings();
    out.open(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = file + ": cannot be written";
        return false;
    }
    path = file;
    screen = header.screen;
    frame = 0;
    out << header.HeaderLine() << '\n';
    open = true;
    return true;
}

void ReplayRecorder::RecordFrame(float dt, glm::vec2 frameScreen, const std::vector<PointerEvent>& events)
{
    if (!open) {
        return;
    }
    Replay::Frame f;
    f.index = frame++;
    // The step is compared with the header's, so every odd frame states its own; the screen is
    // compared with the last one recorded, so a change is written once.
    if (dt != header.dt) {
        f.dt = dt;
    }
    if (frameScreen != screen) {
        f.screen = frameScreen;
        screen = frameScreen;
    }
    f.events = events;
    // Quiet frames write nothing but still use up an index: three frames with a tap in the second
    // give one line, index 1, and an end line built from 3.
    if (f.dt || f.screen || !f.events.empty()) {
        out << Replay::FrameLine(f) << '\n';
    }
}

bool ReplayRecorder::Close(std::string& error)
{
    if (!open) {
        return true;
    }
    open = false;
    out << Replay::EndLine(frame) << '\n';
    out.close();
    // A stream keeps its failed state, so this one test also catches a write that failed many
    // frames earlier.
    if (!out) {
        error = path + ": could not be written completely";
        return false;
    }
    return true;
}

}  // namespace bf
