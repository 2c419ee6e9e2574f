#pragma once
// The starts of consecutive pieces of a sequence: the lines of the text (their starts
// as text positions) or the displayed rows of the lines (their first rows).
//
// It is the ascending list Start(0) = 0 <= Start(1) <= ... <= Start(Pieces()) = Total();
// piece p covers [Start(p), Start(p + 1)). The list is a gap buffer, and a change of
// one piece's length is not added to every later start at once: the starts after
// piece stepPiece_ still owe stepLength_, which is paid as the edits move along
// (the classic lazy step of editing components). Lookups are O(log n); edits near the
// last one are O(1) amortised; an edit far away costs one pass over the starts between
// it and the step, or between the step and the end when that is shorter.
//
// Values are kept in 32 bits and the owed step is added modulo 2^32, so every start
// comes out exact as long as Total() stays below 2^32.
#include <cstdint>
#include <string>
#include <vector>

#include "GapBuffer.h"

namespace ardelka {

class StartIndex {
public:
    using Count = long long;
    using Stored = std::uint32_t;
    static constexpr Count kMaxTotal = 0xFFFFFFFFll;

    // No pieces: the list is the single start 0.
    StartIndex();

    Count Pieces() const { return static_cast<Count>(starts_.Length()) - 1; }
    Count Total() const { return Start(Pieces()); }

    // Start of a piece; piece is clamped to [0, Pieces()], so Start(Pieces()) is Total().
    Count Start(Count piece) const;
    // Start(piece + 1) - Start(piece); 0 for a piece that does not exist.
    Count Length(Count piece) const;
    // The last piece starting at or before pos (so of several empty pieces at pos, the
    // last one); pos below 0 gives 0, pos at or past Total() the last piece; 0 when there
    // are no pieces.
    Count PieceOf(Count pos) const;

    // Enters start into the list as Start(piece), the later starts moving one place on:
    // the piece before is cut there. piece is clamped to [1, Pieces() + 1] and start to
    // [Start(piece - 1), Start(piece)] (no upper bound when piece is Pieces() + 1).
    void InsertStart(Count piece, Count start);
    // The same for many starts at once, in order, each clamped as InsertStart clamps it
    // and to be at least the one before: as fast as one insert.
    void InsertStarts(Count piece, std::vector<Stored>&& starts);
    // Takes Start(piece) out of the list: piece joins the piece before, or for
    // Pieces() the last piece is dropped. Nothing happens for piece outside [1, Pieces()].
    void RemoveStart(Count piece);
    // Piece's length changes by delta: every later start moves by delta. delta is
    // clamped so that the length stays at least 0; nothing happens without pieces.
    void Grow(Count piece, Count delta);

    // Takes a whole list over (starts[0] == 0, ascending, Total() below 2^32); a list
    // that is not one leaves the index with no pieces. The argument is left empty.
    void Assign(std::vector<Stored>&& starts);
    // Back to no pieces.
    void Clear();

    // Empty when the invariants hold, otherwise the first broken one. Walks every start.
    std::string Check() const;

private:
    Stored Owed(Count entry) const { return entry > stepPiece_ ? stepLength_ : Stored{0}; }
    // Pays the owed step to the entries (stepPiece_, upTo] and moves the step there.
    void PayStepUpTo(Count upTo);
    // Moves the step back to entry to, the entries (to, stepPiece_] owing it again.
    void StepBackTo(Count to);

    // Invariant: at least one entry; Start(i) == (starts_[i] + Owed(i)) mod 2^32 is
    // ascending from Start(0) == 0; 0 <= stepPiece_ <= Pieces().
    GapBuffer<std::vector<Stored>> starts_;
    Count stepPiece_ = 0;
    Stored stepLength_ = 0;
};

} // namespace ardelka
