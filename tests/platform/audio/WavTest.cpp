// The WAV writer's files, read back byte by byte and through the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <iterator>

#include "platform/audio/WavReader.h"
#include "platform/audio/WavWriter.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

// Gives each test a folder of its own. The process id and the test's name are both in the path, so
// tests running side by side in separate processes do not overwrite or delete each other's files.
class WavTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("bf-wav-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Runs after the test body's locals are destroyed, so a writer left open there has already let
    // go of its file.
    void TearDown() override { fs::remove_all(dir); }

    // Reads the file raw, with no skipping of whitespace. A file that cannot be opened comes back
    // as an empty string, not as an error.
    static std::string Bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Copies the bytes out because a field may sit at an offset that is not aligned for T. The
    // value is taken in the machine's own byte order, so the little-endian WAV fields read
    // correctly only on a little-endian host. `offset + sizeof(T)` must lie within `bytes`.
    template <class T>
    static T At(const std::string& bytes, size_t offset)
    {
        T v{};
        std::memcpy(&v, bytes.data() + offset, sizeof(T));
        return v;
    }

    fs::path dir;
};

TEST_F(WavTest, SixteenBitFileHasAStandardHeaderAndRoundedSamples)
{
    const fs::path path = dir / "out.wav";
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), WavFormat::Pcm16, &error)) << error;
    // Values are interleaved left, right. The blocks hold 4 and 6 values, so 2 + 3 = 5 stereo
    // samples, or 10 values of 2 bytes: the 20 bytes of data checked below.
    const std::vector<float> first = {0.0f, 1.0f, -1.0f, 0.5f};
    const std::vector<float> second = {1.5f, -1.5f, -0.25f, 1e-6f, 0.1f, -0.1f};
    ASSERT_TRUE(writer.Write(first, &error)) << error;
    ASSERT_TRUE(writer.Write({}, &error)) << error;  // an empty frame's block, as when paused
    ASSERT_TRUE(writer.Write(second, &error)) << error;
    EXPECT_EQ(writer.SamplesWritten(), 5);
    ASSERT_TRUE(writer.Close(&error)) << error;

    const std::string b = Bytes(path);
    ASSERT_EQ(b.size(), 44u + 20u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 64 - 8 = 56 here.
    EXPECT_EQ(At<uint32_t>(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(At<uint32_t>(b, 16), 16u);
    EXPECT_EQ(At<uint16_t>(b, 20), 1u) << "PCM";
    EXPECT_EQ(At<uint16_t>(b, 22), 2u) << "stereo";
    EXPECT_EQ(At<uint32_t>(b, 24), 48000u);
    EXPECT_EQ(At<uint32_t>(b, 28), 48000u * 4u) << "bytes per second";
    EXPECT_EQ(At<uint16_t>(b, 32), 4u) << "bytes per sample, both channels";
    EXPECT_EQ(At<uint16_t>(b, 34), 16u);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(At<uint32_t>(b, 40), 20u);
    // The scale is 32767 both ways, so -1 becomes -32767 and not -32768, and 1.5 is clamped to the
    // same limit as 1. Rounding is to the nearest: 0.5 gives 16383.5 and so 16384, and 0.1 gives
    // 3276.7 and so 3277.
    const int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767, -8192, 0, 3277, -3277};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(At<int16_t>(b, 44 + 2 * i), expected[i]) << "value " << i;
    }

    WavData data;
    ASSERT_TRUE(ReadWav(path.string(), data, &error)) << error;
    EXPECT_EQ(data.sampleRateHz, 48000);
    EXPECT_EQ(data.channelCount, 2);
    ASSERT_EQ(data.SampleCount(), 5);
    // Index 3 is the right channel of the second sample. One 16-bit step is all that the round
    // trip may lose.
    EXPECT_NEAR(data.samples[3], 0.5f, 1.0f / 32767.0f);
}

TEST_F(WavTest, FloatFileKeepsTheMixExactly)
{
    const fs::path path = dir / "float.wav";
    std::vector<float> mix;
    for (int i = 0; i < 9600; ++i) {
        mix.push_back(std::sin(float(i) * 0.01f) * 0.7f);
    }
    std::string error;
    {
        WavWriter writer;
        ASSERT_TRUE(writer.Open(path.string(), WavFormat::Float32, &error)) << error;
        // The 9600 values go in as 4000 and 5600, so the sizes in the header have to add up over
        // both writes.
        ASSERT_TRUE(writer.Write(std::span(mix).subspan(0, 4000), &error)) << error;
        ASSERT_TRUE(writer.Write(std::span(mix).subspan(4000), &error)) << error;
    }  // closed by going out of scope: the header is patched all the same

    const std::string b = Bytes(path);
    EXPECT_EQ(At<uint16_t>(b, 20), 3u) << "IEEE float";
    EXPECT_EQ(At<uint32_t>(b, 4), b.size() - 8);
    // The format chunk has 18 bytes here instead of 16, which moves the next chunk from offset 36
    // to 38. The count follows its id and size, at 46.
    EXPECT_EQ(b.substr(38, 4), "fact");
    EXPECT_EQ(At<uint32_t>(b, 46), 4800u) << "samples per channel";
    WavData data;
    ASSERT_TRUE(ReadWav(path.string(), data, &error)) << error;
    // Exact equality is right here: floats are stored without scaling or rounding, so each one
    // must come back unchanged.
    EXPECT_EQ(data.samples, mix);
}

TEST_F(WavTest, FailuresAreReturnedWithTheirReason)
{
    WavWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Write(std::vector<float>{0.0f, 0.0f}, &error));
    EXPECT_NE(error.find("not open"), std::string::npos) << error;

    const fs::path nowhere = dir / "no-such-folder" / "out.wav";
    EXPECT_FALSE(writer.Open(nowhere.string(), WavFormat::Pcm16, &error));
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    // A failed open leaves the writer closed but usable, and the next step opens a good path with
    // the same object.
    EXPECT_FALSE(writer.IsOpen());

    ASSERT_TRUE(writer.Open((dir / "odd.wav").string(), WavFormat::Pcm16, &error)) << error;
    // Three values would leave a left channel without its right. The refused block does not spoil
    // the writer, which must still close properly.
    EXPECT_FALSE(writer.Write(std::vector<float>{0.0f, 0.0f, 0.0f}, &error)) << "half a stereo sample";
    EXPECT_TRUE(writer.Close(&error)) << error;
    EXPECT_TRUE(writer.Close(&error)) << "a second close is harmless";
}

TEST_F(WavTest, ReaderRefusesBrokenFiles)
{
    std::string error;
    WavWriter writer;
    ASSERT_TRUE(writer.Open((dir / "good.wav").string(), WavFormat::Pcm16, &error)) << error;
    ASSERT_TRUE(writer.Write(std::vector<float>(200, 0.25f), &error)) << error;
    ASSERT_TRUE(writer.Close(&error)) << error;
    const std::string good = Bytes(dir / "good.wav");

    // The good file is 444 bytes: 44 of header and 400 of data. Cutting 10 leaves a header that
    // promises more data than follows, and the first 36 bytes end just after the format chunk.
    const std::pair<const char*, std::string> rows[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"truncated data", good.substr(0, good.size() - 10)},
        {"no data chunk", good.substr(0, 36)},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        const fs::path path = dir / "bad.wav";
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the reader opens it. Opening it again also empties out the previous row's
        // content.
        std::ofstream(path, std::ios::binary) << bytes;
        WavData data;
        // Cleared for each row, so a message left by the row before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ReadWav(path.string(), data, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace bf
