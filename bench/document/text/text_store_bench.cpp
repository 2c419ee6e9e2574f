// The editor's text store and row index on a generated 50 MB text (Czech and English
// lines with CR LF, about 750,000 lines): taking the text over, edits, lookups, and a
// walk of the whole text; the row index built for 750,000 lines and asked.
//
//   cmake --build build --target bench_text_store_bench -j2
//   build/bench/bench_text_store_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "Encoding.h"
#include "RowIndex.h"
#include "TextStore.h"
#include "codecs_corpus.h"

using namespace ardelka;

namespace {

constexpr std::size_t kCorpusSize = 50u << 20;
constexpr int kEdits = 1000;
constexpr int kLookups = 1000;
constexpr LineNo kRowLines = 750000;

const std::u16string& Corpus()
{
    static const std::u16string text = [] {
        const std::string s = bench::MakeCorpus(kCorpusSize, bench::Language::Mixed, true);
        return TEncoding::UTF8()->GetString(Bytes(s.begin(), s.end()));
    }();
    return text;
}

// A store holding the corpus, for the benchmarks that only read it.
const TextStore& LoadedStore()
{
    static const TextStore store = [] {
        TextStore s;
        s.TakeOver(std::u16string(Corpus()));
        return s;
    }();
    return store;
}

// Take-over and line indexing of the whole text, as a load ends.
void BM_TakeOver(benchmark::State& state)
{
    std::optional<TextStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        std::u16string text = Corpus();
        store.emplace();
        state.ResumeTiming();
        store->TakeOver(std::move(text));
        benchmark::DoNotOptimize(store->LineCount());
    }
    state.counters["lines"] = static_cast<double>(store->LineCount());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Corpus().size() * sizeof(char16_t)));
}

// The worst case of the index: ten million empty lines (20 MB of text).
void BM_TakeOverEmptyLines(benchmark::State& state)
{
    constexpr std::size_t kLines = 10000000;
    std::optional<TextStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        std::u16string text;
        text.reserve(2 * kLines);
        for (std::size_t i = 0; i < kLines; ++i)
            text += u"\r\n";
        store.emplace();
        state.ResumeTiming();
        store->TakeOver(std::move(text));
        benchmark::DoNotOptimize(store->LineCount());
    }
    state.counters["lines"] = static_cast<double>(store->LineCount());
}

// The floor under indexing: counting the line feeds of the same text.
void BM_CountLineFeeds(benchmark::State& state)
{
    const std::u16string& text = Corpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count(text.begin(), text.end(), u'\n'));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

// kEdits single characters inserted and deleted at random places, one after another.
void BM_RandomSingleEdits(benchmark::State& state)
{
    TextStore store;
    store.TakeOver(std::u16string(Corpus()));
    std::mt19937_64 random(1);
    for (auto _ : state) {
        for (int i = 0; i < kEdits; ++i) {
            const auto pos = static_cast<TextPos>(random() % static_cast<std::uint64_t>(store.Length()));
            if (i % 2 == 0)
                store.Insert(pos, u"x");
            else
                store.Delete(pos, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}

// kEdits characters typed at one place in the middle of the text, then deleted again.
void BM_TypingInTheMiddle(benchmark::State& state)
{
    TextStore store;
    store.TakeOver(std::u16string(Corpus()));
    const TextPos middle = store.LineStart(store.LineCount() / 2) + 3;
    for (auto _ : state) {
        for (int i = 0; i < kEdits; ++i)
            store.Insert(middle + i, i % 50 == 49 ? u"\r\n" : u"a");
        store.Delete(middle, store.Length() - static_cast<TextPos>(Corpus().size()));
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_LineFromPosition(benchmark::State& state)
{
    const TextStore& store = LoadedStore();
    std::mt19937_64 random(2);
    LineNo sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i)
            sum += store.LineFromPosition(static_cast<TextPos>(random() % static_cast<std::uint64_t>(store.Length())));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_LineStart(benchmark::State& state)
{
    const TextStore& store = LoadedStore();
    std::mt19937_64 random(3);
    TextPos sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i)
            sum += store.LineStart(static_cast<LineNo>(random() % static_cast<std::uint64_t>(store.LineCount())));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// A search or a save walks the text piece by piece, after kEdits edits spread over it.
void BM_WalkAfterEdits(benchmark::State& state)
{
    TextStore store;
    store.TakeOver(std::u16string(Corpus()));
    std::mt19937_64 random(4);
    for (int i = 0; i < kEdits; ++i)
        store.Insert(static_cast<TextPos>(random() % static_cast<std::uint64_t>(store.Length())), u"y");
    for (auto _ : state) {
        std::size_t feeds = 0;
        store.ForEachPiece(0, store.Length(), [&feeds](std::u16string_view piece) {
            feeds += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), u'\n'));
        });
        benchmark::DoNotOptimize(feeds);
    }
    state.SetBytesProcessed(state.iterations() * store.Length() * static_cast<std::int64_t>(sizeof(char16_t)));
}

std::vector<RowIndex::Rows> RowsOfLines()
{
    std::mt19937 random(5);
    std::vector<RowIndex::Rows> rows(kRowLines);
    for (RowIndex::Rows& r : rows)
        r = random() % 8 == 0 ? 2 + random() % 3 : 1;
    return rows;
}

void BM_RowIndexBuild(benchmark::State& state)
{
    const std::vector<RowIndex::Rows> rows = RowsOfLines();
    RowIndex index;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<RowIndex::Rows> copy = rows;
        state.ResumeTiming();
        index.Assign(std::move(copy));
        benchmark::DoNotOptimize(index.TotalRows());
    }
    state.counters["rows"] = static_cast<double>(index.TotalRows());
}

void BM_RowIndexLookups(benchmark::State& state)
{
    RowIndex index;
    index.Assign(RowsOfLines());
    std::mt19937_64 random(6);
    long long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            sum += index.FirstRow(static_cast<LineNo>(random() % kRowLines));
            sum += index.LineOfRow(static_cast<RowNo>(random() % static_cast<std::uint64_t>(index.TotalRows())));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLookups * 2);
}

// Rows of single lines changed at random places: each pays the lazy step over the
// distance from the last change.
void BM_RowIndexRandomSetRows(benchmark::State& state)
{
    RowIndex index;
    index.Assign(RowsOfLines());
    std::mt19937_64 random(7);
    for (auto _ : state) {
        for (int i = 0; i < kEdits; ++i)
            index.SetRows(static_cast<LineNo>(random() % kRowLines), 1 + static_cast<RowNo>(random() % 4));
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}

} // namespace

BENCHMARK(BM_TakeOver)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TakeOverEmptyLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CountLineFeeds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomSingleEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFromPosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkAfterEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RowIndexLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowIndexRandomSetRows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
