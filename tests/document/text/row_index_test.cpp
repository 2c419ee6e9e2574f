/*
 * Puts a RowIndex and a plain vector of rows per line through the same random edits and compares
 * their answers after each step. The scripts have fixed seeds, so a failing step comes back on the
 * next run. The vector is edited by the rules the index has to keep, such as which positions are
 * clamped and which are ignored, so those branches are the contract in code. A fixed list of four
 * lines closes the file with answers that can be followed by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "RowIndex.h"

using namespace ardelka;

namespace {

// Every answer of the index against the plain list of rows per line.
void ExpectSame(const RowIndex& index, const std::vector<long long>& rows)
{
    ASSERT_EQ(index.Check(), "");
    ASSERT_EQ(index.LineCount(), static_cast<long long>(rows.size()));
    const long long total = std::accumulate(rows.begin(), rows.end(), 0ll);
    ASSERT_EQ(index.TotalRows(), total);
    long long first = 0;
    for (std::size_t line = 0; line < rows.size(); ++line) {
        ASSERT_EQ(index.RowsOf(static_cast<long long>(line)), rows[line]) << "line " << line;
        ASSERT_EQ(index.FirstRow(static_cast<long long>(line)), first) << "line " << line;
        // The line that shows a row, at both ends of the line's rows and inside.
        if (rows[line] > 0) {
            for (const long long row : {first, first + rows[line] / 2, first + rows[line] - 1})
                ASSERT_EQ(index.LineOfRow(row), static_cast<long long>(line)) << "row " << row;
        }
        first += rows[line];
    }
    // One past the last line is a valid question and gives the total.
    ASSERT_EQ(index.FirstRow(static_cast<long long>(rows.size())), total);
    if (!rows.empty()) {
        // A row past the end belongs to the last line, even when that line has no rows.
        ASSERT_EQ(index.LineOfRow(total + 3), static_cast<long long>(rows.size()) - 1);
    }
    ASSERT_EQ(index.LineOfRow(-1), 0);
}

struct ScriptCase {
    const char* name;
    unsigned seed;
    int steps;
    std::size_t softLimit; // above this many lines the script removes more than it inserts
    long long maxRows;     // rows of a line are drawn from [0, maxRows]
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class RowIndexScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(RowIndexScript, EveryStepAnswersAsThePlainList)
{
    const ScriptCase& script = GetParam();
    std::mt19937 random(script.seed);
    RowIndex index;
    std::vector<long long> rows;
    for (int step = 0; step < script.steps; ++step) {
        const auto lines = static_cast<long long>(rows.size());
        // Lines a little outside the list too.
        const long long line = static_cast<long long>(random() % (rows.size() + 3)) - 1;
        // Zero is drawn too, so inserting and removing nothing must change nothing.
        const long long count = random() % 5;
        const long long value = static_cast<long long>(random() % (script.maxRows + 1));
        // Below the limit 35 draws in 100 insert and 19 remove; from the limit on it is 20 against
        // 34, which keeps the list near that size.
        const bool grow = rows.size() < script.softLimit;
        const unsigned kind = random() % 100;
        std::string what;
        if (kind < 45) {
            what = "set " + std::to_string(line) + " to " + std::to_string(value);
            index.SetRows(line, value);
            if (line >= 0 && line < lines)
                rows[static_cast<std::size_t>(line)] = value;
        } else if (kind < (grow ? 80u : 65u)) {
            what = "insert " + std::to_string(count) + " at " + std::to_string(line);
            index.InsertLines(line, count, value);
            // An insert outside the list goes to the nearer end, while a set or a removal that
            // starts outside does nothing.
            const long long at = std::clamp<long long>(line, 0, lines);
            rows.insert(rows.begin() + at, static_cast<std::size_t>(count), value);
        } else if (kind < 99) {
            what = "remove " + std::to_string(count) + " at " + std::to_string(line);
            index.RemoveLines(line, count);
            if (line >= 0 && line < lines)
                rows.erase(rows.begin() + line, rows.begin() + std::min(line + count, lines));
        } else {
            what = "recount";
            std::vector<RowIndex::Rows> counts;
            for (long long& r : rows) {
                r = static_cast<long long>(random() % (script.maxRows + 1));
                counts.push_back(static_cast<RowIndex::Rows>(r));
            }
            index.Assign(std::move(counts));
        }
        // A failed ASSERT only returns from ExpectSame, so this macro is what stops the script at
        // the first step that differs.
        ASSERT_NO_FATAL_FAILURE(ExpectSame(index, rows)) << "step " << step << ": " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, RowIndexScript,
                         testing::Values(ScriptCase{"few_lines", 1, 5000, 20, 3},
                                         ScriptCase{"many_lines_far_edits", 2, 4000, 600, 4},
                                         ScriptCase{"single_rows_and_empty_lines", 3, 3000, 200, 1},
                                         ScriptCase{"long_wrapped_lines", 4, 3000, 300, 5000}),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(RowIndex, BuildsFromTheCountsOfEveryLine)
{
    RowIndex index;
    index.Assign({1, 3, 0, 2});
    ASSERT_EQ(index.Check(), "");
    EXPECT_EQ(index.LineCount(), 4);
    EXPECT_EQ(index.TotalRows(), 6);
    EXPECT_EQ(index.FirstRow(3), 4);
    EXPECT_EQ(index.LineOfRow(4), 3); // the line of no rows shows none
    EXPECT_EQ(index.LineOfRow(2), 1);

    index.Assign({});
    EXPECT_EQ(index.LineCount(), 0);
    EXPECT_EQ(index.TotalRows(), 0);
    EXPECT_EQ(index.LineOfRow(0), 0);
    EXPECT_EQ(index.Check(), "");
}

} // namespace
