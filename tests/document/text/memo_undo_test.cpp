// The undo history's memory budget: repeated large edits keep it within the budget,
// the oldest steps going first, and what stays still undoes exactly.
#include <gtest/gtest.h>

#include <string>

#include "MemoUndo.h"

namespace {

// An edit at pos of texts without breaks, as the store tells it.
ardelka::TextChange Change(ardelka::TextPos pos, std::u16string_view removed, std::u16string_view inserted)
{
    return {.pos = pos,
            .removed = static_cast<ardelka::TextPos>(removed.size()),
            .inserted = static_cast<ardelka::TextPos>(inserted.size())};
}

TEST(MemoUndo, StaysWithinItsBudgetDroppingTheOldestSteps)
{
    ardelka::TMemoUndo undo;
    constexpr std::size_t kUnits = 1000;
    undo.SetBudget(5 * kUnits * sizeof(char16_t));
    for (int round = 0; round < 20; ++round) {
        // A paste over everything: what it removed and what it put in, kUnits each.
        const std::u16string before(kUnits, static_cast<char16_t>(u'a' + round));
        const std::u16string after(kUnits, static_cast<char16_t>(u'a' + round + 1));
        undo.Record(Change(0, before, after), before, after, ardelka::TMemoUndo::Kind::Paste);
        ASSERT_EQ(undo.Check(), "");
        EXPECT_LE(undo.Held(), 5 * kUnits * sizeof(char16_t)) << "round " << round;
    }
    ASSERT_EQ(undo.Depth(), 2u);
    // The newest first, exactly as recorded.
    EXPECT_TRUE(undo.Take().removed == std::u16string(kUnits, u'a' + 19));
    EXPECT_TRUE(undo.Take().removed == std::u16string(kUnits, u'a' + 18));
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(undo.Check(), "");

    // A step larger than the whole budget still stays: it is the one a user undoes next.
    const std::u16string removed(10 * kUnits, u'x');
    undo.Record(Change(0, removed, u"y"), removed, u"y", ardelka::TMemoUndo::Kind::Paste);
    EXPECT_EQ(undo.Depth(), 1u);
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo()) << "the new edit dropped the undone steps";
    EXPECT_EQ(undo.Held(), (10 * kUnits + 1) * sizeof(char16_t));
    EXPECT_EQ(undo.Check(), "");
}

} // namespace
