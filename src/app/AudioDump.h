#pragma once
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/PlayedSound.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Result.h"

namespace bf {

class AudioSystem;

// --audio-dump FILE: what the mixer would have played, sample for sample, as a 16-bit WAV, and beside
// it (FILE with its extension replaced by .events.jsonl) one JSON line per sound the game asked for,
// with the frame that asked and the sample it starts on:
//   {"frame":412,"sample":328160,"seconds":6.83667,"sound":"BridgeTick","pan":-0.21,"rate":1.04,"gain":1,"audible":true}
class AudioDump {
public:
    static std::string EventsPathFor(const std::string& wavPath);

    // Starts logging the played sounds of `audio` too.
    Result<void> Open(const std::string& path, AudioSystem& audio);
    // After each frame: its block and the sounds it asked for.
    void WriteFrame();
    Result<void> Close();
    bool IsOpen() const { return audio != nullptr; }

private:
    AudioSystem* audio = nullptr;
    WavWriter wav;
    std::ofstream events;
    std::string path;
    std::string eventsPath;
    std::string failure;  // the first write error, reported on Close
};

}  // namespace bf
