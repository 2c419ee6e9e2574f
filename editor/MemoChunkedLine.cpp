#include "MemoChunkedLine.h"
#include "LineLayout.h"
#include "QtText.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

using ardelka::LineNo;
using ardelka::RowIndex;
using ardelka::RowNo;
using ardelka::TextPos;

namespace {

// Chunk layouts kept at most: a screen shows two or three of a row.
constexpr std::size_t kLaidChunks = 64;
// A chunk's end is looked for after a tab or a blank in its last part this long.
constexpr qsizetype kCutReach = TMemoChunkedLine::kChunk / 4;
// Units read on either side of a place to tell a grapheme boundary.
constexpr qsizetype kAround = 32;

constexpr char16_t kLineSeparator = 0x2028;

// True when pos (0..units.size()) is a grapheme boundary of units, read around it.
bool IsBoundary(QStringView units, qsizetype pos)
{
    if (pos <= 0 || pos >= units.size())
        return true;
    const qsizetype from = std::max<qsizetype>(0, pos - kAround);
    const QStringView around = units.mid(from, std::min(units.size(), pos + kAround) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around);
    finder.setPosition(pos - from);
    return finder.isAtBoundary();
}

// How far a chunk's layout moves the pen: where the next chunk starts. Not its natural
// width, which counts the ink of its last character past its advance.
qreal AdvanceOf(const TLaidLine& laid)
{
    const QTextLayout& layout = *laid.layout;
    return layout.lineCount() > 0 ? layout.lineAt(0).cursorToX(static_cast<int>(layout.text().size())) : 0;
}

} // namespace

TMemoChunkedLine::TMemoChunkedLine(const ardelka::TextStore& text, const TMemoRowCounter& counter,
                                   QPaintDevice* device)
    : text_(text), counter_(counter), device_(device)
{}

void TMemoChunkedLine::Forget()
{
    Drop();
    widestSeen_ = 0;
    advance_.clear();
}

qreal TMemoChunkedLine::Widest()
{
    Sums();
    return std::max(widestSeen_, widest_);
}

const TLaidLine& TMemoChunkedLine::RowLayout(LineNo line, RowNo row)
{
    return ChunkLayout(ChunksOfRow(line, row, 0).begin);
}

const TLaidLine& TMemoChunkedLine::LayoutAt(LineNo line, qsizetype inLine)
{
    Take(line);
    return ChunkLayout(ChunkAt(inLine));
}

qsizetype TMemoChunkedLine::LineLength(LineNo line) const { return text_.LineEnd(line) - text_.LineStart(line); }

void TMemoChunkedLine::Drop()
{
    if (line_ >= 0) {
        Sums();
        widestSeen_ = std::max(widestSeen_, widest_);
    }
    line_ = -1;
    chunks_.clear();
    laid_.clear();
    sumsStale_ = true;
    widest_ = 0;
}

void TMemoChunkedLine::Take(LineNo line)
{
    if (line == line_)
        return;
    Drop();
    line_ = line;
    Cut(0, LineLength(line), chunks_);
    Settle();
}

qsizetype TMemoChunkedLine::CutAt(qsizetype from, qsizetype to, std::u16string& window)
{
    const TextPos lineStart = text_.LineStart(line_);
    const qsizetype limit = std::min(to - from, kChunk);
    window = text_.Range(lineStart + from, std::min(to - from, kChunk + kAround));
    const QStringView units(window.data(), static_cast<qsizetype>(window.size()));
    // A row start ends the chunk: no chunk spans two rows.
    if (const qsizetype separator = units.left(limit).indexOf(QChar(kLineSeparator)); separator >= 0)
        return from + separator + 1;
    if (to - from <= kChunk)
        return to;
    // After a tab the next chunk starts on a tab stop; after a blank no shaping joins
    // the chunks' characters.
    const qsizetype lowest = limit - kCutReach;
    for (const char16_t after : {u'\t', u' '}) {
        for (qsizetype i = limit - 1; i >= lowest; --i) {
            if (units[i].unicode() == after && IsBoundary(units, i + 1))
                return from + i + 1;
        }
    }
    for (qsizetype i = limit; i > 0; --i) {
        if (IsBoundary(units, i))
            return from + i;
    }
    return from + limit; // a cluster longer than a chunk: cut where it must be
}

void TMemoChunkedLine::Cut(qsizetype from, qsizetype to, std::vector<Chunk>& out)
{
    const TextPos lineStart = text_.LineStart(line_);
    bool rowStart = from == 0 || text_.CharAt(lineStart + from - 1) == kLineSeparator;
    std::u16string window;
    while (from < to) {
        const qsizetype end = CutAt(from, to, window);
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

void TMemoChunkedLine::Recut(qsizetype at, qsizetype removedUnits, qsizetype insertedUnits)
{
    const qsizetype shift = insertedUnits - removedUnits;
    // From the chunk holding the unit before the edit (a mark typed at a chunk's start
    // joins the character before it) to the first chunk starting past the edit's end,
    // which starts where its text and the unit before it are as they were.
    const std::size_t first = ChunkAt(std::max<qsizetype>(0, at - 1));
    const auto kept =
        std::upper_bound(chunks_.begin() + static_cast<std::ptrdiff_t>(first) + 1, chunks_.end(), at + removedUnits,
                         [](qsizetype pos, const Chunk& chunk) { return pos < chunk.start; });
    std::vector<Chunk> tail(kept, chunks_.end());
    for (Chunk& chunk : tail)
        chunk.start += shift;
    const qsizetype from = chunks_[first].start;
    const qsizetype to = tail.empty() ? LineLength(line_) : tail.front().start;
    chunks_.resize(first);
    Cut(from, to, chunks_);
    chunks_.insert(chunks_.end(), tail.begin(), tail.end());
    laid_.erase(laid_.lower_bound(first), laid_.end());
    Settle();
}

void TMemoChunkedLine::Settle()
{
    const qsizetype length = LineLength(line_);
    const bool endsInSeparator = length > 0 && text_.CharAt(text_.LineStart(line_) + length - 1) == kLineSeparator;
    if (endsInSeparator && chunks_.back().start != length) {
        Chunk last;
        last.start = length;
        last.rowStart = true;
        chunks_.push_back(last);
    } else if (!endsInSeparator && chunks_.size() > 1 && chunks_.back().start == length) {
        chunks_.pop_back();
    }
    sumsStale_ = true;
    if (length > kExactLine)
        return;
    // In order, so that each chunk is measured where the ones before it put it.
    const qreal tabStop = counter_.Current().tabStop;
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
        Sums();
        const Chunk& chunk = chunks_[k];
        const qreal frac = chunk.tabs && tabStop > 0 ? std::fmod(chunkX_[k], tabStop) : 0;
        if (!chunk.measured || (chunk.tabs && chunk.frac != frac)) {
            laid_.erase(k);
            (void)LayOutChunk(k, frac);
        }
    }
}

void TMemoChunkedLine::Sums()
{
    if (!sumsStale_)
        return;
    const std::size_t count = chunks_.size();
    chunkX_.resize(count);
    chunkRow_.resize(count);
    rowFirst_.clear();
    widest_ = 0;
    qreal x = 0;
    RowNo row = -1;
    for (std::size_t k = 0; k < count; ++k) {
        if (chunks_[k].rowStart) {
            ++row;
            x = 0;
            rowFirst_.push_back(k);
        }
        chunkX_[k] = x;
        chunkRow_[k] = row;
        x += chunks_[k].width;
        widest_ = std::max(widest_, x);
    }
    rowFirst_.push_back(count);
    sumsStale_ = false;
}

QString TMemoChunkedLine::ChunkText(std::size_t k)
{
    const qsizetype start = chunks_[k].start;
    const qsizetype end = k + 1 < chunks_.size() ? chunks_[k + 1].start : LineLength(line_);
    std::u16string units = text_.Range(text_.LineStart(line_) + start, end - start);
    if (!units.empty() && units.back() == kLineSeparator)
        units.pop_back();
    return ToQString(units);
}

TLaidLine TMemoChunkedLine::LayOutChunk(std::size_t k, qreal frac)
{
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
        for (qreal x = setting.tabStop - frac; x < reach + setting.tabStop; x += setting.tabStop)
            stops.append(QTextOption::Tab(x, QTextOption::LeftTab));
        option.setTabs(stops);
    }
    TLaidLine laid = LayOutLine(text, option, setting.font, setting.width, device_);
    laid.offset = chunk.start;
    laid.firstRow = static_cast<int>(chunkRow_[k]);
    laid.x = chunkX_[k];
    const qreal width = AdvanceOf(laid);
    if (!chunk.measured || chunk.width != width)
        sumsStale_ = true;
    chunk.width = width;
    chunk.measured = true;
    chunk.frac = frac;
    return laid;
}

const TLaidLine& TMemoChunkedLine::ChunkLayout(std::size_t k)
{
    Sums();
    const Chunk& chunk = chunks_[k];
    const qreal tabStop = counter_.Current().tabStop;
    const qreal frac = chunk.tabs && tabStop > 0 ? std::fmod(chunkX_[k], tabStop) : 0;
    if (auto found = laid_.find(k); found != laid_.end()) {
        if (!chunk.tabs || chunk.frac == frac) {
            found->second.x = chunkX_[k];
            return found->second;
        }
        laid_.erase(found);
    }
    if (laid_.size() >= kLaidChunks)
        laid_.clear();
    return laid_.emplace(k, LayOutChunk(k, frac)).first->second;
}

std::size_t TMemoChunkedLine::ChunkAt(qsizetype inLine)
{
    const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), inLine,
                                        [](qsizetype pos, const Chunk& chunk) { return pos < chunk.start; });
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, after - chunks_.begin()) - 1);
}

TMemoChunkedLine::RowChunks TMemoChunkedLine::ChunksOfRow(LineNo line, RowNo row, qreal x)
{
    Take(line);
    Sums();
    const auto rowCount = static_cast<RowNo>(rowFirst_.size()) - 1;
    row = std::clamp<RowNo>(row, 0, rowCount - 1);
    RowChunks chunks;
    chunks.begin = rowFirst_[static_cast<std::size_t>(row)];
    chunks.end = rowFirst_[static_cast<std::size_t>(row) + 1];
    const auto after = std::upper_bound(chunkX_.begin() + static_cast<std::ptrdiff_t>(chunks.begin),
                                        chunkX_.begin() + static_cast<std::ptrdiff_t>(chunks.end), x);
    const auto k = static_cast<std::size_t>(after - chunkX_.begin());
    chunks.atX = k > chunks.begin ? k - 1 : chunks.begin;
    return chunks;
}

void TMemoChunkedLine::ForEachChunk(LineNo line, RowNo row, qreal left, qreal right,
                                    const std::function<void(const TLaidLine&)>& f)
{
    const RowChunks chunks = ChunksOfRow(line, row, left);
    for (std::size_t k = chunks.atX; k < chunks.end; ++k) {
        const TLaidLine& laid = ChunkLayout(k);
        if (k > chunks.atX && laid.x >= right)
            return;
        f(laid);
    }
}

qsizetype TMemoChunkedLine::PositionInRow(LineNo line, RowNo row, qreal x)
{
    const RowChunks chunks = ChunksOfRow(line, row, x);
    const std::size_t end = chunks.end;
    std::size_t k = chunks.atX;
    for (;;) {
        const TLaidLine& laid = ChunkLayout(k);
        Sums(); // laying it out measures it: the chunks after it may move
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
            for (int high = size; low < high;) {
                const int middle = (low + high + 1) / 2;
                if (line.cursorToX(middle) <= inChunk)
                    low = middle;
                else
                    high = middle - 1;
            }
            at = low < size ? laid.layout->previousCursorPosition(low + 1) : low;
            const int next = laid.layout->nextCursorPosition(at);
            if (line.cursorToX(next) - inChunk < inChunk - line.cursorToX(at))
                at = next;
        }
        return laid.offset + at;
    }
}

qreal TMemoChunkedLine::Estimate(QStringView units)
{
    if (advance_.empty())
        advance_.assign(0x10000, -1.0f);
    std::optional<QFontMetricsF> metrics;
    double sum = 0;
    for (const QChar ch : units) {
        const char16_t c = ch.unicode();
        float& advance = advance_[c];
        if (advance < 0) {
            if (!metrics)
                metrics.emplace(counter_.Current().font, device_);
            if (c == u'\t')
                advance = static_cast<float>(counter_.Current().tabStop / 2);
            else if (ch.isLowSurrogate())
                advance = 0; // the pair is counted at its first half
            else if (ch.isHighSurrogate())
                advance = static_cast<float>(metrics->averageCharWidth());
            else
                advance = static_cast<float>(metrics->horizontalAdvance(ch));
        }
        sum += advance;
    }
    return sum;
}

// --- cursor steps and direction ---------------------------------------------------

std::string TMemoChunkedLine::Check(const RowIndex& rows)
{
    const std::string where = "the chunks of line " + std::to_string(line_);
    const qsizetype length = LineLength(line_);
    const std::u16string units = text_.Range(text_.LineStart(line_), length);
    const QStringView line(units.data(), length);
    if (chunks_.empty() || chunks_[0].start != 0)
        return where + " do not start at its start";
    RowNo rowStarts = 0;
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
        const Chunk& chunk = chunks_[k];
        const qsizetype end = k + 1 < chunks_.size() ? chunks_[k + 1].start : length;
        const std::string which = where + ": chunk " + std::to_string(k);
        if (end < chunk.start || end - chunk.start > kChunk || (end == chunk.start && end != length))
            return which + " spans " + std::to_string(chunk.start) + ".." + std::to_string(end);
        if (!IsBoundary(line, chunk.start))
            return which + " starts inside a grapheme cluster";
        const bool rowStart = chunk.start == 0 || line[chunk.start - 1] == QChar(kLineSeparator);
        if (chunk.rowStart != rowStart)
            return which + (rowStart ? " starts a row unmarked" : " is marked as a row start");
        rowStarts += rowStart ? 1 : 0;
        if (chunk.measured) {
            const TLaidLine fresh = LayOutChunk(k, chunk.frac);
            if (AdvanceOf(fresh) != chunk.width)
                return which + " is not as wide as measured";
        }
        if (auto found = laid_.find(k); found != laid_.end() && found->second.layout->text() != ChunkText(k))
            return which + " is kept laid out with another text";
    }
    if (rowStarts != 1 + line.count(QChar(kLineSeparator)))
        return where + " start " + std::to_string(rowStarts) + " rows, the line has more";
    if (rows.RowsOf(line_) != rowStarts)
        return where + " make other rows than counted";
    return {};
}
