/*
 * Reads and writes recordings of a run as text with one JSON object per line: a header, frame
 * lines in rising order, and an end line with the frame count. Load and Parse differ in where the
 * lines come from; both feed ParseLines, which hands the parsed lines to one LineReader and stops
 * at its first fault. HeaderLine, FrameLine and EndLine write the same form. ContentFingerprint
 * and FindContent tie a recording to its scene file by a hash, while StoredSettings and
 * RestoreSettings carry the player's stored values from one run to another.
 */
#include "session/Replay.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/content/JsonReader.h"
#include "platform/core/Fnv1a.h"
#include "platform/core/RegularFile.h"
#include "platform/storage/Settings.h"
#include "session/GameFiles.h"
#include "session/OptionValues.h"

namespace bf {
namespace {

using nlohmann::json;

// The keys the game stores: its level counter, coins and army level, and the player's own choices, so
// that a replay also sounds and shows as the run it recorded.
constexpr const char* kStoredKeys[] = {"level",        "CoinInHand", "ArmyLevel", "SoundEffects",
                                       "Music",        "Vibration",  "ShowFPS"};

constexpr int64_t kMaxFrames = OptionValues::kMaxFrames;
// Every frame line is kept in memory for the run: hours of a finger on the glass fit, and a hostile
// file costs a few hundred megabytes at most.
constexpr size_t kMaxFileBytes = size_t(64) << 20;
// A frame line holds a few pointer events; thousands of them in one frame are no finger's.
constexpr size_t kMaxLineBytes = 64 * 1024;
// A window's frame may stall for longer than the engine counts (it caps a frame at 0.1 s itself), so a
// recording holds whatever frame time the run was stepped with.
constexpr double kMinFrameSeconds = 1e-6;
constexpr double kMaxFrameSeconds = 3600.0;
constexpr double kMaxScreenPixels = 16384.0;
// Used with both signs, so a pointer position outside the window, even a negative one, is still
// accepted.
constexpr double kMaxPointerPixels = 1e6;

// Nine significant digits give a float back exactly.
std::string Number(float value)
{
    // The longest text a finite float gives, such as -1.17549435e-38, has 15 characters, so it
    // fits with its terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(value));
    return buffer;
}

// These words must stay the ones ReadFrame accepts. An action without a case of its own is written
// as a move.
const char* ActionName(PointerAction action)
{
    switch (action) {
    case PointerAction::Down: return "down";
    case PointerAction::Up: return "up";
    default: return "move";
    }
}

// Reads the values of one line. The first fault wins: a step that fails returns at once, and the line
// is refused with that fault.
class LineReader {
public:
    bool Ok() const { return fault.empty(); }
    const std::string& Fault() const { return fault; }
    void Fail(const std::string& message)
    {
        // Keeping the first fault lets a caller read on after a failed step, as ReadHeader does
        // after RejectUnknownKeys, and still report what went wrong first.
        if (fault.empty()) {
            fault = message;
        }
    }

    // Both bounds are themselves allowed. After a fault the result is 0, which callers may store,
    // since ParseLines gives up the whole replay once Ok() is false.
    double NumberIn(const json& j, const char* what, double lo, double hi)
    {
        if (!j.is_number()) {
            // Fail returns nothing; the comma lets one statement record the fault and still return
            // a number.
            return Fail(std::string(what) + ": expected a number"), 0.0;
        }
        const double d = j.get<double>();
        // Checked as a double, before callers narrow the value to float: the widest bound used
        // here, 1e6, is far inside a float's range.
        if (!std::isfinite(d) || d < lo || d > hi) {
            return Fail(std::string(what) + ": out of range"), 0.0;
        }
        return d;
    }

    glm::vec2 ScreenOf(const json& j)
    {
        if (!j.is_array() || j.size() != 2) {
            return Fail("screen: expected [width, height]"), glm::vec2(0.0f);
        }
        // Braces evaluate from left to right, so a bad width is reported before a bad height. [0,
        // 960] fails with "screen width: out of range".
        return {float(NumberIn(j[0], "screen width", 1.0, kMaxScreenPixels)),
                float(NumberIn(j[1], "screen height", 1.0, kMaxScreenPixels))};
    }

    // Refuses a misspelled key, which would otherwise be ignored and let the replay differ from
    // its recording unnoticed. The line must be a JSON object, as key() throws on an array's
    // iterator; ReadHeader and ParseLines check that beforehand.
    void RejectUnknownKeys(const json& line, std::initializer_list<const char*> known)
    {
        for (auto it = line.begin(); it != line.end(); ++it) {
            bool found = false;
            for (const char* k : known) {
                found = found || it.key() == k;
            }
            if (!found) {
                return Fail("unknown key \"" + it.key() + "\"");
            }
        }
    }

    void ReadHeader(const json& h, Replay& r)
    {
        // The order matters: reading a missing key from a const JSON object is undefined, so each
        // key is looked for with contains before it is read.
        if (!h.is_object() || !h.contains("replay") || h["replay"] != "bridgefront") {
            return Fail("not a Bridgefront replay (the first line must be its header)");
        }
        RejectUnknownKeys(h, {"replay", "version", "seed", "dt", "screen", "level", "content", "contentHash", "settings"});
        if (!h.contains("version") || !h["version"].is_number_integer() || h["version"].get<int64_t>() != Replay::kVersion) {
            return Fail("version: this program reads version " + std::to_string(Replay::kVersion));
        }
        // The JSON library holds an integer without a minus sign as unsigned, so the full 64-bit
        // range passes while -1 and 1.5 are refused.
        if (!h.contains("seed") || !h["seed"].is_number_unsigned()) {
            return Fail("seed: expected a non-negative integer");
        }
        r.seed = h["seed"].get<uint64_t>();
        if (!h.contains("dt")) {
            return Fail("dt: missing");
        }
        r.dt = float(NumberIn(h["dt"], "dt", kMinFrameSeconds, kMaxFrameSeconds));
        if (!h.contains("screen")) {
            return Fail("screen: missing");
        }
        r.screen = ScreenOf(h["screen"]);
        // HeaderLine writes null for a run without a chosen level. Null and a missing key both
        // leave r.level as it was.
        if (h.contains("level") && !h["level"].is_null()) {
            if (!h["level"].is_number_integer() || h["level"].get<int64_t>() < 0 ||
                h["level"].get<int64_t>() > std::numeric_limits<int32_t>::max()) {
                return Fail("level: expected null or a level index");
            }
            r.level = int32_t(h["level"].get<int64_t>());
        }
        if (!h.contains("content") || !h["content"].is_string()) {
            return Fail("content: expected the scene file's path");
        }
        r.content = h["content"].get<std::string>();
        if (!h.contains("contentHash") || !h["contentHash"].is_string()) {
            return Fail("contentHash: expected the scene file's fingerprint");
        }
        r.contentHash = h["contentHash"].get<std::string>();
        if (h.contains("settings")) {
            const json& s = h["settings"];
            if (!s.is_object()) {
                return Fail("settings: expected an object of stored integers");
            }
            for (auto it = s.begin(); it != s.end(); ++it) {
                if (!it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                    it->get<int64_t>() > std::numeric_limits<int32_t>::max()) {
                    return Fail("settings/" + it.key() + ": expected a 32-bit integer");
                }
                r.settings[it.key()] = int32_t(it->get<int64_t>());
            }
        }
    }

    // Takes the index of the frame line before this one, or -1 for the first, so that frame 0 may
    // come first. Indexes must rise but may skip: 7 after 3 is accepted, 7 after 7 is not. The
    // caller must have checked that the line is an object with a "frame" key. On a fault the frame
    // comes back only partly filled.
    Replay::Frame ReadFrame(const json& f, int64_t previous)
    {
        RejectUnknownKeys(f, {"frame", "dt", "screen", "events", "app"});
        Replay::Frame frame;
        if (!f["frame"].is_number_integer() || f["frame"].get<int64_t>() < 0 || f["frame"].get<int64_t>() >= kMaxFrames) {
            return Fail("frame: expected a frame number"), frame;
        }
        frame.index = f["frame"].get<int64_t>();
        if (frame.index <= previous) {
            return Fail("frame " + std::to_string(frame.index) + " comes after frame " + std::to_string(previous)), frame;
        }
        // A missing dt or screen leaves the optional empty, and FrameLine omits an empty one, so
        // its absence survives being read and written again.
        if (f.contains("dt")) {
            frame.dt = float(NumberIn(f["dt"], "dt", kMinFrameSeconds, kMaxFrameSeconds));
        }
        if (f.contains("screen")) {
            frame.screen = ScreenOf(f["screen"]);
        }
        if (f.contains("events")) {
            const json& events = f["events"];
            if (!events.is_array()) {
                return Fail("events: expected an array"), frame;
            }
            for (const json& e : events) {
                if (!e.is_array() || e.size() != 3 || !e[0].is_string()) {
                    return Fail("events: each event is [\"down\"|\"move\"|\"up\", x, y]"), frame;
                }
                const std::string kind = e[0].get<std::string>();
                PointerEvent pe;
                if (kind == "down") {
                    pe.action = PointerAction::Down;
                } else if (kind == "up") {
                    pe.action = PointerAction::Up;
                } else if (kind == "move") {
                    pe.action = PointerAction::Move;
                } else {
                    return Fail("events: unknown pointer action \"" + kind + "\""), frame;
                }
                // A bad coordinate does not end the loop, but its fault stays with the reader and
                // the replay is refused.
                pe.position = {float(NumberIn(e[1], "event x", -kMaxPointerPixels, kMaxPointerPixels)),
                               float(NumberIn(e[2], "event y", -kMaxPointerPixels, kMaxPointerPixels))};
                frame.events.push_back(pe);
            }
        }
        if (f.contains("app")) {
            const json& app = f["app"];
            if (!app.is_array()) {
                return Fail("app: expected an array of app event names"), frame;
            }
            for (const json& e : app) {
                // The type is tested first because get<std::string>() throws on anything but a
                // string.
                const std::optional<AppEvent> event = e.is_string() ? AppEventNamed(e.get<std::string>()) : std::nullopt;
                if (!event) {
                    return Fail("app: unknown app event " + e.dump() +
                                " (\"pauseKey\", \"frameRateKey\", \"appPaused\" or \"appResumed\")"),
                           frame;
                }
                frame.appEvents.push_back(*event);
            }
        }
        return frame;
    }

private:
    std::string fault;
};

}  // namespace

Result<Replay> Replay::Load(const std::string& path)
{
    Result<RegularFile> opened = RegularFile::Open(path);
    if (!opened) {
        return std::move(opened).GetErrors();
    }
    // The lambda below reads through this reference, so the opened file must live until ParseLines
    // returns.
    RegularFile& file = *opened;
    if (file.Size() > kMaxFileBytes) {
        return Error{path, "", "too large for a recording (at most " + std::to_string(kMaxFileBytes >> 20) + " MiB)"};
    }
    // Line by line, so that what the file holds costs no more memory than its longest line.
    return ParseLines(path, [&file](std::string& line) { return file.ReadLine(line, kMaxLineBytes); });
}

// Splits text already in memory into lines under the same length limit as Load; the name serves
// only to label errors.
Result<Replay> Replay::Parse(const std::string& name, const std::string& text)
{
    size_t at = 0;
    return ParseLines(name, [&](std::string& line) {
        if (at >= text.size()) {
            return RegularFile::LineStatus::End;
        }
        // A last line without a newline runs to the end of the text. Both "ab" and "ab\n" give the
        // single line "ab" and leave the position at 3, which the check above takes for the end.
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end - at > kMaxLineBytes) {
            // The position does not move on here, as ParseLines stops at this status and asks for
            // no further line.
            return RegularFile::LineStatus::TooLong;
        }
        line.assign(text, at, end - at);
        at = end + 1;
        return RegularFile::LineStatus::Line;
    });
}

// Checks the order of the lines: a header, any number of frame lines, one end line. It calls next
// until that reports the end or something is at fault, and returns a replay only if the header and
// the end line were both seen.
Result<Replay> Replay::ParseLines(const std::string& name, const std::function<RegularFile::LineStatus(std::string&)>& next)
{
    Replay r;
    std::string line;
    int64_t lineNumber = 0;
    bool header = false;
    bool ended = false;
    int64_t previous = -1;
    LineReader reader;
    // A fault found by the reader ends the loop here, before lineNumber moves on, so the error
    // names the line that caused it.
    while (reader.Ok()) {
        const RegularFile::LineStatus status = next(line);
        if (status == RegularFile::LineStatus::End) {
            break;
        }
        ++lineNumber;
        if (status == RegularFile::LineStatus::TooLong) {
            reader.Fail("longer than " + std::to_string(kMaxLineBytes / 1024) + " KiB: not a line of a recording");
            break;
        }
        if (status == RegularFile::LineStatus::Failed) {
            reader.Fail("cannot be read");
            break;
        }
        // Blank lines are skipped yet counted, so reported numbers match the file. The carriage
        // return is included for files with Windows line endings.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        // Tested after the blank lines are skipped, so empty lines at the end of the file do no
        // harm.
        if (ended) {
            reader.Fail("nothing may follow the end line");
            break;
        }
        // Bounded and not throwing: a number beyond a double is refused like any other damage.
        const Result<json> parsed = JsonReader::Parse(line, {8, 4096});
        if (!parsed) {
            reader.Fail("not a line of JSON");
            break;
        }
        const json& j = *parsed;
        if (!header) {
            reader.ReadHeader(j, r);
            header = true;
        } else if (!j.is_object()) {
            reader.Fail("expected a frame line or the end line");
        } else if (j.contains("end")) {
            reader.RejectUnknownKeys(j, {"end"});
            // The count may equal kMaxFrames although an index may not: a run of 10000000 frames
            // has 9999999 as its last index.
            if (!j["end"].is_number_integer() || j["end"].get<int64_t>() < 0 || j["end"].get<int64_t>() > kMaxFrames) {
                reader.Fail("end: expected the number of frames, at most " + std::to_string(kMaxFrames));
            } else {
                r.frameCount = j["end"].get<int64_t>();
                // Indexes start at 0, so an end of 100 allows frame 99 at most. Without frame
                // lines previous is still -1, and even an end of 0 passes.
                if (previous >= r.frameCount) {
                    reader.Fail("end: frame " + std::to_string(previous) + " lies beyond the last frame");
                }
            }
            ended = true;
        } else if (j.contains("frame")) {
            r.frames.push_back(reader.ReadFrame(j, previous));
            previous = r.frames.back().index;
        } else {
            reader.Fail("expected a frame line or the end line");
        }
    }
    // Comes before the two checks below, because a fault can also leave the header or the end line
    // unseen, and their messages would hide the real cause.
    if (!reader.Ok()) {
        return Error{name, "line " + std::to_string(lineNumber), reader.Fault()};
    }
    if (!header) {
        return Error{name, "", "empty: not a Bridgefront replay"};
    }
    if (!ended) {
        return Error{name, "", "the end line is missing (the recording was cut short)"};
    }
    return r;
}

// The keys must stay within the set ReadHeader accepts, or the game would refuse its own
// recordings. Paths and hashes go through the JSON library, which escapes quotes and backslashes.
std::string Replay::HeaderLine() const
{
    // Starts as an object so that no settings are written as {}; a default JSON value would be
    // written as null, which ReadHeader refuses.
    json settingsJson = json::object();
    for (const auto& [key, value] : settings) {
        settingsJson[key] = value;
    }
    // Numbers written by hand so that floats come back bit for bit.
    std::string out = "{\"replay\":\"bridgefront\",\"version\":" + std::to_string(kVersion) +
                      ",\"seed\":" + std::to_string(seed) + ",\"dt\":" + Number(dt) + ",\"screen\":[" +
                      Number(screen.x) + "," + Number(screen.y) + "],\"level\":" +
                      (level ? std::to_string(*level) : std::string("null")) + ",\"content\":" + json(content).dump() +
                      ",\"contentHash\":" + json(contentHash).dump() + ",\"settings\":" + settingsJson.dump() + "}";
    return out;
}

// Writes just what the frame holds. A press at (10, 20.5) in frame 3 gives
// {"frame":3,"events":[["down",10,20.5]]}.
std::string Replay::FrameLine(const Frame& frame)
{
    std::string out = "{\"frame\":" + std::to_string(frame.index);
    if (frame.dt) {
        out += ",\"dt\":" + Number(*frame.dt);
    }
    if (frame.screen) {
        out += ",\"screen\":[" + Number(frame.screen->x) + "," + Number(frame.screen->y) + "]";
    }
    if (!frame.events.empty()) {
        out += ",\"events\":[";
        for (size_t i = 0; i < frame.events.size(); ++i) {
            const PointerEvent& e = frame.events[i];
            out += std::string(i ? "," : "") + "[\"" + ActionName(e.action) + "\"," + Number(e.position.x) + "," +
                   Number(e.position.y) + "]";
        }
        out += "]";
    }
    if (!frame.appEvents.empty()) {
        out += ",\"app\":[";
        for (size_t i = 0; i < frame.appEvents.size(); ++i) {
            // The names in the event table are plain letters, so they need no escaping.
            out += std::string(i ? "," : "") + "\"" + std::string(NameOf(frame.appEvents[i])) + "\"";
        }
        out += "]";
    }
    return out + "}";
}

// Takes the number of frames, not the last index. A recording without this line is refused as cut
// short.
std::string Replay::EndLine(int64_t frameCount) { return "{\"end\":" + std::to_string(frameCount) + "}"; }

// Hashes the file's bytes piece by piece, so its size does not matter to memory. Any changed byte,
// even in white space, counts as a different scene file.
Result<std::string> Replay::ContentFingerprint(const std::string& path)
{
    Result<RegularFile> opened = RegularFile::Open(path);
    if (!opened) {
        return std::move(opened).GetErrors();
    }
    Fnv1a hash(Fnv1a::kGameStart);
    char chunk[64 * 1024];
    size_t got = 0;
    // A read that does not fill the chunk ends the loop, so Read must fill it for as long as the
    // file lasts. A file of 150000 bytes then takes three reads: 65536, 65536 and 18928.
    do {
        if (!opened->Read(chunk, sizeof chunk, got)) {
            return Error{path, "", "cannot be read"};
        }
        hash.Update(chunk, got);
    } while (got == sizeof chunk);
    char buffer[17];
    // Leading zeros keep the text at 16 digits, so fingerprints compare as plain strings; the
    // buffer's last byte holds the terminator.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash.Value()));
    return std::string(buffer);
}

// Tries the recorded path, then for a relative one the same path beside the replay, then the
// default scene. The first candidate whose fingerprint matches is returned, so a file at the right
// path with other content is passed over.
Result<std::string> Replay::FindContent(const std::string& replayPath) const
{
    namespace fs = std::filesystem;
    // Recordings name their scene file by its absolute path; older ones by a path relative to where
    // they were made. Whichever candidate has the recorded fingerprint is the scene.
    std::vector<std::string> candidates{content};
    if (fs::path(content).is_relative()) {
        const fs::path besideReplay = fs::path(replayPath).parent_path() / content;
        // Normalizing works on the text alone: "../content/scene.json" beside "runs/a.replay"
        // becomes "content/scene.json".
        candidates.push_back(besideReplay.lexically_normal().string());
    }
    // A recording of the game's own scene plays wherever the game is, even once its checkout moved.
    candidates.push_back(DefaultScenePath());
    for (const std::string& candidate : candidates) {
        if (candidate.empty()) {
            continue;
        }
        // A candidate that cannot be read is skipped just like one that does not match.
        if (const Result<std::string> fingerprint = ContentFingerprint(candidate); fingerprint && *fingerprint == contentHash) {
            return candidate;
        }
    }
    // Nothing matched. The recorded path is hashed once more only to tell an unreadable scene file
    // from a changed one in the message.
    const Result<std::string> recorded = ContentFingerprint(content);
    if (!recorded) {
        return Error{replayPath, "", "the recorded scene file " + content + " cannot be read (use --content)"};
    }
    return Error{replayPath, "", "recorded with another scene file than " + content + " (fingerprint " + contentHash +
                                     ", this one " + *recorded + ")"};
}

std::map<std::string, int32_t> Replay::StoredSettings()
{
    std::map<std::string, int32_t> out;
    const Settings& settings = Settings::Instance();
    for (const char* key : kStoredKeys) {
        // A key that was not stored is left out, so a recording tells an unset value from a stored
        // 0.
        if (settings.HasKey(key)) {
            out[key] = settings.GetInt(key);
        }
    }
    return out;
}

// Sets the given keys and no others: a key missing from the map keeps whatever the store already
// holds.
void Replay::RestoreSettings(const std::map<std::string, int32_t>& settings)
{
    for (const auto& [key, value] : settings) {
        Settings::Instance().SetInt(key, value);
    }
}

}  // namespace bf
