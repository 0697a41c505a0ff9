// The SDL_mixer device on SDL's dummy driver (the test environment sets
// SDL_AUDIODRIVER=dummy): it opens, plays and stops, and a driver that cannot
// open falls back instead of failing.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SdlMixerDevice.h"
#include "engine/core/Log.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace td;

namespace {

AudioClip Tone(float seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * 22050), 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = (i / 25) % 2 ? 0.3f : -0.3f;
    return AudioClip::FromFloat("beep", std::move(s), 1, 22050);
}

TEST(SdlMixerDevice, PlaysAndStopsAChannel) {
    std::unique_ptr<AudioDevice> dev = OpenAudioDevice(AudioBackend::Sdl, 16);
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(std::string(dev->Name()).rfind("sdl_mixer", 0), 0u) << dev->Name();
    EXPECT_EQ(dev->ChannelCount(), 16);
    AudioClip clip = Tone(2.0f);
    ASSERT_TRUE(dev->Prepare(clip));
    ASSERT_TRUE(dev->Play(3, clip, false, 0.5f));
    EXPECT_TRUE(dev->IsPlaying(3));
    EXPECT_FALSE(dev->IsPlaying(4));
    dev->Pause(3);
    EXPECT_TRUE(dev->IsPlaying(3)); // paused still counts as playing
    dev->Resume(3);
    dev->Stop(3);
    EXPECT_FALSE(dev->IsPlaying(3));
    EXPECT_FALSE(dev->Play(16, clip, false, 1.0f)); // no such channel
}

TEST(SdlMixerDevice, ADriverThatCannotOpenFallsBackWithOneWarning) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> warnings;
    const int id = Log::LogMessageReceived().Add([&](LogLevel l, std::string_view m) {
        if (l == LogLevel::Warning) warnings.emplace_back(m);
    });
    {
        std::unique_ptr<AudioDevice> dev = OpenAudioDevice(AudioBackend::Sdl, 8);
        ASSERT_NE(dev, nullptr);
        EXPECT_STREQ(dev->Name(), "sdl_mixer (dummy driver)");
        AudioClip clip = Tone(1.0f);
        EXPECT_TRUE(dev->Play(0, clip, true, 1.0f));
        EXPECT_TRUE(dev->IsPlaying(0));
        // While it is open, a second mixer device is refused and the null one stands in.
        std::unique_ptr<AudioDevice> second = OpenAudioDevice(AudioBackend::Sdl, 8);
        EXPECT_STREQ(second->Name(), "null");
    }
    Log::LogMessageReceived().Remove(id);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("dummy driver"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("null device"), std::string::npos) << warnings[1];
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
