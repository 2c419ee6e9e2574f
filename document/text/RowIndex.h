#pragma once
// The displayed rows of the lines: how many rows each line shows (one without word
// wrap, one or more with it), kept as running sums so that a line's first row, the
// line showing a row and the total take O(log n), and a line's count changes in
// O(1) amortised where the last change was (one pass over the distance elsewhere).
// Qt-free: the counts come from whoever lays the lines out.
#include <string>
#include <vector>

#include "StartIndex.h"
#include "TextPositions.h"

namespace ardelka {

class RowIndex {
public:
    using Rows = std::uint32_t;

    // No lines.
    RowIndex() = default;

    LineNo LineCount() const { return rows_.Pieces(); }
    RowNo TotalRows() const { return rows_.Total(); }

    // Rows of a line; 0 for a line that does not exist.
    RowNo RowsOf(LineNo line) const { return rows_.Length(line); }
    // The first row of a line; line is clamped to [0, LineCount()], LineCount() giving
    // TotalRows().
    RowNo FirstRow(LineNo line) const { return rows_.Start(line); }
    // The line that shows a row (a line of no rows shows none); row is clamped, so a
    // row at or past TotalRows() gives the last line; 0 without lines.
    LineNo LineOfRow(RowNo row) const { return rows_.PieceOf(row); }

    // Sets a line's rows; nothing happens for a line that does not exist, and a
    // negative count is 0.
    void SetRows(LineNo line, RowNo rows);
    // Inserts count lines before line (clamped to [0, LineCount()]), each of rowsEach.
    void InsertLines(LineNo line, LineNo count, RowNo rowsEach);
    // Removes count lines from line on, as many as there are.
    void RemoveLines(LineNo line, LineNo count);

    // Takes the rows of every line over in one pass (a recount after the width, the font
    // or the wrap changed); the argument is left empty. Totals of 2^32 rows and more are
    // refused with std::length_error.
    void Assign(std::vector<Rows>&& rowsPerLine);

    // Empty when the invariants hold, otherwise the first broken one.
    std::string Check() const { return rows_.Check(); }

private:
    // Line l is piece l, as long as its rows.
    StartIndex rows_;
};

} // namespace ardelka
