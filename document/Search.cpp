/*
 * Finds the next occurrence of a pattern before or after a selection, without wrapping round the
 * text. SearchStep turns the selection into a range of start positions and hands it to a Matcher,
 * which scans it in one direction. Exact searches use the library's find and rfind; the others
 * compare units through an uppercase table shared by all searches.
 */
#include "Search.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace ardelka {

namespace {

// Per-unit tables, built once: a search over a large text then costs one
// lookup per unit instead of a library call.
struct UnitTables {
    std::array<char16_t, 0x10000> upper{};
    std::array<bool, 0x10000> word{};

    UnitTables()
    {
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            // The simple mapping gives one unit for one unit, so a match is always as long as the
            // pattern.
            upper[c] = static_cast<char16_t>(u_toupper(static_cast<UChar32>(c)));
            switch (u_charType(static_cast<UChar32>(c))) {
            case U_UPPERCASE_LETTER:
            case U_LOWERCASE_LETTER:
            case U_TITLECASE_LETTER:
            case U_MODIFIER_LETTER:
            case U_OTHER_LETTER:
            case U_DECIMAL_DIGIT_NUMBER:
                word[c] = true;
                break;
            default:
                break;
            }
        }
    }
};

// Built on the first call and kept on the heap, as the two arrays are too big to put on a stack
// lightly.
const UnitTables& Tables()
{
    static const auto tables = std::make_unique<UnitTables>();
    return *tables;
}

class Matcher {
public:
    Matcher(std::u16string_view text, std::u16string_view pattern, const SearchOptions& options)
        : text_(text), pattern_(pattern), options_(options), tables_(Tables())
    {
        if (!options_.matchCase) {
            upperPattern_.resize(pattern.size());
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                upperPattern_[i] = tables_.upper[pattern[i]];
            }
            // The view now points into this object's own upperPattern_, so a copied Matcher would
            // still refer to the original's buffer.
            pattern_ = upperPattern_;
        }
    }

    // Whether the occurrence at pos counts: its units match and, with Whole word,
    // it starts a word and no letter or digit follows it.
    bool At(std::size_t pos) const
    {
        // Needs pos + pattern size to be within the text. With Whole word, "cat" is refused in
        // "concat" and "cats" but accepted in "cat_", since an underscore is neither letter nor
        // digit.
        if (options_.wholeWord) {
            if (!IsWord(text_[pos]) || (pos > 0 && IsWord(text_[pos - 1]))) {
                return false;
            }
            const std::size_t end = pos + pattern_.size();
            if (end < text_.size() && IsWord(text_[end])) {
                return false;
            }
        }
        if (options_.matchCase) {
            return text_.compare(pos, pattern_.size(), pattern_) == 0;
        }
        for (std::size_t i = 0; i < pattern_.size(); ++i) {
            if (tables_.upper[text_[pos + i]] != pattern_[i]) {
                return false;
            }
        }
        return true;
    }

    // First match in [from, last], ascending.
    std::optional<std::size_t> Down(std::size_t from, std::size_t last) const
    {
        if (options_.matchCase) {
            // Let the library find the exact occurrences; only Whole word filters them.
            for (std::size_t pos = text_.find(pattern_, from); pos != std::u16string_view::npos && pos <= last;
                 pos = text_.find(pattern_, pos + 1)) {
                if (!options_.wholeWord || At(pos)) {
                    return pos;
                }
            }
            return std::nullopt;
        }
        const char16_t head = pattern_.front();
        for (std::size_t pos = from; pos <= last; ++pos) {
            // Comparing the first unit here spares most positions the full check in At.
            if (tables_.upper[text_[pos]] == head && At(pos)) {
                return pos;
            }
        }
        return std::nullopt;
    }

    // First match in [0, first], descending.
    std::optional<std::size_t> Up(std::size_t first) const
    {
        if (options_.matchCase) {
            // Cutting the text at first + pattern size lets rfind return no start beyond first.
            const std::u16string_view before = text_.substr(0, first + pattern_.size());
            for (std::size_t pos = before.rfind(pattern_); pos != std::u16string_view::npos;
                 pos = pos == 0 ? std::u16string_view::npos : before.rfind(pattern_, pos - 1)) {
                if (!options_.wholeWord || At(pos)) {
                    return pos;
                }
            }
            return std::nullopt;
        }
        const char16_t head = pattern_.front();
        // The test comes before the decrement, so the body sees first down to 0 and the unsigned
        // counter ends the loop cleanly.
        for (std::size_t pos = first + 1; pos-- > 0;) {
            if (tables_.upper[text_[pos]] == head && At(pos)) {
                return pos;
            }
        }
        return std::nullopt;
    }

private:
    bool IsWord(char16_t unit) const { return tables_.word[unit]; }

    std::u16string_view text_;
    std::u16string_view pattern_;
    std::u16string upperPattern_;
    SearchOptions options_;
    const UnitTables& tables_;
};

} // namespace

std::optional<std::size_t> SearchStep(std::u16string_view text, std::size_t selStart,
                                      std::size_t selLength, std::u16string_view pattern,
                                      const SearchOptions& options)
{
    const std::size_t n = text.size();
    const std::size_t m = pattern.size();
    // From here on n - m cannot wrap, and the Matcher may read the pattern's first unit.
    if (m == 0 || n == 0 || m > n) {
        return std::nullopt;
    }
    const std::size_t start = std::min(selStart, n);
    const Matcher matcher(text, pattern, options);
    if (options.down) {
        // The search goes on after the selection; limiting the length to n - start keeps the sum
        // from overflowing.
        const std::size_t from = start + std::min(selLength, n - start);
        if (from > n - m) {
            return std::nullopt;
        }
        return matcher.Down(from, n - m);
    }
    if (start < m) {
        return std::nullopt;
    }
    // A match upwards must end at or before the selection: with start 5 and a pattern of 3 units,
    // the last start tried is 2.
    return matcher.Up(start - m);
}

} // namespace ardelka
