// The undo history's memory budget: repeated large edits keep it within the budget,
// the oldest steps going first, and what stays still undoes exactly.
#include <gtest/gtest.h>

#include <string>

#include "MemoUndo.h"
#include "MemoView.h"

namespace {

TEST(MemoUndo, StaysWithinItsBudgetDroppingTheOldestSteps)
{
    TMemoUndo undo;
    constexpr std::size_t kUnits = 1000;
    undo.SetBudget(5 * kUnits * sizeof(char16_t));
    for (int round = 0; round < 20; ++round) {
        // A paste over everything: what it removed and what it put in, kUnits each.
        const std::u16string before(kUnits, static_cast<char16_t>(u'a' + round));
        const std::u16string after(kUnits, static_cast<char16_t>(u'a' + round + 1));
        undo.Record(0, before, after, TMemoUndo::Kind::Paste);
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
    undo.Record(0, std::u16string(10 * kUnits, u'x'), u"y", TMemoUndo::Kind::Paste);
    EXPECT_EQ(undo.Depth(), 1u);
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo()) << "the new edit dropped the undone steps";
    EXPECT_EQ(undo.Held(), (10 * kUnits + 1) * sizeof(char16_t));
    EXPECT_EQ(undo.Check(), "");
}

// In the editor the budget is a few times the text and at least 64 MiB: select-all and
// paste over and over does not make the history grow without end.
TEST(MemoUndo, TheEditorKeepsRepeatedPastesOfALargeTextWithinItsBudget)
{
    constexpr std::size_t kUnits = std::size_t{6} << 20; // 12 MB in the editor
    constexpr int kRounds = 6;
    // Lines of 64 units, each round its own letter.
    const auto text = [](int round) {
        std::u16string line(62, static_cast<char16_t>(u'a' + round));
        line += u"\r\n";
        std::u16string whole;
        whole.reserve(kUnits);
        while (whole.size() < kUnits)
            whole += line;
        return whole;
    };
    TMemoView view;
    view.SetLinesText(text(0));
    for (int round = 1; round < kRounds; ++round) {
        view.SelectAll();
        view.ReplaceSel(text(round), true);
    }
    // Each step holds 24 MB, what it removed and what it put in.
    const std::size_t budget = std::max(TMemoView::kMinUndoBudget, TMemoView::kUndoBudgetPerText * kUnits * 2);
    int steps = 0;
    while (view.CanUndo()) {
        view.Undo();
        ++steps;
    }
    EXPECT_EQ(steps, static_cast<int>(budget / (kUnits * 4)));
    EXPECT_TRUE(view.Text() == text(kRounds - 1 - steps)) << "what stays undoes exactly";
    EXPECT_EQ(view.Check(), "");
}

} // namespace
