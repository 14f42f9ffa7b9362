/*
 * Writes the mixer's output to a WAV file and the sounds it was asked to play to a JSON Lines file
 * beside it. Open turns on the audio system's log, WriteFrame drains it once per mixed frame, and
 * Close turns it off and reports the first write failure. The audio system must outlive the dump
 * while it is open.
 */
#include "app/AudioDump.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSystem.h"

namespace bf {

std::string AudioDump::EventsPathFor(const std::string& wavPath)
{
    std::filesystem::path p(wavPath);
    // Replaces the last extension only: take.wav gives take.events.jsonl.
    p.replace_extension(".events.jsonl");
    return p.string();
}

Result<void> AudioDump::Open(const std::string& wavPath, AudioSystem& system)
{
    path = wavPath;
    eventsPath = EventsPathFor(wavPath);
    std::string error;
    if (!wav.Open(path, WavFormat::Pcm16, &error)) {
        return Error{"", "", error};  // the writer's reasons name the file
    }
    events.open(eventsPath, std::ios::binary | std::ios::trunc);
    if (!events) {
        wav.Close(nullptr);
        return Error{eventsPath, "", "cannot be written"};
    }
    audio = &system;
    audio->SetLogging(true);
    // Drops sounds logged earlier, so the events start with the dump.
    audio->ClearPlayed();
    return {};
}

void AudioDump::WriteFrame()
{
    if (!audio) {
        return;
    }
    std::string error;
    // Only the first failure is kept, for Close to report; later frames are still tried.
    if (!wav.Write(audio->FrameBlock(), &error) && failure.empty()) {
        failure = error;
    }
    for (const PlayedSound& p : audio->Played()) {
        const nlohmann::ordered_json line = {
            {"frame", p.frame},
            {"sample", p.startSample},
            {"seconds", double(p.startSample) / kAudioSampleRateHz},
            {"sound", p.name},
            {"pan", p.pan},
            {"rate", p.rate},
            {"gain", p.gain},
            {"audible", p.audible},
        };
        events << line.dump() << '\n';
    }
    audio->ClearPlayed();
}

Result<void> AudioDump::Close()
{
    if (!audio) {
        return {};
    }
    audio->SetLogging(false);
    // Makes a second Close do nothing and succeed.
    audio = nullptr;
    std::string error;
    const bool closed = wav.Close(&error);
    events.close();
    if (!failure.empty()) {
        return Error{"", "", failure};
    }
    if (!closed) {
        return Error{"", "", error};
    }
    // Checked after closing, because the last buffered lines are written only then.
    if (!events) {
        return Error{eventsPath, "", "could not be written"};
    }
    return {};
}

}  // namespace bf
