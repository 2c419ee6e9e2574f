#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ByteLists.h"
#include "Wine.h"
#include "Encoding.h"

using namespace ardelka;
using namespace ardelka::fixtures;
using namespace std::literals;

namespace {

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kAscii40 = "The quick brown fox jumps over the lazy ";

} // namespace

TEST(SharedEncodings, AreFourDistinctObjectsThatStayTheSame)
{
    const std::vector<const TEncoding*> shared = {TEncoding::ANSI(), TEncoding::UTF8(), TEncoding::Unicode(),
                                                  TEncoding::BigEndianUnicode()};
    for (std::size_t i = 0; i < shared.size(); ++i)
        for (std::size_t j = i + 1; j < shared.size(); ++j)
            EXPECT_NE(shared[i], shared[j]);
    EXPECT_EQ(TEncoding::UTF8(), TEncoding::UTF8());
    EXPECT_EQ(TEncoding::ANSI(), TEncoding::ANSI());
    EXPECT_EQ(TEncoding::UTF8()->CodePage(), 65001u);
    EXPECT_EQ(TEncoding::Unicode()->CodePage(), 1200u);
    EXPECT_EQ(TEncoding::BigEndianUnicode()->CodePage(), 1201u);
}

TEST(SharedEncodings, PreamblesAndEmptyInput)
{
    const TUTF8Encoding withoutMark(false);
    struct Case {
        const TEncoding* encoding;
        Bytes preamble;
    };
    const Case cases[] = {
        {TEncoding::UTF8(), B({0xEF, 0xBB, 0xBF})},
        {TEncoding::Unicode(), B({0xFF, 0xFE})},
        {TEncoding::BigEndianUnicode(), B({0xFE, 0xFF})},
        {TEncoding::ANSI(), {}}, // not a UTF-8 code page here
        {&withoutMark, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.encoding->GetPreamble(), c.preamble) << c.encoding->CodePage();
        EXPECT_EQ(c.encoding->GetString({}), u"") << c.encoding->CodePage();
        EXPECT_TRUE(c.encoding->GetBytes(u"").empty()) << c.encoding->CodePage();
    }
}

TEST(SharedEncodings, DecodedMarkIsFeff)
{
    EXPECT_EQ(TEncoding::UTF8()->GetString(B({0xEF, 0xBB, 0xBF, 'x'})), u"\uFEFFx");
    EXPECT_EQ(TEncoding::Unicode()->GetString(B({0xFF, 0xFE, 'x', 0})), u"\uFEFFx");
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(B({0xFE, 0xFF, 0, 'x'})), u"\uFEFFx");
}

TEST(Utf8Decoding, WellFormedForms)
{
    struct Case {
        Bytes bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {B({0x00, 0x41, 0x7F}), u"\0A\x7F"s},         {B({0xC2, 0x80}), u"\u0080"},
        {B({0xC4, 0x8D, 'a', 'j'}), u"\u010Daj"},     {B({0xDF, 0xBF}), u"\u07FF"},
        {B({0xE0, 0xA0, 0x80}), u"\u0800"},           {B({0xED, 0x9F, 0xBF}), u"\uD7FF"},
        {B({0xEE, 0x80, 0x80}), u"\uE000"},           {B({0xEF, 0xBF, 0xBF}), u"\uFFFF"},
        {B({0xF0, 0x90, 0x80, 0x80}), u"\U00010000"}, {B({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        {B({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TEncoding::UTF8()->GetString(c.bytes), c.text);
}

TEST(Utf8Decoding, SequencesAtEveryOffsetOfTheFastPath)
{
    // The ASCII fast path works on blocks; a sequence may start or end anywhere in one.
    for (std::size_t at = 0; at <= 36; ++at) {
        for (const auto& [seq, ch] :
             {std::pair{B({0xC5, 0xBE}), u"\u017E"s}, std::pair{B({0xE2, 0x82, 0xAC}), u"\u20AC"s},
              std::pair{B({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"s}}) {
            Bytes bytes = B(std::string_view(kAscii40).substr(0, at));
            bytes = Concat(Concat(bytes, seq), B(kAscii40));
            const std::u16string expected =
                std::u16string(kAscii40.begin(), kAscii40.begin() + static_cast<std::ptrdiff_t>(at)) + ch +
                std::u16string(kAscii40.begin(), kAscii40.end());
            EXPECT_EQ(TEncoding::UTF8()->GetString(bytes), expected) << "at " << at;
        }
    }
}

TEST(Utf8Decoding, TwoByteSequencesAndFaultsAtEveryOffsetOfABlock)
{
    // Blocks of ASCII and two-byte sequences are decoded without a walk; each
    // fault must be found wherever it falls in a block or across two.
    struct Case {
        Bytes seq;
        std::u16string text; // empty: the whole input is ill-formed
    };
    const Case cases[] = {
        {B({0xC5, 0xBE}), u"\u017E"},
        {B({0xC2, 0x80, 0xDF, 0xBF}), u"\u0080\u07FF"},
        {B({0xC3, 'A'}), u""},        // a lead cut short
        {B({0xC3, 0xC3, 0xA1}), u""}, // a lead followed by a lead
        {B({0x80}), u""},             // a stray continuation byte
        {B({0xC5, 0xBE, 0xBE}), u""}, // one continuation byte too many
        {B({0xC0, 0x80}), u""},       // overlong
        {B({0xC1, 0xBF}), u""},       //
    };
    for (const auto& c : cases) {
        for (std::size_t at = 0; at < 32; ++at) {
            Bytes bytes(64);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(kAscii40[i % kAscii40.size()]);
            std::copy(c.seq.begin(), c.seq.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
            if (c.text.empty()) {
                EXPECT_THROW(TEncoding::UTF8()->GetString(bytes), EEncodingError) << "at " << at;
                continue;
            }
            const std::u16string ascii(bytes.begin(), bytes.end());
            const std::u16string expected = ascii.substr(0, at) + c.text + ascii.substr(at + c.seq.size());
            EXPECT_EQ(TEncoding::UTF8()->GetString(bytes), expected) << "at " << at;
        }
    }
}

TEST(Utf8Decoding, DenseTwoByteTextAtEveryShift)
{
    // Leads fall on every byte of a block, the last one included.
    const std::u16string czech = u"příliš žluťoučký kůň úpěl ďábelské ódy ěščřžýáíé ŘŠČŽ";
    for (std::size_t shift = 0; shift < 16; ++shift) {
        const std::u16string text = std::u16string(shift, u'x') + czech + czech + czech;
        EXPECT_EQ(TEncoding::UTF8()->GetString(TEncoding::UTF8()->GetBytes(text)), text) << shift;
    }
}

TEST(Utf8Decoding, ThreeByteTextAndFaultsAtEveryOffsetOfABlock)
{
    // Runs of three-byte sequences are decoded a block at a time, as many as open it;
    // each fault must be found wherever it falls among them, and ASCII or two-byte
    // sequences between them must end a block's run where they stand.
    const std::u16string cjk = u"中文ファイルを開き편집기โปรแกรมसंपादकࠀ퟿￿";
    struct Case {
        Bytes seq;
        std::u16string text; // empty: the whole input is ill-formed
    };
    const Case cases[] = {
        {B({0xE4, 0xB8, 0xAD}), u"中"},
        {B({'a'}), u"a"},
        {B({0xC5, 0xBE}), u"ž"},
        {B({0xF0, 0x9F, 0x98, 0x80}), u"😀"},
        {B({0xE0, 0x9F, 0xBF}), u""}, // overlong
        {B({0xED, 0xA0, 0x80}), u""}, // an encoded surrogate
        {B({0xE4, 0xB8}), u""},       // cut short by the next lead
        {B({0xE4, 0xB8, 'x'}), u""},  // cut short by ASCII
        {B({0xAD}), u""},             // a stray continuation byte
        {B({0xE4, 0xB8, 0xAD, 0xAD}), u""},
    };
    const Bytes text = TEncoding::UTF8()->GetBytes(cjk + cjk);
    for (const auto& c : cases) {
        for (std::size_t at = 0; at <= 48; ++at) {
            // at bytes of ASCII first, so that the runs fall on every offset of a block.
            Bytes bytes(at % 16, 'x');
            const std::size_t cut = (at / 3) * 3; // a sequence's boundary in the three-byte text
            bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
            bytes.insert(bytes.end(), c.seq.begin(), c.seq.end());
            bytes.insert(bytes.end(), text.begin() + static_cast<std::ptrdiff_t>(cut), text.end());
            if (c.text.empty()) {
                EXPECT_THROW(TEncoding::UTF8()->GetString(bytes), EEncodingError) << "at " << at;
                continue;
            }
            const std::u16string whole = cjk + cjk;
            const std::u16string expected =
                std::u16string(at % 16, u'x') + whole.substr(0, cut / 3) + c.text + whole.substr(cut / 3);
            EXPECT_EQ(TEncoding::UTF8()->GetString(bytes), expected) << "at " << at;
        }
    }
}

TEST(Utf8Decoding, SequencesAcrossTheRoundsOfALongText)
{
    // Long input is decoded a few kilobytes at a time; a sequence may straddle
    // the end of a round, and a four-byte one decodes to more units than the
    // bytes of it that the round holds.
    const std::size_t round = 8192;
    for (std::size_t at = round - 4; at <= round + 1; ++at) {
        for (const auto& [seq, ch] :
             {std::pair{B({0xC5, 0xBE}), u"\u017E"s}, std::pair{B({0xE2, 0x82, 0xAC}), u"\u20AC"s},
              std::pair{B({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"s}, std::pair{B({0xF0, 0x9F, 0x98, 'A'}), u""s}}) {
            Bytes bytes(at, 'x');
            bytes = Concat(Concat(bytes, seq), B(kAscii40));
            if (ch.empty()) {
                EXPECT_THROW(TEncoding::UTF8()->GetString(bytes), EEncodingError) << "at " << at;
                continue;
            }
            const std::u16string expected =
                std::u16string(at, u'x') + ch + std::u16string(kAscii40.begin(), kAscii40.end());
            EXPECT_EQ(TEncoding::UTF8()->GetString(bytes), expected) << "at " << at;
        }
    }
}

TEST(Utf8Decoding, AsciiOfEveryLengthAroundTheBlocks)
{
    // Block loops must stop exactly at the end, whatever the length.
    for (std::size_t length = 0; length <= 200; ++length) {
        Bytes bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<std::uint8_t>(kAscii40[i % kAscii40.size()]);
        const std::u16string text = TEncoding::UTF8()->GetString(bytes);
        ASSERT_EQ(text, std::u16string(bytes.begin(), bytes.end())) << length;
    }
}

TEST(Utf8Decoding, IllFormedFailsWholeWithTheMessage)
{
    const Bytes cases[] = {
        B({0x80}),                             // lone continuation byte
        B({'a', 0xBF, 'b'}),                   // continuation byte at a lead position
        B({0xC3}),                             // cut short at the end
        B({0xE2, 0x82}),                       //
        B({0xF0, 0x9F, 0x98}),                 //
        B({0xC3, 'A'}),                        // cut short inside
        B({0xE2, 0x82, 'A'}),                  //
        B({0xC0, 0x80}),                       // overlong
        B({0xC1, 0xBF}),                       //
        B({0xE0, 0x80, 0x80}),                 //
        B({0xE0, 0x9F, 0xBF}),                 //
        B({0xF0, 0x80, 0x80, 0x80}),           //
        B({0xF0, 0x8F, 0xBF, 0xBF}),           //
        B({0xED, 0xA0, 0x80}),                 // encoded surrogates
        B({0xED, 0xBF, 0xBF}),                 //
        B({0xF4, 0x90, 0x80, 0x80}),           // above U+10FFFF
        B({0xF5, 0x80, 0x80, 0x80}),           //
        B({0xF7, 0xBF, 0xBF, 0xBF}),           //
        B({0xF8, 0x88, 0x80, 0x80, 0x80}),     // no such lead bytes
        B({0xFE}),                             //
        B({0xFF}),                             //
        B({0xEF, 0xBB, 0xBF, 0xE8, 'a', 'j'}), // a mark does not make it well-formed
        Concat(B(kAscii40), B({0xC3, 0x28})),  // behind a long ASCII run
        Concat(B(kAscii40), B({0xC3})),        //
        Concat(B({0xC3, 0xA1}), Concat(B(kAscii40), B({0x80}))),
    };
    for (const auto& bytes : cases) {
        try {
            TEncoding::UTF8()->GetString(bytes);
            ADD_FAILURE() << "decoded " << ::testing::PrintToString(bytes);
        } catch (const EEncodingError& e) {
            EXPECT_STREQ(e.what(), kNoMappingMessage);
        }
    }
}

TEST(Utf8Encoding, StandardFormsAndLoneSurrogates)
{
    struct Case {
        std::u16string text;
        Bytes bytes;
    };
    const Case cases[] = {
        {u"A\u010D\u20AC", B({'A', 0xC4, 0x8D, 0xE2, 0x82, 0xAC})},
        {u"\U0001F600", B({0xF0, 0x9F, 0x98, 0x80})},
        {u"\uFEFF", B({0xEF, 0xBB, 0xBF})},
        {u"a\xD800"
         "b"s,
         B({'a', 0xEF, 0xBF, 0xBD, 'b'})},                           // high surrogate alone
        {u"\xDC00"s, B({0xEF, 0xBF, 0xBD})},                         // low surrogate alone
        {u"\xD83D"s, B({0xEF, 0xBF, 0xBD})},                         // high surrogate at the end
        {u"\xDE00\xD83D"s, B({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})}, // pair in the wrong order
        {u"\xD83D\xD83D\xDE00"s, B({0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80})},
    };
    const TUTF8Encoding withoutMark(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(TEncoding::UTF8()->GetBytes(c.text), c.bytes);
        EXPECT_EQ(withoutMark.GetBytes(c.text), c.bytes);
    }
}

TEST(Utf8Encoding, RoundTripsTextAcrossTheFastPath)
{
    std::u16string text;
    for (int i = 0; i < 50; ++i)
        text += u"\U0001F600 Příliš žluťoučký kůň úpěl ďábelské ódy, over the lazy dog\r\n"s.substr(
            0, static_cast<std::size_t>(10 + i));
    EXPECT_EQ(TEncoding::UTF8()->GetString(TEncoding::UTF8()->GetBytes(text)), text);
}

TEST(Utf16, DecodesPairsAndDropsAnOddLastByte)
{
    EXPECT_EQ(TEncoding::Unicode()->GetString(B({0xFF, 0xFE, 0x41, 0x00, 0x42})), u"\uFEFFA");
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(B({0xFE, 0xFF, 0x00, 0x41, 0x00})), u"\uFEFFA");
    EXPECT_EQ(TEncoding::Unicode()->GetString(B({0x41})), u"");
    // Surrogates are taken as they are, paired or not.
    EXPECT_EQ(TEncoding::Unicode()->GetString(B({0x00, 0xD8, 0x41, 0x00})),
              u"\xD800"
              "A"s);
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(B({0xDC, 0x00})), u"\xDC00"s);
}

TEST(Utf16, EncodesInEachByteOrderAndRoundTrips)
{
    EXPECT_EQ(TEncoding::Unicode()->GetBytes(u"A\u010D"), B({0x41, 0x00, 0x0D, 0x01}));
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(u"A\u010D"), B({0x00, 0x41, 0x01, 0x0D}));
    const std::u16string text = u"Kůň \U0001F600 and a lone \xD800 in a text longer than a block"s;
    for (const TEncoding* e : {TEncoding::Unicode(), TEncoding::BigEndianUnicode()})
        EXPECT_EQ(e->GetString(e->GetBytes(text)), text) << e->CodePage();
}

class Ansi1250 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TEncoding::ANSI()->CodePage() != 1250)
            GTEST_SKIP() << "built for ANSI code page " << TEncoding::ANSI()->CodePage();
    }
};

TEST(Ansi, EveryByteRoundTrips)
{
    Bytes all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<std::uint8_t>(b));
    // Twice, so that the block path sees the high bytes too.
    all = Concat(all, all);
    const std::u16string text = TEncoding::ANSI()->GetString(all);
    ASSERT_EQ(text.size(), all.size());
    EXPECT_TRUE(AnsiCanEncode(text));
    EXPECT_EQ(TEncoding::ANSI()->GetBytes(text), all);
}

TEST_F(Ansi1250, DecodesTheCentralEuropeanPage)
{
    const std::u16string text = TEncoding::ANSI()->GetString(B({0xE8, 'a', 'j', 0x8A, 0x80, 0x81, 0x98, 0xFF}));
    // Undefined bytes become the control characters of the same number.
    EXPECT_EQ(text, u"\u010Daj\u0160\u20AC\u0081\u0098\u02D9");
}

TEST_F(Ansi1250, ReplacesWhatThePageLacks)
{
    struct Case {
        std::u16string text;
        Bytes bytes;
        bool exact;
    };
    const Case cases[] = {
        {u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148", // Příliš žluťoučký kůň
         B({'P',  0xF8, 0xED, 'l',  'i', 0x9A, ' ', 0x9E, 'l',  'u',
            0x9D, 'o',  'u',  0xE8, 'k', 0xFD, ' ', 'k',  0xF9, 0xF2}),
         true},
        {u"?", B({'?'}), true},
        {u"A\u3042B", B({'A', '?', 'B'}), false},     // no mapping: a question mark
#ifdef _WIN32
        {u"A\u0101B", B({'A', 'a', 'B'}), false}, // ā: the system's best fit drops the macron
#else
        {u"A\u0101B", B({'A', '?', 'B'}), false}, // ā: no best fit in the code page's own table
#endif
        {u"\uFF21\uFF42", B({'A', 'b'}), false}, // fullwidth letters: best fit
        // One mark for a pair, as Windows writes it; Wine writes one for each of its units.
        {u"A\U0001F600B", fixtures::RunningUnderWine() ? B({'A', '?', '?', 'B'}) : B({'A', '?', 'B'}), false},
        {u"A\xD800"
         "B"s,
         B({'A', '?', 'B'}), false},                                                         // lone surrogate
        {u"0123456789abcdefghij\u3042", Concat(B("0123456789abcdefghij"), B({'?'})), false}, // behind a block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(TEncoding::ANSI()->GetBytes(c.text), c.bytes);
        EXPECT_EQ(AnsiCanEncode(c.text), c.exact);
    }
}

TEST(Ansi, CanEncodeExactlyWhenTheCharacterComesBack)
{
    // Every BMP character is written as one byte; it is exact only when that
    // byte reads back as the same character (no best fit, no question mark).
    for (char16_t c = 0x80; c != 0; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::u16string text(1, c);
        const Bytes bytes = TEncoding::ANSI()->GetBytes(text);
        ASSERT_EQ(bytes.size(), 1u);
        const bool roundTrips = TEncoding::ANSI()->GetString(bytes) == text;
        EXPECT_EQ(AnsiCanEncode(text), roundTrips) << std::hex << static_cast<int>(c);
    }
}

TEST(DisplayName, FollowsTheTable)
{
    const TUTF8Encoding withoutMark(false);
    struct Case {
        const TEncoding* encoding;
        bool hasBOM;
        std::u16string name;
    };
    const Case cases[] = {
        {nullptr, false, u"Nezn\u00E1m\u00E9"},     {nullptr, true, u"Nezn\u00E1m\u00E9"},
        {TEncoding::UTF8(), true, u"UTF-8 (BOM)"},  {TEncoding::UTF8(), false, u"UTF-8"},
        {TEncoding::Unicode(), true, u"UTF-16 LE"}, {TEncoding::BigEndianUnicode(), false, u"UTF-16 BE"},
        {TEncoding::ANSI(), true, u"ANSI"},         {TEncoding::ANSI(), false, u"ANSI"},
        {&withoutMark, true, u"Nezn\u00E1m\u00E9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodingDisplayName(c.encoding, c.hasBOM), c.name);
}
