#pragma once
// The editor's text: UTF-16 with CR LF line breaks, exactly as the editor presents it,
// so that positions need no translation. The units are kept in a piece table (a load
// taken over without a copy, edits anywhere cheap), the line starts in a StartIndex
// (O(log n) lookups, O(1) amortised updates near the last edit).
//
// A line break is always the pair CR LF: inserted text has every CR LF, lone CR and
// lone LF made one CR LF (as the editor has always turned them into breaks), and no
// position ever falls between the CR and the LF of a break. Every other unit is kept
// as it is, U+2028 and U+2029 included: they are characters of the file, and a save
// writes them back unchanged. Qt-free, so that loading, saving and searching use it
// without a window, and tests run it without one.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "StartIndex.h"
#include "TextChange.h"
#include "TextPieces.h"
#include "TextPositions.h"

namespace ardelka {

class TextStore {
public:
    // Line starts are kept in 32 bits: a longer text is refused with std::length_error.
    static constexpr TextPos kMaxLength = StartIndex::kMaxTotal;

    // The empty text: one empty line.
    TextStore() { Clear(); }

    TextPos Length() const { return text_.Length(); }
    bool IsEmpty() const { return text_.Length() == 0; }

    // The unit at pos; 0 for a position outside [0, Length()).
    char16_t CharAt(TextPos pos) const;
    // Copies the units [pos, pos + length), clamped to the text, to out; returns how many.
    TextPos Read(TextPos pos, TextPos length, char16_t* out) const;
    // The same range as a string.
    std::u16string Range(TextPos pos, TextPos length) const;
    std::u16string Text() const { return Range(0, Length()); }
    // Calls f(std::u16string_view) for the range, clamped to the text, in contiguous
    // pieces, in order, without copying (for a save or a search). A text as loaded is
    // one piece; every edit adds at most two.
    template <class F>
    void ForEachPiece(TextPos pos, TextPos length, F&& f) const
    {
        const auto [from, to] = Clamped(pos, length);
        text_.ForEachRun(from, to, f);
    }

    // The range, clamped to the text, as it stands now: later edits do not reach it.
    TextSnapshot Snapshot(TextPos pos, TextPos length) const
    {
        const auto [from, to] = Clamped(pos, length);
        return text_.Snapshot(from, to);
    }
    TextSnapshot Snapshot() const { return text_.Snapshot(0, Length()); }

    // Rises with every change of the text, so that equal revisions mean the same text.
    unsigned long long Revision() const { return revision_; }

    LineNo LineCount() const { return lines_.Pieces(); }
    // Where a line starts; line is clamped to [0, LineCount()], LineCount() giving Length().
    TextPos LineStart(LineNo line) const { return lines_.Start(line); }
    // Where a line's text ends: at the CR of its break, or at Length() for the last line.
    // line is clamped as for LineStart.
    TextPos LineEnd(LineNo line) const;
    // The line holding pos (a break belongs to the line it ends); pos is clamped, so
    // Length() is in the last line.
    LineNo LineFromPosition(TextPos pos) const { return lines_.PieceOf(pos); }

    // pos clamped to [0, Length()] and, between the CR and the LF of a break, moved to
    // the start of the break.
    TextPos Snap(TextPos pos) const;

    // Each edit gives back what it did (the new text ends at its End()).
    // Inserts text at Snap(pos), its breaks made CR LF.
    TextChange Insert(TextPos pos, std::u16string_view text);
    // Deletes the units between Snap(pos) and Snap(pos + length) (length may be negative).
    TextChange Delete(TextPos pos, TextPos length);
    // Delete, then Insert at the range's start, as one change.
    TextChange Replace(TextPos pos, TextPos length, std::u16string_view text);

    // Takes the whole text over without copying it and indexes its lines in one pass;
    // a lone CR or LF is made CR LF in place. The argument is left empty. A text longer
    // than kMaxLength is refused with std::length_error, the store keeping its text.
    TextChange TakeOver(std::u16string&& text);
    // The empty text.
    TextChange Clear();

    // Empty when the invariants hold, otherwise the first broken one. Walks the whole
    // text: every CR is followed by an LF, every LF follows a CR, and the line index
    // has a start at 0 and after every LF and nowhere else.
    std::string Check() const;

private:
    // A change that takes the whole text out, as the start of a new text's change.
    TextChange Whole() const;
    std::pair<TextPos, TextPos> Clamped(TextPos pos, TextPos length) const;

    TextPieces text_;
    unsigned long long revision_ = 0;
    // Line l is piece l: it starts at 0 or after an LF; Total() == Length().
    StartIndex lines_;
};

} // namespace ardelka
