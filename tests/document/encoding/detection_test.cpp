/*
 * Checks encoding detection at two levels: LooksLikeUTF8, a quick walk over lead bytes, and
 * DetectEncoding, which picks one of the shared TEncoding objects and says whether the UTF-8 mark
 * was found. Most tests run a table of byte lists through one of the two. The encoding is compared
 * by pointer, so detection has to return the shared object itself. The later tests feed the same
 * bytes to GetString as well, to tie the choice made to what decoding then does.
 */
#include <gtest/gtest.h>

#include <string>

#include "ByteLists.h"
#include "Detection.h"

using namespace ardelka;
using namespace ardelka::fixtures;

TEST(LooksLikeUTF8, LooksOnlyAtLeadBytes)
{
    struct Case {
        Bytes bytes;
        bool result;
    };
    // A lead's claimed length decides which byte is examined next. In F0 'a' 'b' 'c' 80, F0 claims
    // four bytes, so the walk lands on 80 and fails; in C3 F8 'a', F8 is C3's second byte and is
    // stepped over. Behind 63 ASCII bytes, C3 likewise hides the FF at offset 64.
    const Case cases[] = {
        {{}, true},
        {B({'a', 'b', 'c'}), true},
        {B({0xC0, 0x80}), true},             // overlong leads pass
        {B({0xC1, 0xBF}), true},             //
        {B({0xF5, 0x80, 0x80, 0x80}), true}, // so do F5 to F7
        {B({0xF7}), true},                   //
        {B({0xE8, 'a', 'j'}), true},         // claimed bytes are not looked at
        {B({0xC3, 0xF8, 'a'}), true},        //
        {B({0xC3}), true},                   // a sequence may run past the end
        {B({0xF0, 0x9F}), true},             //
        {B({0x80}), false},                  // 80 to BF at a lead position
        {B({'a', 0xBF}), false},             //
        {B({0xF0, 'a', 'b', 'c', 0x80}), false},
        {B({0xF8}), false},              // F8 to FF at a lead position
        {B({0xFE, 0xFF}), false},        //
        {B({0xFF}), false},              //
        {AsciiThen(100, {0x80}), false}, // behind long ASCII runs
        {AsciiThen(63, {0xC3, 0xFF, 'a'}), true},
        {AsciiThen(64, {0xE2, 0x82, 0xAC, 0xFF}), false},
        {AsciiThen(17, {0xC5, 0xBE, 'a', 0xF8}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeUTF8(c.bytes), c.result) << ::testing::PrintToString(c.bytes);
}

TEST(DetectEncoding, MarksFirstThenTheBytes)
{
    struct Case {
        Bytes bytes;
        const TEncoding* encoding;
        // True only for the UTF-8 mark. The UTF-16 marks select their encoding but leave this
        // false.
        bool hasBOM;
    };
    // A mark wins whatever follows it, even FF FE after EF BB BF or an odd byte after FF FE.
    // Without one, the bytes must be strictly well-formed UTF-8, so C0 80, which passes the walk,
    // ends up as ANSI.
    const Case cases[] = {
        {{}, TEncoding::UTF8(), false},
        {B({'a', '\r', '\n'}), TEncoding::UTF8(), false},
        {B({0xEF, 0xBB, 0xBF}), TEncoding::UTF8(), true},
        {B({0xEF, 0xBB, 0xBF, 0xFF, 0xFE}), TEncoding::UTF8(), true},
        {B({0xEF, 0xBB}), TEncoding::ANSI(), false}, // too short for the mark, and cut short
        {B({0xFF, 0xFE}), TEncoding::Unicode(), false},
        {B({0xFF, 0xFE, 0x00, 0x00}), TEncoding::Unicode(), false}, // a UTF-32 mark
        {B({0xFF, 0xFE, 0x41}), TEncoding::Unicode(), false},
        {B({0xFE, 0xFF}), TEncoding::BigEndianUnicode(), false},
        {B({0x00, 0x00, 0xFE, 0xFF}), TEncoding::ANSI(), false},
        {B({0xFF}), TEncoding::ANSI(), false},
        {B({0xC4, 0x8D, 'a', 'j'}), TEncoding::UTF8(), false}, // "čaj" in UTF-8
        {B({0xE8, 'a', 'j'}), TEncoding::ANSI(), false},       // "čaj" in Central European
        {B({0xC0, 0x80}), TEncoding::ANSI(), false},
        {B({0xED, 0xA0, 0x80}), TEncoding::ANSI(), false},
        {B({0x8A, 'k', 'o', 'd', 'a'}), TEncoding::ANSI(), false},
        {AsciiThen(70, {0xC5, 0xBE}), TEncoding::UTF8(), false},
        {AsciiThen(70, {0xC5}), TEncoding::ANSI(), false},
    };
    for (const auto& c : cases) {
        const DetectedEncoding found = DetectEncoding(c.bytes);
        EXPECT_EQ(found.encoding, c.encoding) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(found.hasBOM, c.hasBOM) << ::testing::PrintToString(c.bytes);
    }
}

TEST(DetectEncoding, MarkedUtf8ThatIsIllFormedStaysUtf8AndFailsToDecode)
{
    const Bytes bytes = B({0xEF, 0xBB, 0xBF, 'a', 0xE8, 'a', 'j'});
    const DetectedEncoding found = DetectEncoding(bytes);
    // Stops the test here on a mismatch, because the decoding check below is about the UTF-8
    // decoder only.
    ASSERT_EQ(found.encoding, TEncoding::UTF8());
    EXPECT_TRUE(found.hasBOM);
    // E8 opens a three-byte sequence but 'a' is no continuation byte, so decoding throws instead
    // of falling back to ANSI.
    EXPECT_THROW(found.encoding->GetString(bytes), EEncodingError);
}

TEST(DetectEncoding, AnsiTakenForUtf8ByTheWalkDecodesAsAnsi)
{
    // The walk alone says UTF-8 for these bytes; they must still load.
    const Bytes bytes = B({0xE8, 'a', 'j'});
    // A precondition: if the walk rejected these bytes, the test would no longer cover the case
    // where the two checks disagree.
    ASSERT_TRUE(LooksLikeUTF8(bytes));
    const DetectedEncoding found = DetectEncoding(bytes);
    ASSERT_EQ(found.encoding, TEncoding::ANSI());
    // One unit per byte. Only the length is compared, since the character E8 stands for depends on
    // the ANSI code page.
    EXPECT_EQ(found.encoding->GetString(bytes).size(), 3u);
}

TEST(DetectEncoding, SequencesAtEveryPlaceOfABlock)
{
    // The strict test works on blocks of bytes; each sequence is tried at every
    // offset of a longer text, including where it runs into the next block.
    struct Case {
        Bytes seq;
        bool wellFormed;
    };
    // Several entries sit on either side of a limit: E0 A0 80 is U+0800 while E0 9F BF is
    // overlong, ED 9F BF is U+D7FF while ED A0 80 would be a surrogate, and F4 8F BF BF is
    // U+10FFFF while F4 90 80 80 lies beyond it.
    const Case cases[] = {
        {B({0xC4, 0x8D}), true},
        {B({0xE0, 0xA0, 0x80}), true},
        {B({0xED, 0x9F, 0xBF}), true},
        {B({0xF0, 0x90, 0x80, 0x80}), true},
        {B({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {B({0xC4, 0x8D, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}), true},
        {B({0x80}), false},
        {B({0xC4}), false},
        {B({0xC4, 0x8D, 0x8D}), false},
        {B({0xE2, 0x82}), false},
        {B({0xF0, 0x9F, 0x98}), false},
        {B({0xC0, 0x80}), false},
        {B({0xC1, 0xBF}), false},
        {B({0xE0, 0x9F, 0xBF}), false},
        {B({0xED, 0xA0, 0x80}), false},
        {B({0xF0, 0x8F, 0xBF, 0xBF}), false},
        {B({0xF4, 0x90, 0x80, 0x80}), false},
        {B({0xF5, 0x80, 0x80, 0x80}), false},
        {B({0xFF}), false},
    };
    for (const auto& c : cases) {
        for (std::size_t at = 0; at < 40; ++at) {
            // With nothing after it, a cut sequence meets the end of the input; otherwise it meets
            // a 'b' where a continuation byte is due.
            for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{40}}) {
                Bytes bytes(at, 'a');
                bytes.insert(bytes.end(), c.seq.begin(), c.seq.end());
                bytes.insert(bytes.end(), after, 'b');
                const DetectedEncoding found = DetectEncoding(bytes);
                // No sequence here begins with a mark, so even at offset 0 the answer comes from
                // the strict test.
                EXPECT_EQ(found.encoding == TEncoding::UTF8(), c.wellFormed)
                    << ::testing::PrintToString(c.seq) << " at " << at << " before " << after;
                if (!c.wellFormed) {
                    // The decoder has to refuse exactly what detection refused, or a file could be
                    // detected one way and decoded another.
                    EXPECT_THROW(TEncoding::UTF8()->GetString(bytes), EEncodingError);
                }
            }
        }
    }
}
