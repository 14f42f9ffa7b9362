#include "app/AudioDevice.h"

#include <algorithm>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/log/Log.h"

namespace bf {
namespace {

constexpr int64_t kBytesPerSample = int64_t(sizeof(float)) * kAudioChannelCount;

}  // namespace

bool AudioDevice::TryOpen(const char** reason)
{
    ++openAttempts;
    samplesSinceAttempt = 0;
    if (!subsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *reason = SDL_GetError();
            return false;
        }
        // Kept up between attempts: starting a driver costs milliseconds, asking it for its devices
        // costs nothing, and it keeps watching for one being plugged in.
        subsystemStarted = true;
    }
    // Opening a device that is not there makes some drivers print screenfuls of their own; when the
    // driver can tell us there is none, do not ask.
    if (SDL_GetNumAudioDevices(0) == 0) {
        *reason = "no output device";
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRateHz;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(kAudioChannelCount);
    want.samples = Uint16(kDeviceBufferSamples);
    want.callback = nullptr;  // the queue
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, our format stays put.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        *reason = SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

bool AudioDevice::Open()
{
    if (IsOpen()) {
        return true;
    }
    const char* reason = "";
    if (!TryOpen(&reason)) {
        GoSilent(reason);
        return false;
    }
    if (saidSilent) {
        Log::Debug("Audio output found: sound is on");
        saidSilent = false;
    }
    return true;
}

void AudioDevice::GoSilent(const char* reason)
{
    if (!saidSilent) {
        Log::Warning(std::string("No audio output (") + reason + "): the game runs silent");
        saidSilent = true;
    }
}

void AudioDevice::Close()
{
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
}

int64_t AudioDevice::QueuedSamples() const
{
    return IsOpen() ? int64_t(SDL_GetQueuedAudioSize(device)) / kBytesPerSample : 0;
}

void AudioDevice::QueueSilence(int64_t samples)
{
    static const std::vector<float> silence(size_t(kTargetQueuedSamples * kAudioChannelCount), 0.0f);
    while (samples > 0) {
        const int64_t run = std::min<int64_t>(samples, kTargetQueuedSamples);
        SDL_QueueAudio(device, silence.data(), Uint32(run * kBytesPerSample));
        samples -= run;
        paddedSamples += run;
    }
}

void AudioDevice::Queue(std::span<const float> block)
{
    const auto incoming = int64_t(block.size()) / kAudioChannelCount;
    if (!IsOpen()) {
        samplesSinceAttempt += incoming;
        if (samplesSinceAttempt < int64_t(kRetrySeconds * kAudioSampleRateHz) || !Open()) {
            return;
        }
    }
    if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
        // Unplugged, or the sound server went away: back to silence and retries.
        SDL_CloseAudioDevice(device);
        device = 0;
        GoSilent("the device was lost");
        return;
    }
    int64_t queued = QueuedSamples();
    if (queued + incoming > kMaxQueuedSamples) {
        // The device stopped taking samples for a while; what waits is stale. Keep the newest.
        SDL_ClearQueuedAudio(device);
        const int64_t kept = std::min<int64_t>(incoming, kTargetQueuedSamples);
        droppedSamples += queued + incoming - kept;
        block = block.subspan(size_t((incoming - kept) * kAudioChannelCount));
        queued = 0;
    }
    const auto count = int64_t(block.size()) / kAudioChannelCount;
    if (queued < kDeviceBufferSamples) {
        // Running dry (or just opened): rebuild the cushion in front of this block.
        QueueSilence(kTargetQueuedSamples - queued - count);
    }
    if (count > 0 && SDL_QueueAudio(device, block.data(), Uint32(count * kBytesPerSample)) != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
        GoSilent(SDL_GetError());
    }
}

}  // namespace bf
