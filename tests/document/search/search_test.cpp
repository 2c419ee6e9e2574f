/*
 * Checks one search step and Replace All against hand-written tables and against slow reference
 * models run on random input. NaiveStep is the reference for SearchStep, both on a whole string
 * and when PieceText hands the text out in small windows. StepByStepReplaceAll is the reference
 * for ReplaceAll, and Apply turns the returned edit into the same Edited form so that the two can
 * be compared. That model calls SearchStep itself, so the Replace All results are only as good as
 * the search tests before them. The random generators have fixed seeds, so a failing round comes
 * back on the next run.
 */
#include "Search.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include "Characters.h"

#include <optional>
#include <random>
#include <string>

namespace ardelka {
namespace {

constexpr std::optional<std::size_t> kNone = std::nullopt;

// Direction must be named at every call, while the two restrictions default to off. The random
// tests pass masked bits such as bits & 4, and any non-zero value becomes true.
SearchOptions Options(bool down, bool matchCase = false, bool wholeWord = false)
{
    SearchOptions options;
    options.down = down;
    options.matchCase = matchCase;
    options.wholeWord = wholeWord;
    return options;
}

TEST(SearchStep, Table)
{
    struct Row {
        const char* what;
        std::u16string_view text;
        std::size_t selStart;
        std::size_t selLength;
        std::u16string_view pattern;
        SearchOptions options;
        // Offset of the first unit of the hit, counted in char16_t units from the start of the
        // text, or kNone.
        std::optional<std::size_t> found;
    };
    // A downward search begins where the selection ends: in "aaaa" with unit 0 selected, "aa" is
    // found at 1 and not at 0. An upward hit must end at or before the selection start: from 4 in
    // "abc abc" the highest candidate is 4 - 3 = 1, and the hit is 0. A start past the end counts
    // as the end, so 99 in "abc" still finds "c" upwards at 2.
    const Row rows[] = {
        {"down from the caret", u"abc abc", 0, 0, u"abc", Options(true), 0},
        {"down starts after the selection", u"abc abc", 0, 3, u"abc", Options(true), 4},
        {"down must not overlap the selection", u"aaaa", 0, 1, u"aa", Options(true), 1},
        {"down at the end finds nothing", u"abc", 3, 0, u"abc", Options(true), kNone},
        {"no wrap-around down", u"abc x", 1, 0, u"abc", Options(true), kNone},
        {"up must end before the selection", u"abc abc", 4, 3, u"abc", Options(false), 0},
        {"up at the start finds nothing", u"abc", 0, 0, u"abc", Options(false), kNone},
        {"up with the caret shorter than the pattern", u"abcabc", 2, 0, u"abc", Options(false), kNone},
        {"up ending exactly at the caret", u"xabc", 4, 0, u"abc", Options(false), 1},
        {"no wrap-around up", u"x abc", 4, 0, u"abc", Options(false), kNone},
        {"empty pattern", u"abc", 0, 0, u"", Options(true), kNone},
        {"empty text", u"", 0, 0, u"a", Options(true), kNone},
        {"pattern longer than text", u"ab", 0, 0, u"abc", Options(true), kNone},
        {"selection start past the end, down", u"abc", 99, 5, u"c", Options(true), kNone},
        {"selection start past the end, up", u"abc", 99, 5, u"c", Options(false), 2},
        {"huge selection length", u"abc", 1, std::size_t(-1), u"c", Options(true), kNone},
        {"ignoring case finds upper in lower", u"xx ABC", 0, 0, u"abc", Options(true), 3},
        {"match case skips the other case", u"ABC abc", 0, 0, u"abc", Options(true, true), 4},
        {"č finds Č", u"ČEŠTINA", 0, 0, u"č", Options(true), 0},
        {"Č finds č", u"čeština", 0, 0, u"Č", Options(true), 0},
        {"match case keeps č and Č apart", u"Čč", 0, 0, u"č", Options(true, true), 1},
        {"no accent folding", u"cČ", 0, 0, u"č", Options(true), 1},
        {"whole word after a blank, before a full stop", u"x abc.", 0, 0, u"abc", Options(true, false, true), 2},
        {"whole word in parentheses", u"(abc)", 0, 0, u"abc", Options(true, false, true), 1},
        {"whole word not inside a word", u"xabc", 0, 0, u"abc", Options(true, false, true), kNone},
        {"whole word not before a digit", u"abc1", 0, 0, u"abc", Options(true, false, true), kNone},
        {"whole word skips to the next word", u"abcd abc", 0, 0, u"abc", Options(true, false, true), 5},
        {"whole word up", u"abc abcd", 8, 0, u"abc", Options(false, false, true), 0},
        {"whole word with case", u"ABC abc", 0, 0, u"abc", Options(true, true, true), 4},
        {"whole word after a Czech letter is no word start", u"žabc abc", 0, 0, u"abc", Options(true, false, true), 5},
        {"a pattern starting with a full stop is never a whole word", u"x .abc", 0, 0, u".abc",
         Options(true, false, true), kNone},
        {"same pattern without whole word", u"x .abc", 0, 0, u".abc", Options(true), 2},
        {"a CR LF is no word", u"a\r\nabc\r\n", 0, 0, u"abc", Options(true, false, true), 3},
    };
    for (const Row& row : rows) {
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and row.what
        // tells which one failed.
        EXPECT_EQ(SearchStep(row.text, row.selStart, row.selLength, row.pattern, row.options), row.found) << row.what;
    }
}

TEST(SearchStep, RepeatedUpMovesBackOneOccurrenceAtATime)
{
    const std::u16string text = u"a.a..aa";
    std::size_t caret = text.size();
    std::vector<std::size_t> visited;
    // Every hit lies below the caret it was searched from, so the caret falls from 7 through 6, 5,
    // 2 and 0. At 0 no room is left for the pattern, and the empty result ends the loop.
    while (const auto found = SearchStep(text, caret, 0, u"a", Options(false))) {
        visited.push_back(*found);
        caret = *found; // the selection is the occurrence; the next step ends before it
    }
    EXPECT_EQ(visited, (std::vector<std::size_t>{6, 5, 2, 0}));
}

// The platform's classes of single units (their own test is characters_test.cpp);
// the search step is compared with the plain rule written on them.
bool IsWordUnit(char16_t unit)
{
    bool word = false;
    // MarkWordUnits writes its answer through the second span, here a span of one element laid
    // over the local bool.
    characters::MarkWordUnits(std::span<const char16_t>(&unit, 1), std::span<bool>(&word, 1));
    return word;
}

char16_t Upper(char16_t unit)
{
    // ToUpper works in place; the unit was passed by value, so only this copy changes and the
    // caller's text stays as it was.
    characters::ToUpper(std::span<char16_t>(&unit, 1));
    return unit;
}

// The search step as written: every candidate in order, compared unit by unit.
std::optional<std::size_t> NaiveStep(std::u16string_view t, std::size_t s, std::size_t l, std::u16string_view p,
                                     const SearchOptions& o)
{
    // Signed lengths let n - m and start - m go below zero when the pattern does not fit. With the
    // caret at 2 and a pattern of 3 units the upward loop starts at -1 and never runs; unsigned
    // arithmetic would wrap to a huge offset.
    const long long n = static_cast<long long>(t.size());
    const long long m = static_cast<long long>(p.size());
    // An empty pattern has to be turned away here, because the comparison loop below would run
    // zero times and report a match at the first candidate.
    if (m == 0 || n == 0) {
        return std::nullopt;
    }
    // Both ends of the selection are clamped to the text. The random tests draw s up to one past
    // the end, which then acts as a caret at the end.
    const long long start = std::min<long long>(static_cast<long long>(s), n);
    const long long end = std::min<long long>(start + static_cast<long long>(l), n);
    // Needs 0 <= at and at + m <= n, which both loops below guarantee, so t[at + i] stays inside
    // the text.
    const auto matches = [&](long long at) {
        if (o.wholeWord) {
            // The candidate must begin with a word unit that has no word unit in front of it. This
            // is why ".abc" never matches as a whole word, while "abc" in "(abc)" does.
            if (!IsWordUnit(t[at]) || (at > 0 && IsWordUnit(t[at - 1]))) {
                return false;
            }
            // Only the unit after the candidate is looked at, and the end of the text counts as a
            // border. "abc" is refused in "abc1" but accepted at the end of "abcd abc".
            if (at + m < n && IsWordUnit(t[at + m])) {
                return false;
            }
        }
        for (long long i = 0; i < m; ++i) {
            const char16_t a = t[at + i];
            const char16_t b = p[i];
            // Ignoring case compares the uppercase forms of both sides, so it does not matter
            // whether the pattern or the text holds the capital.
            if (o.matchCase ? a != b : Upper(a) != Upper(b)) {
                return false;
            }
        }
        return true;
    };
    if (o.down) {
        // Ascending from the end of the selection, the first match is the nearest one below it,
        // and n - m is the last offset where the pattern still fits.
        for (long long at = end; at <= n - m; ++at) {
            if (matches(at)) {
                return static_cast<std::size_t>(at);
            }
        }
    } else {
        // Starting at start - m keeps the whole hit in front of the selection; descending returns
        // the nearest one first.
        for (long long at = start - m; at >= 0; --at) {
            if (matches(at)) {
                return static_cast<std::size_t>(at);
            }
        }
    }
    return std::nullopt;
}

TEST(SearchStep, AgreesWithTheNaiveStepOnRandomTexts)
{
    // Short texts meet every edge case; long ones are sifted eight candidates at a time,
    // with letters that more than one unit stands for ignoring case (s, S and long s).
    struct Case {
        const char* name;
        std::u16string alphabet;
        std::size_t maxText;
        std::size_t maxPattern;
        int rounds;
    };
    const Case cases[] = {
        {"short", u"aAbč Č1.\xD83D", 12, 3, 3000},
        {"long", u"aAbč Č1.\xD83DsS\u017F", 100, 4, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded inside the loop, so each case gets its own repeatable sequence, whatever the
        // number of rounds in the case before it.
        std::mt19937 random(20250307);
        const auto randomText = [&](std::size_t maxLength) {
            // The remainder makes the length run from 0 to maxLength inclusive, so empty texts and
            // empty patterns turn up as well.
            std::u16string text(random() % (maxLength + 1), u' ');
            for (char16_t& unit : text) {
                unit = c.alphabet[random() % c.alphabet.size()];
            }
            return text;
        };
        int found = 0;
        for (int round = 0; round < c.rounds; ++round) {
            const std::u16string text = randomText(c.maxText);
            const std::u16string pattern = randomText(c.maxPattern);
            const std::size_t s = random() % (text.size() + 2);
            const std::size_t l = random() % 4;
            // Bit 0 is the direction, bit 1 match case and bit 2 whole word, so 0 to 7 covers
            // every combination; 5, for example, is down with whole word.
            for (int bits = 0; bits < 8; ++bits) {
                const SearchOptions options = Options(bits & 1, bits & 2, bits & 4);
                const auto expected = NaiveStep(text, s, l, pattern, options);
                ASSERT_EQ(SearchStep(text, s, l, pattern, options), expected)
                    << ToUtf8(text) << " | " << ToUtf8(pattern) << " s=" << s << " l=" << l << " bits=" << bits;
                found += expected.has_value();
            }
        }
        // The counter adds up hits over eight searches a round: the short case makes 24000
        // searches and must find more than 1000.
        EXPECT_GT(found, c.rounds / 3); // the cases must not all be trivial misses
    }
}

// A text that hands out as little as it is asked for, sometimes starting a little
// earlier, so that searches meet the edges of every window.
class PieceText final : public SearchText {
public:
    // Keeps a view and a reference, so the text and the generator must outlive the object. The
    // generator is the test's own, and every Read advances it.
    PieceText(std::u16string_view text, std::mt19937& random) : text_(text), random_(random) {}
    std::size_t Length() const override { return text_.size(); }
    // Reports through start where the returned view really begins, which may be up to two units
    // before from. Asked for 2 units from 5, with draws of 2 and 1, it returns [3, 8) if the text
    // is that long. A caller has to work from start, not from the position it asked for.
    std::u16string_view Read(std::size_t from, std::size_t count, std::size_t& start) override
    {
        EXPECT_LE(from, text_.size());
        // The step back is limited to from itself; without that the unsigned subtraction would
        // wrap near the start of the text.
        start = from - std::min<std::size_t>(from, random_() % 3);
        const std::size_t end = std::min(text_.size(), from + count + random_() % 2);
        return text_.substr(start, end - start);
    }

private:
    std::u16string_view text_;
    std::mt19937& random_;
};

std::u16string RandomText(std::mt19937& random, std::u16string_view alphabet, std::size_t maxLength)
{
    std::u16string text(random() % (maxLength + 1), u' ');
    for (char16_t& unit : text) {
        unit = alphabet[random() % alphabet.size()];
    }
    return text;
}

TEST(SearchStep, ReadInSmallWindowsFindsWhatTheWholeTextGives)
{
    std::mt19937 random(4711);
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = RandomText(random, u"aAb Č1.", 40);
        const std::u16string pattern = RandomText(random, u"aAb Č1.", 3);
        const std::size_t s = random() % (text.size() + 2);
        const std::size_t l = random() % 4;
        // Windows of 1 to 5 units against patterns of up to 3, so a window can be shorter than the
        // pattern and a hit can lie across several reads.
        const std::size_t window = 1 + random() % 5;
        for (int bits = 0; bits < 8; ++bits) {
            const SearchOptions options = Options(bits & 1, bits & 2, bits & 4);
            const auto expected = NaiveStep(text, s, l, pattern, options);
            // Its reads draw from the same generator that makes the texts. A change in how often
            // SearchStep reads therefore changes the inputs of later rounds, though each run of
            // the same code stays repeatable.
            PieceText pieces(text, random);
            ASSERT_EQ(SearchStep(pieces, s, l, pattern, options, window), expected)
                << ToUtf8(text) << " | " << ToUtf8(pattern) << " s=" << s << " l=" << l << " bits=" << bits
                << " window=" << window;
            found += expected.has_value();
        }
    }
    EXPECT_GT(found, 2000);
}

// The state after a Replace All: text, selection and number of replacements. The defaulted
// comparison covers all four, so a wrong caret fails a test even when the text is right.
struct Edited {
    std::u16string text;
    std::size_t selStart = 0;
    std::size_t selLength = 0;
    std::size_t replacements = 0;
    bool operator==(const Edited&) const = default;
};

// Replace All as the user sees it: the selection if it equals the pattern exactly,
// then one search step after another from the caret, each hit replaced at once.
Edited StepByStepReplaceAll(std::u16string text, std::size_t s, std::size_t l, std::u16string_view pattern,
                            std::u16string_view replacement, SearchOptions options)
{
    options.down = true;
    // The start is clamped first because the limit for the length, size minus s, would wrap if s
    // were still past the end.
    s = std::min(s, text.size());
    l = std::min(l, text.size() - s);
    Edited result{std::move(text), s, l, 0};
    // Leaves an empty selection just behind the inserted text. The next search starts there and so
    // never sees the replacement, which is what lets "a" replaced by "aa" come to an end.
    const auto replaceSelection = [&] {
        result.text.replace(result.selStart, result.selLength, replacement);
        result.selStart += replacement.size();
        result.selLength = 0;
        ++result.replacements;
    };
    // This comparison is exact whatever matchCase says. With "AB" selected in "AB ab" and the
    // pattern "ab", the selection stays, the search goes on from 2 and the hit at 3 gives "AB c".
    // Requiring l > 0 keeps an empty selection from counting as a match for an empty pattern.
    if (l > 0 && std::u16string_view(result.text).substr(s, l) == pattern) {
        replaceSelection();
    }
    // Searches the text as already edited, so word borders are judged after earlier replacements.
    // Deleting the whole word "a" from "a a" leaves " a" with the caret at 0; the next hit is 1,
    // leaving " " and the caret at 1. Each hit uses up at least one unit behind the caret, so the
    // loop ends.
    while (const auto found = SearchStep(result.text, result.selStart, result.selLength, pattern, options)) {
        result.selStart = *found;
        result.selLength = pattern.size();
        replaceSelection();
    }
    return result;
}

// Carries out the single edit that ReplaceAll returns for all hits together. The selection is
// clamped as in the step-by-step model, so both report the same one when nothing was replaced.
Edited Apply(std::u16string text, std::size_t s, std::size_t l, const ReplaceAllEdit& edit)
{
    s = std::min(s, text.size());
    l = std::min(l, text.size() - s);
    // With no replacements the text and the clamped selection are kept, and the other fields of
    // the edit are not read.
    if (edit.count == 0) {
        return {std::move(text), s, l, 0};
    }
    // The start and length refer to the text before the edit, whereas the caret is an offset in
    // the text after it.
    text.replace(edit.start, edit.length, edit.text);
    return {std::move(text), edit.caret, 0, edit.count};
}

TEST(ReplaceAll, Table)
{
    struct Row {
        const char* what;
        std::u16string_view text;
        std::size_t selStart;
        std::size_t selLength;
        std::u16string_view pattern;
        std::u16string_view replacement;
        SearchOptions options;
        Edited expected;
    };
    // In the first row, "aa" becomes "a" in "aaaa": the hit at 0 leaves "aaa" with the caret at 1,
    // the hit at 1 leaves "aa" with the caret at 2, and nothing follows.
    const Row rows[] = {
        {"inserted text is not searched again", u"aaaa", 0, 0, u"aa", u"a", Options(true), {u"aa", 2, 0, 2}},
        {"a longer replacement ends", u"a a", 0, 0, u"a", u"aa", Options(true), {u"aa aa", 5, 0, 2}},
        {"occurrences before the selection stay", u"ab ab ab", 3, 0, u"ab", u"X", Options(true), {u"ab X X", 6, 0, 2}},
        {"a matching selection and nothing after it", u"x ab", 2, 2, u"ab", u"c", Options(true), {u"x c", 3, 0, 1}},
        {"a selection in another case is searched past",
         u"AB ab",
         0,
         2,
         u"ab",
         u"c",
         Options(true),
         {u"AB c", 4, 0, 1}},
        {"a selection in another case with match case on",
         u"AB ab",
         0,
         2,
         u"ab",
         u"c",
         Options(true, true),
         {u"AB c", 4, 0, 1}},
        {"nothing found keeps the selection", u"abc", 1, 1, u"x", u"y", Options(true), {u"abc", 1, 1, 0}},
        {"a deleted word leaves its neighbour a word start",
         u"a a",
         0,
         0,
         u"a",
         u"",
         Options(true, false, true),
         {u" ", 1, 0, 2}},
        {"text inserted before a candidate can end a word", u"aa", 0, 0, u"a", u"b", Options(true), {u"bb", 2, 0, 2}},
    };
    for (const Row& row : rows) {
        StringSearchText text(row.text);
        const ReplaceAllEdit edit =
            ReplaceAll(text, row.selStart, row.selLength, row.pattern, row.replacement, row.options);
        EXPECT_EQ(Apply(std::u16string(row.text), row.selStart, row.selLength, edit), row.expected) << row.what;
        // The model is held to the same hand-written answers, so the random test below does not
        // rest on an unchecked reference.
        EXPECT_EQ(StepByStepReplaceAll(std::u16string(row.text), row.selStart, row.selLength, row.pattern,
                                       row.replacement, row.options),
                  row.expected)
            << row.what << " (step by step)";
    }
}

TEST(ReplaceAll, AgreesWithStepByStepOnRandomTexts)
{
    std::mt19937 random(99);
    std::size_t replacements = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::u16string text = RandomText(random, u"aAb č.", 14);
        const std::u16string pattern = RandomText(random, u"aAb č.", 2);
        const std::u16string replacement = RandomText(random, u"aAb č.", 3);
        const std::size_t s = random() % (text.size() + 2);
        const std::size_t l = random() % 3;
        const std::size_t window = 1 + random() % 4;
        // Two bits are enough here, since the step-by-step model always searches down.
        for (int bits = 0; bits < 4; ++bits) {
            const SearchOptions options = Options(true, bits & 1, bits & 2);
            const Edited expected = StepByStepReplaceAll(text, s, l, pattern, replacement, options);
            PieceText pieces(text, random);
            const ReplaceAllEdit edit = ReplaceAll(pieces, s, l, pattern, replacement, options, window);
            ASSERT_EQ(Apply(text, s, l, edit), expected)
                << ToUtf8(text) << " | " << ToUtf8(pattern) << " -> " << ToUtf8(replacement) << " s=" << s << " l=" << l
                << " bits=" << bits;
            replacements += expected.replacements;
        }
    }
    EXPECT_GT(replacements, 1500u);
}

} // namespace
} // namespace ardelka
