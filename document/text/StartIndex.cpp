/*
 * Stores ascending starts in a gap buffer and puts off the shift that a change of length causes:
 * entries after stepPiece_ read as their stored value plus stepLength_. Lookups go through Start,
 * which adds what is owed. The editing methods first move the step so that the entries they touch
 * are settled, then change the list and keep stepPiece_ on the entry it marked. When nothing is
 * owed, stepPiece_ rests at Pieces().
 */
#include "StartIndex.h"

#include <algorithm>

namespace ardelka {

StartIndex::StartIndex() { Clear(); }

void StartIndex::Clear()
{
    std::vector<Stored> zero(1, 0);
    starts_.TakeOver(std::move(zero));
    stepPiece_ = 0;
    stepLength_ = 0;
}

StartIndex::Count StartIndex::Start(Count piece) const
{
    piece = std::clamp<Count>(piece, 0, Pieces());
    const auto entry = static_cast<std::size_t>(piece);
    // The sum wraps at 32 bits, which is what makes negative steps work: -3 is kept as 2^32 - 3,
    // and a stored 23 plus that reads as 20.
    return static_cast<Stored>(starts_.At(entry) + Owed(piece));
}

StartIndex::Count StartIndex::Length(Count piece) const
{
    if (piece < 0 || piece >= Pieces())
        return 0;
    return Start(piece + 1) - Start(piece);
}

StartIndex::Count StartIndex::PieceOf(Count pos) const
{
    Count low = 0;
    Count high = Pieces() - 1;
    if (high <= 0)
        return 0;
    while (low < high) {
        // Rounded up, because low = middle would otherwise never advance when high is low + 1. For
        // starts 0, 5, 5, 9 and pos 5, middle is 1 and then 2, which gives piece 2, the last one
        // starting there. Start(0) is never tested, so a negative pos ends at 0.
        const Count middle = low + (high - low + 1) / 2;
        if (Start(middle) <= pos)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void StartIndex::PayStepUpTo(Count upTo)
{
    if (stepLength_ != 0)
        starts_.AddToRange(static_cast<std::size_t>(stepPiece_ + 1), static_cast<std::size_t>(upTo + 1), stepLength_);
    stepPiece_ = upTo;
    // No entry lies after the last one, so nothing is owed any more.
    if (stepPiece_ >= Pieces()) {
        stepPiece_ = Pieces();
        stepLength_ = 0;
    }
}

void StartIndex::StepBackTo(Count to)
{
    if (stepLength_ != 0)
        starts_.AddToRange(static_cast<std::size_t>(to + 1), static_cast<std::size_t>(stepPiece_ + 1),
                           static_cast<Stored>(0u - stepLength_));
    stepPiece_ = to;
}

void StartIndex::InsertStart(Count piece, Count start)
{
    piece = std::clamp<Count>(piece, 1, Pieces() + 1);
    start = std::max(start, Start(piece - 1));
    if (piece <= Pieces())
        start = std::min(start, Start(piece));
    start = std::min(start, kMaxTotal);
    // The new entry must owe nothing: pay the step up to where it goes.
    if (stepPiece_ < piece)
        PayStepUpTo(std::min(piece, Pieces()));
    const auto value = static_cast<Stored>(start);
    // With starts 0, 10, 20 and 3 owed after piece 0, entering 5 as start 1 first settles 10 to
    // 13. The list becomes 0, 5, 13, 20 with the step at 2, so the last start still reads 23.
    starts_.Insert(static_cast<std::size_t>(piece), &value, 1);
    // The entries that owed the step moved one place on, and so does the step.
    if (stepPiece_ >= piece || stepLength_ == 0)
        ++stepPiece_;
    if (stepLength_ == 0)
        stepPiece_ = Pieces();
}

void StartIndex::InsertStarts(Count piece, std::vector<Stored>&& starts)
{
    if (starts.empty())
        return;
    piece = std::clamp<Count>(piece, 1, Pieces() + 1);
    Count low = Start(piece - 1);
    const Count high = std::min(piece <= Pieces() ? Start(piece) : kMaxTotal, kMaxTotal);
    for (Stored& start : starts) {
        // low carries the previous result along: between 10 and 20, the values 5, 15, 12, 30
        // become 10, 15, 15, 20.
        low = std::clamp<Count>(start, low, std::max(low, high));
        start = static_cast<Stored>(low);
    }
    if (stepPiece_ < piece)
        PayStepUpTo(std::min(piece, Pieces()));
    starts_.Insert(static_cast<std::size_t>(piece), starts.data(), starts.size());
    const auto count = static_cast<Count>(starts.size());
    if (stepPiece_ >= piece || stepLength_ == 0)
        stepPiece_ += count;
    if (stepLength_ == 0)
        stepPiece_ = Pieces();
    starts.clear();
}

void StartIndex::RemoveStart(Count piece)
{
    if (piece < 1 || piece > Pieces())
        return;
    // The entry taken out must not be among those that owe, so that the owing range simply moves
    // down by one with stepPiece_.
    if (piece > stepPiece_)
        PayStepUpTo(piece);
    starts_.Erase(static_cast<std::size_t>(piece), 1);
    --stepPiece_;
    if (stepLength_ == 0 || stepPiece_ > Pieces())
        stepPiece_ = Pieces();
}

void StartIndex::Grow(Count piece, Count delta)
{
    if (Pieces() == 0)
        return;
    piece = std::clamp<Count>(piece, 0, Pieces() - 1);
    delta = std::max(delta, -Length(piece));
    if (delta == 0)
        return;
    const auto d = static_cast<Stored>(delta);
    if (stepLength_ == 0) {
        stepPiece_ = piece;
        stepLength_ = d;
        return;
    }
    // Entries after both places owe both changes, so once those in between are settled the two
    // lengths add up to one step. With 10 pieces and the step at 6, an edit at 3 walks back 3
    // entries instead of 4 to the end, while one at 1 would walk 5 and pays out instead.
    if (piece >= stepPiece_) {
        PayStepUpTo(piece);
        stepLength_ += d;
    } else if (stepPiece_ - piece <= Pieces() - stepPiece_) {
        // Back to piece costs no more than paying out to the end.
        StepBackTo(piece);
        stepLength_ += d;
    } else {
        PayStepUpTo(Pieces());
        stepPiece_ = piece;
        stepLength_ = d;
    }
    if (stepLength_ == 0)
        stepPiece_ = Pieces();
}

void StartIndex::Assign(std::vector<Stored>&& starts)
{
    bool valid = !starts.empty() && starts.front() == 0;
    for (std::size_t i = 1; valid && i < starts.size(); ++i)
        valid = starts[i - 1] <= starts[i];
    if (!valid) {
        starts = std::vector<Stored>();
        Clear();
        return;
    }
    starts_.TakeOver(std::move(starts));
    stepPiece_ = Pieces();
    stepLength_ = 0;
}

std::string StartIndex::Check() const
{
    std::string broken = starts_.Check();
    if (!broken.empty())
        return broken;
    // Comes before any use of Pieces(), which would be -1 for an empty list.
    if (starts_.Length() == 0)
        return "no entry";
    if (stepPiece_ < 0 || stepPiece_ > Pieces())
        return "step outside the list";
    if (Start(0) != 0)
        return "the first start is not 0";
    for (Count piece = 1; piece <= Pieces(); ++piece) {
        if (Start(piece) < Start(piece - 1))
            return "start " + std::to_string(piece) + " lies before the one before";
    }
    return {};
}

} // namespace ardelka
