#pragma once
// One edit of a text as a value: where it happened, how many units went and came, and
// which lines it touched. The store gives it back; the undo history, the row count, the
// layouts and the accessibility take it as it is.
#include "TextPositions.h"

namespace ardelka {

struct TextChange {
    TextPos pos = 0;      // where the edit starts
    TextPos removed = 0;  // units taken out at pos
    TextPos inserted = 0; // units now standing in their place
    LineNo line = 0;      // the line pos lies on
    LineNo breaksRemoved = 0;
    LineNo breaksInserted = 0;

    // Where the new text ends, and where the old one ended.
    TextPos End() const { return pos + inserted; }
    TextPos OldEnd() const { return pos + removed; }
    // How many lines, from line on, the edit touched before it and fills after it.
    LineNo LinesBefore() const { return breaksRemoved + 1; }
    LineNo LinesAfter() const { return breaksInserted + 1; }
    // Whether the edit stayed inside its one line.
    bool InOneLine() const { return breaksRemoved == 0 && breaksInserted == 0; }
    bool ChangesNothing() const { return removed == 0 && inserted == 0; }
    bool operator==(const TextChange&) const = default;
};

} // namespace ardelka
