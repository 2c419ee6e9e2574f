// Throughput of the document codecs and line rules on a generated 50 MB corpus,
// against ICU's converter and memcpy of the same bytes as references.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include <unicode/ucnv.h>

#include "Detection.h"
#include "Encoding.h"
#include "Lines.h"
#include "Utf8.h"
#include "codecs_corpus.h"

using namespace ardelka;
using ardelka::bench::Language;

namespace {

constexpr std::size_t kCorpusSize = 50u << 20;

struct Corpus {
    Bytes utf8;          // the file as UTF-8
    std::u16string text; // its decoded text
    Bytes utf16le;       // the same text in the other encodings
    Bytes utf16be;
    Bytes ansi;
};

Corpus Make(Language language, bool crlf)
{
    Corpus c;
    const std::string s = ardelka::bench::MakeCorpus(kCorpusSize, language, crlf);
    c.utf8.assign(s.begin(), s.end());
    c.text = TEncoding::UTF8()->GetString(c.utf8);
    c.utf16le = TEncoding::Unicode()->GetBytes(c.text);
    c.utf16be = TEncoding::BigEndianUnicode()->GetBytes(c.text);
    c.ansi = TEncoding::ANSI()->GetBytes(c.text);
    return c;
}

// Corpora by argument: 0 Czech and English with CR LF, 1 the same with LF, 2 English only with CR LF.
const Corpus& Get(std::int64_t which)
{
    static const Corpus mixedCrlf = Make(Language::Mixed, true);
    static const Corpus mixedLf = Make(Language::Mixed, false);
    static const Corpus english = Make(Language::English, true);
    return which == 0 ? mixedCrlf : which == 1 ? mixedLf : english;
}

void Name(benchmark::State& state)
{
    static const char* const names[] = {"mixed-crlf", "mixed-lf", "english"};
    state.SetLabel(names[state.range(0)]);
}

void BM_Memcpy(benchmark::State& state)
{
    const Bytes& in = Get(state.range(0)).utf8;
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[in.size()]);
    for (auto _ : state) {
        std::memcpy(out.get(), in.data(), in.size());
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    Name(state);
}

// What a fresh string as long as the decoded text costs by itself (allocation,
// first touch of its pages, zeroing): the floor under every call that returns one.
void BM_FreshText(benchmark::State& state)
{
    const Corpus& c = Get(state.range(0));
    for (auto _ : state) {
        std::u16string text(c.text.size(), u'\0');
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.utf8.size()));
    Name(state);
}

void BM_LooksLikeUTF8(benchmark::State& state)
{
    const Bytes& in = Get(state.range(0)).utf8;
    for (auto _ : state)
        benchmark::DoNotOptimize(LooksLikeUTF8(in));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    Name(state);
}

void BM_DetectEncoding(benchmark::State& state)
{
    const Bytes& in = Get(state.range(0)).utf8;
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectEncoding(in));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    Name(state);
}

void BM_Utf8Decode(benchmark::State& state)
{
    const Bytes& in = Get(state.range(0)).utf8;
    for (auto _ : state) {
        std::u16string text = TEncoding::UTF8()->GetString(in);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    Name(state);
}

// ICU with the output buffer made as ours is: one string of the final length per call.
void BM_IcuUtf8ToUChars(benchmark::State& state)
{
    const Corpus& c = Get(state.range(0));
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("UTF-8", &err);
    for (auto _ : state) {
        std::u16string text(c.text.size(), u'\0');
        err = U_ZERO_ERROR;
        const int32_t len =
            ucnv_toUChars(conv, text.data(), static_cast<int32_t>(text.size()),
                          reinterpret_cast<const char*>(c.utf8.data()), static_cast<int32_t>(c.utf8.size()), &err);
        benchmark::DoNotOptimize(len);
        benchmark::DoNotOptimize(text.data());
    }
    ucnv_close(conv);
    if (U_FAILURE(err))
        state.SkipWithError(u_errorName(err));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.utf8.size()));
    Name(state);
}

// The codecs alone: both write into a buffer that is already there, so that the
// cost of fresh memory (page faults on first touch) is left out of the comparison.
void BM_Utf8DecodeInto(benchmark::State& state)
{
    const Bytes& in = Get(state.range(0)).utf8;
    std::u16string text;
    for (auto _ : state) {
        if (!DecodeUtf8Strict(in, text))
            state.SkipWithError("ill-formed");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    Name(state);
}

// Every byte widened to a unit, with no checks, into a buffer that is already
// there: the memory traffic under any UTF-8 decoder that writes UTF-16.
void BM_WidenInto(benchmark::State& state)
{
    const Bytes& in = Get(state.range(0)).utf8;
    std::u16string text(in.size(), u'\0');
    for (auto _ : state) {
        char16_t* d = text.data();
        for (std::size_t i = 0; i < in.size(); ++i)
            d[i] = in[i];
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    Name(state);
}

void BM_IcuUtf8ToUCharsInto(benchmark::State& state)
{
    const Corpus& c = Get(state.range(0));
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("UTF-8", &err);
    std::u16string text(c.text.size(), u'\0');
    for (auto _ : state) {
        err = U_ZERO_ERROR;
        const int32_t len =
            ucnv_toUChars(conv, text.data(), static_cast<int32_t>(text.size()),
                          reinterpret_cast<const char*>(c.utf8.data()), static_cast<int32_t>(c.utf8.size()), &err);
        benchmark::DoNotOptimize(len);
        benchmark::DoNotOptimize(text.data());
    }
    ucnv_close(conv);
    if (U_FAILURE(err))
        state.SkipWithError(u_errorName(err));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.utf8.size()));
    Name(state);
}

// Decoding a whole buffer into a new text with one of the shared encodings.
void BM_Decode(benchmark::State& state, const TEncoding* encoding, Bytes Corpus::*bytes)
{
    const Bytes& in = Get(state.range(0)).*bytes;
    for (auto _ : state) {
        std::u16string text = encoding->GetString(in);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    Name(state);
}

// Bytes counted are those of the UTF-16 text the rules run over.
void BM_MakeEditorText(benchmark::State& state)
{
    const std::u16string& text = Get(state.range(0)).text;
    std::u16string editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.reserve(text.size() * 2 + 2);
        editor = text;
        state.ResumeTiming();
        MakeEditorText(editor);
        benchmark::DoNotOptimize(editor.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
    Name(state);
}

void BM_SplitLines(benchmark::State& state)
{
    const std::u16string& text = Get(state.range(0)).text;
    for (auto _ : state) {
        LineList lines = SplitLines(text);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
    Name(state);
}

// Bytes counted for the encoders are those written.
void BM_Utf8Encode(benchmark::State& state)
{
    const Corpus& c = Get(state.range(0));
    for (auto _ : state) {
        Bytes bytes = TEncoding::UTF8()->GetBytes(c.text);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.utf8.size()));
    Name(state);
}

void BM_AnsiEncode(benchmark::State& state)
{
    const Corpus& c = Get(state.range(0));
    for (auto _ : state) {
        Bytes bytes = TEncoding::ANSI()->GetBytes(c.text);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.ansi.size()));
    Name(state);
}

void AllCorpora(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond); }

} // namespace

BENCHMARK(BM_Memcpy)->Apply(AllCorpora);
BENCHMARK(BM_FreshText)->Apply(AllCorpora);
BENCHMARK(BM_LooksLikeUTF8)->Apply(AllCorpora);
BENCHMARK(BM_DetectEncoding)->Apply(AllCorpora);
BENCHMARK(BM_Utf8Decode)->Apply(AllCorpora);
BENCHMARK(BM_IcuUtf8ToUChars)->Apply(AllCorpora);
BENCHMARK(BM_Utf8DecodeInto)->Apply(AllCorpora);
BENCHMARK(BM_IcuUtf8ToUCharsInto)->Apply(AllCorpora);
BENCHMARK(BM_WidenInto)->Apply(AllCorpora);
BENCHMARK_CAPTURE(BM_Decode, Utf16Le, TEncoding::Unicode(), &Corpus::utf16le)->Apply(AllCorpora);
BENCHMARK_CAPTURE(BM_Decode, Utf16Be, TEncoding::BigEndianUnicode(), &Corpus::utf16be)->Apply(AllCorpora);
BENCHMARK_CAPTURE(BM_Decode, Ansi, TEncoding::ANSI(), &Corpus::ansi)->Apply(AllCorpora);
BENCHMARK(BM_SplitLines)->Apply(AllCorpora);
BENCHMARK(BM_MakeEditorText)->Apply(AllCorpora);
BENCHMARK(BM_Utf8Encode)->Apply(AllCorpora);
BENCHMARK(BM_AnsiEncode)->Apply(AllCorpora);

BENCHMARK_MAIN();
