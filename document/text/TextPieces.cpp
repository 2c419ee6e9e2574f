/*
 * Holds a text as a list of pieces, each a run of units in one of two buffers: the loaded text, or
 * the units added since. Edits rearrange pieces and change the end of the added buffer, while the
 * loaded units stay where they are. pieces_ holds where each run begins in its buffer and starts_
 * where it stands in the text, so both lists must gain and lose entries together. Split makes a
 * boundary where an edit needs one, and snapshots share the buffers until the added one has to
 * change.
 */
#include "TextPieces.h"
#include "HugePages.h"

#include <algorithm>

namespace ardelka {

char16_t TextPieces::At(TextPos pos) const
{
    if (pos < 0 || pos >= Length())
        return 0;
    const long long piece = starts_.PieceOf(pos);
    return Data(pieces_.At(static_cast<std::size_t>(piece)))[pos - starts_.Start(piece)];
}

void TextPieces::Split(TextPos pos)
{
    if (pos <= 0 || pos >= Length())
        return;
    const long long piece = starts_.PieceOf(pos);
    const TextPos start = starts_.Start(piece);
    if (start == pos)
        return;
    const Piece& left = pieces_.At(static_cast<std::size_t>(piece));
    // A piece at offset 40 that starts at 100 and is cut at 103 gets a right part at offset 43.
    // The left part needs no change, as its length is just the distance to the next start.
    const Piece right{left.offset + static_cast<std::size_t>(pos - start), left.added};
    starts_.InsertStart(piece + 1, pos);
    pieces_.Insert(static_cast<std::size_t>(piece + 1), &right, 1);
}

void TextPieces::InsertPiece(long long index, TextPos pos, Piece piece, TextPos length)
{
    // An empty piece enters before the one at index, then takes its length.
    starts_.InsertStart(index + 1, pos);
    // Starts 0, 5, 9 with 3 units entering at 5 as piece 1 become 0, 5, 5, 9 and then 0, 5, 8, 12.
    starts_.Grow(index, length);
    pieces_.Insert(static_cast<std::size_t>(index), &piece, 1);
}

void TextPieces::RemovePiece(long long index)
{
    // Emptied first, so that the later starts move back and the start taken out next equals the
    // one before it. Removing the start alone would hand the next piece's units to this entry.
    starts_.Grow(index, -starts_.Length(index));
    starts_.RemoveStart(index + 1);
    pieces_.Erase(static_cast<std::size_t>(index), 1);
}

void TextPieces::JoinWithPrevious(long long index)
{
    if (index <= 0 || index >= PieceCount())
        return;
    const Piece& before = pieces_.At(static_cast<std::size_t>(index - 1));
    const Piece& piece = pieces_.At(static_cast<std::size_t>(index));
    const TextPos length = starts_.Length(index);
    // Only neighbours that also follow one another in the same buffer can become one piece. The
    // length is read above because RemovePiece takes it away.
    if (before.added != piece.added ||
        before.offset + static_cast<std::size_t>(starts_.Length(index - 1)) != piece.offset)
        return;
    RemovePiece(index);
    starts_.Grow(index - 1, length);
}

TextSnapshot TextPieces::Snapshot(TextPos from, TextPos to) const
{
    from = std::clamp<TextPos>(from, 0, Length());
    to = std::clamp<TextPos>(to, from, Length());
    std::vector<std::u16string_view> runs;
    // These are views into the two buffers, which are passed along with them, so no units are
    // copied here.
    ForEachRun(from, to, [&runs](std::u16string_view run) { runs.push_back(run); });
    return TextSnapshot(std::move(runs), loaded_, added_, to - from);
}

std::u16string& TextPieces::Added()
{
    // Shared with a snapshot: the snapshot keeps the old units, the store goes on with a copy.
    if (added_.use_count() > 1)
        added_ = std::make_shared<std::u16string>(*added_);
    return *added_;
}

void TextPieces::Insert(TextPos pos, std::u16string_view text)
{
    if (text.empty())
        return;
    pos = std::clamp<TextPos>(pos, 0, Length());
    std::u16string& added = Added();
    // Taken before the append: this is where the new units will lie, and also where an added piece
    // must end to be continued by them.
    const std::size_t offset = added.size();
    if (added.capacity() - offset < text.size()) { // grown as a string grows, onto huge pages
        std::u16string grown = CopiedOntoHugePages(added, std::max(2 * added.capacity(), offset + text.size()));
        added.swap(grown);
    }
    added.append(text);
    const auto length = static_cast<TextPos>(text.size());
    // Typing: the piece that ends at pos and at the end of the added units grows.
    if (pos > 0) {
        // No piece is empty, so this is the piece that holds the unit just before pos.
        const long long before = starts_.PieceOf(pos - 1);
        const Piece& piece = pieces_.At(static_cast<std::size_t>(before));
        if (starts_.Start(before + 1) == pos && piece.added &&
            piece.offset + static_cast<std::size_t>(starts_.Length(before)) == offset) {
            starts_.Grow(before, length);
            return;
        }
    }
    Split(pos);
    // After the split a piece starts at pos, and the new one goes in before it. At the end of the
    // text PieceOf would give the last piece, so the index past it is used.
    const long long index = pos == Length() ? PieceCount() : starts_.PieceOf(pos);
    InsertPiece(index, pos, Piece{offset, true}, length);
}

void TextPieces::Erase(TextPos from, TextPos to)
{
    from = std::max<TextPos>(from, 0);
    to = std::min(to, Length());
    if (from >= to)
        return;
    Split(to);
    Split(from);
    const long long index = starts_.PieceOf(from);
    // The pieces of [from, to) follow one another at index, each moving there in turn.
    for (TextPos left = to - from; left > 0 && index < PieceCount();) {
        left -= starts_.Length(index);
        // Units deleted from the end of the added ones are dropped, so that typing on
        // after a Backspace grows the same piece again.
        const Piece& piece = pieces_.At(static_cast<std::size_t>(index));
        // With 13 added units, a Backspace on the last splits off a piece at offset 12 of length
        // 1, which ends at 13, and the buffer shrinks to 12. The next typed unit then lands at 12,
        // right where the remaining piece ends.
        if (piece.added && piece.offset + static_cast<std::size_t>(starts_.Length(index)) == added_->size())
            Added().resize(piece.offset);
        RemovePiece(index);
    }
    // Erasing an insertion brings the two halves it had split back side by side, and they become
    // one piece again.
    JoinWithPrevious(index);
}

void TextPieces::TakeOver(std::u16string&& text)
{
    Clear();
    loaded_ = std::make_shared<std::u16string>(std::move(text));
    text.clear(); // left empty whatever the move left in it
    // An empty text gets no piece, as a piece must hold at least one unit.
    if (loaded_->empty())
        return;
    pieces_.TakeOver(std::vector<Piece>{Piece{0, false}});
    starts_.Assign({0, static_cast<StartIndex::Stored>(loaded_->size())});
}

void TextPieces::Clear()
{
    // New buffers instead of emptied ones, because a snapshot may still view the old ones.
    loaded_ = std::make_shared<std::u16string>();
    added_ = std::make_shared<std::u16string>();
    pieces_.Clear();
    starts_.Clear();
}

std::string TextPieces::Check() const
{
    std::string broken = pieces_.Check();
    if (broken.empty())
        broken = starts_.Check();
    if (!broken.empty())
        return broken;
    if (static_cast<long long>(pieces_.Length()) != starts_.Pieces())
        return "pieces and starts differ in number";
    std::vector<std::pair<std::size_t, std::size_t>> addedRanges;
    for (long long i = 0; i < PieceCount(); ++i) {
        const Piece& piece = pieces_.At(static_cast<std::size_t>(i));
        const auto length = static_cast<std::size_t>(starts_.Length(i));
        if (length == 0)
            return "piece " + std::to_string(i) + " is empty";
        if (piece.offset + length > (piece.added ? added_->size() : loaded_->size()))
            return "piece " + std::to_string(i) + " reaches past its buffer";
        if (piece.added)
            addedRanges.emplace_back(piece.offset, piece.offset + length);
    }
    std::sort(addedRanges.begin(), addedRanges.end());
    for (std::size_t i = 1; i < addedRanges.size(); ++i) {
        // Sorted by start, an overlap shows between neighbours: [0, 4) and [3, 6) fail as 3 < 4.
        // Erase relies on this when it shrinks the added buffer, since shared units would vanish
        // from the other piece too.
        if (addedRanges[i].first < addedRanges[i - 1].second)
            return "two pieces share added units";
    }
    return {};
}

} // namespace ardelka
