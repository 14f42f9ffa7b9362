#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/WavFormat.h"

namespace bf {

// Streams interleaved float samples to a RIFF/WAVE file as they are mixed, so an hour-long run never
// holds its audio in memory. The header's sizes are written as zero first and patched on Close; a file
// left unclosed by a crash still holds every sample written, under a header that says it is empty.
// Failures are returned, with the reason, never thrown.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();  // closes, and so patches the header, if Close was not called

    bool Open(const std::string& path, WavFormat format, std::string* error,
              int32_t sampleRateHz = kAudioSampleRateHz, int32_t channelCount = kAudioChannelCount);
    // `interleaved` holds whole samples (a value per channel each). Values beyond +-1 are clipped in
    // 16-bit files and kept as they are in float ones.
    bool Write(std::span<const float> interleaved, std::string* error);
    // Patches the header and closes the file. Safe to call when not open.
    bool Close(std::string* error);

    bool IsOpen() const { return file != nullptr; }
    int64_t SamplesWritten() const { return samplesWritten; }

private:
    bool Fail(std::string* error, const std::string& reason);

    std::FILE* file = nullptr;
    std::string path;
    WavFormat format = WavFormat::Pcm16;
    int32_t channelCount = kAudioChannelCount;
    int64_t samplesWritten = 0;   // per channel
    int64_t dataBytes = 0;
    std::string buffer;           // one Write's bytes, kept for its capacity
};

}  // namespace bf
