/*
 * Turns lines of the text store into Qt text layouts on demand and caches them, so that a long
 * line is laid out in parts. A query by row or by position takes one of three ways: a short line
 * is laid out whole, a long wrapped line as a run of rows cut at the row counter's starts, a long
 * unwrapped line as chunks. On the chunk way the line is cut with estimated widths, the sums turn
 * widths into x positions and rows, and laying a chunk out replaces its estimate and makes the
 * sums stale again. The const queries fill these mutable caches, so a reference they return lasts
 * until its entry is evicted. An edit has to be passed on once the store holds it and before the
 * next query.
 */
#include "MemoLines.h"
#include "Checks.h"
#include "LineLayout.h"
#include "QtText.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

using ardelka::LineNo;
using ardelka::RowIndex;
using ardelka::RowNo;
using ardelka::TextChange;
using ardelka::TextPos;

namespace {

// Layouts kept at most; more lines than any screen shows.
constexpr std::size_t kLaidLines = 512;
// Chunk layouts kept at most: a screen shows two or three of a row.
constexpr std::size_t kLaidChunks = 64;
// Rows laid out above and below those asked for of a long wrapped line, so that a step
// or a row's scroll mostly finds them laid already.
constexpr RowNo kRowsAround = 8;
// A chunk's end is looked for after a tab or a blank in its last part this long.
constexpr qsizetype kCutReach = TMemoLines::kChunk / 4;
// Units read on either side of a place to tell a grapheme boundary; a cursor step starts
// with this window and doubles it until the step ends inside.
constexpr qsizetype kAround = 32;
constexpr qsizetype kStepWindow = 256;
// Units read at a time where a line is only scanned.
constexpr qsizetype kScanWindow = 4096;

constexpr char16_t kLineSeparator = 0x2028;


// True when pos (0..units.size()) is a grapheme boundary of units, read around it.
bool IsBoundary(QStringView units, qsizetype pos)
{
    // Both ends count as boundaries without a look at what lies beyond, so a caller must hand in
    // text reaching past the place it asks about wherever the line goes on.
    if (pos <= 0 || pos >= units.size())
        return true;
    // For pos 100 of 4128 units the finder gets units 68 to 131 and is asked about its position
    // 32. Near an end the window shrinks instead of running over it.
    const qsizetype from = std::max<qsizetype>(0, pos - kAround);
    const QStringView around = units.mid(from, std::min(units.size(), pos + kAround) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around);
    finder.setPosition(pos - from);
    return finder.isAtBoundary();
}

// How far a chunk's layout moves the pen: where the next chunk starts. Not its natural
// width, which counts the ink of its last character past its advance.
qreal AdvanceOf(const TMemoLines::Laid& laid)
{
    // Chunks are laid out without wrap and without their final U+2028, so row 0 holds the whole
    // text and the cursor's x at its end is the full advance.
    const QTextLayout& layout = *laid.layout;
    return layout.lineCount() > 0 ? layout.lineAt(0).cursorToX(static_cast<int>(layout.text().size())) : 0;
}

} // namespace

// The store and the counter are kept by reference and have to outlive this object. Nothing is laid
// out until it is asked for.
TMemoLines::TMemoLines(const ardelka::TextStore& text, const TMemoRowCounter& counter, QPaintDevice* device)
    : text_(text), counter_(counter), device_(device)
{}

void TMemoLines::Clear()
{
    laid_.clear();
    startsLine_ = -1;
    longLine_ = -1;
    // Has to come before widest_ is zeroed: dropping the chunks folds their widest row into
    // widest_, and the old width would survive the reset.
    DropChunks();
    widest_ = 0;
    // The advances depend on the font and the tab stop, so they are measured anew after a change
    // of setting.
    advance_.clear();
}

void TMemoLines::Edited(RowIndex& rows, const TextChange& change)
{
    const LineNo first = change.line;
    // The text is already changed while rows still counts the old lines. With two breaks inserted
    // into 10 lines, the text has 12 and rows must still have 12 - 2 = 10.
    ARDELKA_EXPECTS(first + change.LinesAfter() <= text_.LineCount() && rows.LineCount() == text_.LineCount() -
                    change.breaksInserted + change.breaksRemoved);
    const bool inOneLine = change.InOneLine();
    if (first == longLine_ && inOneLine) {
        // Inside the long line: its rows change from the edited row on, and mostly
        // line up again soon after.
        counter_.UpdateRowStarts(text_, change, longStarts_);
        rows.SetRows(first, static_cast<RowNo>(longStarts_.size()));
    } else {
        // Lines above the edit keep their number and text, so longStarts_ survives when its line
        // is one of them. A long line at or below the edit is scanned again when next asked for.
        counter_.Recount(text_, rows, change);
        if (longLine_ >= first)
            longLine_ = -1;
    }
    // The lines above the edit keep their layouts; from the edit on, lines change or move.
    std::erase_if(laid_, [first](const auto& entry) { return entry.first >= first; });
    // Forgotten wherever the edit was: starts_ holds one short line, which is cheap to fill again.
    startsLine_ = -1;
    // IsChunked looks at the text after the edit, so a line that shrank to kLongLine units or
    // fewer goes to the second branch and loses its chunks. So does a chunked line below the edit,
    // whose number may have moved, and one whose breaks changed.
    if (first == chunkLine_ && inOneLine && IsChunked(first))
        Recut(change.pos - text_.LineStart(first), change.removed, change.inserted);
    else if (chunkLine_ >= first)
        DropChunks();
}

qsizetype TMemoLines::LineLength(LineNo line) const { return text_.LineEnd(line) - text_.LineStart(line); }

// A line of exactly kLongLine units still counts as short.
bool TMemoLines::IsLong(LineNo line) const { return LineLength(line) > TMemoRowCounter::kLongLine; }

TMemoLines::Laid TMemoLines::LayOut(const QString& text, const QTextOption& option) const
{
    // Font and width come from the counter's current setting, the one rows are counted with. The
    // option has to be in place before the rows are laid out, because it decides wrapping and tab
    // stops.
    Laid laid;
    laid.layout = std::make_unique<QTextLayout>(text, counter_.Current().font, device_);
    laid.layout->setTextOption(option);
    laid.layout->setCacheEnabled(true);
    laid.height = LayOutRows(*laid.layout, counter_.Current().width);
    return laid;
}

const TMemoLines::Laid& TMemoLines::LayoutOf(LineNo line, RowNo row, int span) const
{
    if (IsChunked(line)) {
        EnsureChunks(line);
        Sums();
        // rowFirst_ carries one entry more than there are rows. With {0, 3, 5} there are two rows,
        // and a request for row 7 is clamped to row 1 and gets chunk 3.
        const auto rowCount = static_cast<RowNo>(rowFirst_.size()) - 1;
        return ChunkLayout(rowFirst_[static_cast<std::size_t>(std::clamp<RowNo>(row, 0, rowCount - 1))]);
    }
    const bool isLong = IsLong(line);
    const TextPos lineStart = text_.LineStart(line);
    const qsizetype lineLength = LineLength(line);
    if (auto found = laid_.find(line); found != laid_.end()) {
        const Laid& laid = found->second;
        if (!isLong)
            return laid;
        const bool toTheEnd = laid.offset + laid.layout->text().size() == lineLength;
        // A kept run of a long line serves again only if it covers the rows asked for. With
        // firstRow 10 and 30 rows, row 20 with span 15 fits (35 < 40), but with span 20 it does
        // not, unless the run reaches the line's end.
        if (laid.firstRow <= row && (row + span < laid.firstRow + laid.layout->lineCount() || toTheEnd))
            return laid;
        // There is one entry per line, and emplace does not replace an existing one, so the old
        // run has to go first.
        laid_.erase(found);
    }
    // A full cache is emptied as a whole, which ends the life of references handed out before.
    if (laid_.size() >= kLaidLines)
        laid_.clear();
    qsizetype offset = 0;
    int firstRow = 0;
    qsizetype length = lineLength;
    if (isLong) {
        // Cut at row starts, the rows come out as they do in a layout of the whole line.
        const std::vector<qsizetype>& starts = RowStartsOf(line);
        const RowNo count = static_cast<RowNo>(starts.size());
        // Of 1000 rows, row 100 with span 40 gives rows 92 up to but not including 148, and row 3
        // gives 0 up to 51. The clamp keeps a row outside the line from indexing past starts.
        const RowNo from = std::clamp<RowNo>(row - kRowsAround, 0, count - 1);
        const RowNo to = std::min<RowNo>(count, std::max(from, row) + span + kRowsAround);
        offset = starts[static_cast<std::size_t>(from)];
        firstRow = static_cast<int>(from);
        length = (to < count ? starts[static_cast<std::size_t>(to)] : lineLength) - offset;
    }
    const TMemoRowCounter::Setting& setting = counter_.Current();
    Laid laid = LayOut(ToQString(text_.Range(lineStart + offset, length)),
                       EditorTextOption(setting.tabStop, setting.wrap));
    laid.offset = offset;
    laid.firstRow = firstRow;
    // widest_ only grows here. Dropping a layout does not narrow it, so the horizontal range does
    // not jump while scrolling; Clear resets it.
    for (int i = 0; i < laid.layout->lineCount(); ++i)
        widest_ = std::max(widest_, laid.layout->lineAt(i).naturalTextWidth());
    // References to elements of an unordered_map outlive later insertions, so the result holds
    // until this entry is erased or the cache is cleared.
    return laid_.emplace(line, std::move(laid)).first->second;
}

const TMemoLines::Laid& TMemoLines::LayoutAt(LineNo line, qsizetype inLine, int span) const
{
    if (IsChunked(line)) {
        EnsureChunks(line);
        return ChunkLayout(ChunkAt(inLine));
    }
    RowNo row = 0;
    if (IsLong(line)) {
        const std::vector<qsizetype>& starts = RowStartsOf(line);
        // A position on a row's start belongs to that row: with starts {0, 80, 160}, position 80
        // gives upper_bound index 2 and so row 1. A short line needs no search, since its one
        // layout holds all its rows.
        row = std::upper_bound(starts.begin(), starts.end(), inLine) - starts.begin() - 1;
    }
    return LayoutOf(line, row, span);
}

const std::vector<qsizetype>& TMemoLines::RowStartsOf(LineNo line) const
{
    // Long and short lines have separate stores, so the reference returned for a long line is not
    // overwritten by a query for a short one. Within one store, asking for another line refills
    // the vector behind the earlier reference.
    if (IsLong(line)) {
        if (line != longLine_) {
            counter_.RowStartsOf(text_, line, longStarts_);
            longLine_ = line;
        }
        return longStarts_;
    }
    if (line != startsLine_) {
        starts_.clear();
        // A short line's layout begins at the line's start, so textStart is already an offset into
        // the line and the rows need not be counted again.
        if (auto found = laid_.find(line); found != laid_.end()) {
            const QTextLayout& layout = *found->second.layout;
            for (int i = 0; i < layout.lineCount(); ++i)
                starts_.push_back(layout.lineAt(i).textStart());
        } else {
            const TextPos start = text_.LineStart(line);
            const std::u16string units = text_.Range(start, text_.LineEnd(line) - start);
            counter_.RowStartsOf(QStringView(units.data(), static_cast<qsizetype>(units.size())), starts_);
        }
        startsLine_ = line;
    }
    return starts_;
}

qreal TMemoLines::Widest() const
{
    // A chunk measured since the last sums may have changed its row's width, so chunkWidest_ is
    // brought up to date before it is read.
    Sums();
    return std::max(widest_, chunkWidest_);
}

// --- chunks of a long line without wrap ------------------------------------------

void TMemoLines::DropChunks() const
{
    if (chunkLine_ >= 0) {
        // The sums must be current before the chunks go, so that the widest row of the line being
        // dropped still counts in Widest.
        Sums();
        widest_ = std::max(widest_, chunkWidest_);
    }
    chunkLine_ = -1;
    chunks_.clear();
    chunkLaid_.clear();
    sumsStale_ = true;
    chunkWidest_ = 0;
}

void TMemoLines::EnsureChunks(LineNo line) const
{
    if (line == chunkLine_)
        return;
    DropChunks();
    // Set before cutting: Cut, CutAt and Settle read the line's number from here. DropChunks has
    // to run earlier still, as it resets the number.
    chunkLine_ = line;
    Cut(0, LineLength(line), chunks_);
    Settle();
}

qsizetype TMemoLines::CutAt(qsizetype from, qsizetype to, std::u16string& window) const
{
    const TextPos lineStart = text_.LineStart(chunkLine_);
    const qsizetype limit = std::min(to - from, kChunk);
    // Up to kAround units beyond the longest possible chunk are read as well, so that a cut right
    // at the limit can be judged by the characters after it.
    window = text_.Range(lineStart + from, std::min(to - from, kChunk + kAround));
    const QStringView units(window.data(), static_cast<qsizetype>(window.size()));
    // A row start ends the chunk: no chunk spans two rows.
    if (const qsizetype separator = units.left(limit).indexOf(QChar(kLineSeparator)); separator >= 0)
        return from + separator + 1;
    // Tested after the separator: a rest short enough for one chunk may still hold a U+2028 and
    // has to be cut there.
    if (to - from <= kChunk)
        return to;
    // After a tab the next chunk starts on a tab stop; after a blank no shaping joins
    // the chunks' characters.
    const qsizetype lowest = limit - kCutReach;
    // All places after a tab are tried before any after a blank. Here limit is 4096, so i runs
    // from 4095 down to 3072, and a tab at 3100 wins over a blank at 4090: the chunk ends at 3101.
    // A blank with a combining mark on it is passed over by the boundary test.
    for (const char16_t after : {u'\t', u' '}) {
        for (qsizetype i = limit - 1; i >= lowest; --i) {
            if (units[i].unicode() == after && IsBoundary(units, i + 1))
                return from + i + 1;
        }
    }
    // With no tab or blank to cut after, the last grapheme boundary at or before the limit is
    // taken, however far back it lies.
    for (qsizetype i = limit; i > 0; --i) {
        if (IsBoundary(units, i))
            return from + i;
    }
    return from + limit; // a cluster longer than a chunk: cut where it must be
}

void TMemoLines::Cut(qsizetype from, qsizetype to, std::vector<Chunk>& out) const
{
    const TextPos lineStart = text_.LineStart(chunkLine_);
    // A range cut again after an edit may begin in the middle of a row, so the unit before it
    // decides. Later chunks take the mark from whether their predecessor ended in U+2028.
    bool rowStart = from == 0 || text_.CharAt(lineStart + from - 1) == kLineSeparator;
    std::u16string window;
    while (from < to) {
        const qsizetype end = CutAt(from, to, window);
        // window reaches past the chunk, so the view is limited to the chunk's own units. A final
        // U+2028 is taken off before estimating, because it is not laid out either.
        std::u16string_view units(window.data(), static_cast<std::size_t>(end - from));
        const bool endsRow = !units.empty() && units.back() == kLineSeparator;
        if (endsRow)
            units.remove_suffix(1);
        Chunk chunk;
        chunk.start = from;
        chunk.rowStart = rowStart;
        chunk.tabs = units.find(u'\t') != std::u16string_view::npos;
        chunk.width = Estimate(QStringView(units.data(), static_cast<qsizetype>(units.size())));
        out.push_back(chunk);
        rowStart = endsRow;
        from = end;
    }
}

void TMemoLines::Recut(qsizetype at, qsizetype removedUnits, qsizetype insertedUnits) const
{
    // With chunks at 0, 4000 and 8000, one unit typed at 4000 makes first 0, because unit 3999
    // lies there. The first start past 4000 is 8000, which moves to 8001, and 0 to 8001 is cut
    // again.
    const qsizetype shift = insertedUnits - removedUnits;
    // From the chunk holding the unit before the edit (a mark typed at a chunk's start
    // joins the character before it) to the first chunk starting past the edit's end,
    // which starts where its text and the unit before it are as they were.
    const std::size_t first = ChunkAt(std::max<qsizetype>(0, at - 1));
    const auto kept =
        std::upper_bound(chunks_.begin() + static_cast<std::ptrdiff_t>(first) + 1, chunks_.end(), at + removedUnits,
                         [](qsizetype pos, const Chunk& chunk) { return pos < chunk.start; });
    // Copied out before chunks_ is shortened. These chunks keep their widths and measured marks,
    // since their text is the same; where they lie in the row comes from the sums.
    std::vector<Chunk> tail(kept, chunks_.end());
    for (Chunk& chunk : tail)
        chunk.start += shift;
    const qsizetype from = chunks_[first].start;
    // The text is already edited, so both the shifted start and the line's length are places after
    // the edit.
    const qsizetype to = tail.empty() ? LineLength(chunkLine_) : tail.front().start;
    chunks_.resize(first);
    Cut(from, to, chunks_);
    chunks_.insert(chunks_.end(), tail.begin(), tail.end());
    // Layouts are keyed by chunk index. From first on an index may now mean another chunk, and
    // kept offsets would be off by shift, so they are dropped even for chunks whose text is
    // unchanged.
    chunkLaid_.erase(chunkLaid_.lower_bound(first), chunkLaid_.end());
    Settle();
}

void TMemoLines::Settle() const
{
    const qsizetype length = LineLength(chunkLine_);
    const bool endsInSeparator = length > 0 && text_.CharAt(text_.LineStart(chunkLine_) + length - 1) == kLineSeparator;
    // A final U+2028 opens one more row that has no text. For a line of 5000 units ending in it,
    // an empty chunk starting at 5000 stands for that row, so the cursor after the separator has a
    // chunk to lie in.
    if (endsInSeparator && chunks_.back().start != length) {
        Chunk last;
        last.start = length;
        last.rowStart = true;
        chunks_.push_back(last);
    } else if (!endsInSeparator && chunks_.size() > 1 && chunks_.back().start == length) {
        chunks_.pop_back();
    }
    sumsStale_ = true;
    // Longer lines keep their estimates until ChunkLayout measures the chunks that are needed.
    if (length > kExactLine)
        return;
    // In order, so that each chunk is measured where the ones before it put it.
    const qreal tabStop = counter_.Current().tabStop;
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
        // Redone inside the loop because measuring chunk k - 1 may have moved chunk k, and frac
        // below depends on its x.
        Sums();
        const Chunk& chunk = chunks_[k];
        const qreal frac = chunk.tabs && tabStop > 0 ? std::fmod(chunkX_[k], tabStop) : 0;
        // A chunk without tabs is as wide wherever it starts, so one measurement is enough. With a
        // tab, a new distance from the tab stop changes the width, and the layout kept for the old
        // distance is useless.
        if (!chunk.measured || (chunk.tabs && chunk.frac != frac)) {
            chunkLaid_.erase(k);
            (void)LayOutChunk(k, frac);
        }
    }
}

void TMemoLines::Sums() const
{
    if (!sumsStale_)
        return;
    const std::size_t count = chunks_.size();
    chunkX_.resize(count);
    chunkRow_.resize(count);
    rowFirst_.clear();
    chunkWidest_ = 0;
    qreal x = 0;
    // Starts at -1 because the first chunk is a row start and brings it to 0.
    RowNo row = -1;
    // Widths 100, 50 and 70, with the third chunk starting a row, give x 0, 100, 0, rows 0, 0, 1
    // and a widest row of 150.
    for (std::size_t k = 0; k < count; ++k) {
        if (chunks_[k].rowStart) {
            ++row;
            x = 0;
            rowFirst_.push_back(k);
        }
        chunkX_[k] = x;
        chunkRow_[k] = row;
        x += chunks_[k].width;
        chunkWidest_ = std::max(chunkWidest_, x);
    }
    // Closes the last row: the chunks of row r run from rowFirst_[r] up to rowFirst_[r + 1], for
    // the last row too.
    rowFirst_.push_back(count);
    sumsStale_ = false;
}

QString TMemoLines::ChunkText(std::size_t k) const
{
    const qsizetype start = chunks_[k].start;
    const qsizetype end = k + 1 < chunks_.size() ? chunks_[k + 1].start : LineLength(chunkLine_);
    std::u16string units = text_.Range(text_.LineStart(chunkLine_) + start, end - start);
    // The separator is left out so that the chunk's layout stays a single row, as AdvanceOf and
    // the search by x expect.
    if (!units.empty() && units.back() == kLineSeparator)
        units.pop_back();
    return ToQString(units);
}

TMemoLines::Laid TMemoLines::LayOutChunk(std::size_t k, qreal frac) const
{
    // chunkRow_ and chunkX_ are read below. They stay right for chunk k even when its own width
    // changes, since its x depends on the chunks before it.
    Sums();
    const TMemoRowCounter::Setting& setting = counter_.Current();
    QTextOption option = EditorTextOption(setting.tabStop, false);
    // Laid out from x 0, the chunk has its tab stops where the row has them.
    option.setTextDirection(Qt::LeftToRight);
    Chunk& chunk = chunks_[k];
    const QString text = ChunkText(k);
    if (chunk.tabs && frac > 0) {
        // Its tab stops are the row's, shifted by where it starts; past the last one given
        // Qt would count from the chunk's start again, so they reach beyond its widest.
        QList<QTextOption::Tab> stops;
        const qreal widest = QFontMetricsF(setting.font, device_).maxWidth();
        qreal reach = 0;
        for (const QChar c : text)
            reach += c == u'\t' ? setting.tabStop : widest;
        // With a tab stop of 40 and a chunk starting at x 130, frac is 10 and the stops lie at 30,
        // 70, 110 in the chunk, which are 160, 200, 240 in the row.
        for (qreal x = setting.tabStop - frac; x < reach + setting.tabStop; x += setting.tabStop)
            stops.append(QTextOption::Tab(x, QTextOption::LeftTab));
        option.setTabs(stops);
    }
    Laid laid = LayOut(text, option);
    laid.offset = chunk.start;
    laid.firstRow = static_cast<int>(chunkRow_[k]);
    laid.x = chunkX_[k];
    const qreal width = AdvanceOf(laid);
    // Laying a measured chunk out again to the same width moves nothing, so the sums are kept.
    if (!chunk.measured || chunk.width != width)
        sumsStale_ = true;
    chunk.width = width;
    chunk.measured = true;
    chunk.frac = frac;
    return laid;
}

const TMemoLines::Laid& TMemoLines::ChunkLayout(std::size_t k) const
{
    Sums();
    const Chunk& chunk = chunks_[k];
    const qreal tabStop = counter_.Current().tabStop;
    const qreal frac = chunk.tabs && tabStop > 0 ? std::fmod(chunkX_[k], tabStop) : 0;
    if (auto found = chunkLaid_.find(k); found != chunkLaid_.end()) {
        if (!chunk.tabs || chunk.frac == frac) {
            // Chunks before this one may have been measured since it was laid out. The layout
            // itself is still good; just its place in the row is refreshed.
            found->second.x = chunkX_[k];
            return found->second;
        }
        chunkLaid_.erase(found);
    }
    if (chunkLaid_.size() >= kLaidChunks)
        chunkLaid_.clear();
    return chunkLaid_.emplace(k, LayOutChunk(k, frac)).first->second;
}

std::size_t TMemoLines::ChunkAt(qsizetype inLine) const
{
    // With starts {0, 4000, 8000}, position 4000 gives chunk 1 and 3999 gives chunk 0. A position
    // before the first start is taken to chunk 0 as well.
    const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), inLine,
                                        [](qsizetype pos, const Chunk& chunk) { return pos < chunk.start; });
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, after - chunks_.begin()) - 1);
}

void TMemoLines::ForEachChunk(LineNo line, RowNo row, qreal left, qreal right,
                              const std::function<void(const Laid&)>& f) const
{
    EnsureChunks(line);
    Sums();
    const auto rowCount = static_cast<RowNo>(rowFirst_.size()) - 1;
    row = std::clamp<RowNo>(row, 0, rowCount - 1);
    const std::size_t begin = rowFirst_[static_cast<std::size_t>(row)];
    const std::size_t end = rowFirst_[static_cast<std::size_t>(row) + 1];
    const auto firstX = chunkX_.begin() + static_cast<std::ptrdiff_t>(begin);
    // Looks for the last chunk of the row starting at or before left: with x {0, 300, 620} and
    // left 350 it is the second. A left before the row's start falls back to the row's first
    // chunk.
    std::size_t k = static_cast<std::size_t>(
        std::upper_bound(firstX, chunkX_.begin() + static_cast<std::ptrdiff_t>(end), left) - chunkX_.begin());
    k = k > begin ? k - 1 : begin;
    for (const std::size_t first = k; k < end; ++k) {
        const Laid& laid = ChunkLayout(k);
        // laid.x is read after the chunks to its left in this pass were measured, so they join up
        // even where the search began from estimates. The first chunk is passed on whatever right
        // is.
        if (k > first && laid.x >= right)
            return;
        // The next ChunkLayout may empty the cache, so f must not keep the reference.
        f(laid);
    }
}

qsizetype TMemoLines::PositionInChunkedRow(LineNo line, RowNo row, qreal x) const
{
    EnsureChunks(line);
    Sums();
    const auto rowCount = static_cast<RowNo>(rowFirst_.size()) - 1;
    row = std::clamp<RowNo>(row, 0, rowCount - 1);
    const std::size_t begin = rowFirst_[static_cast<std::size_t>(row)];
    const std::size_t end = rowFirst_[static_cast<std::size_t>(row) + 1];
    std::size_t k = static_cast<std::size_t>(std::upper_bound(chunkX_.begin() + static_cast<std::ptrdiff_t>(begin),
                                                              chunkX_.begin() + static_cast<std::ptrdiff_t>(end), x) -
                                             chunkX_.begin());
    k = k > begin ? k - 1 : begin;
    for (;;) {
        const Laid& laid = ChunkLayout(k);
        Sums(); // laying it out measures it: the chunks after it may move
        // If a chunk estimated at 300 wide turns out 250 wide, x 280 now belongs to the next one.
        // Going forward is enough, because measuring chunk k moves only the chunks after it.
        if (k + 1 < end && x >= chunkX_[k + 1]) {
            ++k;
            continue;
        }
        const QTextLine line = laid.layout->lineAt(0);
        const qreal inChunk = x - laid.x;
        int at = line.xToCursor(inChunk);
        const auto size = static_cast<int>(laid.layout->text().size());
        if (at == size && inChunk < AdvanceOf(laid)) {
            // Right at the start of a cluster with marks Qt answers the layout's end: the
            // last place drawn at or before x, at its cluster's start, or the next if nearer.
            int low = 0;
            // Rounding middle up lets the range shrink when low takes its value: with low 4 and
            // high 5, middle is 5.
            for (int high = size; low < high;) {
                const int middle = (low + high + 1) / 2;
                if (line.cursorToX(middle) <= inChunk)
                    low = middle;
                else
                    high = middle - 1;
            }
            // low may lie inside a cluster. For a letter at 6 with marks at 7 and 8, low 8 steps
            // back from 9 to 6, and next is then 9.
            at = low < size ? laid.layout->previousCursorPosition(low + 1) : low;
            const int next = laid.layout->nextCursorPosition(at);
            if (line.cursorToX(next) - inChunk < inChunk - line.cursorToX(at))
                at = next;
        }
        return laid.offset + at;
    }
}

qreal TMemoLines::Estimate(QStringView units) const
{
    // One entry for each possible UTF-16 unit, set up when the first estimate is made.
    if (advance_.empty())
        advance_.assign(0x10000, -1.0f);
    // Font metrics are built only when a unit turns up that has not been measured yet, so text of
    // known units is summed from the table alone.
    std::optional<QFontMetricsF> metrics;
    double sum = 0;
    for (const QChar ch : units) {
        const char16_t c = ch.unicode();
        float& advance = advance_[c];
        if (advance < 0) {
            if (!metrics)
                metrics.emplace(counter_.Current().font, device_);
            // A tab moves the pen by up to a whole tab stop, depending on where it starts, so half
            // of one is taken as a middle value.
            if (c == u'\t')
                advance = static_cast<float>(counter_.Current().tabStop / 2);
            else if (ch.isLowSurrogate())
                advance = 0; // the pair is counted at its first half
            else if (ch.isHighSurrogate())
                advance = static_cast<float>(metrics->averageCharWidth());
            else
                advance = static_cast<float>(metrics->horizontalAdvance(ch));
        }
        // Units are added up one by one, without kerning or shaping, so the sum stands in for the
        // width only until the chunk is laid out.
        sum += advance;
    }
    return sum;
}

// --- cursor steps and direction ---------------------------------------------------

TextPos TMemoLines::Step(TextPos pos, bool forward, bool words) const
{
    const LineNo line = text_.LineFromPosition(pos);
    const TextPos start = text_.LineStart(line);
    const TextPos end = text_.LineEnd(line);
    ARDELKA_EXPECTS(start <= pos && pos <= end);
    const QTextLayout::CursorMode mode = words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    // For pos 1000 in a line of 5000 units the first window is 744 to 1256, the second 488 to
    // 1512. It grows until the step ends inside it or it touches the line's end on that side, so
    // the loop comes to an end.
    for (qsizetype reach = kStepWindow;; reach *= 2) {
        const TextPos from = std::max(start, pos - reach);
        const TextPos to = std::min(end, pos + reach);
        // No rows are laid out in it: stepping between cursor positions works from the text alone.
        QTextLayout layout(ToQString(text_.Range(from, to - from)), counter_.Current().font, device_);
        const int at = static_cast<int>(pos - from);
        const int step = forward ? layout.nextCursorPosition(at, mode) : layout.previousCursorPosition(at, mode);
        // A step that reached the window's edge may go on past it: widen and step again.
        const bool cutShort = forward ? step == to - from && to < end : step == 0 && from > start;
        if (!cutShort)
            return from + step;
    }
}

bool TMemoLines::IsRightToLeft(LineNo line) const
{
    const TextPos end = text_.LineEnd(line);
    // Counts the isolates open at this place. Strong characters inside them say nothing about the
    // line's direction and are passed over.
    int isolates = 0;
    std::u16string window;
    for (TextPos at = text_.LineStart(line); at < end;) {
        window = text_.Range(at, std::min(kScanWindow, end - at));
        qsizetype i = 0;
        const auto size = static_cast<qsizetype>(window.size());
        for (; i < size; ++i) {
            char32_t c = window[static_cast<std::size_t>(i)];
            // The second half of a surrogate pair is consumed here, so the direction is looked up
            // for the whole character.
            if (QChar::isHighSurrogate(c) && i + 1 < size &&
                QChar::isLowSurrogate(window[static_cast<std::size_t>(i) + 1]))
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), window[static_cast<std::size_t>(++i)]);
            switch (QChar::direction(c)) {
            case QChar::DirRLI:
            case QChar::DirLRI:
            case QChar::DirFSI: ++isolates; break;
            case QChar::DirPDI:
                // A closing mark without an open isolate is ignored, which keeps the count from
                // going below zero.
                if (isolates > 0)
                    --isolates;
                break;
            case QChar::DirL:
                if (isolates == 0)
                    return false;
                break;
            case QChar::DirR:
            case QChar::DirAL:
                if (isolates == 0)
                    return true;
                break;
            default: break;
            }
        }
        at += size;
    }
    // An empty line, or one holding just digits, blanks or isolated text, counts as left-to-right.
    return false;
}

// --- invariant --------------------------------------------------------------------

std::string TMemoLines::Check(const RowIndex& rows) const
{
    for (const auto& [line, laid] : laid_) {
        if (line >= text_.LineCount())
            return "a layout is kept of line " + std::to_string(line) + ", past the text";
        const TextPos start = text_.LineStart(line) + laid.offset;
        // A run of a long wrapped line is compared from its own offset, so a run left unshifted
        // after an edit would show here.
        if (laid.layout->text() != ToQString(text_.Range(start, laid.layout->text().size())))
            return "the layout kept of line " + std::to_string(line) + " is not its text";
    }
    if (longLine_ >= 0) {
        std::vector<qsizetype> fresh;
        counter_.RowStartsOf(text_, longLine_, fresh);
        if (fresh != longStarts_)
            return "the row starts kept of the long line " + std::to_string(longLine_) + " are not its rows";
        if (rows.RowsOf(longLine_) != static_cast<RowNo>(fresh.size()))
            return "the long line " + std::to_string(longLine_) + " is counted in other rows than it has";
    }
    if (chunkLine_ < 0)
        return {};
    const std::string where = "the chunks of line " + std::to_string(chunkLine_);
    if (!IsChunked(chunkLine_))
        return where + " are kept, but it is not a long line without wrap";
    const qsizetype length = LineLength(chunkLine_);
    const std::u16string units = text_.Range(text_.LineStart(chunkLine_), length);
    const QStringView line(units.data(), length);
    if (chunks_.empty() || chunks_[0].start != 0)
        return where + " do not start at its start";
    RowNo rowStarts = 0;
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
        const Chunk& chunk = chunks_[k];
        const qsizetype end = k + 1 < chunks_.size() ? chunks_[k + 1].start : length;
        const std::string which = where + ": chunk " + std::to_string(k);
        // An empty chunk is accepted only at the line's end, where it stands for the row after a
        // final U+2028 or for an empty line.
        if (end < chunk.start || end - chunk.start > kChunk || (end == chunk.start && end != length))
            return which + " spans " + std::to_string(chunk.start) + ".." + std::to_string(end);
        if (!IsBoundary(line, chunk.start))
            return which + " starts inside a grapheme cluster";
        const bool rowStart = chunk.start == 0 || line[chunk.start - 1] == QChar(kLineSeparator);
        if (chunk.rowStart != rowStart)
            return which + (rowStart ? " starts a row unmarked" : " is marked as a row start");
        rowStarts += rowStart ? 1 : 0;
        if (chunk.measured) {
            const Laid fresh = LayOutChunk(k, chunk.frac);
            if (AdvanceOf(fresh) != chunk.width)
                return which + " is not as wide as measured";
        }
        if (auto found = chunkLaid_.find(k); found != chunkLaid_.end() && found->second.layout->text() != ChunkText(k))
            return which + " is kept laid out with another text";
    }
    // Each separator opens one row besides the first: a line with two of them must have three row
    // starts.
    if (rowStarts != 1 + line.count(QChar(kLineSeparator)))
        return where + " start " + std::to_string(rowStarts) + " rows, the line has more";
    if (rows.RowsOf(chunkLine_) != rowStarts)
        return where + " make other rows than counted";
    return {};
}
