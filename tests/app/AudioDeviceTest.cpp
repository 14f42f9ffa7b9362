// The audio output on SDL's own test drivers: "dummy" plays into nothing at the real rate, "disk"
// writes what the device was given to a file.
#include "app/AudioDevice.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

// Samples are counted per channel throughout; Block() multiplies by kAudioChannelCount to get the
// number of floats.
constexpr int64_t kFrameSamples = kAudioSampleRateHz / 60;

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        // LinesSaying() counts over the whole log, so lines left by an earlier test would spoil
        // its totals.
        Log::ClearLines();
    }
    void TearDown() override
    {
        // The environment belongs to the process, so a driver left set here would carry over into
        // the next test.
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // The final 1 overwrites an earlier value, which lets a test change drivers while its
    // AudioDevice lives on.
    static void UseDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    static std::vector<float> Block(int64_t samples, float value = 0.1f)
    {
        return std::vector<float>(size_t(samples * kAudioChannelCount), value);
    }
    static int LinesSaying(const std::string& words)
    {
        int n = 0;
        for (const std::string& line : Log::Lines()) {
            n += line.find(words) != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

TEST_F(AudioDeviceTest, WithoutADeviceTheGameRunsSilentSaysSoOnceAndStartsWhenOneAppears)
{
    UseDriver("no-such-driver");
    AudioDevice device;
    EXPECT_FALSE(device.Open());
    const std::vector<float> frame = Block(kFrameSamples);
    // Nothing sleeps in this loop, so the 600 blocks pass far faster than ten seconds; the retries
    // must be paced by the sound handed in, not by a clock.
    for (int i = 0; i < 60 * 10; ++i) {  // ten seconds of frames
        device.Queue(frame);
    }
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(LinesSaying("the game runs silent"), 1) << "one line, however many retries";
    EXPECT_GE(device.OpenAttempts(), 5) << "it keeps trying, every couple of seconds";
    EXPECT_LE(device.OpenAttempts(), 6);

    UseDriver("dummy");  // a device appears
    // 121 frames are just over two seconds, enough for one retry to fall due. The loop stops at
    // the block that opens the device, so the queue is looked at before the device has played it
    // out.
    for (int i = 0; i < 60 * 2 + 1 && !device.IsOpen(); ++i) {
        device.Queue(frame);
    }
    EXPECT_TRUE(device.IsOpen());
    EXPECT_GT(device.QueuedSamples(), 0) << "the block that found the device is played";
    EXPECT_EQ(LinesSaying("sound is on"), 1);
    EXPECT_EQ(LinesSaying("the game runs silent"), 1);
}

TEST_F(AudioDeviceTest, QueueStartsAtTheTargetAndNeverGrowsPastItsLimit)
{
    UseDriver("dummy");
    AudioDevice device;
    ASSERT_TRUE(device.Open());
    device.Queue(Block(kFrameSamples));
    EXPECT_LE(device.QueuedSamples(), AudioDevice::kTargetQueuedSamples);
    // The device runs on its own and may already have taken a buffer or two, hence the slack of
    // two device buffers below the target.
    EXPECT_GE(device.QueuedSamples(), AudioDevice::kTargetQueuedSamples - 2 * AudioDevice::kDeviceBufferSamples)
        << "padded up to the target at once";
    EXPECT_GE(device.PaddedSamples(), AudioDevice::kTargetQueuedSamples - kFrameSamples);

    // As after a stall in which the device took nothing: far more than the limit arrives at once.
    device.Queue(Block(kAudioSampleRateHz));
    EXPECT_LE(device.QueuedSamples(), AudioDevice::kTargetQueuedSamples) << "the backlog is dropped";
    // What was still queued plus one second came in and at most the target stays, so the drop
    // exceeds one second less the target.
    EXPECT_GT(device.DroppedSamples(), kAudioSampleRateHz - AudioDevice::kTargetQueuedSamples);

    // Frames at about the real rate: the queue stays bounded whatever the machine's load.
    for (int i = 0; i < 30; ++i) {
        device.Queue(Block(kFrameSamples));
        EXPECT_LE(device.QueuedSamples(), AudioDevice::kMaxQueuedSamples);
        // 16 ms is a little under the 16.7 ms a block lasts, but a sleep may run long, so only the
        // upper limit is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

TEST_F(AudioDeviceTest, DeviceGetsTheBlocksSampleForSample)
{
    // The process id keeps test runs going on side by side from writing the same file.
    const fs::path file = fs::temp_directory_path() /
                          ("bf-audio-disk-" + std::to_string(getpid()) + ".raw");
    UseDriver("disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::vector<float> ramp;
    for (int64_t i = 0; i < kFrameSamples; ++i) {
        // Counting from i + 1 keeps zero out of the ramp, so leading zeros in the file can only be
        // silence. The second channel has the opposite sign, which would show swapped channels.
        ramp.push_back(float(i + 1) / float(kFrameSamples));
        ramp.push_back(-float(i + 1) / float(kFrameSamples));
    }
    {
        // The inner scope destroys the device before the file is read.
        AudioDevice device;
        ASSERT_TRUE(device.Open());
        device.Queue(ramp);
        for (int i = 0; i < 200 && device.QueuedSamples() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the last buffer, out of the queue
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    std::vector<float> written(bytes.size() / sizeof(float));
    std::memcpy(written.data(), bytes.data(), written.size() * sizeof(float));

    size_t first = 0;
    while (first < written.size() && written[first] == 0.0f) {
        ++first;
    }
    // The same as first + ramp.size() <= written.size(). It must be fatal, as the iterators below
    // would otherwise run past the end.
    ASSERT_LT(first + ramp.size(), written.size() + 1) << "the block reached the device";
    // Two floats make one sample per channel, so first / 2 is the silence in samples. It may be
    // longer than the padding, because the device can run before the block arrives.
    EXPECT_GE(first / 2, size_t(AudioDevice::kTargetQueuedSamples - kFrameSamples)) << "behind the padding";
    const auto from = written.begin() + std::ptrdiff_t(first);
    EXPECT_EQ(std::vector<float>(from, from + std::ptrdiff_t(ramp.size())), ramp);
}

}  // namespace
}  // namespace bf
