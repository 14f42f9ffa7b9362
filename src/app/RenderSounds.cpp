/*
 * Renders each sound the scene content defines to a mono 16-bit WAV named after it, and prints its
 * length and peak level. The content is loaded first; the first file that fails ends the run with
 * status 2, leaving those already written.
 */
#include "app/RenderSounds.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "flow/GameComponents.h"
#include "platform/audio/Sequencer.h"
#include "platform/audio/Synthesizer.h"
#include "platform/audio/WavWriter.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "session/GameFiles.h"

namespace bf {

int RunRenderSounds(const AppOptions& options)
{
    constexpr int kExitBadInput = 2;
    RegisterPlatformComponents();
    RegisterGameComponents();
    const std::string path = options.content.empty() ? DefaultScenePath() : options.content;
    const auto content = SceneContent::Load(path);
    if (!content) {
        std::cerr << content.ErrorText();
        return kExitBadInput;
    }
    // The error code is not checked here: a folder that could not be made shows up when the first
    // WAV is opened.
    std::error_code ec;
    std::filesystem::create_directories(options.renderSounds, ec);
    for (const SoundDefinition& sound : (*content)->Sounds()) {
        const SoundBuffer buffer = sound.isMusic ? Sequencer::Render(sound.music) : Synthesizer::Render(sound.effect);
        const std::string file = (std::filesystem::path(options.renderSounds) / (sound.name + ".wav")).string();
        WavWriter wav;
        std::string error;
        // The chain stops at the first step that fails, so error holds that step's message.
        if (!wav.Open(file, WavFormat::Pcm16, &error, kAudioSampleRateHz, 1) || !wav.Write(buffer.samples, &error) ||
            !wav.Close(&error)) {
            std::cerr << "bridgefront: " << error << '\n';
            return kExitBadInput;
        }
        float peak = 0.0f;
        for (float s : buffer.samples) {
            peak = std::max(peak, std::abs(s));
        }
        char line[256];
        // Full scale is 1.0, so a peak of 0.5 prints about -6.0 dBFS; silence prints -999.0, as
        // its logarithm is not finite.
        std::snprintf(line, sizeof line, "%-16s %7.3f s  peak %6.1f dBFS%s%s", sound.name.c_str(),
                      buffer.DurationSeconds(), peak > 0.0f ? 20.0 * std::log10(double(peak)) : -999.0,
                      sound.isMusic ? "  (music loop)" : "", peak > 1.0f ? "  CLIPS" : "");
        std::cout << line << '\n';
    }
    return 0;
}

}  // namespace bf
