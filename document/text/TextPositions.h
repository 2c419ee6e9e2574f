#pragma once
// The named counts of the editor's text, shared by the text store and the row index.

namespace ardelka {

// A position in the text: the number of UTF-16 code units before it, where every line
// break is the two units CR LF (the store never holds a CR or an LF alone). Position 0
// is the start; the text's length is the position after its last unit.
using TextPos = long long;

// A line of the text, from 0: its units up to and including the CR LF that ends it (the
// last line has none). A text of n breaks has n + 1 lines, the empty text one.
using LineNo = long long;

// A displayed row, from 0: with word wrap on a line shows as one or more rows.
using RowNo = long long;

} // namespace ardelka
