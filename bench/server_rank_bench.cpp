// The world board's reads among a million players, on the store named by TD_BENCH_DB (sqlite:PATH
// or postgres://...; default: a SQLite file in the temporary folder). The board is seeded once,
// with made-up scores that crowd the low end as real ones do; the ranks asked are the top player's,
// a median one's and one on the most crowded score (the most ties to count).
#include "server/Protocol.h"
#include "server/Store.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

constexpr std::size_t kPlayers = 1000000;
const tdserver::BoardKey kBoard{"endless", 0};

struct Board {
    std::unique_ptr<tdserver::Store> store;
    std::int64_t top = 0, median = 0, crowded = 0;
};

Board& Shared() {
    static Board b = [] {
        Board b;
        const char* env = std::getenv("TD_BENCH_DB");
        const std::string url =
            env ? env
                : "sqlite:" + (std::filesystem::temp_directory_path() / "td_rank_bench.sqlite3").string();
        std::string error;
        b.store = tdserver::OpenStore(url, error);
        if (!b.store) {
            std::fprintf(stderr, "server_rank_bench: %s\n", error.c_str());
            std::exit(1);
        }
        if (b.store->Top(kBoard, 1).empty()) {
            std::fprintf(stderr, "server_rank_bench: seeding %zu players into %s\n", kPlayers, url.c_str());
            b.store->SeedBoard(kBoard, tdserver::MadeUpScores(kPlayers));
        }
        // Seeded players are ids 1..N in the order of their made-up scores.
        const auto scores = tdserver::MadeUpScores(kPlayers);
        std::map<std::int64_t, std::size_t> holders;
        for (const auto s : scores)
            ++holders[s];
        const auto crowdedScore = std::max_element(holders.begin(), holders.end(), [](auto& a, auto& c) {
                                      return a.second < c.second;
                                  })->first;
        std::vector<std::size_t> order(kPlayers);
        for (std::size_t i = 0; i < kPlayers; ++i)
            order[i] = i;
        std::nth_element(order.begin(), order.begin() + kPlayers / 2, order.end(),
                         [&](std::size_t a, std::size_t c) { return scores[a] > scores[c]; });
        b.median = static_cast<std::int64_t>(order[kPlayers / 2]) + 1;
        b.top = b.store->Top(kBoard, 1).at(0).playerId;
        // Seeded players reach their scores in reverse order: the first holder of the crowded score
        // reached it last and has every other holder ahead of it.
        for (std::size_t i = 0; i < kPlayers; ++i)
            if (scores[i] == crowdedScore) {
                b.crowded = static_cast<std::int64_t>(i) + 1;
                break;
            }
        std::fprintf(stderr, "server_rank_bench: the most crowded score %lld is held by %zu players\n",
                     static_cast<long long>(crowdedScore), holders[crowdedScore]);
        return b;
    }();
    return b;
}

void Rank(benchmark::State& state, std::int64_t Board::*who) {
    Board& b = Shared();
    std::int64_t rank = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rank = b.store->RankOf(kBoard, b.*who));
    state.counters["rank"] = static_cast<double>(rank);
}

void BM_RankOfTheTopPlayer(benchmark::State& s) {
    Rank(s, &Board::top);
}
void BM_RankOfAMedianPlayer(benchmark::State& s) {
    Rank(s, &Board::median);
}
void BM_RankOnTheMostCrowdedScore(benchmark::State& s) {
    Rank(s, &Board::crowded);
}
void BM_Top50(benchmark::State& state) {
    Board& b = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.store->Top(kBoard, 50));
}
void BM_AroundAMedianPlayer(benchmark::State& state) {
    Board& b = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.store->Around(kBoard, b.median, 5));
}

BENCHMARK(BM_RankOfTheTopPlayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankOfAMedianPlayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankOnTheMostCrowdedScore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Top50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AroundAMedianPlayer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
