#include "Search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "Characters.h"
#include "Simd.h"

namespace ardelka {

namespace {

// Per-unit tables, built once: a search over a large text then costs one
// lookup per unit instead of a library call.
struct UnitTables {
    std::array<char16_t, 0x10000> upper{};
    std::array<bool, 0x10000> word{};

    UnitTables()
    {
        for (std::uint32_t c = 0; c < 0x10000; ++c)
            upper[c] = static_cast<char16_t>(c);
        characters::MarkWordUnits(upper, word);
        characters::ToUpper(upper);
    }
};

const UnitTables& Tables()
{
    static const auto tables = std::make_unique<UnitTables>();
    return *tables;
}

// Whole word looks at the unit before a candidate. Replace All changes that unit
// for the candidate right after an inserted text, so the search can be told what
// stands before one position instead of what the text holds there.
struct UnitBefore {
    std::size_t at = 0;
    bool isWord = false;
};

// The units a pattern unit stands for: itself with Match case, otherwise every unit
// whose upper case it is. Most have one to three; a set is given up (nothing filtered
// by it) past kMaxUnits.
class UnitSet {
public:
    static constexpr int kMaxUnits = 4;

    UnitSet(char16_t unit, bool matchCase, const UnitTables& tables)
    {
        if (matchCase) {
            units_[size_++] = unit;
            return;
        }
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            if (tables.upper[c] == unit) {
                if (size_ == kMaxUnits) {
                    size_ = 0;
                    return;
                }
                units_[size_++] = static_cast<char16_t>(c);
            }
        }
    }

    // False when the set was given up.
    bool Usable() const { return size_ > 0; }

#ifdef ARDELKA_SSE2
    // For each of the eight units of block, all ones where it is in the set.
    __m128i In(__m128i block) const
    {
        __m128i any = _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(units_[0])));
        for (int i = 1; i < size_; ++i)
            any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(units_[i]))));
        return any;
    }
#endif

private:
    std::array<char16_t, kMaxUnits> units_{};
    int size_ = 0;
};

// The comparison of one pattern with the options, on views of the text that each
// begin at a known position of it.
//
// Candidates are sifted eight at a time by the pattern's first and last units (both
// must match before the whole pattern is compared), so a search runs at the speed of
// reading the text even when the first unit is common, such as a blank.
class Matcher {
public:
    Matcher(std::u16string_view pattern, const SearchOptions& options)
        : pattern_(pattern), options_(options), tables_(Tables())
    {
        if (!options_.matchCase) {
            upperPattern_.resize(pattern.size());
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                upperPattern_[i] = tables_.upper[pattern[i]];
            }
            pattern_ = upperPattern_;
        }
        if (!pattern_.empty()) {
            first_.emplace(pattern_.front(), options_.matchCase, tables_);
            last_.emplace(pattern_.back(), options_.matchCase, tables_);
        }
    }

    std::size_t Size() const { return pattern_.size(); }
    bool IsWord(char16_t unit) const { return tables_.word[unit]; }

    // A view of the text of length n whose first unit stands at base.
    struct View {
        std::u16string_view units;
        std::size_t base;
        std::size_t n;
        const UnitBefore* before;
        char16_t operator[](std::size_t pos) const { return units[pos - base]; }
    };

    // Whether the occurrence at pos counts: its units match and, with Whole word,
    // it starts a word and no letter or digit follows it.
    bool At(const View& view, std::size_t pos) const
    {
        if (options_.wholeWord) {
            if (!IsWord(view[pos])) {
                return false;
            }
            if (view.before && view.before->at == pos) {
                if (view.before->isWord) {
                    return false;
                }
            } else if (pos > 0 && IsWord(view[pos - 1])) {
                return false;
            }
            const std::size_t end = pos + pattern_.size();
            if (end < view.n && IsWord(view[end])) {
                return false;
            }
        }
        const std::u16string_view here = view.units.substr(pos - view.base, pattern_.size());
        if (options_.matchCase) {
            return here == pattern_;
        }
        for (std::size_t i = 0; i < pattern_.size(); ++i) {
            if (tables_.upper[here[i]] != pattern_[i]) {
                return false;
            }
        }
        return true;
    }

    // First match in [from, last], ascending. The view holds the unit before from
    // (where there is one) and the units up to last + pattern size + 1.
    std::optional<std::size_t> Down(const View& view, std::size_t from, std::size_t last) const
    {
        std::size_t i = from - view.base;
        const std::size_t end = last - view.base; // the last candidate, in the view
#ifdef ARDELKA_SSE2
        if (Sifts()) {
            // Every block's candidates end at or before end, so their last units are in the view.
            for (; i + 7 <= end; i += 8) {
                for (unsigned mask = BlockMask(view.units.data() + i); mask != 0; mask &= mask - 1) {
                    const std::size_t at = view.base + i + static_cast<std::size_t>(std::countr_zero(mask));
                    if (At(view, at)) {
                        return at;
                    }
                }
            }
        }
#endif
        for (; i <= end; ++i) {
            if (Key(view.units[i]) == pattern_.front() && At(view, view.base + i)) {
                return view.base + i;
            }
        }
        return std::nullopt;
    }

    // First match in [first, last], descending from last.
    std::optional<std::size_t> Up(const View& view, std::size_t first, std::size_t last) const
    {
        const std::size_t lowest = first - view.base;
        std::size_t top = last - view.base + 1; // candidates below top are left
#ifdef ARDELKA_SSE2
        if (Sifts()) {
            for (; top - lowest >= 8; top -= 8) {
                for (unsigned mask = BlockMask(view.units.data() + top - 8); mask != 0;) {
                    const unsigned bit = static_cast<unsigned>(std::bit_width(mask)) - 1;
                    const std::size_t at = view.base + top - 8 + bit;
                    if (At(view, at)) {
                        return at;
                    }
                    mask &= ~(1u << bit);
                }
            }
        }
#endif
        while (top-- > lowest) {
            if (Key(view.units[top]) == pattern_.front() && At(view, view.base + top)) {
                return view.base + top;
            }
        }
        return std::nullopt;
    }

private:
    // A unit as the pattern holds it.
    char16_t Key(char16_t unit) const { return options_.matchCase ? unit : tables_.upper[unit]; }
    bool Sifts() const { return first_ && first_->Usable() && last_->Usable(); }

#ifdef ARDELKA_SSE2
    // Bit j set where the candidate at p + j has the pattern's first and last units.
    unsigned BlockMask(const char16_t* p) const
    {
        const __m128i heads = first_->In(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const __m128i tails = last_->In(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pattern_.size() - 1)));
        // Each matching unit is all ones (-1): narrowed to bytes, one mask bit per unit.
        const __m128i both = _mm_and_si128(heads, tails);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(both, _mm_setzero_si128())));
    }
#endif

    std::u16string_view pattern_;
    std::u16string upperPattern_;
    SearchOptions options_;
    const UnitTables& tables_;
    std::optional<UnitSet> first_;
    std::optional<UnitSet> last_;
};

// Reads the view a stretch of candidates [first, last] needs: the unit before the
// first, and the units of the last candidate's occurrence with the one after it.
Matcher::View ReadFor(SearchText& text, std::size_t n, std::size_t first, std::size_t last, std::size_t m,
                      const UnitBefore* before)
{
    const std::size_t from = first > 0 ? first - 1 : 0;
    const std::size_t to = std::min(n, last + m + 1);
    std::size_t base = 0;
    const std::u16string_view units = text.Read(from, to - from, base);
    assert(base <= from && base + units.size() >= to);
    return {units, base, n, before};
}

// The first occurrence at or after from. Each read asks only for what the next
// candidate needs and judges every candidate that the view it gets can hold, so a
// source that hands out large windows is read once per window, however many
// searches (Replace All's) run through it.
std::optional<std::size_t> FindDown(SearchText& text, const Matcher& matcher, std::size_t from,
                                    const UnitBefore* before)
{
    const std::size_t n = text.Length();
    const std::size_t m = matcher.Size();
    if (m == 0 || n == 0 || m > n || from > n - m) {
        return std::nullopt;
    }
    const std::size_t lastCandidate = n - m;
    for (std::size_t first = from; first <= lastCandidate;) {
        const std::size_t context = first > 0 ? first - 1 : 0;
        std::size_t base = 0;
        const std::u16string_view units = text.Read(context, first - context + m + 1, base);
        const std::size_t viewEnd = base + units.size();
        assert(base <= context && viewEnd >= std::min(n, first + m + 1));
        // A candidate needs its units and the one after them, unless it ends the text.
        const std::size_t last = viewEnd >= n ? lastCandidate : std::min(lastCandidate, viewEnd - m - 1);
        if (const auto found = matcher.Down({units, base, n, before}, first, last)) {
            return found;
        }
        first = last + 1;
    }
    return std::nullopt;
}

// The last occurrence that starts at or before last, reading backwards.
std::optional<std::size_t> FindUp(SearchText& text, const Matcher& matcher, std::size_t last, std::size_t window)
{
    const std::size_t n = text.Length();
    const std::size_t m = matcher.Size();
    for (std::size_t high = last;;) {
        const std::size_t low = high < window ? 0 : high - window + 1;
        const Matcher::View view = ReadFor(text, n, low, high, m, nullptr);
        if (const auto found = matcher.Up(view, low, high)) {
            return found;
        }
        if (low == 0) {
            return std::nullopt;
        }
        high = low - 1;
    }
}

// Appends the units [from, to) of the text.
void AppendRange(SearchText& text, std::size_t from, std::size_t to, std::size_t window, std::u16string& out)
{
    while (from < to) {
        std::size_t base = 0;
        const std::u16string_view units = text.Read(from, std::min(window, to - from), base);
        const std::u16string_view piece = units.substr(from - base, to - from);
        out.append(piece);
        from += piece.size();
    }
}

} // namespace

std::optional<std::size_t> SearchStep(std::u16string_view text, std::size_t selStart, std::size_t selLength,
                                      std::u16string_view pattern, const SearchOptions& options)
{
    StringSearchText whole(text);
    return SearchStep(whole, selStart, selLength, pattern, options, std::max<std::size_t>(text.size(), 1));
}

std::optional<std::size_t> SearchStep(SearchText& text, std::size_t selStart, std::size_t selLength,
                                      std::u16string_view pattern, const SearchOptions& options, std::size_t window)
{
    const std::size_t n = text.Length();
    const std::size_t m = pattern.size();
    if (m == 0 || n == 0 || m > n) {
        return std::nullopt;
    }
    const std::size_t start = std::min(selStart, n);
    const Matcher matcher(pattern, options);
    if (options.down) {
        return FindDown(text, matcher, start + std::min(selLength, n - start), nullptr);
    }
    if (start < m) {
        return std::nullopt;
    }
    return FindUp(text, matcher, start - m, window);
}

ReplaceAllEdit ReplaceAll(SearchText& text, std::size_t selStart, std::size_t selLength, std::u16string_view pattern,
                          std::u16string_view replacement, const SearchOptions& options, std::size_t window)
{
    SearchOptions down = options;
    down.down = true;
    const Matcher matcher(pattern, down);
    const std::size_t n = text.Length();
    const std::size_t m = pattern.size();
    const std::size_t start = std::min(selStart, n);
    const std::size_t length = std::min(selLength, n - start);

    std::vector<std::size_t> replaced; // where each replaced occurrence began, in the original text
    std::optional<UnitBefore> before;
    const auto isWordAt = [&](std::size_t pos) {
        std::size_t base = 0;
        return matcher.IsWord(text.Read(pos, 1, base)[pos - base]);
    };
    const auto replace = [&](std::size_t at) {
        if (options.wholeWord) {
            // What the next candidate, right after the inserted text, finds before it.
            bool isWord = false;
            if (!replacement.empty()) {
                isWord = matcher.IsWord(replacement.back());
            } else if (before && before->at == at) {
                isWord = before->isWord;
            } else {
                isWord = at > 0 && isWordAt(at - 1);
            }
            before = UnitBefore{at + m, isWord};
        }
        replaced.push_back(at);
    };

    std::size_t from = start + length;
    if (length > 0 && length == m) {
        std::u16string selected;
        AppendRange(text, start, start + length, window, selected);
        if (selected == pattern) {
            replace(start);
        }
    }
    while (const auto found = FindDown(text, matcher, from, before ? &*before : nullptr)) {
        replace(*found);
        from = *found + m;
    }

    ReplaceAllEdit edit;
    edit.count = replaced.size();
    if (replaced.empty()) {
        return edit;
    }
    edit.start = replaced.front();
    edit.length = replaced.back() + m - edit.start;
    edit.text.reserve(edit.length - replaced.size() * m + replaced.size() * replacement.size());
    std::size_t copied = edit.start;
    for (const std::size_t at : replaced) {
        AppendRange(text, copied, at, window, edit.text);
        edit.text.append(replacement);
        copied = at + m;
    }
    edit.caret = edit.start + edit.text.size();
    return edit;
}

} // namespace ardelka
