#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/Mixer.h"
#include "platform/audio/PlayedSound.h"
#include "platform/audio/SoundCue.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundRun.h"
#include "platform/core/SceneSystem.h"

namespace bf {

// The scene's sound: the effects and music loops of the scene file, rendered once, played by name
// into the mixer, and mixed once per frame after every hook of the frame (EndFrame), so a sound asked
// for anywhere in frame N starts on the first sample of frame N's block. The app takes that block
// (FrameBlock) after each frame for the device or the dump file; nothing else mixes.
//
// A scene system rather than a service of the session: the scene object and its systems outlive
// every reload of the scene, so music and the tails of effects carry on across a restart, the game
// reaches it through the scene like physics, and a test's fixture scene has one without a session.
//
// A paused scene mixes nothing: no samples, and every voice keeps its place for the resume. A sound
// asked for while paused is refused; the frozen world makes no noise.
class AudioSystem final : public SceneSystem {
public:
    // Effects at the screen's edge sit this far to the side, not in one ear only.
    static constexpr float kPanWidth = 0.8f;

    explicit AudioSystem(Scene& scene);
    static AudioSystem* Of(const Scene& scene);

    // Takes the sounds of the scene file, replacing what was there; the music stops. Each is rendered
    // once, the first time it is wanted, so a run that plays few of them renders few.
    void LoadSounds(const std::vector<SoundDefinition>& sounds);
    // Renders now whatever has not been wanted yet: for a player's device, so that no sound's first
    // play costs its frame the rendering.
    void RenderAll();
    // Renders the loops now, the longest renderings: a start that has a thread to spare renders them
    // there, so that the first frame's music costs that frame nothing.
    void RenderMusic();
    bool HasSound(std::string_view name) const;
    std::shared_ptr<const SoundBuffer> FindSound(std::string_view name) const;
    double LoadSeconds() const { return loadSeconds; }  // how long rendering took, so far

    // An effect in the middle of the stereo field: the HUD's.
    VoiceId Play(std::string_view name, const SoundCue& cue = {});
    // An effect where it happens in the world, panned by where that shows on the screen.
    VoiceId PlayAt(std::string_view name, glm::vec3 world, const SoundCue& cue = {});
    // An effect panned by a point on the screen, in pixels from the bottom left.
    VoiceId PlayAtScreen(std::string_view name, glm::vec2 screen, const SoundCue& cue = {});
    // The next sound of a run of `name` (see SoundRun), panned by a point on the screen.
    VoiceId PlayInRun(std::string_view name, const SoundRun& run, glm::vec2 screen, const SoundCue& cue = {});

    // Plays a loop of the scene file on the music bus. The same loop already playing carries on.
    void StartMusic(std::string_view name);
    void StopMusic();
    bool IsMusicPlaying() const { return mixer.IsPlaying(musicVoice); }
    // No effect is playing or waiting to start.
    bool EffectsQuiet() const { return mixer.ActiveVoiceCount() == (IsMusicPlaying() ? 1 : 0); }

    // Off, effects are not even started (they would take voices for nothing) and what plays fades
    // out; off music keeps its place in the loop, silent, and comes back where the loop is by then.
    void SetEffectsOn(bool on);
    void SetMusicOn(bool on);
    bool EffectsOn() const { return effectsOn; }
    bool MusicOn() const { return musicOn; }

    // -1 hard left .. 1 hard right, from where a world position shows on the screen through the main
    // camera. The one place sound meets the screen: whatever view the screen shows, this follows it.
    float PanOf(glm::vec3 world) const;
    float PanOfScreen(glm::vec2 screen) const;

    // What the last frame mixed: interleaved stereo at kAudioSampleRateHz, empty for a paused frame.
    // Valid until the next frame.
    std::span<const float> FrameBlock() const { return block; }
    int64_t RenderedSamples() const { return mixer.RenderedSamples(); }

    // Whether anything takes the mixed blocks: a device, a dump file, a test that reads the mixer.
    // Unheard, nothing is rendered or mixed (a headless run has no ears): sounds and music are asked
    // for as ever and come to nothing, FrameBlock stays empty and the mixer's clock stands still.
    // Set before the first sound is asked for; on by default.
    void SetHeard(bool on) { heard = on; }
    bool IsHeard() const { return heard; }

    // The log of played sounds, off until asked for (an hour's play would fill it).
    void SetLogging(bool on) { logging = on; }
    const std::vector<PlayedSound>& Played() const { return played; }
    void ClearPlayed() { played.clear(); }

    Mixer& GetMixer() { return mixer; }

    void EndFrame(Scene& scene) override;

private:
    struct Loaded {
        SoundDefinition definition;
        mutable std::shared_ptr<const SoundBuffer> buffer;  // none until first wanted
        bool isMusic = false;
        bool sting = false;
    };
    const std::shared_ptr<const SoundBuffer>& BufferOf(const Loaded& sound) const;
    struct RunState {
        int32_t index = 0;
        int64_t lastStart = 0;   // samples
        int64_t nextStart = 0;
    };

    const Loaded* Find(std::string_view name) const;
    VoiceId PlayPanned(std::string_view name, float pan, const SoundCue& cue);
    void Note(std::string_view name, int64_t startSample, float pan, float rate, float gain, bool audible);
    float NextJitter();

    Scene& scene;
    Mixer mixer;
    std::map<std::string, Loaded, std::less<>> sounds;
    std::map<std::string, RunState, std::less<>> runs;
    mutable std::set<std::string, std::less<>> warnedUnknown;  // said once each
    std::string musicName;
    VoiceId musicVoice;
    std::span<const float> block;
    std::vector<PlayedSound> played;
    uint32_t jitterState = 0x9e3779b9u;
    mutable double loadSeconds = 0.0;
    bool effectsOn = true;
    bool musicOn = true;
    bool logging = false;
    bool heard = true;
};

}  // namespace bf
