#pragma once
#include <cstdint>
#include <span>

#include "platform/audio/AudioFormat.h"

namespace bf {

// The default audio output, fed the mixer's blocks through SDL2's audio queue (SDL_QueueAudio): SDL's
// own thread drains the queue into the device, and no code of ours runs on that thread.
//
// Latency: a block waits behind what is queued, kept near kTargetQueuedSamples (42.7 ms), then spends
// up to one device buffer (512 samples, 10.7 ms) in the device: about 53 ms from mix to speaker, the
// least that still rides out the frame-time jitter of a 30 fps phone. The queue's level holds steady
// by itself, since every frame queues exactly its own length of sound; it is only corrected when:
// - it runs low (a stalled frame, a game clock behind the device's): silence is padded in, back up
//   to the target, so the device does not starve block after block;
// - it runs high (the device stopped taking samples for a while, as a suspended browser tab does):
//   the backlog is dropped and the newest block kept, so the latency never grows.
//
// Without a device (a headless machine, a browser before the first touch) the game runs silent, says
// so in one log line, and tries again every kRetrySeconds of game audio; a try that finds no device
// listed costs next to nothing, so the retries do not stutter frames. A lost device is treated alike.
class AudioDevice {
public:
    static constexpr int32_t kDeviceBufferSamples = 512;
    static constexpr int32_t kTargetQueuedSamples = 2048;
    static constexpr int32_t kMaxQueuedSamples = kTargetQueuedSamples + kAudioSampleRateHz / 10;  // 100 ms over
    static constexpr double kRetrySeconds = 2.0;

    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice() { Close(); }

    // One attempt now. True when the device plays.
    bool Open();
    void Close();
    bool IsOpen() const { return device != 0; }

    // Hands one frame's block to the device: interleaved stereo at kAudioSampleRateHz, as Mixer::MixFrame
    // returns it. Without a device the block is dropped, and counts towards the next attempt to open one.
    void Queue(std::span<const float> interleaved);

    int64_t QueuedSamples() const;
    int64_t PaddedSamples() const { return paddedSamples; }    // silence added to refill the queue
    int64_t DroppedSamples() const { return droppedSamples; }  // sound thrown away after a stall
    int32_t OpenAttempts() const { return openAttempts; }

private:
    bool TryOpen(const char** reason);
    void GoSilent(const char* reason);
    void QueueSilence(int64_t samples);

    uint32_t device = 0;             // SDL_AudioDeviceID; 0: none
    bool subsystemStarted = false;
    bool saidSilent = false;         // the one line is said once, until sound has played
    int64_t samplesSinceAttempt = 0;
    int64_t paddedSamples = 0;
    int64_t droppedSamples = 0;
    int32_t openAttempts = 0;
};

}  // namespace bf
