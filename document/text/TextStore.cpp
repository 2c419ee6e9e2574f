#include "TextStore.h"
#include "HugePages.h"
#include "Lines.h"
#include "Simd.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace ardelka {

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
// The starts are given room for lines of this many units before the scan, and when
// that runs out, for as many lines as the text so far holds, and this many more.
constexpr std::size_t kAverageLineGuess = 32;
constexpr std::size_t kLineRoomMargin = 1024;

// Appends to starts the start of every line after the first (the position after each
// LF); false when a CR or an LF stands alone. Every LF must follow a CR, and then as
// many CRs as LFs leave no CR without its LF.
bool IndexLineStarts(std::u16string_view text, std::vector<StartIndex::Stored>& starts)
{
    const char16_t* const data = text.data();
    const std::size_t size = text.size();
    std::size_t carriageReturns = 0;
    std::size_t lineFeeds = 0;
    bool paired = true;
    auto lineFeed = [&](std::size_t i) {
        // Out of room: the lines so far tell how many the whole text has, so that the
        // starts move to a larger block about once.
        if (starts.size() == starts.capacity())
            starts.reserve(starts.size() + (starts.size() * (size - i)) / (i + 1) + kLineRoomMargin);
        starts.push_back(static_cast<StartIndex::Stored>(i + 1));
        paired &= i > 0 && data[i - 1] == kCR;
        ++lineFeeds;
    };
    std::size_t i = 0;
#ifdef ARDELKA_SSE2
    // 16 units a round; the CRs are counted in eight 16-bit lanes, emptied before they
    // could overflow.
    constexpr std::size_t kRoundsPerCount = 0x7FFF;
    const __m128i lf = _mm_set1_epi16(static_cast<short>(kLF));
    const __m128i cr = _mm_set1_epi16(static_cast<short>(kCR));
    while (i + 16 <= size) {
        __m128i crLanes = _mm_setzero_si128();
        for (std::size_t round = 0; round < kRoundsPerCount && i + 16 <= size; ++round, i += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 8));
            crLanes = _mm_sub_epi16(crLanes, _mm_add_epi16(_mm_cmpeq_epi16(low, cr), _mm_cmpeq_epi16(high, cr)));
            // One mask byte for each unit.
            auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(low, lf), _mm_cmpeq_epi16(high, lf))));
            while (mask != 0) {
                lineFeed(i + static_cast<std::size_t>(std::countr_zero(mask)));
                mask &= mask - 1;
            }
        }
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), crLanes);
        for (const std::uint16_t count : lanes)
            carriageReturns += count;
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == kCR)
            ++carriageReturns;
        else if (data[i] == kLF)
            lineFeed(i);
    }
    return paired && carriageReturns == lineFeeds;
}

} // namespace

char16_t TextStore::CharAt(TextPos pos) const
{
    if (pos < 0 || pos >= Length())
        return 0;
    return text_.At(pos);
}

std::pair<TextPos, TextPos> TextStore::Clamped(TextPos pos, TextPos length) const
{
    const TextPos from = std::clamp<TextPos>(pos, 0, Length());
    return {from, std::clamp<TextPos>(pos + std::max<TextPos>(length, 0), from, Length())};
}

TextPos TextStore::Read(TextPos pos, TextPos length, char16_t* out) const
{
    TextPos copied = 0;
    ForEachPiece(pos, length, [&](std::u16string_view piece) {
        std::copy(piece.begin(), piece.end(), out + copied);
        copied += static_cast<TextPos>(piece.size());
    });
    return copied;
}

std::u16string TextStore::Range(TextPos pos, TextPos length) const
{
    const auto [from, to] = Clamped(pos, length);
    std::u16string result = CopiedOntoHugePages({}, static_cast<std::size_t>(to - from));
    result.resize(static_cast<std::size_t>(to - from));
    Read(from, to - from, result.data());
    return result;
}

TextPos TextStore::LineEnd(LineNo line) const
{
    line = std::clamp<LineNo>(line, 0, LineCount());
    if (line >= LineCount() - 1)
        return Length();
    return LineStart(line + 1) - 2;
}

TextPos TextStore::Snap(TextPos pos) const
{
    pos = std::clamp<TextPos>(pos, 0, Length());
    if (pos > 0 && pos < Length() && CharAt(pos - 1) == kCR)
        --pos;
    return pos;
}

TextChange TextStore::Insert(TextPos pos, std::u16string_view text)
{
    pos = Snap(pos);
    std::u16string made;
    if (const std::size_t lone = LoneBreaks(text)) {
        made = CopiedOntoHugePages(text, text.size() + lone);
        MakeBreaksCrLf(made);
        text = made;
    }
    const LineNo line = LineFromPosition(pos);
    TextChange change{.pos = pos, .line = line};
    if (text.empty())
        return change;
    if (static_cast<TextPos>(text.size()) > kMaxLength - Length())
        throw std::length_error("text too long for the editor");

    ++revision_;
    text_.Insert(pos, text);
    lines_.Grow(line, static_cast<TextPos>(text.size()));
    std::vector<StartIndex::Stored> starts;
    for (std::size_t i = text.find(kLF); i != std::u16string_view::npos; i = text.find(kLF, i + 1))
        starts.push_back(static_cast<StartIndex::Stored>(pos + static_cast<TextPos>(i) + 1));
    change.inserted = static_cast<TextPos>(text.size());
    change.breaksInserted = static_cast<LineNo>(starts.size());
    lines_.InsertStarts(line + 1, std::move(starts));
    return change;
}

TextChange TextStore::Delete(TextPos pos, TextPos length)
{
    TextPos from = Snap(pos);
    TextPos to = Snap(pos + length);
    if (to < from)
        std::swap(from, to);
    const LineNo line = LineFromPosition(from);
    TextChange change{.pos = from, .line = line};
    if (from == to)
        return change;
    LineNo breaks = 0;
    ForEachPiece(from, to - from, [&breaks](std::u16string_view piece) {
        breaks += static_cast<LineNo>(std::count(piece.begin(), piece.end(), kLF));
    });
    for (LineNo i = 0; i < breaks; ++i)
        lines_.RemoveStart(line + 1);
    lines_.Grow(line, from - to);
    ++revision_;
    text_.Erase(from, to);
    change.removed = to - from;
    change.breaksRemoved = breaks;
    return change;
}

TextChange TextStore::Replace(TextPos pos, TextPos length, std::u16string_view text)
{
    TextChange change = Delete(pos, length);
    const TextChange put = Insert(change.pos, text);
    change.inserted = put.inserted;
    change.breaksInserted = put.breaksInserted;
    return change;
}

TextChange TextStore::TakeOver(std::u16string&& text)
{
    if (static_cast<TextPos>(text.size()) > kMaxLength)
        throw std::length_error("text too long for the editor");
    std::u16string taken;
    taken.swap(text);
    std::vector<StartIndex::Stored> starts(1, 0);
    // Room for ordinary texts, so that they are indexed without moving the starts to
    // ever larger blocks (each of them new pages to fault in).
    starts.reserve(taken.size() / kAverageLineGuess + 2);
    // A text that comes from the editor's own lines has CR LF throughout and is indexed
    // in the one pass; anything else is mended first.
    if (!IndexLineStarts(taken, starts)) {
        MakeBreaksCrLf(taken);
        if (static_cast<TextPos>(taken.size()) > kMaxLength)
            throw std::length_error("text too long for the editor");
        starts.assign(1, 0);
        IndexLineStarts(taken, starts);
    }
    starts.push_back(static_cast<StartIndex::Stored>(taken.size()));
    TextChange change = Whole();
    change.inserted = static_cast<TextPos>(taken.size());
    change.breaksInserted = static_cast<LineNo>(starts.size()) - 2;
    ++revision_;
    text_.TakeOver(std::move(taken));
    lines_.Assign(std::move(starts));
    return change;
}

TextChange TextStore::Clear()
{
    const TextChange change = Whole();
    ++revision_;
    text_.Clear();
    lines_.Assign(std::vector<StartIndex::Stored>(2, 0));
    return change;
}

TextChange TextStore::Whole() const
{
    // Before the first Clear the index holds no line at all.
    return {.removed = Length(), .breaksRemoved = std::max<LineNo>(0, LineCount() - 1)};
}

std::string TextStore::Check() const
{
    std::string broken = text_.Check();
    if (broken.empty())
        broken = lines_.Check();
    if (!broken.empty())
        return broken;
    if (lines_.Total() != Length())
        return "the line index does not end at the text's end";
    LineNo line = 1;
    for (TextPos pos = 0; pos < Length(); ++pos) {
        const char16_t c = CharAt(pos);
        if (c == kCR && CharAt(pos + 1) != kLF)
            return "a CR without LF at " + std::to_string(pos);
        if (c == kLF) {
            if (pos == 0 || CharAt(pos - 1) != kCR)
                return "an LF without CR at " + std::to_string(pos);
            if (line >= LineCount() || LineStart(line) != pos + 1)
                return "no line starts after the LF at " + std::to_string(pos);
            ++line;
        }
    }
    if (line != LineCount())
        return "the line index holds " + std::to_string(LineCount()) + " lines, the text " + std::to_string(line);
    return {};
}

} // namespace ardelka
