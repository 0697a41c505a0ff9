// Audio costs: synthesizing the whole sound bank at start-up, and a frame of
// the audio system with sources starting and ending (allocations per frame).
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include <benchmark/benchmark.h>
#include <vector>

using namespace td;

namespace {

void BM_SoundBankBuild(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    SoundBank bank;
    for (auto _ : state) {
        bank.Build();
        benchmark::DoNotOptimize(bank.Count());
    }
    state.counters["clips"] = static_cast<double>(bank.Count());
}
BENCHMARK(BM_SoundBankBuild)->Unit(benchmark::kMillisecond);

// A busy mix: a one-shot starts every other frame (far more than play needs),
// a tyre loop fades, channels are reclaimed as clips end.
void BM_AudioFrame(benchmark::State& state) {
    Engine engine;
    AudioSystem audio(std::make_unique<NullAudioDevice>(32));
    engine.AddSystem(&audio);
    const SoundBank& bank = SoundBank::Shared();
    AudioMixerGroup* sfx = audio.CreateGroup("Effects", 0.8f);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 48; ++i) {
        auto* s = engine.CreateObject("speaker")->AddComponent<AudioSource>();
        s->SetOutputGroup(sfx);
        sources.push_back(s);
    }
    AudioSource* tyre = sources[0];
    tyre->SetClip(bank.TyreScreech(0));
    tyre->SetLoop(true);
    tyre->Play();
    int k = 0;
    auto frame = [&] {
        if (k % 2 == 0) {
            AudioSource* s = sources[1 + (k / 2) % 47];
            s->SetClip(bank.Clip(static_cast<AudioTypes>((k / 2) % kAudioTypesCount)));
            s->Play();
        }
        tyre->SetVolume(0.5f + 0.5f * static_cast<float>(k % 20) / 20.0f);
        engine.Tick(1.0f / 60.0f);
        ++k;
    };
    for (int i = 0; i < 120; ++i)
        frame();
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = td::AllocationCount();
        frame();
        allocs += td::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["busy_channels"] = audio.BusyChannelCount();
}
BENCHMARK(BM_AudioFrame);

} // namespace

BENCHMARK_MAIN();
