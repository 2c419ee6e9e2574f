// One Find Next over a generated 50 MB text (Czech and English lines with CR LF): the
// word stands once, 1 % of the text before the end (down from the start) or 1 % after
// the start (up from the end), so a step reads nearly all of the text.
//
//   cmake --build build --target bench_search_bench -j2
//   build/bench/bench_search_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "Encoding.h"
#include "Search.h"
#include "codecs_corpus.h"

using namespace ardelka;

namespace {

constexpr std::size_t kCorpusSize = 50u << 20;

const std::u16string& Corpus()
{
    static const std::u16string text = [] {
        std::string s = bench::MakeCorpus(kCorpusSize, bench::Language::Mixed, true);
        s.insert(s.find('\n', s.size() - s.size() / 100) + 1, "zzdown ");
        s.insert(s.find('\n', s.size() / 100) + 1, "zzup ");
        return TEncoding::UTF8()->GetString(Bytes(s.begin(), s.end()));
    }();
    return text;
}

// Args: down (1) or up (0), match case, whole word.
void BM_FindNext(benchmark::State& state)
{
    const std::u16string& text = Corpus();
    SearchOptions options;
    options.down = state.range(0) != 0;
    options.matchCase = state.range(1) != 0;
    options.wholeWord = state.range(2) != 0;
    const std::u16string word = options.down ? u"zzdown" : u"zzup";
    const std::u16string pattern = options.matchCase ? word : u"ZZ" + word.substr(2);
    const std::size_t from = options.down ? 0 : text.size();
    for (auto _ : state) {
        const auto found = SearchStep(text, from, 0, pattern, options);
        if (!found)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_FindNext)
    ->ArgNames({"down", "case", "word"})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond);

// A pattern whose first unit is common (a blank), so that most units are candidates.
void BM_FindNextCommonHead(benchmark::State& state)
{
    const std::u16string& text = Corpus();
    SearchOptions options;
    options.matchCase = state.range(0) != 0;
    for (auto _ : state) {
        const auto found = SearchStep(text, 0, 0, u" zzdown", options);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindNextCommonHead)->ArgName("case")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
