#pragma once
// Cutting a text into lines, and building the editor's text from lines.
#include <string>
#include <string_view>
#include <vector>

namespace ardelka {

// Lines are views into the text they were cut from.
using LineList = std::vector<std::u16string_view>;

// CR LF, a lone CR and a lone LF each end a line; a break at the very end
// starts no further line; an empty text has no lines.
LineList SplitLines(std::u16string_view text);

// Drops one U+FEFF at the start of the first line, if there is one.
void RemoveLeadingBOM(LineList& lines);

// The editor's text for the lines: every line followed by CR LF, each piece
// taken only up to its first NUL (the editor cannot hold NUL characters).
// *cutAtNul, when given, tells whether any line lost characters that way.
std::u16string BuildEditorText(const LineList& lines, bool* cutAtNul = nullptr);

} // namespace ardelka
