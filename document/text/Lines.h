#pragma once
// Cutting a text into lines, and making a decoded text the editor's text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ardelka {

// Lines are views into the text they were cut from.
using LineList = std::vector<std::u16string_view>;

// CR LF, a lone CR and a lone LF each end a line; a break at the very end
// starts no further line; an empty text has no lines.
LineList SplitLines(std::u16string_view text);

// The one rule for the breaks of a text the editor holds: every break as SplitLines
// reads it (CR LF, a lone CR, a lone LF) is CR LF, in place. No second copy: the text
// grows by at most one unit per CR or LF it holds, and two, and a caller that reserved
// that much capacity is never reallocated. The rules say what else goes with it.
struct CrLfRules {
    bool dropMark = false;      // one U+FEFF at the start dropped
    bool cutAtNul = false;      // each line taken only up to its first NUL, as MakeEditorText
    bool closeLastLine = false; // a last line that no break ends is given one
};
void MakeBreaksCrLf(std::u16string& text, CrLfRules rules = {}, bool* cutAtNul = nullptr);

// How many CRs and LFs of text are not part of a CR LF: how much MakeBreaksCrLf with no
// rules grows it.
std::size_t LoneBreaks(std::u16string_view text) noexcept;

// Makes a decoded text the editor's text, in place: one U+FEFF at its start dropped (so
// that a text of the mark alone is empty, as the file without it would be), then every
// line as SplitLines cuts them followed by CR LF, each taken
// only up to its first NUL (the editor cannot hold NUL characters): after a line cut
// so, the breaks come before the lines that follow instead of after them, up to the
// next empty line. *cutAtNul, when given, tells whether any line lost characters so.
inline void MakeEditorText(std::u16string& text, bool* cutAtNul = nullptr)
{
    MakeBreaksCrLf(text, {.dropMark = true, .cutAtNul = true, .closeLastLine = true}, cutAtNul);
}

// The same cut on the bytes, before they are decoded, for an encoding that writes every
// CR, LF and NUL as that one byte and no other character with such a byte (UTF-8, the
// ANSI code pages): in each line the bytes after its first NUL, up to its break, go in
// place (the NUL stays, so that MakeEditorText still sees the line cut and makes the same
// text of what is left). What goes is never decoded: a file of which the editor keeps
// nothing needs no memory for a text. False when utf8 is set and a part that went is
// not well-formed UTF-8, where decoding it all would have failed; the bytes are then
// unspecified.
bool DropAfterNuls(std::vector<std::uint8_t>& bytes, bool utf8);

} // namespace ardelka
