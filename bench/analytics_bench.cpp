// What sending an analytics event costs the frame that sends it, with the file writer
// behind it (the disk is the writer thread's). A burst of a few thousand events fits the ring;
// the game sends a handful per run.
#include "engine/core/AllocationCounter.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsFileWriter.h"
#include <benchmark/benchmark.h>
#include <filesystem>

using HalyardSDK::Analytics;

static void BM_AnalyticsDesignEventToFile(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "td_analytics_bench.jsonl";
    std::filesystem::remove(path);
    {
        HalyardSDK::AnalyticsFileWriter writer(path.string(), 8192);
        Analytics::SetBackend(&writer);
        Analytics::SetRecording(false);
        Analytics::Initialize();
        Analytics::DesignEvent("warm_up", 0);
        const long long before = td::AllocationCount();
        float v = 0;
        for (auto _ : state)
            Analytics::DesignEvent("endless_play_total_time", v += 1);
        state.counters["allocs_per_event"] = benchmark::Counter(
            static_cast<double>(td::AllocationCount() - before) / static_cast<double>(state.iterations()));
        Analytics::Flush();
        state.counters["dropped"] = static_cast<double>(writer.Dropped());
        Analytics::SetBackend(nullptr);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_AnalyticsDesignEventToFile)->Iterations(4000);

BENCHMARK_MAIN();
