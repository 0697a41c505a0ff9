// The WAV output of --audio-out: what the software mix writes, and a file that cannot be written.
#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFileDevice.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

using namespace td;

namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int16_t SampleAt(const std::vector<std::uint8_t>& b, std::size_t frame, int channel) {
    const std::size_t at = 44 + (frame * 2 + static_cast<std::size_t>(channel)) * 2;
    return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}

struct WavFileDeviceTest : ::testing::Test {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("td-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav");
    void TearDown() override { std::filesystem::remove(path); }
};

} // namespace

TEST_F(WavFileDeviceTest, WritesTheMixAsSixteenBitStereoInStepWithTheClock) {
    std::string error;
    auto dev = WavFileDevice::Open(path.string(), 8, 1000, error);
    ASSERT_TRUE(dev) << error;
    // A mono clip at a quarter of full scale, 0.2 s long, and a stereo one at twice the rate.
    AudioClip mono = AudioClip::FromFloat("mono", std::vector<float>(200, 0.25f), 1, 1000);
    std::vector<float> lr;
    for (int i = 0; i < 400; ++i)
        lr.insert(lr.end(), {0.5f, -0.5f});
    AudioClip stereo = AudioClip::FromFloat("stereo", std::move(lr), 2, 2000);
    ASSERT_TRUE(dev->Play(0, mono, false, 1.0f));
    ASSERT_TRUE(dev->Play(1, stereo, false, 0.5f));
    for (int i = 0; i < 30; ++i)
        dev->Advance(1.0 / 60.0); // half a second in frame steps: 500 frames, none lost to rounding
    EXPECT_FALSE(dev->IsPlaying(0)) << "the clip ended when it would have";
    EXPECT_FALSE(dev->IsPlaying(1));
    ASSERT_TRUE(dev->Finish());
    const std::vector<std::uint8_t> b = ReadAll(path);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 24), 1000u) << "sample rate";
    EXPECT_EQ(b[22], 2) << "stereo";
    EXPECT_EQ(b[34], 16) << "bits";
    EXPECT_EQ(Le32(b, 40), 500u * 4) << "the header counts every frame";
    EXPECT_EQ(b.size(), 44u + 500 * 4);
    EXPECT_NEAR(SampleAt(b, 50, 0), 0.5f * 32767, 2) << "0.25 + 0.5 x 0.5 on the left";
    EXPECT_NEAR(SampleAt(b, 50, 1), 0, 2) << "0.25 - 0.5 x 0.5 on the right";
    EXPECT_EQ(SampleAt(b, 300, 0), 0) << "silence once both clips ended";
}

TEST_F(WavFileDeviceTest, AFileThatCannotBeWrittenIsReported) {
    std::string error;
    EXPECT_FALSE(WavFileDevice::Open((path / "no" / "such" / "dir.wav").string(), 8, 44100, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
#if defined(__linux__)
    // A full disk: the failure shows when the file is completed, never as a good file.
    auto dev = WavFileDevice::Open("/dev/full", 8, 44100, error);
    ASSERT_TRUE(dev);
    AudioClip clip = AudioClip::FromFloat("tone", std::vector<float>(44100, 0.1f), 1, 44100);
    dev->Play(0, clip, true, 1.0f);
    dev->Advance(2.0);
    EXPECT_FALSE(dev->Finish());
    EXPECT_TRUE(dev->WriteFailed());
#endif
}
