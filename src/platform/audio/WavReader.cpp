/*
 * Loads a whole WAV file into memory and walks its chunks up to the first data chunk, whose values
 * it converts to floats. The fmt chunk has to come before it, since it says how to interpret the
 * data. Read16 and Read32 check no bounds: the walk makes sure that a chunk fits before its body
 * is read. `out` is written only after the last check, so a failed read leaves it as it was.
 */
#include "platform/audio/WavReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace bf {
namespace {

// Copies in the machine's byte order, which matches the file only on a little-endian machine;
// memcpy allows for unaligned fields.
uint32_t Read32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

uint16_t Read16(const std::string& bytes, size_t at)
{
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

}  // namespace

bool ReadWav(const std::string& path, WavData& out, std::string* error)
{
    const auto fail = [&](const std::string& reason) {
        if (error) {
            *error = path + ": " + reason;
        }
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail("cannot open the file");
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return fail("not a RIFF/WAVE file");
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = Read32(bytes, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps `body` within the file, so the subtraction cannot wrap, while
        // body + size could where size_t has 32 bits.
        if (size > bytes.size() - body) {
            return fail("the " + id + " chunk runs past the end of the file");
        }
        if (id == "fmt ") {
            if (size < 16) {
                return fail("the fmt chunk is too short");
            }
            format = Read16(bytes, body);
            channels = Read16(bytes, body + 2);
            rate = Read32(bytes, body + 4);
            bits = Read16(bytes, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                return fail("the data chunk comes before the fmt chunk");
            }
            const bool pcm16 = format == 1 && bits == 16;
            const bool float32 = format == 3 && bits == 32;
            if ((!pcm16 && !float32) || channels == 0) {
                return fail("only 16-bit PCM and 32-bit float are read, found format " + std::to_string(format) +
                            " with " + std::to_string(bits) + " bits");
            }
            const size_t valueBytes = bits / 8;
            // 16-bit stereo takes 4 bytes a sample, so a 10-byte chunk is refused; a size of zero
            // passes and gives no samples.
            if (size % (valueBytes * channels) != 0) {
                return fail("the data chunk does not hold whole samples");
            }
            out.sampleRateHz = int32_t(rate);
            out.channelCount = channels;
            out.samples.resize(size / valueBytes);
            for (size_t i = 0; i < out.samples.size(); ++i) {
                if (float32) {
                    std::memcpy(&out.samples[i], bytes.data() + body + 4 * i, 4);
                } else {
                    // The cast to int16_t restores the sign: 0x8001 becomes -32767 and so -1.0.
                    // Dividing by 32767 undoes WavWriter's scale.
                    out.samples[i] = float(int16_t(Read16(bytes, body + 2 * i))) / 32767.0f;
                }
            }
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    return fail("no data chunk");
}

}  // namespace bf
