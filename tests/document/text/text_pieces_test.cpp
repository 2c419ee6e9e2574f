#include <gtest/gtest.h>

#include <string>

#include "TextPieces.h"

using namespace ardelka;

namespace {

std::u16string Text(const TextPieces& pieces)
{
    std::u16string text;
    pieces.ForEachRun(0, pieces.Length(), [&text](std::u16string_view run) { text += run; });
    return text;
}

// Typing and Backspace in one place, as a user does, must not cut the text into a
// piece per key.
TEST(TextPieces, TypingAndBackspaceInOnePlaceKeepThePiecesFew)
{
    TextPieces pieces;
    pieces.TakeOver(u"0123456789");
    std::u16string expected = u"0123456789";
    for (int i = 0; i < 50; ++i) {
        pieces.Insert(5 + i, u"x");
        expected.insert(static_cast<std::size_t>(5 + i), 1, u'x');
        ASSERT_EQ(pieces.Check(), "");
    }
    EXPECT_EQ(pieces.PieceCount(), 3);
    for (int i = 0; i < 20; ++i) {
        pieces.Erase(54 - i, 55 - i);
        ASSERT_EQ(pieces.Check(), "");
    }
    expected.erase(35, 20);
    for (int i = 0; i < 5; ++i)
        pieces.Insert(35 + i, u"y");
    expected.insert(35, 5, u'y');
    EXPECT_TRUE(Text(pieces) == expected);
    EXPECT_EQ(pieces.PieceCount(), 3); // the typing went on in the same piece

    pieces.Erase(5, 40); // everything typed
    EXPECT_TRUE(Text(pieces) == u"0123456789");
    EXPECT_EQ(pieces.PieceCount(), 1); // the loaded text whole again
    EXPECT_EQ(pieces.Check(), "");
}

TEST(TextPieces, EmptiesAndRefills)
{
    TextPieces pieces;
    pieces.TakeOver(u"abc");
    pieces.Erase(0, 3);
    EXPECT_EQ(pieces.Length(), 0);
    EXPECT_EQ(pieces.PieceCount(), 0);
    pieces.Insert(0, u"de");
    pieces.Insert(0, u"f");
    EXPECT_TRUE(Text(pieces) == u"fde");
    EXPECT_EQ(pieces.At(2), u'e');
    EXPECT_EQ(pieces.Check(), "");
    pieces.TakeOver(u"");
    EXPECT_EQ(pieces.Length(), 0);
    EXPECT_EQ(pieces.Check(), "");
}

} // namespace

namespace {

TEST(TextPieces, PositionsOutsideTheTextAreClamped)
{
    TextPieces pieces;
    pieces.TakeOver(u"abc");
    EXPECT_EQ(pieces.At(-1), 0);
    EXPECT_EQ(pieces.At(3), 0);
    pieces.Insert(99, u"d");
    pieces.Insert(-4, u"_");
    pieces.Erase(-5, 1);
    pieces.Erase(3, 50);
    EXPECT_TRUE(Text(pieces) == u"abc");
    EXPECT_EQ(pieces.Check(), "");
}

// The preconditions are checked at the door in the test build: a range past the end
// stops the program with the broken condition instead of reading past the text.
TEST(TextPiecesDeathTest, ARangeOutsideTheTextStopsAtTheDoor)
{
#ifdef ARDELKA_CHECKS
    TextPieces pieces;
    pieces.Insert(0, u"abc");
    const auto read = [&pieces](TextPos from, TextPos to) {
        pieces.ForEachRun(from, to, [](std::u16string_view) {});
    };
    EXPECT_DEATH(read(0, 4), "precondition failed: 0 <= from && from <= to && to <= Length\\(\\)");
    EXPECT_DEATH(read(2, 1), "precondition failed");
    EXPECT_DEATH(read(-1, 2), "precondition failed");
    read(1, 3); // inside: nothing stops
#else
    GTEST_SKIP() << "built without ARDELKA_CHECKS: preconditions are not checked";
#endif
}

} // namespace
