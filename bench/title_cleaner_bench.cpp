// Title cleaning on titles far longer than any real one, against a long brand-word list.
//
//   bench_title_cleaner [--benchmark_filter=...] [Google Benchmark flags]
//
// Arguments: the title's length in bytes, the number of words, and how many of the words
// occur in the title (each many times over); the rest do not, as in a real list, where a
// title holds a few brand words at most.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harvest/taobao/title_cleaner.h"

namespace {

void cleanLongTitle(benchmark::State& state) {
    const auto titleBytes = static_cast<std::size_t>(state.range(0));
    const auto wordCount = static_cast<std::size_t>(state.range(1));
    const auto occurring = static_cast<std::size_t>(state.range(2));
    std::vector<std::string> words;
    words.reserve(wordCount);
    for (std::size_t i = 0; i < wordCount; ++i) {
        words.push_back("Brand" + std::to_string(i) + "牌");
    }
    std::string title;
    for (std::size_t i = 0; title.size() < titleBytes; ++i) {
        title += occurring == 0 || i % 2 == 0 ? "夏季新款纯棉短袖T恤男女同款"
                                              : "brand" + std::to_string(i % occurring) + "牌";
    }
    title.resize(titleBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quobix::cleanTitle(title, words));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(titleBytes));
}

BENCHMARK(cleanLongTitle)
    ->Args({2000, 10000, 10})
    ->Args({1000000, 10000, 0})
    ->Args({1000000, 10000, 10})
    ->Args({1000000, 10000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
