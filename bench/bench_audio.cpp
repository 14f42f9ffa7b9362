// Cost of the sound engine: mixing with every voice busy, as a share of one core (the CPU time to
// mix one second of 48 kHz stereo, over one second), and rendering effects and music at start-up.
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "flow/GameComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sequencer.h"
#include "platform/audio/Synthesizer.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/core/Scene.h"

namespace bf {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// A struck, filtered, swept effect of three layers: about what a clash or a coin chime asks for.
SoundParams Clash()
{
    SoundLayer body;
    body.waveform = Waveform::Square;
    body.frequencyHz = 220.0f;
    body.frequencyEndHz = 110.0f;
    body.duty = 0.3f;
    body.envelope = {.attackSeconds = 0.002f, .decaySeconds = 0.25f, .sustainLevel = 0.0f, .sustainSeconds = 0.0f,
                     .releaseSeconds = 0.05f};
    body.filter = {.type = FilterType::LowPass, .cutoffHz = 4000.0f, .cutoffEndHz = 300.0f, .resonance = 2.0f};
    SoundLayer noise = body;
    noise.waveform = Waveform::Noise;
    noise.gain = 0.5f;
    noise.filter = {.type = FilterType::BandPass, .cutoffHz = 3000.0f, .cutoffEndHz = 800.0f, .resonance = 1.5f};
    SoundLayer ring = body;
    ring.waveform = Waveform::Sine;
    ring.frequencyHz = ring.frequencyEndHz = 1760.0f;
    ring.delaySeconds = 0.01f;
    ring.gain = 0.3f;
    ring.envelope.decaySeconds = 0.6f;
    ring.filter.type = FilterType::None;
    return {.gain = 0.8f, .seed = 7, .layers = {body, noise, ring}};
}

// Each iteration mixes one second of audio in 60 frames. The counter is the time that took over the
// second it lasts, in percent: the share of one core that mixing takes.
void MixSeconds(benchmark::State& state, Mixer& mixer)
{
    const auto framesPerSecond = int32_t(std::lround(1.0f / kFrameSeconds));
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < framesPerSecond; ++frame) {
            benchmark::DoNotOptimize(mixer.MixFrame(kFrameSeconds).data());
        }
        spent += std::chrono::steady_clock::now() - start;
    }
    const double secondsPerSecond = std::chrono::duration<double>(spent).count() / double(state.iterations());
    state.counters["core_percent"] = 100.0 * secondsPerSecond;
}

// Every voice busy for as long as the benchmark runs: loops, `pitched` of them at a rate other than 1
// (the interpolating path, as pitch-shifted ticks and coins take), spread across the stereo field,
// loud enough together to keep the limiter at work.
void MixOneSecondWithAllVoicesBusy(benchmark::State& state)
{
    const auto pitched = int32_t(state.range(0));
    const auto effect = std::make_shared<SoundBuffer>(Synthesizer::Render(Clash()));
    Mixer mixer;
    for (int32_t i = 0; i < Mixer::kVoiceCount; ++i) {
        const AudioBus bus = i < 2 ? AudioBus::Music : AudioBus::Effects;
        const float rate = i < pitched ? 0.8f + 0.03f * float(i) : 1.0f;
        const float pan = -1.0f + 2.0f * float(i) / float(Mixer::kVoiceCount - 1);
        mixer.Play(effect, {.bus = bus, .gain = 0.8f, .pan = pan, .rate = rate, .loop = true});
    }
    MixSeconds(state, mixer);
    state.counters["voices"] = double(mixer.ActiveVoiceCount());
}
BENCHMARK(MixOneSecondWithAllVoicesBusy)->Arg(0)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// Silence is the common case between events; it should cost next to nothing.
void MixOneSecondOfSilence(benchmark::State& state)
{
    Mixer mixer;
    MixSeconds(state, mixer);
}
BENCHMARK(MixOneSecondOfSilence)->Unit(benchmark::kMicrosecond);

// Start-up: one three-layer effect of about a third of a second.
void RenderEffect(benchmark::State& state)
{
    const SoundParams clash = Clash();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Synthesizer::Render(clash).samples.data());
    }
}
BENCHMARK(RenderEffect)->Unit(benchmark::kMillisecond);

// Start-up: a 32-step loop of four tracks at 110 bpm (about 4.4 s).
void RenderMusicLoop(benchmark::State& state)
{
    MusicParams music;
    music.stepCount = 32;
    for (int32_t t = 0; t < 4; ++t) {
        MusicTrack track;
        track.instrument = Clash();
        track.gain = 0.25f;
        for (int32_t s = 0; s < 16; ++s) {
            track.notes.push_back((s + t) % 3 == 0 ? 45 + 12 * (t % 2) + (s % 5) : MusicTrack::kRest);
        }
        music.tracks.push_back(track);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sequencer::Render(music).samples.data());
    }
}
BENCHMARK(RenderMusicLoop)->Unit(benchmark::kMillisecond);

// The game's own sounds, as the scene file has them.
std::vector<SoundDefinition> GameSoundsOfTheSceneFile()
{
    RegisterPlatformComponents();
    RegisterGameComponents();
    auto content = SceneContent::Load(std::string(BF_CONTENT_DIR) + "/scene.json");
    return content ? (*content)->Sounds() : std::vector<SoundDefinition>{};
}

// Start-up: every effect and the music loop of the scene file, rendered as a session does.
void RenderTheGamesSounds(benchmark::State& state)
{
    const std::vector<SoundDefinition> sounds = GameSoundsOfTheSceneFile();
    Scene scene;
    AudioSystem audio(scene);
    for (auto _ : state) {
        audio.LoadSounds(sounds);
    }
    state.counters["sounds"] = double(sounds.size());
}
BENCHMARK(RenderTheGamesSounds)->Unit(benchmark::kMillisecond);

// The heaviest a battle gets: the music loop and every other voice busy with the game's effects, at
// the pitches the game plays them (each a loop here, so that no voice ever falls idle), across the
// stereo field.
void MixTheGamesSoundsWithAllVoicesBusy(benchmark::State& state)
{
    const std::vector<SoundDefinition> sounds = GameSoundsOfTheSceneFile();
    Scene scene;
    AudioSystem audio(scene);
    audio.LoadSounds(sounds);
    Mixer& mixer = audio.GetMixer();
    std::vector<std::shared_ptr<const SoundBuffer>> effects;
    for (const SoundDefinition& s : sounds) {
        if (s.isMusic) {
            mixer.Play(audio.FindSound(s.name), {.bus = AudioBus::Music, .loop = true});
        } else {
            effects.push_back(audio.FindSound(s.name));
        }
    }
    for (int32_t i = 0; mixer.ActiveVoiceCount() < Mixer::kVoiceCount && !effects.empty(); ++i) {
        const float rate = std::exp2(float(i % 13 - 6) / 12.0f);
        const float pan = -0.8f + 1.6f * float(i % 9) / 8.0f;
        mixer.Play(effects[size_t(i) % effects.size()], {.gain = 0.7f, .pan = pan, .rate = rate, .loop = true});
    }
    MixSeconds(state, mixer);
    state.counters["voices"] = double(mixer.ActiveVoiceCount());
}
BENCHMARK(MixTheGamesSoundsWithAllVoicesBusy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bf

BENCHMARK_MAIN();
