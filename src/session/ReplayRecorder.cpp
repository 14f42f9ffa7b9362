/*
 * Writes a run to disk line by line while it is played. Open fixes the header that later frames
 * are compared with, RecordFrame writes only frames that have input or a changed value, and Close
 * adds the total. Without a successful Open the other two do nothing.
 */
#include "session/ReplayRecorder.h"

#include <filesystem>

#include "session/GameFiles.h"
#include "session/GameSession.h"

namespace bf {

ReplayRecorder::~ReplayRecorder()
{
    // A run that did not close its recording has already left; nobody is there to be told.
    (void)Close();
}

Result<void> ReplayRecorder::Open(const std::string& file, const GameSession& session, float dt)
{
    const SessionOptions& s = session.Options();
    header = Replay{};
    header.seed = s.seed;
    header.dt = dt;
    header.screen = s.screenSize;
    header.level = s.level;
    // Absolute, so that the recording plays back from any folder.
    std::error_code ec;
    const std::string scene = s.contentPath.empty() ? DefaultScenePath() : s.contentPath;
    const std::filesystem::path absolute = std::filesystem::absolute(scene, ec);
    header.content = ec ? scene : absolute.lexically_normal().string();
    auto fingerprint = Replay::ContentFingerprint(header.content);
    // Returning before the file is opened keeps an existing recording at that path from being
    // truncated.
    if (!fingerprint) {
        return fingerprint.GetErrors();
    }
    header.contentHash = *fingerprint;
    header.settings = Replay::StoredSettings();
    out.open(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        return Error{file, "", "cannot be written"};
    }
    path = file;
    screen = header.screen;
    frame = 0;
    out << header.HeaderLine() << '\n';
    open = true;
    return {};
}

void ReplayRecorder::RecordFrame(float dt, glm::vec2 frameScreen, const std::vector<PointerEvent>& events,
                                 const std::vector<AppEvent>& appEvents)
{
    if (!open) {
        return;
    }
    Replay::Frame f;
    f.index = frame++;
    if (dt != header.dt) {
        f.dt = dt;
    }
    // Compared with the previous frame, as a size holds until the next change; going back to the
    // header's size needs its own line.
    if (frameScreen != screen) {
        f.screen = frameScreen;
        screen = frameScreen;
    }
    f.events = events;
    f.appEvents = appEvents;
    if (f.dt || f.screen || !f.events.empty() || !f.appEvents.empty()) {
        out << Replay::FrameLine(f) << '\n';
    }
}

Result<void> ReplayRecorder::Close()
{
    if (!open) {
        return {};
    }
    open = false;
    out << Replay::EndLine(frame) << '\n';
    out.close();
    // Stream errors stick, so this also catches writes that failed in earlier frames.
    if (!out) {
        return Error{path, "", "could not be written completely"};
    }
    return {};
}

}  // namespace bf
