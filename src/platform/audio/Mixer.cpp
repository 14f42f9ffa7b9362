/*
 * Plays sound buffers through reusable voices, one block of stereo samples per frame. MixFrame
 * turns the accumulated clock into a sample count and RenderBlock fills it: each active voice is
 * added to its bus, fading residues of cut voices follow, then bus gains, music ducking, master
 * gain and limiter shape the sum. Setters store only targets, and rendering glides towards gains
 * and pans. Voices end through Release, which outdates their ids; Cut first saves the last sample
 * as residue. SettleIfSilent must run after a bus's gain or mute is written, since it reads the
 * new values.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace bf {
namespace {

constexpr double kSampleRate = double(kAudioSampleRateHz);
// At 48000 Hz, for example, this is about 240 samples.
constexpr int64_t kVoiceRampSamples = int64_t(Mixer::kVoiceRampSeconds * kAudioSampleRateHz);
constexpr float kBusStepPerSample = float(1.0 / (double(Mixer::kBusRampSeconds) * kSampleRate));
constexpr float kResidueFloor = 1e-6f;  // about -120 dB: a residue below this is gone

// Not-a-number has to be tested first: std::clamp's comparisons are all false for it and would let
// it through into the mix. Infinities clamp to the nearer bound.
float ClampOr(float value, float min, float max, float otherwise)
{
    return std::isnan(value) ? otherwise : std::clamp(value, min, max);
}

// Moves `level` one sample's step towards `target`.
float StepTowards(float level, float target, float step)
{
    // The min and max stop the step at the target, so the level lands on it exactly and does not
    // swing around it.
    return level < target ? std::min(level + step, target) : std::max(level - step, target);
}

}  // namespace

// Multiplying by this factor once per sample leaves about 37% after kDeclickSeconds. At 48000 Hz
// that is 96 samples, with a factor of about 0.9896.
Mixer::Mixer() : declickFactor(float(std::exp(-1.0 / (double(kDeclickSeconds) * kSampleRate)))) {}

// An empty sound is refused before a voice is claimed, so it can never steal one. RenderVoice
// relies on this too, as it reads the buffer without checking for a first sample.
VoiceId Mixer::Play(std::shared_ptr<const SoundBuffer> sound, const PlayOptions& options)
{
    if (!sound || sound->samples.empty()) {
        return {};
    }
    Voice* voice = ClaimVoice();
    if (!voice) {
        return {};
    }
    // The voice may have been used before, so its old state is overwritten here. The applied gains
    // are left out, because `fresh` makes RenderVoice set them; the generation stays, because
    // Release has already moved it on.
    voice->sound = std::move(sound);
    voice->position = 0.0;
    voice->delaySamples = int64_t(std::llround(
        double(ClampOr(options.delaySeconds, 0.0f, PlayOptions::kMaxDelaySeconds, 0.0f)) * kSampleRate));
    voice->rate = ClampOr(options.rate, kMinRate, kMaxRate, 1.0f);
    voice->gain = ClampOr(options.gain, 0.0f, kMaxGain, 0.0f);
    voice->pan = ClampOr(options.pan, -1.0f, 1.0f, 0.0f);
    voice->bus = options.bus;
    voice->loop = options.loop;
    voice->sting = options.sting;
    // Until it is first rendered the voice has no output, so cutting it must add nothing to the
    // residue.
    voice->lastLeft = voice->lastRight = 0.0f;
    voice->active = true;
    voice->fresh = true;
    return {uint32_t(voice - voices.data()), voice->generation};
}

// Returns the first inactive voice, or cuts one to free it, or null. The voice comes back inactive
// and Play must fill it in.
Mixer::Voice* Mixer::ClaimVoice()
{
    Voice* stealable = nullptr;
    double leastLeft = 0.0;
    for (Voice& voice : voices) {
        if (!voice.active) {
            return &voice;
        }
        if (voice.loop || voice.sting) {
            continue;
        }
        // Time left is counted in output samples, so voices at different rates compare fairly:
        // 1000 samples at position 400 and rate 2 leave 300, plus any delay still to wait.
        const double left =
            (double(voice.sound->SampleCount()) - voice.position) / voice.rate + double(voice.delaySamples);
        if (!stealable || left < leastLeft) {
            stealable = &voice;
            leastLeft = left;
        }
    }
    if (stealable) {
        // The cut comes before Play overwrites the voice, while its last samples and bus are still
        // those of the old sound.
        Cut(*stealable);
    }
    return stealable;
}

// Residues add up, so several cuts on one bus in the same frame fade as one sum. The voice must be
// active: Release does not clear the last samples, and a second Cut would add them again.
void Mixer::Cut(Voice& voice)
{
    Bus& bus = buses[size_t(voice.bus)];
    bus.residueLeft += voice.lastLeft;
    bus.residueRight += voice.lastRight;
    Release(voice);
}

// Drops this voice's share of the buffer and moves the generation on, so ids handed out for the
// old sound no longer match when the slot is reused.
void Mixer::Release(Voice& voice)
{
    voice.active = false;
    voice.sound.reset();
    if (++voice.generation == 0) {
        voice.generation = 1;  // zero is no voice
    }
}

// The index is checked before it is used on the array. Ids of sounds that ended or were stolen
// give null, which is why the setters and Stop quietly ignore them.
Mixer::Voice* Mixer::Find(VoiceId id)
{
    if (id.IsNone() || id.index >= uint32_t(kVoiceCount)) {
        return nullptr;
    }
    Voice& voice = voices[id.index];
    return voice.active && voice.generation == id.generation ? &voice : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

void Mixer::Stop(VoiceId id)
{
    if (Voice* voice = Find(id)) {
        Cut(*voice);
    }
}

void Mixer::StopAll(AudioBus bus)
{
    for (Voice& voice : voices) {
        if (voice.active && voice.bus == bus) {
            Cut(voice);
        }
    }
}

bool Mixer::IsPlaying(VoiceId id) const { return Find(id) != nullptr; }

// Sets only the target; RenderVoice glides to it in the next block that plays the voice.
// Not-a-number becomes silence.
void Mixer::SetVoiceGain(VoiceId id, float gain)
{
    if (Voice* voice = Find(id)) {
        voice->gain = ClampOr(gain, 0.0f, kMaxGain, 0.0f);
    }
}

void Mixer::SetVoicePan(VoiceId id, float pan)
{
    if (Voice* voice = Find(id)) {
        voice->pan = ClampOr(pan, -1.0f, 1.0f, 0.0f);
    }
}

// A new rate needs no glide: the position carries on from where it was, only with a different
// step.
void Mixer::SetVoiceRate(VoiceId id, float rate)
{
    if (Voice* voice = Find(id)) {
        voice->rate = ClampOr(rate, kMinRate, kMaxRate, 1.0f);
    }
}

int32_t Mixer::ActiveVoiceCount() const
{
    return int32_t(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.active; }));
}

void Mixer::SetBusGain(AudioBus bus, float gain)
{
    buses[size_t(bus)].gain = ClampOr(gain, 0.0f, kMaxGain, 0.0f);
    SettleIfSilent(bus);
}

void Mixer::SetBusMuted(AudioBus bus, bool muted)
{
    buses[size_t(bus)].muted = muted;
    SettleIfSilent(bus);
}

void Mixer::SettleIfSilent(AudioBus bus)
{
    // The glide is there so that what sounds does not click; with nothing sounding on the bus yet there
    // is nothing to click, and a glide would only let a sound that was never heard (music stored off,
    // started in the same frame) be heard for its first milliseconds.
    Bus& b = buses[size_t(bus)];
    // A voice still waiting out its delay stays fresh, so it does not count as sounding here.
    const bool anyVoice = std::any_of(voices.begin(), voices.end(),
                                      [bus](const Voice& v) { return v.active && v.bus == bus && !v.fresh; });
    if (!anyVoice && b.residueLeft == 0.0f && b.residueRight == 0.0f) {
        b.level = b.muted ? 0.0f : b.gain;
    }
}

std::span<const float> Mixer::MixFrame(float frameSeconds)
{
    assert(frameSeconds >= 0.0f && "a frame cannot run backwards");
    // Written as a negation so that a not-a-number frame time is turned away as well, before it
    // can spoil the clock for good.
    if (paused || !(frameSeconds > 0.0f)) {
        return {};
    }
    clockSeconds += frameSeconds;
    const auto end = int64_t(std::floor(clockSeconds * kSampleRate));
    const int64_t count = end - renderedSamples;
    // The clock has already moved, so a frame too short for a sample still counts towards the next
    // block. At 48000 Hz, frames of 0.0001 s end at samples 4.8 and 9.6, giving blocks of 4 and 5.
    if (count <= 0) {
        return {};
    }
    RenderBlock(count);
    renderedSamples = end;
    return {output.data(), size_t(count * kAudioChannelCount)};
}

// Judges by targets, not by the levels reached so far. RenderBlock asks before rendering, so a
// sting whose delay runs out inside a block starts the ducking with the next one.
bool Mixer::AnyStingAudible() const
{
    for (const Voice& voice : voices) {
        if (voice.active && voice.sting && voice.gain > 0.0f && voice.delaySamples == 0) {
            const Bus& bus = buses[size_t(voice.bus)];
            if (!bus.muted && bus.gain > 0.0f) {
                return true;
            }
        }
    }
    return false;
}

// Adds `count` stereo frames of one voice into `mix`, before any bus gain, and releases a one-shot
// that reaches its end.
void Mixer::RenderVoice(Voice& voice, float* mix, int64_t count)
{
    if (voice.delaySamples > 0) {
        // Not started yet: it takes no part in this stretch, and a cut now leaves no residue.
        const int64_t wait = std::min(voice.delaySamples, count);
        // With a delay of 300 and a block of 800, the pointer skips 600 floats and 500 frames are
        // rendered.
        voice.delaySamples -= wait;
        mix += 2 * wait;
        count -= wait;
        if (count == 0) {
            return;
        }
    }
    const float* data = voice.sound->samples.data();
    const int64_t length = voice.sound->SampleCount();
    // Pan -1..1 maps to 0..90 degrees, so the squares of the two gains always add up to the
    // voice's gain squared. In the centre each side gets about 0.707 of it.
    const double angle = (double(voice.pan) + 1.0) * std::numbers::pi / 4.0;
    const float targetLeft = voice.gain * float(std::cos(angle));
    const float targetRight = voice.gain * float(std::sin(angle));
    if (voice.fresh) {
        // A new sound starts at its own gains: gliding in would blunt the attack of every hit.
        voice.gainLeft = targetLeft;
        voice.gainRight = targetRight;
        voice.fresh = false;
    }
    float left = voice.gainLeft;
    float right = voice.gainRight;
    // Capped to the block, so a short block makes the glide steeper.
    int64_t ramp = (left == targetLeft && right == targetRight) ? 0 : std::min(count, kVoiceRampSamples);
    const float stepLeft = ramp > 0 ? (targetLeft - left) / float(ramp) : 0.0f;
    const float stepRight = ramp > 0 ? (targetRight - right) / float(ramp) : 0.0f;
    float last = 0.0f;
    bool ended = false;
    int64_t i = 0;

    // The position can stay fractional after the rate returns to 1; such a voice keeps to the
    // interpolating path.
    if (voice.rate == 1.0f && voice.position == std::floor(voice.position)) {
        // The common case, sample for sample: no interpolation.
        auto at = int64_t(voice.position);
        while (i < count) {
            // `at` is below `length` here, since loops wrap and ended voices are released, so a
            // run has at least one sample and source[run - 1] is valid.
            const int64_t run = std::min(count - i, length - at);
            const float* source = data + at;
            float* dest = mix + 2 * i;
            for (int64_t k = 0; k < run; ++k) {
                if (ramp > 0) {
                    left += stepLeft;
                    right += stepRight;
                    --ramp;
                }
                const float x = source[k];
                dest[2 * k] += x * left;
                dest[2 * k + 1] += x * right;
            }
            last = source[run - 1];
            i += run;
            at += run;
            if (at == length) {
                if (!voice.loop) {
                    ended = true;
                    break;
                }
                at = 0;
            }
        }
        voice.position = double(at);
    } else {
        double position = voice.position;
        const double step = voice.rate;
        for (; i < count; ++i) {
            const auto at = int64_t(position);
            const float fraction = float(position - double(at));
            const float a = data[at];
            // Past the end: the loop's start, or the silence after a one-shot.
            const float b = at + 1 < length ? data[at + 1] : (voice.loop ? data[0] : 0.0f);
            // At position 2.25, between samples 0.4 and 0.8, this gives 0.5.
            const float x = a + (b - a) * fraction;
            if (ramp > 0) {
                left += stepLeft;
                right += stepRight;
                --ramp;
            }
            mix[2 * i] += x * left;
            mix[2 * i + 1] += x * right;
            last = x;
            position += step;
            // The wrap keeps the part beyond the end, so a loop does not drift: length 3, position
            // 2.5 and rate 4 reach 6.5 and go on at 0.5.
            if (position >= double(length)) {
                if (!voice.loop) {
                    ended = true;
                    ++i;
                    break;
                }
                position = std::fmod(position, double(length));  // a loop shorter than one step wraps more than once
            }
        }
        voice.position = position;
    }
    if (ramp > 0) {
        // The block ended inside the glide; the next one carries on from here.
        voice.gainLeft = left;
        voice.gainRight = right;
    } else {
        // Storing the exact targets drops the rounding of the summed steps, so the next block's
        // equality test finds no glide left to do.
        voice.gainLeft = targetLeft;
        voice.gainRight = targetRight;
    }
    voice.lastLeft = last * left;
    voice.lastRight = last * right;
    if (ended) {
        Release(voice);  // a sound that ran to its end ends on its own last sample: nothing to declick
    }
}

void Mixer::RenderBlock(int64_t count)
{
    const size_t values = size_t(count * kAudioChannelCount);
    // Zeroed up front, so the early return below hands back silence.
    output.assign(values, 0.0f);

    const bool anyVoice = std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.active; });
    const float duckTarget = AnyStingAudible() ? ducking.duckedGain : 1.0f;
    std::array<float, kAudioBusCount> targets{};
    bool anyResidue = false;
    for (size_t b = 0; b < buses.size(); ++b) {
        targets[b] = buses[b].muted ? 0.0f : buses[b].gain;
        anyResidue = anyResidue || buses[b].residueLeft != 0.0f || buses[b].residueRight != 0.0f;
    }
    // The limiter must be idle too: its hold and release advance only by processing samples, and
    // skipping it would freeze a lowered gain until the next sound.
    if (!anyVoice && !anyResidue && limiter.IsIdle()) {
        // Nothing sounds: silence, and any glide still under way jumps to its end, which no one can hear.
        duckLevel = duckTarget;
        for (size_t b = 0; b < buses.size(); ++b) {
            buses[b].level = targets[b];
        }
        return;
    }

    // RenderVoice only adds, so last block's samples have to go first.
    for (Bus& bus : buses) {
        bus.mix.assign(values, 0.0f);
    }
    for (Voice& voice : voices) {
        if (voice.active) {
            RenderVoice(voice, buses[size_t(voice.bus)].mix.data(), count);
        }
    }
    for (Bus& bus : buses) {
        if (bus.residueLeft == 0.0f && bus.residueRight == 0.0f) {
            continue;
        }
        for (size_t i = 0; i < values; i += 2) {
            bus.mix[i] += bus.residueLeft;
            bus.mix[i + 1] += bus.residueRight;
            bus.residueLeft *= declickFactor;
            bus.residueRight *= declickFactor;
        }
        // The decay alone would take very long to reach zero, while the silence tests here and in
        // SettleIfSilent compare with exactly zero.
        if (std::abs(bus.residueLeft) < kResidueFloor && std::abs(bus.residueRight) < kResidueFloor) {
            bus.residueLeft = bus.residueRight = 0.0f;
        }
    }

    const float duckSeconds = std::max(duckTarget < duckLevel ? ducking.downSeconds : ducking.upSeconds, 1e-4f);
    // The slope covers the whole way between 1 and the ducked gain in the given time. With the
    // defaults at 48000 Hz, going down takes 0.7 / 3840, about 0.00018 per sample.
    const auto duckStep = float((1.0 - ducking.duckedGain) / (double(duckSeconds) * kSampleRate));
    Bus& effects = buses[size_t(AudioBus::Effects)];
    Bus& music = buses[size_t(AudioBus::Music)];
    const float effectsTarget = targets[size_t(AudioBus::Effects)];
    const float musicTarget = targets[size_t(AudioBus::Music)];
    for (size_t i = 0; i < values; i += 2) {
        effects.level = StepTowards(effects.level, effectsTarget, kBusStepPerSample);
        music.level = StepTowards(music.level, musicTarget, kBusStepPerSample);
        // A ducked gain of 1 makes the step zero; the small minimum still lets a level left lower
        // by earlier settings climb back.
        duckLevel = StepTowards(duckLevel, duckTarget, std::max(duckStep, 1e-7f));
        const float musicLevel = music.level * duckLevel;
        output[i] = (effects.mix[i] * effects.level + music.mix[i] * musicLevel) * masterGain;
        output[i + 1] = (effects.mix[i + 1] * effects.level + music.mix[i + 1] * musicLevel) * masterGain;
    }
    // Runs after the master gain, so it limits the level that is really sent out.
    limiter.Process(output);
    for (float& sample : output) {
        // The limiter already keeps every sample inside its ceiling; this only guards the integer
        // conversions downstream against a rounding hair above full scale.
        sample = std::clamp(sample, -1.0f, 1.0f);
    }
}

}  // namespace bf
