#pragma once
// A deterministic text corpus for the codec benchmarks: lines of Czech and of
// English words, with CR LF or LF breaks, generated in memory.
#include <cstdint>
#include <string>
#include <string_view>

namespace ardelka::bench {

enum class Language { Mixed, English };

// About `size` bytes of UTF-8 text, whole lines only. Mixed alternates runs of
// Czech and English lines at random; English holds only ASCII.
inline std::string MakeCorpus(std::size_t size, Language language, bool crlf)
{
    static constexpr std::string_view kCzech[] = {
        "příliš",  "žluťoučký", "kůň",      "úpěl",    "ďábelské", "ódy",     "čaj",   "město",    "řeka",  "okno",
        "dveře",   "stůl",      "kniha",    "soubor",  "uložit",   "otevřít", "najít", "nahradit", "písmo", "řádek",
        "sloupec", "kódování",  "nápověda", "úpravy",  "formát",   "a",       "v",     "na",       "se",    "je",
        "to",      "že",        "když",     "protože", "ještě",    "také",    "jenom", "dnes",     "zítra", "večer"};
    static constexpr std::string_view kEnglish[] = {
        "the",  "quick", "brown",    "fox",     "jumps",  "over",   "lazy",     "dog",     "file",  "open",
        "save", "find",  "replace",  "font",    "line",   "column", "encoding", "help",    "edit",  "format",
        "a",    "in",    "on",       "is",      "it",     "that",   "when",     "because", "still", "also",
        "only", "today", "tomorrow", "evening", "window", "text",   "editor",   "small",   "fast",  "plain"};
    std::uint64_t state = 0x9E3779B97F4A7C15ull; // fixed seed: the same corpus every run
    auto next = [&state](std::uint64_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % bound;
    };
    std::string text;
    text.reserve(size + 256);
    bool czech = language == Language::Mixed;
    while (text.size() < size) {
        if (language == Language::Mixed && next(8) == 0)
            czech = !czech;
        const std::uint64_t words = 4 + next(12);
        for (std::uint64_t w = 0; w < words; ++w) {
            if (w != 0)
                text += ' ';
            text += czech ? kCzech[next(std::size(kCzech))] : kEnglish[next(std::size(kEnglish))];
        }
        text += next(5) == 0 ? "." : "";
        text += crlf ? "\r\n" : "\n";
    }
    return text;
}

} // namespace ardelka::bench
