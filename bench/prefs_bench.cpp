// Cost of the preferences store's committed writes and reads. The game writes a key
// the moment a value changes, sometimes during play, so a single write must stay
// far below a frame.
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempStore {
public:
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "td-prefs-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        prefs_ = td::Prefs::OpenDefault(dir_);
    }
    ~TempStore() {
        prefs_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    td::Prefs& prefs() { return *prefs_; }

private:
    std::string dir_;
    std::unique_ptr<td::Prefs> prefs_;
};

const char* const kKeys[] = {"CurrencyKey",     "HighScore",    "CountOfGame", "GameCountKey",
                             "highest_perfect", "TimesAwarded", "ClaimedDay",  "CurrentLevel"};

void BM_SqliteSetInt(benchmark::State& state) {
    TempStore store;
    if (!store.prefs().Persistent()) state.SkipWithError("no file store");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.prefs().SetInt(kKeys[i & 7], i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetInt)->UseRealTime();

void BM_SqliteSetString(benchmark::State& state) {
    TempStore store;
    // A changing value: SQLite skips the page write when a row is rewritten with the same bytes.
    std::int64_t stamp = 133'444'736'001'234'567;
    char buf[24];
    for (auto _ : state) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, stamp++);
        (void)ec;
        benchmark::DoNotOptimize(store.prefs().SetString(
            "DailyRewardTimestamp", std::string_view(buf, static_cast<std::size_t>(end - buf))));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetString)->UseRealTime();

void BM_SqliteGetInt(benchmark::State& state) {
    TempStore store;
    for (int i = 0; i < 8; ++i)
        store.prefs().SetInt(kKeys[i], i);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.prefs().GetInt(kKeys[i++ & 7], 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetInt)->UseRealTime();

void BM_MemorySetInt(benchmark::State& state) {
    auto prefs = td::Prefs::InMemory();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs->SetInt(kKeys[i & 7], i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySetInt);

} // namespace

BENCHMARK_MAIN();
