#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bf {

// A WAV file's sound, as float values in -1..1, interleaved by channel.
struct WavData {
    int32_t sampleRateHz = 0;
    int32_t channelCount = 0;
    std::vector<float> samples;

    int64_t SampleCount() const { return channelCount > 0 ? int64_t(samples.size()) / channelCount : 0; }
};

// Reads the 16-bit PCM and 32-bit float files that WavWriter writes (and any other such file, skipping
// chunks it does not need), for tests and tools that check a dump. False, with the reason, on a file
// that is missing, truncated or in another encoding.
bool ReadWav(const std::string& path, WavData& out, std::string* error);

}  // namespace bf
