#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioBus.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/Limiter.h"
#include "platform/audio/MusicDucking.h"
#include "platform/audio/PlayOptions.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/VoiceId.h"

namespace bf {

// The game's one mixer: a fixed set of voices playing shared sound buffers into the effects and music
// buses, their sum through the master gain and the limiter into interleaved stereo.
//
// It runs on the main thread, and the main thread alone, once per frame, after the game has asked for
// that frame's sounds. A frame's block is exactly the samples that belong to it on the game clock: from
// floor(t0 * rate) to floor(t1 * rate), where t0 and t1 are the frame's start and end. Why:
// - Starts are exact: a sound asked for in frame N starts on the first sample of frame N's block, the
//   same in a window, in a headless run and in a dump, whatever the device's buffer size.
// - The dump is what is played, sample for sample: the device and the WAV writer consume the same
//   blocks, nothing is mixed a second time.
// - The browser build has one thread; an audio callback that mixed would need the game's state behind
//   locks everywhere else. Here the only shared thing is the device's own queue, which SDL guards.
// - Block bounds come from the accumulated clock, never from a per-frame rounding, so a run of uneven
//   frames cannot drift from the clock, over a minute or an hour.
// The price is latency: a block waits in the device's queue behind the ones before it (see AudioDevice).
//
// Voice stealing: when all voices are busy, a new sound takes the voice of the one-shot effect closest
// to its end (the least of it left to hear, usually a quiet tail). Looping voices and stings are never
// taken; when every voice is one of those, the new sound is refused and Play returns no voice. A voice
// cut short (stopped or stolen) leaves a short fading residue of its last sample, so the cut does not
// click.
class Mixer {
public:
    static constexpr int32_t kVoiceCount = 32;
    static constexpr float kVoiceRampSeconds = 0.005f;      // a voice's gain and pan changes glide this long
    static constexpr float kBusRampSeconds = 0.01f;         // a bus moves from full to off (or back) in this long
    static constexpr float kDeclickSeconds = 0.002f;        // time constant of a cut voice's residue
    static constexpr float kMinRate = 0.25f;
    static constexpr float kMaxRate = 4.0f;
    static constexpr float kMaxGain = 4.0f;

    Mixer();

    // Starts `sound` on the next block this mixer renders (this frame's, when called before MixFrame),
    // or the options' delay after that block's first sample.
    // No voice for an empty sound, or when every voice holds a loop or a sting.
    VoiceId Play(std::shared_ptr<const SoundBuffer> sound, const PlayOptions& options = {});
    void Stop(VoiceId voice);
    void StopAll(AudioBus bus);
    bool IsPlaying(VoiceId voice) const;
    void SetVoiceGain(VoiceId voice, float gain);
    void SetVoicePan(VoiceId voice, float pan);
    void SetVoiceRate(VoiceId voice, float rate);
    int32_t ActiveVoiceCount() const;

    void SetBusGain(AudioBus bus, float gain);
    float GetBusGain(AudioBus bus) const { return buses[size_t(bus)].gain; }
    // A muted bus renders silence, its voices still advancing: a muted loop keeps its place, and
    // un-muting brings back what is playing now, not what played when it went off.
    void SetBusMuted(AudioBus bus, bool muted);
    bool IsBusMuted(AudioBus bus) const { return buses[size_t(bus)].muted; }
    void SetMasterGain(float gain) { masterGain = gain; }
    void SetDucking(const MusicDucking& ducking) { this->ducking = ducking; }

    // Paused, MixFrame renders nothing and the clock stands still; every voice keeps its position.
    void SetPaused(bool paused) { this->paused = paused; }
    bool IsPaused() const { return paused; }

    // Advances the clock by one frame and renders that frame's block: interleaved left/right samples,
    // valid until the next call. Empty while paused, or when the frame is shorter than one sample.
    std::span<const float> MixFrame(float frameSeconds);

    double ClockSeconds() const { return clockSeconds; }
    // Samples rendered so far; the next block starts at this one.
    int64_t RenderedSamples() const { return renderedSamples; }
    // The music bus's ducking factor after the last block (1: not ducked).
    float MusicDuckLevel() const { return duckLevel; }

private:
    struct Voice {
        std::shared_ptr<const SoundBuffer> sound;
        double position = 0.0;   // in the sound's samples; fractional when the rate is not 1
        int64_t delaySamples = 0;  // silent output samples still to come before the sound starts
        float rate = 1.0f;
        float gain = 1.0f;
        float pan = 0.0f;
        float gainLeft = 0.0f;   // as applied at the end of the last block
        float gainRight = 0.0f;
        float lastLeft = 0.0f;   // the voice's last output sample, for a cut's residue
        float lastRight = 0.0f;
        AudioBus bus = AudioBus::Effects;
        uint32_t generation = 1;
        bool active = false;
        bool fresh = false;      // not rendered yet: starts at its gains, no glide
        bool loop = false;
        bool sting = false;
    };
    struct Bus {
        float gain = 1.0f;
        bool muted = false;
        float level = 1.0f;          // gain as applied at the end of the last block, 0 when muted
        float residueLeft = 0.0f;    // cut voices' fading residue
        float residueRight = 0.0f;
        std::vector<float> mix;      // this block, interleaved
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    Voice* ClaimVoice();
    void Cut(Voice& voice);
    void Release(Voice& voice);
    void SettleIfSilent(AudioBus bus);
    void RenderVoice(Voice& voice, float* mix, int64_t count);
    void RenderBlock(int64_t count);
    bool AnyStingAudible() const;

    std::array<Voice, kVoiceCount> voices;
    std::array<Bus, kAudioBusCount> buses;
    std::vector<float> output;
    Limiter limiter;
    MusicDucking ducking;
    float masterGain = 1.0f;
    float duckLevel = 1.0f;
    float declickFactor;
    double clockSeconds = 0.0;
    int64_t renderedSamples = 0;
    bool paused = false;
};

}  // namespace bf
