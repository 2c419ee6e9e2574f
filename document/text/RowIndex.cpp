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
    if (count <= 0)
        return;
    // line takes the rows of all of them first, and is then cut after each one's rows;
    // after the last line they are simply appended.
    const RowNo first = rows_.Start(line);
    if (line < LineCount())
        rows_.Grow(line, count * rowsEach);
    std::vector<StartIndex::Stored> starts(static_cast<std::size_t>(count));
    for (LineNo i = 0; i < count; ++i)
        starts[static_cast<std::size_t>(i)] = static_cast<StartIndex::Stored>(first + (i + 1) * rowsEach);
    rows_.InsertStarts(line + 1, std::move(starts));
}

void RowIndex::RemoveLines(LineNo line, LineNo count)
{
    if (line < 0 || line >= LineCount())
        return;
    count = std::min(count, LineCount() - line);
    for (LineNo i = 0; i < count; ++i) {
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
        if (total > StartIndex::kMaxTotal)
            throw std::length_error("too many rows");
    }
    starts.push_back(static_cast<Rows>(total));
    rows_.Assign(std::move(starts));
}

} // namespace ardelka
