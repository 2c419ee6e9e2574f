/*
 * Checks a StartIndex against a plain ascending list of starts, where a piece runs from its start
 * to the next one and the last start is the total. Each script applies one random edit to both,
 * with the list following the clamping rules expected of the index, and then ExpectSame compares
 * the two. Start 0 stays 0 through all edits, and equal starts are allowed and stand for empty
 * pieces. The fixed tests after the scripts cover lists that are refused and totals near the
 * largest one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "StartIndex.h"

using namespace ardelka;

namespace {

using Count = StartIndex::Count;

// Every answer of the index against the plain ascending list of starts it stands for
// (starts[0] == 0, the last start the total).
void ExpectSame(const StartIndex& index, const std::vector<Count>& starts, std::mt19937& random)
{
    ASSERT_EQ(index.Check(), "");
    // There is one more start than there are pieces, so the list {0} stands for no pieces.
    const auto pieces = static_cast<Count>(starts.size()) - 1;
    ASSERT_EQ(index.Pieces(), pieces);
    ASSERT_EQ(index.Total(), starts.back());
    for (Count piece = -1; piece <= pieces + 1; ++piece) {
        // Outside the list a start is clamped to 0 or to the total, but a length is 0.
        const Count clamped = std::clamp<Count>(piece, 0, pieces);
        ASSERT_EQ(index.Start(piece), starts[static_cast<std::size_t>(clamped)]) << "start " << piece;
        const Count length = piece >= 0 && piece < pieces
                                 ? starts[static_cast<std::size_t>(piece) + 1] - starts[static_cast<std::size_t>(piece)]
                                 : 0;
        ASSERT_EQ(index.Length(piece), length) << "length " << piece;
    }
    // The piece of a position: the last that starts at or before it, 0 when none does.
    const auto pieceOf = [&](Count pos) {
        // With starts {0, 4, 4, 9}, position 4 is in piece 2, since the empty piece 1 starts there
        // as well and the last one wins. The total is not the start of a piece, so position 9 and
        // beyond stay in piece 2.
        Count found = 0;
        for (Count piece = 0; piece < pieces; ++piece) {
            if (starts[static_cast<std::size_t>(piece)] <= pos)
                found = piece;
        }
        return found;
    };
    std::vector<Count> positions{-1, 0, starts.back(), starts.back() + 1};
    for (int probe = 0; probe < 8; ++probe)
        positions.push_back(static_cast<Count>(random() % static_cast<unsigned>(starts.back() + 1)));
    // Starts are probed on purpose: in long pieces a random position would seldom fall on a
    // boundary, where the choice of piece changes.
    for (const Count start : {starts[random() % starts.size()], starts[random() % starts.size()]})
        positions.push_back(start);
    for (const Count pos : positions)
        ASSERT_EQ(index.PieceOf(pos), pieceOf(pos)) << "piece of " << pos;
}

struct ScriptCase {
    const char* name;
    unsigned seed;
    int steps;
    std::size_t softLimit; // above this many pieces the script removes more than it inserts
    Count maxLength;       // lengths and growths are drawn from [0, maxLength]
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class StartIndexScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(StartIndexScript, EveryStepAnswersAsThePlainList)
{
    const ScriptCase& script = GetParam();
    std::mt19937 random(script.seed);
    StartIndex index;
    std::vector<Count> starts{0};
    const auto draw = [&] { return static_cast<Count>(random() % static_cast<unsigned>(script.maxLength + 1)); };
    for (int step = 0; step < script.steps; ++step) {
        const auto pieces = static_cast<Count>(starts.size()) - 1;
        // Pieces a little outside the list too.
        const Count piece = static_cast<Count>(random() % static_cast<unsigned>(pieces + 4)) - 1;
        // Once the list is long enough, inserts fall from 40 draws in 100 to 25 and removals rise
        // from 25 to 40; the share of growths stays the same.
        const bool grow = starts.size() < script.softLimit;
        const unsigned kind = random() % 100;
        std::string what;
        if (kind < (grow ? 25u : 15u)) {
            // Anywhere from a little before the piece before to a little past the next.
            const Count start = index.Start(piece - 1) + draw() - script.maxLength / 4;
            what = "insert start " + std::to_string(start) + " as " + std::to_string(piece);
            index.InsertStart(piece, start);
            // The first start cannot be displaced, so the lowest place is 1, and pieces + 1
            // appends.
            const Count at = std::clamp<Count>(piece, 1, pieces + 1);
            // The new start is held between its neighbours: putting 12 as start 1 into {0, 5, 9}
            // enters 5 and gives {0, 5, 5, 9}.
            Count value = std::max(start, starts[static_cast<std::size_t>(at) - 1]);
            if (at <= pieces)
                value = std::min(value, starts[static_cast<std::size_t>(at)]);
            starts.insert(starts.begin() + at, value);
        } else if (kind < (grow ? 40u : 25u)) {
            const std::size_t count = random() % 6;
            std::vector<StartIndex::Stored> many;
            Count from = index.Start(piece - 1);
            // The draws are not sorted, so the index also gets lists that go down. Negative values
            // are raised to 0 before the cast to Stored.
            for (std::size_t i = 0; i < count; ++i)
                many.push_back(static_cast<StartIndex::Stored>(std::max<Count>(0, from + draw() - script.maxLength / 3)));
            what = "insert " + std::to_string(count) + " starts as " + std::to_string(piece);
            // The list is given away in the call, so a copy is kept to work out what should have
            // been entered.
            const std::vector<StartIndex::Stored> given = many;
            index.InsertStarts(piece, std::move(many));
            EXPECT_TRUE(many.empty());
            const Count at = std::clamp<Count>(piece, 1, pieces + 1);
            Count low = starts[static_cast<std::size_t>(at) - 1];
            const Count high = at <= pieces ? starts[static_cast<std::size_t>(at)] : StartIndex::kMaxTotal;
            std::vector<Count> entered;
            // Each start is raised to the one entered before it and capped at the old start that
            // follows: between 10 and 20, the list 15, 12, 30 enters as 15, 15, 20. At the end of
            // the list the cap is kMaxTotal.
            for (const auto s : given) {
                low = std::clamp<Count>(s, low, std::max(low, high));
                entered.push_back(low);
            }
            starts.insert(starts.begin() + at, entered.begin(), entered.end());
        } else if (kind < 65) {
            what = "remove start " + std::to_string(piece);
            index.RemoveStart(piece);
            // Removing a start joins its piece to the one before, so {0, 5, 9} without start 1 is
            // {0, 9}. Removing the last start lowers the total, and start 0 cannot be removed.
            if (piece >= 1 && piece <= pieces)
                starts.erase(starts.begin() + piece);
        } else if (kind < 97) {
            const Count delta = draw() - script.maxLength / 2;
            what = "grow " + std::to_string(piece) + " by " + std::to_string(delta);
            index.Grow(piece, delta);
            if (pieces > 0) {
                // A piece outside the list is clamped to the nearest one, unlike in RemoveStart,
                // which ignores it. With no pieces there is nothing to grow.
                const Count at = std::clamp<Count>(piece, 0, pieces - 1);
                const Count length =
                    starts[static_cast<std::size_t>(at) + 1] - starts[static_cast<std::size_t>(at)];
                const Count by = std::max(delta, -length); // a piece never shrinks below nothing
                // All later starts move by the same amount, so the lengths after the piece are
                // kept: growing piece 0 of {0, 5, 9} by -7 moves them by -5 and gives {0, 0, 4}.
                for (std::size_t i = static_cast<std::size_t>(at) + 1; i < starts.size(); ++i)
                    starts[i] += by;
            }
        } else if (kind < 99) {
            what = "assign";
            std::vector<StartIndex::Stored> list{0};
            starts = {0};
            const std::size_t count = random() % 40;
            for (std::size_t i = 0; i < count; ++i) {
                starts.push_back(starts.back() + draw());
                list.push_back(static_cast<StartIndex::Stored>(starts.back()));
            }
            index.Assign(std::move(list));
            EXPECT_TRUE(list.empty());
        } else {
            what = "clear";
            index.Clear();
            starts = {0};
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(index, starts, random)) << "step " << step << ": " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, StartIndexScript,
                         testing::Values(ScriptCase{"few_pieces", 1, 5000, 12, 6},
                                         ScriptCase{"many_pieces_far_edits", 2, 4000, 800, 40},
                                         ScriptCase{"empty_pieces", 3, 3000, 200, 1},
                                         // Steps owed far beyond a piece's own length.
                                         ScriptCase{"long_pieces", 4, 3000, 300, 5'000'000}),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(StartIndex, RefusesAListThatIsNotOne)
{
    // An empty list, one that does not begin at 0 and one that goes down. Each must leave the
    // index with no pieces, not with the list it held before.
    const std::vector<std::vector<StartIndex::Stored>> refused{{}, {1, 2}, {0, 5, 4}};
    for (std::vector<StartIndex::Stored> list : refused) {
        StartIndex index;
        index.Assign({0, 3, 9});
        index.Assign(std::move(list));
        EXPECT_EQ(index.Check(), "");
        EXPECT_EQ(index.Pieces(), 0);
        EXPECT_EQ(index.Total(), 0);
        EXPECT_EQ(index.PieceOf(5), 0);
    }
}

TEST(StartIndex, StartsStayExactUpToTheLargestTotal)
{
    StartIndex index;
    // With M for kMaxTotal, the two growths give {0, M - 20, M - 10} and then {0, M - 20, M - 5}.
    // Taking the first one back leaves {0, 10, 25}, so nothing may be lost to rounding or overflow
    // on the way.
    index.Assign({0, 10, 20});
    index.Grow(0, StartIndex::kMaxTotal - 30); // owed by two starts
    index.Grow(1, 5);
    EXPECT_EQ(index.Check(), "");
    EXPECT_EQ(index.Start(1), StartIndex::kMaxTotal - 20);
    EXPECT_EQ(index.Total(), StartIndex::kMaxTotal - 5);
    index.Grow(0, -(StartIndex::kMaxTotal - 30));
    EXPECT_EQ(index.Start(1), 10);
    EXPECT_EQ(index.Total(), 25);
    // A piece never shrinks below nothing.
    index.Grow(1, -100);
    // Piece 1 was 15 long, so only 15 of the 100 are taken and the starts are {0, 10, 10}.
    EXPECT_EQ(index.Length(1), 0);
    EXPECT_EQ(index.Total(), 10);
    EXPECT_EQ(index.PieceOf(10), 1); // of the empty piece and the one before, the last
}

} // namespace
