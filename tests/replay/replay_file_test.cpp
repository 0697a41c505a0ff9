// The replay file on its own: what is written reads back the same, and every kind of damage is
// refused with the reason that fits it.
#include "common/Replay.h"
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// Fills the header with distinct values, so a field that is lost or swapped shows up in a
// comparison. A run has 60 ticks a second: the default 30 seconds give 1800.
replay::ReplayFile SampleRun(std::uint32_t seconds = 30) {
    replay::ReplayFile f;
    replay::ReplayHeader& h = f.header;
    h.build = replay::BuildKey();
    h.mode = replay::Mode::Level;
    h.level = 6;
    h.car = 3;
    h.road = 1;
    h.bestAtStart = 41;
    h.recordedAt = 133500000000000000;
    h.runNumber = 4;
    // Wider than 32 bits, as the clock time below has more digits than a float holds and one
    // random word has all bits set; storing any of them too narrowly would change the value read
    // back.
    h.seed = 0xDEADBEEFCAFEull;
    h.random = {1, 2, 3, 0xFFFFFFFFu};
    h.clock.time = 12.345678901234;
    h.clock.unscaledTime = 13.5;
    h.clock.fixedTime = 12.34;
    h.clock.fixedDeltaTime = 0.02f;
    h.clock.timeScale = 1;
    h.clock.accumulator = 0.0133333f;
    h.clock.frameCount = 740;
    h.clock.maxStepsPerFrame = 8;
    h.settings = {{"GameCarIndex", 3}, {"Upgrade_PickupValue", 2}};
    h.claimedScore = 27;
    h.frames = seconds * 60;
    h.drifts = 27;
    h.perfectDrifts = 25;
    h.coins = 40;
    h.levelPassed = true;
    h.stars = 2;
    h.finishSeconds = 23.25f;
    h.player = "4021";
    h.startsAtOnce = true;
    using K = replay::EventKind;
    // Presses come every 45 ticks and are held for 37, leaving 8 ticks before the next. The margin
    // of 40 keeps the last release inside the run: with 1800 ticks the last press is at 1720 and
    // its release at 1757.
    for (std::uint32_t t = 100; t + 40 < h.frames; t += 45) {
        f.events.push_back({t, K::Press});
        f.events.push_back({t + 37, K::Release});
    }
    // These ticks are fixed and fit the default run. The shorter runs in the file-writing test are
    // used only as bytes and are not decoded there.
    f.events.push_back({900, K::Pause});
    f.events.push_back({1200, K::Resume});
    f.events.push_back({1500, K::Continue});
    // The three events above were added after the loop, so sorting puts them in their place by
    // tick; a stable sort keeps events of equal tick in the order they were added.
    std::stable_sort(f.events.begin(), f.events.end(),
                     [](const replay::Event& a, const replay::Event& b) { return a.tick < b.tick; });
    return f;
}

// Recomputes the checksum over everything but the last four bytes and stores it there, lowest byte
// first: 0x11223344 becomes 44 33 22 11. The buffer must hold at least four bytes, or the
// subtraction wraps round.
void FixChecksum(std::vector<std::uint8_t>& b) {
    const std::uint32_t crc = replay::Crc32(std::span(b).first(b.size() - 4));
    for (int i = 0; i < 4; ++i)
        b[b.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
}

} // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const replay::ReplayFile run = SampleRun();
    const std::vector<std::uint8_t> bytes = replay::Encode(run);
    replay::ReplayFile back;
    const replay::ReadResult r = replay::Decode(bytes, back, replay::BuildKey());
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(back, run);
    EXPECT_EQ(replay::Encode(back), bytes) << "writing it again gives the same bytes";
}

TEST(ReplayFile, TenMinutesOfBusyPlayFitIn64Kilobytes) {
    // A press and a release every six ticks (ten a second), far busier than any player.
    replay::ReplayFile run = SampleRun(600);
    // The sample's own events are dropped so that only the dense pattern counts: 600 seconds are
    // 36000 ticks, hence 6000 presses and 6000 releases. 65536 bytes then allow a little over 5
    // bytes an event, header included.
    run.events.clear();
    for (std::uint32_t t = 0; t + 3 < run.header.frames; t += 6) {
        run.events.push_back({t, replay::EventKind::Press});
        run.events.push_back({t + 3, replay::EventKind::Release});
    }
    EXPECT_LE(replay::Encode(run).size(), 65536u);
}

TEST(ReplayFile, DamageIsRefusedWithItsReason) {
    const std::vector<std::uint8_t> good = replay::Encode(SampleRun());
    const std::size_t n = good.size();
    using E = replay::ReadError;
    struct Case {
        const char* what;
        std::size_t at; // byte flipped
        E want;
    };
    // Each region of the file: magic, version, length, build key, header, events, checksum.
    const Case flips[] = {
        {"magic", 0, E::NotAReplay},      {"version", 4, E::OtherVersion}, {"length", 8, E::Cut},
        {"build key", 12, E::Checksum},   {"header", 30, E::Checksum},     {"events", n - 20, E::Checksum},
        {"checksum", n - 2, E::Checksum},
    };
    for (const Case& c : flips) {
        std::vector<std::uint8_t> b = good;
        // XOR with a value other than zero changes the byte whatever it held, so every case really
        // is damaged.
        b[c.at] ^= 0x5A;
        replay::ReplayFile out;
        const replay::ReadResult r = replay::Decode(b, out, replay::BuildKey());
        EXPECT_EQ(r.error, c.want) << c.what << ": " << r.reason;
        EXPECT_FALSE(r.reason.empty()) << c.what;
    }
    // Cut at each section: inside the magic, after the fixed part, inside the header, inside the
    // events, before the checksum.
    for (std::size_t keep : {std::size_t{2}, std::size_t{17}, std::size_t{40}, n - 30, n - 4, n - 1}) {
        replay::ReplayFile out;
        const replay::ReadResult r = replay::Decode(std::span(good).first(keep), out, replay::BuildKey());
        // With fewer than 4 bytes the magic is incomplete, so the file cannot be recognised at
        // all; from there on it is known as a replay that ends too soon.
        EXPECT_EQ(r.error, keep < 4 ? E::NotAReplay : E::Cut) << "cut to " << keep << " of " << n;
    }
    // Another build's run, and a future format version whose checksum is right.
    {
        replay::ReplayFile other = SampleRun();
        // Changed before encoding, so the checksum is right and only the build differs.
        other.header.build ^= 1;
        replay::ReplayFile out;
        EXPECT_EQ(replay::Decode(replay::Encode(other), out, replay::BuildKey()).error, E::OtherBuild);
        EXPECT_TRUE(replay::Decode(replay::Encode(other), out).ok()) << "read without a build to match";
    }
    {
        std::vector<std::uint8_t> b = good;
        b[4] = replay::kFormatVersion + 1;
        // With the checksum put right, the version is the only thing left to refuse.
        FixChecksum(b);
        replay::ReplayFile out;
        const replay::ReadResult r = replay::Decode(b, out, replay::BuildKey());
        EXPECT_EQ(r.error, E::OtherVersion);
        // The reason has to name the version found in the file.
        EXPECT_NE(r.reason.find(std::to_string(replay::kFormatVersion + 1)), std::string::npos) << r.reason;
    }
    // Bytes that add up but make no sense: an event past the run's last tick.
    {
        replay::ReplayFile bad = SampleRun();
        // Tick 1805 in a run of 1800. It is added last, so the events stay in tick order and only
        // the range is wrong.
        bad.events.push_back({bad.header.frames + 5, replay::EventKind::Release});
        replay::ReplayFile out;
        EXPECT_EQ(replay::Decode(replay::Encode(bad), out, replay::BuildKey()).error, E::Malformed);
    }
}

TEST(ReplayFile, IsWrittenWholeOrNotAtAll) {
    const std::string dir = ::testing::TempDir() + "replay_atomic";
    const std::string path = dir + "/sub/best.tdr";
    const std::vector<std::uint8_t> a = replay::Encode(SampleRun(10)), b = replay::Encode(SampleRun(20));
    std::string reason;
    // Nothing in the test creates the folders of this path, so the write has to make them where
    // they are missing. The second write then replaces an existing file.
    ASSERT_TRUE(replay::WriteFileAtomically(path, a, reason)) << reason;
    ASSERT_TRUE(replay::WriteFileAtomically(path, b, reason)) << reason;
    std::vector<std::uint8_t> read;
    ASSERT_TRUE(replay::ReadFileBytes(path, read, reason)) << reason;
    // The two runs differ in length and events, so an equal result means that nothing of the first
    // file remains.
    EXPECT_EQ(read, b);
    EXPECT_FALSE(std::ifstream(path + ".part").good()) << "no temporary file is left";
}
