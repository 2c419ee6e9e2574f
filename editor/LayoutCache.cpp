/*
 * Serves rows, positions and cursor steps from layouts made on demand: a short line is laid out
 * whole, a long wrapped line as a run between known row starts, and a long line without wrap is
 * passed on to chunked_. The const queries fill caches keyed by line number, so Edited or Clear
 * has to run after a change of the text and before the next query. A reference handed out lasts
 * only until a later query or edit replaces its entry. Step and IsRightToLeft read the store
 * directly and keep nothing.
 */
#include "LayoutCache.h"
#include "Checks.h"
#include "LineLayout.h"
#include "QtText.h"

#include <algorithm>

using ardelka::LineNo;
using ardelka::RowIndex;
using ardelka::RowNo;
using ardelka::TextChange;
using ardelka::TextPos;

namespace {

// Layouts kept at most; more lines than any screen shows.
constexpr std::size_t kLaidLines = 512;
// Rows laid out above and below those asked for of a long wrapped line, so that a step
// or a row's scroll mostly finds them laid already.
constexpr RowNo kRowsAround = 8;
// A cursor step reads this many units around its place, and doubles it until the step
// ends inside.
constexpr qsizetype kStepWindow = 256;
// Units read at a time where a line is only scanned.
constexpr qsizetype kScanWindow = 4096;

} // namespace

// The text, the counter and the device are held, not copied, so they have to outlive the cache.
TLayoutCache::TLayoutCache(const ardelka::TextStore& text, const TMemoRowCounter& counter, QPaintDevice* device)
    : text_(text), counter_(counter), device_(device), chunked_(text, counter, device)
{}

void TLayoutCache::Clear()
{
    laid_.clear();
    // Line -1 marks starts_ and longStarts_ as stale; their old contents stay until the next query
    // refills them.
    startsLine_ = -1;
    longLine_ = -1;
    chunked_.Forget();
    widest_ = 0;
}

void TLayoutCache::Edited(RowIndex& rows, const TextChange& change)
{
    const LineNo first = change.line;
    // The text is already changed while rows still counts the old lines: two breaks put into 10
    // lines give 12 in the text, and 12 - 2 + 0 is the 10 that rows must have.
    ARDELKA_EXPECTS(first + change.LinesAfter() <= text_.LineCount() && rows.LineCount() == text_.LineCount() -
                    change.breaksInserted + change.breaksRemoved);
    const bool inOneLine = change.InOneLine();
    if (first == longLine_ && inOneLine) {
        // Inside the long line: its rows change from the edited row on, and mostly
        // line up again soon after.
        counter_.UpdateRowStarts(text_, change, longStarts_);
        rows.SetRows(first, static_cast<RowNo>(longStarts_.size()));
    } else {
        counter_.Recount(text_, rows, change);
        // A long line above the edit keeps its starts; one at or below it has changed or has
        // another number now.
        if (longLine_ >= first)
            longLine_ = -1;
    }
    // The lines above the edit keep their layouts; from the edit on, lines change or move.
    std::erase_if(laid_, [first](const auto& entry) { return entry.first >= first; });
    startsLine_ = -1;
    // IsChunked sees the new length, so a line that the edit made short is dropped, not recut. The
    // line's start lies before the edit and has not moved, which makes the difference the edit's
    // place in the line.
    if (first == chunked_.Line() && inOneLine && IsChunked(first))
        chunked_.Recut(change.pos - text_.LineStart(first), change.removed, change.inserted);
    else if (chunked_.Line() >= first)
        chunked_.Drop();
}

qsizetype TLayoutCache::LineLength(LineNo line) const { return text_.LineEnd(line) - text_.LineStart(line); }

bool TLayoutCache::IsLong(LineNo line) const { return LineLength(line) > TMemoRowCounter::kLongLine; }

TLaidLine TLayoutCache::LayOut(const QString& text, const QTextOption& option) const
{
    return LayOutLine(text, option, counter_.Current().font, counter_.Current().width, device_);
}

const TLaidLine& TLayoutCache::LayoutOf(LineNo line, RowNo row, int span) const
{
    if (IsChunked(line)) {
        return chunked_.RowLayout(line, row);
    }
    const bool isLong = IsLong(line);
    const TextPos lineStart = text_.LineStart(line);
    const qsizetype lineLength = LineLength(line);
    if (auto found = laid_.find(line); found != laid_.end()) {
        const TLaidLine& laid = found->second;
        if (!isLong)
            return laid;
        // A run that reaches the line's end serves a span going past the last row, since there is
        // nothing more to lay out.
        const bool toTheEnd = laid.offset + laid.layout->text().size() == lineLength;
        if (laid.firstRow <= row && (row + span < laid.firstRow + laid.layout->lineCount() || toTheEnd))
            return laid;
        // The old run has to go first: emplace below would keep an existing entry and discard the
        // new one.
        laid_.erase(found);
    }
    // At the limit everything goes at once, so a caller must be done with layouts it got earlier.
    if (laid_.size() >= kLaidLines)
        laid_.clear();
    qsizetype offset = 0;
    int firstRow = 0;
    qsizetype length = lineLength;
    if (isLong) {
        // Cut at row starts, the rows come out as they do in a layout of the whole line.
        const std::vector<qsizetype>& starts = RowStartsOf(line);
        const RowNo count = static_cast<RowNo>(starts.size());
        // For row 100 and span 20 of 1000 rows, rows 92 to 127 are laid out, and the same span is
        // then served from any row from 92 to 107. A row past the end is taken as the last.
        const RowNo from = std::clamp<RowNo>(row - kRowsAround, 0, count - 1);
        const RowNo to = std::min<RowNo>(count, std::max(from, row) + span + kRowsAround);
        offset = starts[static_cast<std::size_t>(from)];
        firstRow = static_cast<int>(from);
        length = (to < count ? starts[static_cast<std::size_t>(to)] : lineLength) - offset;
    }
    const TMemoRowCounter::Setting& setting = counter_.Current();
    TLaidLine laid = LayOut(ToQString(text_.Range(lineStart + offset, length)),
                            EditorTextOption(setting.tabStop, setting.wrap));
    laid.offset = offset;
    laid.firstRow = firstRow;
    // The natural width is that of the text itself, not the width the row was given. Edited does
    // not lower widest_, so it only grows until Clear.
    for (int i = 0; i < laid.layout->lineCount(); ++i)
        widest_ = std::max(widest_, laid.layout->lineAt(i).naturalTextWidth());
    return laid_.emplace(line, std::move(laid)).first->second;
}

const TLaidLine& TLayoutCache::LayoutAt(LineNo line, qsizetype inLine, int span) const
{
    if (IsChunked(line)) {
        return chunked_.LayoutAt(line, inLine);
    }
    RowNo row = 0;
    if (IsLong(line)) {
        const std::vector<qsizetype>& starts = RowStartsOf(line);
        // The row is the one before the first start past inLine: with starts 0, 80 and 150,
        // position 80 finds 150 and gives row 1, so a row's first position belongs to that row.
        row = std::upper_bound(starts.begin(), starts.end(), inLine) - starts.begin() - 1;
    }
    return LayoutOf(line, row, span);
}

const std::vector<qsizetype>& TLayoutCache::RowStartsOf(LineNo line) const
{
    if (IsLong(line)) {
        if (line != longLine_) {
            counter_.RowStartsOf(text_, line, longStarts_);
            longLine_ = line;
        }
        return longStarts_;
    }
    if (line != startsLine_) {
        starts_.clear();
        // A short line's layout holds the whole line, so its row starts are already offsets into
        // the line and need no new count.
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

qreal TLayoutCache::Widest() const
{
    return std::max(widest_, chunked_.Widest());
}

TextPos TLayoutCache::Step(TextPos pos, bool forward, bool words) const
{
    const LineNo line = text_.LineFromPosition(pos);
    const TextPos start = text_.LineStart(line);
    const TextPos end = text_.LineEnd(line);
    ARDELKA_EXPECTS(start <= pos && pos <= end);
    const QTextLayout::CursorMode mode = words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    // From 1000 in a line of 5000 the first window is 744 to 1256; a forward step ending at 1256
    // is tried again with 488 to 1512. The loop ends at the latest when the window reaches the
    // line's end on the side of the step.
    for (qsizetype reach = kStepWindow;; reach *= 2) {
        const TextPos from = std::max(start, pos - reach);
        const TextPos to = std::min(end, pos + reach);
        QTextLayout layout(ToQString(text_.Range(from, to - from)), counter_.Current().font, device_);
        const int at = static_cast<int>(pos - from);
        const int step = forward ? layout.nextCursorPosition(at, mode) : layout.previousCursorPosition(at, mode);
        // A step that reached the window's edge may go on past it: widen and step again.
        const bool cutShort = forward ? step == to - from && to < end : step == 0 && from > start;
        if (!cutShort)
            return from + step;
    }
}

bool TLayoutCache::IsRightToLeft(LineNo line) const
{
    const TextPos end = text_.LineEnd(line);
    // Counts the isolates still open, because letters inside one do not decide the line's
    // direction: a Latin letter between LRI and PDI is passed over, and a Hebrew letter after the
    // PDI gives true.
    int isolates = 0;
    std::u16string window;
    for (TextPos at = text_.LineStart(line); at < end;) {
        window = text_.Range(at, std::min(kScanWindow, end - at));
        qsizetype i = 0;
        const auto size = static_cast<qsizetype>(window.size());
        for (; i < size; ++i) {
            char32_t c = window[static_cast<std::size_t>(i)];
            if (QChar::isHighSurrogate(c) && i + 1 < size &&
                QChar::isLowSurrogate(window[static_cast<std::size_t>(i) + 1]))
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), window[static_cast<std::size_t>(++i)]);
            switch (QChar::direction(c)) {
            case QChar::DirRLI:
            case QChar::DirLRI:
            case QChar::DirFSI: ++isolates; break;
            case QChar::DirPDI:
                // A PDI that closes nothing is ignored; a count below 0 would make the letters
                // after it be skipped.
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
    // An empty line, or one with no strong character outside isolates, counts as left-to-right.
    return false;
}

// --- invariant --------------------------------------------------------------------

std::string TLayoutCache::Check(const RowIndex& rows) const
{
    // The line number is tested before the store is asked for that line's start. rows must already
    // count the present text, as it does after Edited.
    for (const auto& [line, laid] : laid_) {
        if (line >= text_.LineCount())
            return "a layout is kept of line " + std::to_string(line) + ", past the text";
        const TextPos start = text_.LineStart(line) + laid.offset;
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
    if (chunked_.Line() < 0)
        return {};
    if (!IsChunked(chunked_.Line()))
        return "the chunks of line " + std::to_string(chunked_.Line()) + " are kept, but it is not a long line without wrap";
    return chunked_.Check(rows);
}
