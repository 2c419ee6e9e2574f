// The undo history's budget in the editor: repeated large edits keep it within the
// budget, and what stays still undoes exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MemoView.h"

namespace {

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
