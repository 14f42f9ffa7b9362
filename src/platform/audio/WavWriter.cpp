/*
 * Writes a WAV file in three stages: Open puts down a header with zero sizes, each Write converts
 * and appends one block, and Close seeks back to fill in the sizes. The byte and sample counters
 * gathered by Write are what Close patches in, at offsets that depend on the format chosen in
 * Open. An open `file` pointer marks the stage: without it Write fails and Close does nothing.
 */
#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace bf {
namespace {

static_assert(std::endian::native == std::endian::little, "the file is written in the machine's byte order");

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// RIFF sizes are 32-bit: the data chunk must stay below 4 GiB, minus the header.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - 64;

void Put16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// Offsets of the sizes that Close patches, by format: float files carry a fact chunk (its sample
// count) and an 18-byte fmt chunk, as the format's rules ask of any non-PCM data.
struct Layout {
    long riffSize;
    long factSamples;  // -1: none
    long dataSize;
};

// These offsets follow from the order of fields in Header and must change with it. For PCM, 12
// bytes of RIFF header, 8 of chunk header and 16 of fmt put "data" at 36 and its size at 40. For
// float, the 18-byte fmt puts "fact" at 38, its value at 46, "data" at 50 and its size at 54.
Layout LayoutOf(WavFormat format)
{
    return format == WavFormat::Float32 ? Layout{4, 46, 54} : Layout{4, -1, 40};
}

std::string Header(WavFormat format, int32_t sampleRate, int32_t channels)
{
    const uint16_t bytesPerValue = format == WavFormat::Float32 ? 4 : 2;
    std::string h;
    h += "RIFF";
    Put32(h, 0);
    h += "WAVE";
    h += "fmt ";
    Put32(h, format == WavFormat::Float32 ? 18 : 16);
    Put16(h, format == WavFormat::Float32 ? kFormatFloat : kFormatPcm);
    Put16(h, uint16_t(channels));
    Put32(h, uint32_t(sampleRate));
    // Bytes per second: 48000 Hz in 16-bit stereo gives 192000.
    Put32(h, uint32_t(sampleRate * channels * bytesPerValue));
    Put16(h, uint16_t(channels * bytesPerValue));
    Put16(h, uint16_t(bytesPerValue * 8));
    if (format == WavFormat::Float32) {
        Put16(h, 0);  // no extension bytes
        h += "fact";
        Put32(h, 4);
        Put32(h, 0);
    }
    h += "data";
    Put32(h, 0);
    return h;
}

}  // namespace

// A failure to patch or close is lost here; a caller who needs to know calls Close first.
WavWriter::~WavWriter() { Close(nullptr); }

// Returns false so that callers can report and leave in one statement.
bool WavWriter::Fail(std::string* error, const std::string& reason)
{
    if (error) {
        *error = path + ": " + reason;
    }
    return false;
}

bool WavWriter::Open(const std::string& path, WavFormat format, std::string* error, int32_t sampleRateHz,
                     int32_t channelCount)
{
    // Has to run before the members are reset: closing an earlier file still needs that file's
    // format and counters.
    Close(nullptr);
    this->path = path;
    this->format = format;
    this->channelCount = channelCount;
    samplesWritten = 0;
    dataBytes = 0;
    if (sampleRateHz <= 0 || channelCount <= 0 || channelCount > 8) {
        return Fail(error, "cannot write " + std::to_string(channelCount) + " channels at " +
                               std::to_string(sampleRateHz) + " Hz");
    }
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return Fail(error, std::string("cannot create the file: ") + std::strerror(errno));
    }
    const std::string header = Header(format, sampleRateHz, channelCount);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        // Taken before fclose, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        std::fclose(file);
        file = nullptr;
        return Fail(error, "cannot write the header: " + reason);
    }
    return true;
}

bool WavWriter::Write(std::span<const float> interleaved, std::string* error)
{
    if (!file) {
        return Fail(error, "not open");
    }
    if (interleaved.size() % size_t(channelCount) != 0) {
        return Fail(error, "a block of " + std::to_string(interleaved.size()) + " values is not whole samples of " +
                               std::to_string(channelCount) + " channels");
    }
    const size_t bytesPerValue = format == WavFormat::Float32 ? 4 : 2;
    const int64_t bytes = int64_t(interleaved.size() * bytesPerValue);
    // Checked before anything is written, so a refused block leaves the file and the counters
    // unchanged.
    if (dataBytes + bytes > kMaxDataBytes) {
        return Fail(error, "the file would pass the 4 GiB that a WAV file can hold");
    }
    buffer.resize(size_t(bytes));
    if (format == WavFormat::Float32) {
        std::memcpy(buffer.data(), interleaved.data(), size_t(bytes));
    } else {
        auto* out = reinterpret_cast<int16_t*>(buffer.data());
        for (size_t i = 0; i < interleaved.size(); ++i) {
            // clamp would let NaN through, and lrint has no defined result for it, so NaN becomes
            // silence. Full scale maps to +-32767, and -32768 is not produced.
            const float v = std::isnan(interleaved[i]) ? 0.0f : std::clamp(interleaved[i], -1.0f, 1.0f);
            out[i] = int16_t(std::lrint(v * 32767.0f));
        }
    }
    if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
        return Fail(error, std::string("cannot write: ") + std::strerror(errno));
    }
    // Counted only after the whole block was accepted, so the header's sizes leave out a block
    // that failed.
    dataBytes += bytes;
    samplesWritten += int64_t(interleaved.size()) / channelCount;
    return true;
}

bool WavWriter::Close(std::string* error)
{
    if (!file) {
        return true;
    }
    const Layout layout = LayoutOf(format);
    // The data size is the header's last field, so the header ends 4 bytes after it starts: 44
    // bytes for PCM, 58 for float.
    const long headerBytes = layout.dataSize + 4;
    const auto patch = [this](long offset, uint32_t value) {
        return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(&value, 4, 1, file) == 1;
    };
    // The RIFF size leaves out its own first 8 bytes: 4000 bytes of PCM data give 44 - 8 + 4000 =
    // 4036. Values take 2 or 4 bytes, so the data length is even and needs no padding.
    bool ok = patch(layout.riffSize, uint32_t(headerBytes - 8 + dataBytes)) &&
              patch(layout.dataSize, uint32_t(dataBytes)) &&
              (layout.factSamples < 0 || patch(layout.factSamples, uint32_t(samplesWritten)));
    std::string reason = ok ? "" : std::string("cannot patch the header: ") + std::strerror(errno);
    // fclose comes first in the condition so that it runs even after a failed patch, whose reason
    // is then kept. It also flushes buffered data, so a full disk may show up only here.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        reason = std::string("cannot close: ") + std::strerror(errno);
    }
    // Cleared on failure too, since the stream is gone after fclose either way; a second Close
    // then returns true.
    file = nullptr;
    return ok || Fail(error, reason);
}

}  // namespace bf
