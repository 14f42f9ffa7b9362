/*
 * Turns requests by name into mixer voices and mixes them once per frame. Effects, whether placed
 * in the middle, in the world, on the screen or in a run, end in PlayPanned, which settles rate,
 * delay and refusal; music has its own path through StartMusic. BufferOf renders a sound when it
 * is first needed and keeps the result. The mixer's count of rendered samples is the clock for
 * start times and runs.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/Sequencer.h"
#include "platform/audio/Synthesizer.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/render/DrawnView.h"

namespace bf {
namespace {

// Twelve semitones double the rate: 12 gives 2, -12 gives 0.5 and 0 gives 1.
float SemitonesToRate(float semitones) { return std::exp2(semitones / 12.0f); }

}  // namespace

AudioSystem::AudioSystem(Scene& scene) : scene(scene) {}

AudioSystem* AudioSystem::Of(const Scene& scene) { return scene.GetSystem<AudioSystem>(); }

void AudioSystem::LoadSounds(const std::vector<SoundDefinition>& definitions)
{
    // The music name and the runs refer to the old sounds, so they go with them. The set of
    // unknown names stays, so a name already warned about is not reported again after a reload.
    StopMusic();
    sounds.clear();
    runs.clear();
    loadSeconds = 0.0;
    for (const SoundDefinition& d : definitions) {
        Loaded loaded;
        loaded.definition = d;
        loaded.isMusic = d.isMusic;
        loaded.sting = d.sting;
        // If a name occurs twice, the last definition wins.
        sounds[d.name] = std::move(loaded);
    }
}

void AudioSystem::RenderAll()
{
    for (const auto& [name, sound] : sounds) {
        BufferOf(sound);
    }
}

void AudioSystem::RenderMusic()
{
    if (!heard) {
        return;
    }
    for (const auto& [name, sound] : sounds) {
        if (sound.isMusic) {
            BufferOf(sound);
        }
    }
}

// Const, yet it fills the cache through mutable members. The reference points into the map's entry
// and holds only until LoadSounds replaces the sounds. Nothing here locks, so rendering on another
// thread must not overlap other use of the same sounds.
const std::shared_ptr<const SoundBuffer>& AudioSystem::BufferOf(const Loaded& sound) const
{
    if (!sound.buffer) {
        // Rendering draws on no generator but each sound's own seed, so when it happens changes nothing.
        const auto start = std::chrono::steady_clock::now();
        const SoundDefinition& d = sound.definition;
        sound.buffer = std::make_shared<const SoundBuffer>(d.isMusic ? Sequencer::Render(d.music)
                                                                     : Synthesizer::Render(d.effect));
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return sound.buffer;
}

const AudioSystem::Loaded* AudioSystem::Find(std::string_view name) const
{
    auto it = sounds.find(name);
    if (it != sounds.end()) {
        return &it->second;
    }
    if (!warnedUnknown.count(name)) {
        // Said once: a sound missing from the content is silent, not a fault that stops the game.
        warnedUnknown.emplace(name);
        Log::Warning("audio: no sound named \"" + std::string(name) + "\" in the scene file; it stays silent");
    }
    return nullptr;
}

bool AudioSystem::HasSound(std::string_view name) const { return sounds.find(name) != sounds.end(); }

std::shared_ptr<const SoundBuffer> AudioSystem::FindSound(std::string_view name) const
{
    // Does not go through Find, so an unknown name gives null without a warning; a known one is
    // rendered if it has not been yet.
    auto it = sounds.find(name);
    return it == sounds.end() ? nullptr : BufferOf(it->second);
}

float AudioSystem::NextJitter()
{
    // xorshift32: a generator of the audio's own, so that sound never draws from the game's numbers.
    jitterState ^= jitterState << 13;
    jitterState ^= jitterState >> 17;
    jitterState ^= jitterState << 5;
    // Maps the state to -1..1. The state must not be zero, since the shifts would then yield zero
    // for ever; from a nonzero seed they never reach it.
    return float(jitterState) / 4294967295.0f * 2.0f - 1.0f;
}

void AudioSystem::Note(std::string_view name, int64_t startSample, float pan, float rate, float gain, bool audible)
{
    if (logging) {
        played.push_back({std::string(name), scene.time.frameCount, startSample, pan, rate, gain, audible});
    }
}

VoiceId AudioSystem::PlayPanned(std::string_view name, float pan, const SoundCue& cue)
{
    const Loaded* sound = Find(name);
    // Music cannot be played as an effect. Such a request, like an unknown name, also leaves no
    // entry in the log.
    if (!sound || sound->isMusic) {
        return {};
    }
    float rate = cue.pitch;
    // Drawn before the checks for refusal, so switching effects off does not shift the jitter of
    // later sounds. A jitter of 0.5 semitones gives a factor between about 0.97 and 1.03.
    if (cue.pitchJitterSemitones > 0.0f) {
        rate *= SemitonesToRate(cue.pitchJitterSemitones * NextJitter());
    }
    rate = std::clamp(rate, Mixer::kMinRate, Mixer::kMaxRate);
    const float delay = std::clamp(cue.delaySeconds, 0.0f, PlayOptions::kMaxDelaySeconds);
    // A delay of 0.25 s puts the start 12000 samples after the mixer's clock.
    const int64_t start = mixer.RenderedSamples() + int64_t(std::llround(double(delay) * kAudioSampleRateHz));
    if (!effectsOn || scene.IsPaused() || !heard) {
        Note(name, start, pan, rate, cue.gain, false);
        return {};
    }
    PlayOptions options;
    options.bus = AudioBus::Effects;
    options.gain = cue.gain;
    options.pan = pan;
    options.rate = rate;
    options.sting = sound->sting;
    options.delaySeconds = delay;
    const VoiceId voice = mixer.Play(BufferOf(*sound), options);
    // The mixer may return no voice; the sound is then logged as inaudible.
    Note(name, start, pan, rate, cue.gain, !voice.IsNone());
    return voice;
}

VoiceId AudioSystem::Play(std::string_view name, const SoundCue& cue) { return PlayPanned(name, 0.0f, cue); }

VoiceId AudioSystem::PlayAt(std::string_view name, glm::vec3 world, const SoundCue& cue)
{
    return PlayPanned(name, PanOf(world), cue);
}

VoiceId AudioSystem::PlayAtScreen(std::string_view name, glm::vec2 screen, const SoundCue& cue)
{
    return PlayPanned(name, PanOfScreen(screen), cue);
}

VoiceId AudioSystem::PlayInRun(std::string_view name, const SoundRun& run, glm::vec2 screen, const SoundCue& cue)
{
    const int64_t now = mixer.RenderedSamples();
    const auto gap = int64_t(double(run.gapSeconds) * kAudioSampleRateHz);
    auto [it, fresh] = runs.try_emplace(std::string(name));
    RunState& state = it->second;
    // A run starts afresh once more than gapSeconds have passed since its last start. While sounds
    // are queued, lastStart lies ahead of now, so the difference is negative and the run goes on.
    if (fresh || now - state.lastStart > gap) {
        state = RunState{0, now, now};
    }
    // Requests that come together are spread out: with a spacing of 0.05 s, three in one frame of
    // a new run start 0, 2400 and 4800 samples from now.
    const int64_t start = std::max(now, state.nextStart);
    // A sound that would wait too long is dropped before the state moves on, so it takes neither a
    // pitch step nor a time slot.
    if (start - now > int64_t(double(run.maxWaitSeconds) * kAudioSampleRateHz)) {
        Note(name, start, PanOfScreen(screen), cue.pitch, cue.gain, false);
        return {};
    }
    SoundCue stepped = cue;
    // The index starts at 0, so the first sound keeps its own pitch. With 2 semitones a step and
    // maxSteps 6, the fourth is raised by 6 semitones, the seventh and later ones by 12.
    stepped.pitch *= SemitonesToRate(run.stepSemitones * float(std::min(state.index, run.maxSteps)));
    stepped.delaySeconds += float(double(start - now) / kAudioSampleRateHz);
    // The run moves on even if PlayPanned then refuses the sound.
    state.lastStart = start;
    state.nextStart = start + int64_t(double(run.spacingSeconds) * kAudioSampleRateHz);
    ++state.index;
    return PlayAtScreen(name, screen, stepped);
}

void AudioSystem::StartMusic(std::string_view name)
{
    if (musicName == name && mixer.IsPlaying(musicVoice)) {
        return;
    }
    // Stops the old loop before the lookup, so an unknown name or an effect's name leaves silence.
    // musicOn is not checked, since switching music off only mutes its bus.
    StopMusic();
    const Loaded* loop = Find(name);
    if (!loop || !loop->isMusic || !heard) {
        return;
    }
    PlayOptions options;
    options.bus = AudioBus::Music;
    options.loop = true;
    musicVoice = mixer.Play(BufferOf(*loop), options);
    musicName = std::string(name);
}

void AudioSystem::StopMusic()
{
    mixer.Stop(musicVoice);
    musicVoice = {};
    musicName.clear();
}

void AudioSystem::SetEffectsOn(bool on)
{
    effectsOn = on;
    mixer.SetBusMuted(AudioBus::Effects, !on);
}

void AudioSystem::SetMusicOn(bool on)
{
    musicOn = on;
    mixer.SetBusMuted(AudioBus::Music, !on);
}

float AudioSystem::PanOf(glm::vec3 world) const
{
    if (!DrawnView::Current(scene)) {
        return 0.0f;
    }
    // Through the view on screen: a sound comes from where the player sees its cause.
    const glm::vec3 screen = DrawnView::WorldToScreenPoint(scene, world);
    // Behind the camera the projection mirrors; what cannot be seen sounds from the middle.
    return screen.z > 0.0f ? PanOfScreen(glm::vec2(screen)) : 0.0f;
}

float AudioSystem::PanOfScreen(glm::vec2 screen) const
{
    const float width = scene.screenSize.x;
    // Written as a negation so that a NaN width is caught as well as zero.
    if (!(width > 0.0f) || !std::isfinite(screen.x)) {
        return 0.0f;
    }
    // On a screen 1920 wide, x = 1440 gives 0.5 and so a pan of 0.4; points beyond the edges stop
    // at 0.8 to either side.
    return std::clamp(screen.x / width * 2.0f - 1.0f, -1.0f, 1.0f) * kPanWidth;
}

void AudioSystem::EndFrame(Scene& s)
{
    if (!heard) {
        return;
    }
    // The mixer learns of the pause before it mixes, so that the pause already holds for this
    // frame's block.
    mixer.SetPaused(s.IsPaused());
    block = mixer.MixFrame(s.IsPaused() ? 0.0f : s.time.deltaTime);
}

}  // namespace bf
