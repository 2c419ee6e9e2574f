#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Encoding.h"
#include "Errors.h"
#include "Lines.h"

using namespace ardelka;
using namespace std::literals;

namespace {

std::vector<std::u16string> Strings(const LineList& lines) { return {lines.begin(), lines.end()}; }

// The cutting rule written the plain way, to check the fast scan against.
std::vector<std::u16string> SplitSlowly(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.emplace_back(text.substr(pos, end - pos));
        if (end < text.size() && text[end] == u'\r')
            ++end;
        if (end < text.size() && text[end] == u'\n')
            ++end;
        pos = end;
    }
    return lines;
}

// The editor's text built the plain way, from the list of lines, as the edit control
// takes pieces: after text that does not end with a break, the break comes first
// (and, for an empty line, one more after it), and a piece stops at its first NUL.
// The mark is dropped before the text is cut: a text that is the mark alone is empty.
std::u16string_view WithoutMark(std::u16string_view text)
{
    if (!text.empty() && text.front() == u'\uFEFF')
        text.remove_prefix(1);
    return text;
}

std::u16string BuildEditorText(const LineList& lines, bool* cutAtNul = nullptr)
{
    bool cut = false;
    std::u16string text;
    for (const auto& line : lines) {
        const std::size_t len = text.size();
        const bool atLineStart = len == 0 || (len >= 2 && text[len - 2] == u'\r' && text[len - 1] == u'\n');
        const std::size_t nul = std::min(line.find(u'\0'), line.size());
        cut = cut || nul < line.size();
        if (atLineStart) {
            text.append(line.substr(0, nul));
            if (nul == line.size())
                text.append(u"\r\n");
        } else {
            text.append(u"\r\n");
            text.append(line.substr(0, nul));
            if (line.empty())
                text.append(u"\r\n");
        }
    }
    if (cutAtNul != nullptr)
        *cutAtNul = cut;
    return text;
}

} // namespace

TEST(SplitLines, BreaksAndLines)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"", {}},
        {u"a\nb", {u"a", u"b"}},
        {u"a\r\r\nb", {u"a", u"", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"a\rb", {u"a", u"b"}},
        {u"a\r\n", {u"a"}},
        {u"\r\n", {u""}},
        {u"\n", {u""}},
        {u"\r\r", {u"", u""}},
        {u"a\n\n", {u"a", u""}},
        {u"a\0b\nc"s, {u"a\0b"s, u"c"}},                  // NUL is an ordinary character
        {u"a\u2028b\u0085c\fd", {u"a\u2028b\u0085c\fd"}}, // nothing else breaks a line
    };
    for (const auto& c : cases)
        EXPECT_EQ(Strings(SplitLines(c.text)), c.lines);
}

TEST(SplitLines, LinesAreViewsIntoTheText)
{
    const std::u16string text = u"first\r\nsecond";
    const LineList lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].data(), text.data());
    EXPECT_EQ(lines[1].data(), text.data() + 7);
}

TEST(SplitLines, EveryBreakAtEveryPlaceOfABlock)
{
    // Breaks of every kind at every offset, so that CR LF straddles the scan's blocks.
    const std::u16string breaks[] = {u"\r\n", u"\r", u"\n", u"\n\r", u"\r\r\n"};
    for (std::size_t at = 0; at < 40; ++at) {
        for (const auto& br : breaks) {
            std::u16string text = std::u16string(at, u'x') + br + std::u16string(at % 7, u'y') + br +
                std::u16string(33, u'z') + (at % 2 ? br : u"");
            const LineList lines = SplitLines(text);
            EXPECT_EQ(Strings(lines), SplitSlowly(text)) << at;
            EXPECT_EQ(lines.capacity(), lines.size()) << at; // counted exactly before the scan
        }
    }
}

TEST(WithoutMark, DropsOneMarkAtTheStartOnly)
{
    struct Case {
        std::u16string text;
        std::u16string result;
    };
    const Case cases[] = {
        {u"", u""},
        {u"\uFEFF", u""},
        {u"\uFEFF\uFEFFx", u"\uFEFFx"},
        {u"x\uFEFF", u"x\uFEFF"},
        {u"\r\n\uFEFFx", u"\r\n\uFEFFx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutMark(c.text), c.result);
}

TEST(BuildEditorText, EveryLineEndsWithABreakUpToItsFirstNul)
{
    struct Case {
        std::vector<std::u16string> lines;
        std::u16string text;
    };
    const Case cases[] = {
        {{}, u""},
        {{u""}, u"\r\n"},
        {{u"a", u"b", u"c"}, u"a\r\nb\r\nc\r\n"},
        {{u"a", u"b\0c"s, u"d"}, u"a\r\nb\r\nd"}, // the break after b is cut away
        {{u"a", u"\0x"s, u"d"}, u"a\r\nd\r\n"},
        {{u"a", u"b\0"s, u""}, u"a\r\nb\r\n\r\n"}, // an empty line then gets two breaks
        {{u"b\0"s, u"c\0d"s, u"e"}, u"b\r\nc\r\ne"},
        {{u"\0"s}, u""},
        {{u"0123456789abcdef\0x"s, u"y"}, u"0123456789abcdef\r\ny"},
    };
    for (const auto& c : cases) {
        const LineList lines(c.lines.begin(), c.lines.end());
        EXPECT_EQ(BuildEditorText(lines), c.text);
        // Whether anything was cut away is reported, for the save to warn about.
        bool cut = true;
        EXPECT_EQ(BuildEditorText(lines, &cut), c.text);
        const bool hasNul = std::any_of(c.lines.begin(), c.lines.end(),
                                        [](const std::u16string& line) { return line.find(u'\0') != line.npos; });
        EXPECT_EQ(cut, hasNul);
    }
}

TEST(EditorText, FromDecodedText)
{
    struct Case {
        std::u16string decoded;
        std::u16string editor;
    };
    const Case cases[] = {
        {u"", u""},
        {u"a\nb", u"a\r\nb\r\n"},
        {u"a\r\n", u"a\r\n"},
        {u"\uFEFF", u""}, // empty after its mark: as the empty text
        {u"\uFEFF\uFEFFx", u"\uFEFFx\r\n"},
        {u"\uFEFFa\rb\n", u"a\r\nb\r\n"},
        {u"a\r\nb\0c\r\nd"s, u"a\r\nb\r\nd"},
        {u"a\n\0\0\0\nd"s, u"a\r\nd\r\n"},
    };
    for (const auto& c : cases) {
        std::u16string text = c.decoded;
        MakeEditorText(text);
        EXPECT_EQ(text, c.editor);
    }
}

// The in-place build must give what building from the lines gives, for every mix of
// breaks, NULs and marks, and must not move the text when the room was reserved; with no
// rules, only the breaks change, each to CR LF, and the text grows by its lone breaks.
TEST(MakeEditorText, AgreesWithBuildingFromTheLines)
{
    std::vector<std::u16string> texts = {
        u"",
        u"a",
        u"\uFEFF",
        u"\uFEFF\r\n",
        u"\r",
        u"\n\n",
        u"a\0"s,
        u"\0\n\n"s,
        u"a\0b\n\nc\0\r\n\n"s,
        u"\uFEFF\0\n"s,
        u"ab\ncd\r\nef\rgh",
        u"\n\0\n\0"s,
    };
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    static constexpr char16_t kUnits[] = {u'a', u'b', u'\r', u'\n', 0, u'\uFEFF'};
    for (int round = 0; round < 20000; ++round) {
        // Every other text has long lines, so that the scans meet whole blocks.
        const bool longLines = round % 2 == 1;
        std::u16string text(next(longLines ? 200 : 40), u'a');
        for (char16_t& unit : text)
            if (!longLines || next(12) == 0)
                unit = kUnits[next(std::size(kUnits))];
        texts.push_back(std::move(text));
    }
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(text.begin(), text.end())));
        const LineList lines = SplitLines(WithoutMark(text));
        bool expectedCut = false;
        const std::u16string expected = BuildEditorText(lines, &expectedCut);

        const auto breaks =
            std::count_if(text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; });
        std::u16string inPlace;
        inPlace.reserve(text.size() + static_cast<std::size_t>(breaks) + 2);
        inPlace = text;
        const char16_t* before = inPlace.data();
        bool cut = !expectedCut;
        MakeEditorText(inPlace, &cut);
        ASSERT_EQ(inPlace, expected);
        EXPECT_EQ(cut, expectedCut);
        EXPECT_EQ(inPlace.data(), before) << "moved to a new buffer";

        std::u16string joined;
        for (const std::u16string_view line : SplitLines(text))
            joined.append(line).append(u"\r\n");
        if (!text.empty() && text.back() != u'\r' && text.back() != u'\n')
            joined.resize(joined.size() - 2);
        std::u16string plain = text;
        MakeBreaksCrLf(plain);
        ASSERT_EQ(plain, joined);
        EXPECT_EQ(plain.size(), text.size() + LoneBreaks(text));
    }
}

// Cut in the bytes before they are decoded, a text must become the same editor's text as
// when it is decoded whole and cut then, in UTF-8 and in ANSI; what follows a NUL in its
// line is gone from the bytes; and an ill-formed sequence among what goes still fails
// the load, as decoding it would have.
TEST(DropAfterNuls, GivesTheEditorsTextOfTheWholeDecodedText)
{
    const std::vector<std::string> fixed = {
        "", "\0"s, "a\0b"s, "a\0b\r\nc\0\0d\n\n\0"s, "\0\n\0\r\0"s, "\xC3\xA1\0\xC3\xA1\nx"s, std::string(100, '\0'),
    };
    std::uint32_t state = 2026;
    const auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    static const std::string kPieces[] = {"a", "b", "\r", "\n", "\0"s, "\xC3\xA1", std::string(40, 'x')};
    std::vector<std::string> texts = fixed;
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (std::uint32_t n = next(30); n > 0; --n)
            text += kPieces[next(std::size(kPieces))];
        texts.push_back(std::move(text));
    }
    for (const TEncoding* encoding : {TEncoding::UTF8(), TEncoding::ANSI()}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(::testing::PrintToString(text));
            Bytes whole(text.begin(), text.end());
            std::u16string expected = encoding->GetString(whole);
            bool expectedCut = false;
            MakeEditorText(expected, &expectedCut);

            Bytes bytes = whole;
            ASSERT_TRUE(DropAfterNuls(bytes, encoding == TEncoding::UTF8()));
            for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
                if (bytes[i] == 0) {
                    ASSERT_TRUE(bytes[i + 1] == '\r' || bytes[i + 1] == '\n') << "a byte after a NUL stayed";
                }
            }
            std::u16string text16 = encoding->GetString(bytes);
            bool cut = !expectedCut;
            MakeEditorText(text16, &cut);
            ASSERT_EQ(text16, expected);
            EXPECT_EQ(cut, expectedCut);
        }
    }
    for (const std::string& ill : {"a\0\xC3\nb"s, "\0\xFF"s, "x\0\xE2\x82\r"s}) {
        SCOPED_TRACE(::testing::PrintToString(ill));
        Bytes bytes(ill.begin(), ill.end());
        EXPECT_THROW((void)TEncoding::UTF8()->GetString(bytes), EEncodingError);
        EXPECT_FALSE(DropAfterNuls(bytes, true));
        Bytes ansi(ill.begin(), ill.end());
        EXPECT_TRUE(DropAfterNuls(ansi, false)) << "ANSI decodes every byte";
    }
}

