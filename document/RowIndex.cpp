/*
 * Keeps the number of rows per line as running sums, so a line's rows are the gap between
 * neighbouring starts. Single edits widen or narrow a gap and add or remove a start, while Assign
 * replaces all sums at once.
 */
#include "RowIndex.h"

#include <algorithm>
#include <stdexcept>

namespace ardelka {

void RowIndex::SetRows(LineNo line, RowNo rows)
{
    if (line < 0 || line >= LineCount())
        return;
    rows_.Grow(line, std::max<RowNo>(rows, 0) - RowsOf(line));
}

void RowIndex::InsertLines(LineNo line, LineNo count, RowNo rowsEach)
{
    line = std::clamp<LineNo>(line, 0, LineCount());
    rowsEach = std::max<RowNo>(rowsEach, 0);
    for (LineNo i = 0; i < count; ++i) {
        // An empty line enters before line, then takes its rows.
        rows_.InsertStart(line + 1, rows_.Start(line));
        rows_.Grow(line, rowsEach);
    }
}

void RowIndex::RemoveLines(LineNo line, LineNo count)
{
    if (line < 0 || line >= LineCount())
        return;
    count = std::min(count, LineCount() - line);
    for (LineNo i = 0; i < count; ++i) {
        // Emptied first, the line starts where the next one does, so removing start line + 1 loses
        // no rows of its neighbour.
        rows_.Grow(line, -RowsOf(line));
        rows_.RemoveStart(line + 1);
    }
}

void RowIndex::Assign(std::vector<Rows>&& rowsPerLine)
{
    // The counts become the running sums in place, one entry longer.
    std::vector<Rows> starts;
    starts.swap(rowsPerLine);
    StartIndex::Count total = 0;
    for (Rows& entry : starts) {
        const Rows rows = entry;
        entry = static_cast<Rows>(total);
        total += rows;
        // Rows 2, 1, 3 become starts 0, 2, 3, 6; checking after each addition keeps every stored
        // sum within kMaxTotal.
        if (total > StartIndex::kMaxTotal)
            throw std::length_error("too many rows");
    }
    starts.push_back(static_cast<Rows>(total));
    rows_.Assign(std::move(starts));
}

} // namespace ardelka
