#pragma once
// The units of the editor's text as a piece table: the text taken over at a load is
// kept as it came and never changed, every inserted unit is appended to a second
// buffer, and the text is the list of pieces of those two buffers in order. A load
// takes the decoded string over without a copy, an edit anywhere changes only the
// list (O(log n) to find the piece, O(1) amortised near the last edit), and a reader
// gets the text as one contiguous run per piece.
//
// It knows nothing of lines; TextStore keeps them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Checks.h"
#include "GapBuffer.h"
#include "StartIndex.h"
#include "TextPositions.h"
#include "TextSnapshot.h"

namespace ardelka {

class TextPieces {
public:
    TextPieces() { Clear(); }

    TextPos Length() const { return starts_.Total(); }
    long long PieceCount() const { return starts_.Pieces(); }

    // The unit at pos; 0 outside [0, Length()).
    char16_t At(TextPos pos) const;

    // Calls f(std::u16string_view) for the units [from, to), one run per piece, in
    // order; from and to must satisfy 0 <= from <= to <= Length() (TextStore clamps).
    template <class F>
    void ForEachRun(TextPos from, TextPos to, F&& f) const
    {
        ARDELKA_EXPECTS(0 <= from && from <= to && to <= Length());
        for (long long piece = starts_.PieceOf(from); from < to; ++piece) {
            const TextPos start = starts_.Start(piece);
            const TextPos stop = std::min<TextPos>(starts_.Start(piece + 1), to);
            f(std::u16string_view(Data(pieces_.At(static_cast<std::size_t>(piece))) + (from - start),
                                  static_cast<std::size_t>(stop - from)));
            from = stop;
        }
    }

    // The units [from, to), clamped to the text, as they stand now (TextSnapshot).
    TextSnapshot Snapshot(TextPos from, TextPos to) const;

    // Inserts text before pos, clamped to [0, Length()].
    void Insert(TextPos pos, std::u16string_view text);
    // Removes the units [from, to), clamped to the text.
    void Erase(TextPos from, TextPos to);

    // The whole text becomes the one piece of text, taken over without a copy; the
    // argument is left empty.
    void TakeOver(std::u16string&& text);
    void Clear();

    // Empty when the invariants hold, otherwise the first broken one.
    std::string Check() const;

private:
    struct Piece {
        std::size_t offset; // of its first unit in its buffer
        bool added;         // in added_, else in loaded_
    };

    const char16_t* Data(const Piece& piece) const
    {
        return (piece.added ? added_->data() : loaded_->data()) + piece.offset;
    }
    // The added units, to be changed: first copied when a snapshot shares them.
    std::u16string& Added();
    // Cuts the piece that holds pos so that a piece starts at pos.
    void Split(TextPos pos);
    // Enters a piece of length units as piece index, starting at pos == Start(index).
    void InsertPiece(long long index, TextPos pos, Piece piece, TextPos length);
    void RemovePiece(long long index);
    // Joins piece index to the piece before when they continue each other in one buffer.
    void JoinWithPrevious(long long index);

    // Invariants: pieces_ and starts_ have one entry per piece; no piece is empty; every
    // piece lies inside its buffer, and no two pieces share a unit of added_. The loaded
    // units never change once taken over; the added ones only through Added().
    std::shared_ptr<std::u16string> loaded_;
    std::shared_ptr<std::u16string> added_;
    GapBuffer<std::vector<Piece>> pieces_;
    // Piece i covers the text positions [starts_.Start(i), starts_.Start(i + 1)).
    StartIndex starts_;
};

} // namespace ardelka
