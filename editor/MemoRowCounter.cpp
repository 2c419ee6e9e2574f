/*
 * Turns a line's text into a number of displayed rows or a list of row starts, trying the two
 * measured estimators before paying for a Qt layout. SetUp must come first; the font is then
 * measured lazily in Measure, and the caches it fills are mutable so that const counts can fill
 * them. Whole-text counts walk the store's pieces line by line, on the calling thread or in a Part
 * with its own copies of the estimators, and hand the results to a RowIndex in line order. Long
 * lines go through ScanRows, which wraps them chunk by chunk and also drives the partial rescan
 * after an edit.
 */
#include "MemoRowCounter.h"
#include "Checks.h"

#include <QTextLayout>

#include <algorithm>
#include <string>
#include <thread>

using ardelka::LineNo;
using ardelka::RowIndex;
using ardelka::TextChange;
using ardelka::TextPos;
using ardelka::TextStore;

namespace {

// Ends a row inside a line, with word wrap on or off.
constexpr QChar kLineSeparator(0x2028);

// Calls f(line, text) for count lines from first, the text without its break, in order,
// forEachPiece(g) giving g the pieces of text from the first line's start on. A line
// lying in one piece is seen in place; one spread over pieces is gathered first.
template <class Pieces, class F>
void ForEachLineIn(Pieces&& forEachPiece, LineNo first, LineNo count, F&& f)
{
    // Holds the start of a line whose end is in a later piece. It is cleared after the line is
    // handed out, so f must not keep the view it gets.
    std::u16string gathered;
    LineNo line = first;
    bool afterCr = false;
    forEachPiece([&](std::u16string_view piece) {
        std::size_t start = 0;
        // The previous piece ended in CR, so the LF here belongs to that break and not to the next
        // line.
        if (afterCr && !piece.empty() && piece[0] == u'\n')
            start = 1;
        afterCr = false;
        while (start < piece.size()) {
            const std::size_t cr = piece.find(u'\r', start);
            if (cr == std::u16string_view::npos) {
                gathered.append(piece.substr(start));
                return;
            }
            const std::u16string_view part = piece.substr(start, cr - start);
            if (gathered.empty()) {
                f(line++, QStringView(part.data(), static_cast<qsizetype>(part.size())));
            } else {
                gathered.append(part);
                f(line++, QStringView(gathered.data(), static_cast<qsizetype>(gathered.size())));
                gathered.clear();
            }
            // Breaks are taken to be CR LF, so the next line starts two units on. With "ab\r" as
            // the piece, cr is 2 and start becomes 4, past the size of 3, which tells that the LF
            // is still to come.
            start = cr + 2;
            if (start > piece.size())
                afterCr = true; // the LF opens the next piece
        }
    });
    // A text's last line has no break to close it, so it is handed out here, empty if nothing was
    // gathered. When the range ended with a break, line has already reached first + count and
    // nothing is added.
    if (line < first + count)
        f(line, QStringView(gathered.data(), static_cast<qsizetype>(gathered.size())));
}

template <class F>
void ForEachLine(const TextStore& text, LineNo first, LineNo count, F&& f)
{
    // The range runs to the start of the line after the last one wanted, so it takes in that
    // line's break. For a range reaching the end of the text this asks the store for the start of
    // line LineCount().
    const TextPos from = text.LineStart(first);
    const TextPos to = text.LineStart(first + count);
    ForEachLineIn([&](auto&& g) { text.ForEachPiece(from, to - from, g); }, first, count, f);
}

} // namespace

void TMemoRowCounter::SetUp(const Setting& setting, QPaintDevice* device)
{
    // Width and wrap are left out on purpose: the width is handed to the estimators at each
    // question, so a resized window keeps its measures and what the predictor has learned.
    const bool remeasure = !(setting.font == setting_.font) || setting.tabStop != setting_.tabStop ||
        device != device_ || !predictor_.Enabled();
    setting_ = setting;
    device_ = device;
    // Rebuilt at each call, since LayOut takes wrap and tab stop from here and not from the
    // setting.
    option_ = EditorTextOption(setting.tabStop, setting.wrap);
    if (remeasure)
        measured_ = false;
}

void TMemoRowCounter::Measure() const
{
    // Cheap to call before each use of the predictor or the bounds. The flag stays set until SetUp
    // or TakeMeasures clears it.
    if (measured_)
        return;
    // Measures learned ahead are of use only for the very font and tab stop now set. The predictor
    // is moved out of them, so they cannot be used twice and are dropped below in either case.
    if (ahead_ && ahead_->measured_ && ahead_->font_ == setting_.font && ahead_->tabStop_ == setting_.tabStop) {
        predictor_ = std::move(ahead_->predictor_);
        bounds_ = ahead_->bounds_;
    } else {
        predictor_.Measure(setting_.font, false);
        bounds_.Measure(setting_.font, setting_.tabStop);
    }
    ahead_.reset();
    measured_ = true;
}

void TMemoRowCounter::TakeMeasures(Measures&& measures)
{
    // Replaces measures not yet used. If their font is not the setting's yet, they wait here: the
    // SetUp that brings that font clears measured_, and the next Measure finds them.
    ahead_ = std::make_unique<Measures>(std::move(measures));
    // The font is the setting's already: the next count takes them, which know the text to come.
    if (ahead_->measured_ && ahead_->font_ == setting_.font && ahead_->tabStop_ == setting_.tabStop)
        measured_ = false;
}

void TMemoRowCounter::Measures::Learn(std::u16string_view text, const std::function<bool()>& enough)
{
    // Empty lines need no measures: a text of them is counted without the font.
    if (text.find_first_not_of(u"\r\n") == std::u16string_view::npos)
        return;
    // Done once for the object, so a text can be fed in over several calls, each adding to the
    // same predictor.
    if (!measured_) {
        predictor_.Measure(font_, false);
        bounds_.Measure(font_, tabStop_);
        measured_ = true;
    }
    // In "ab\r\ncd" the first line ends at 2 and the next starts at 4. It ends at 6, the size,
    // where the two-unit look ahead is empty, so start becomes 7 and the loop ends.
    for (std::size_t start = 0; start < text.size() && !enough();) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view line = text.substr(start, end - start);
        // The row count is thrown away: the call is made for the runs the predictor keeps as it
        // works. Longer lines are passed over, as Counted does not put them to the predictor
        // either.
        if (!line.empty() && line.size() <= static_cast<std::size_t>(kLongLine))
            (void)predictor_.Rows(QStringView(line.data(), static_cast<qsizetype>(line.size())), width_);
        start = end + (text.substr(end, 2) == u"\r\n" ? 2 : 1);
    }
}

// Appends to starts without clearing it, so a caller passes an empty vector. It needs no Measure,
// because Qt works from the setting's font itself.
int TMemoRowCounter::LayOut(QStringView line, std::vector<qsizetype>* starts) const
{
    QTextLayout layout(line.toString(), setting_.font, device_);
    layout.setTextOption(option_);
    layout.setCacheEnabled(false);
    int rows = 0;
    LayOutRows(layout, setting_.width, [&](const QTextLine& row) {
        if (starts)
            starts->push_back(row.textStart());
        ++rows;
    });
    return rows;
}

int TMemoRowCounter::RowsOf(QStringView line) const
{
    // The order matters: an empty line must not cause the font to be measured, and a long wrapped
    // line must not reach the layout at the end.
    if (line.isEmpty())
        return 1;
    if (setting_.wrap && line.size() > kLongLine) {
        std::vector<qsizetype> starts;
        RowStartsOf(line, starts);
        return static_cast<int>(starts.size());
    }
    // Without wrap the width plays no part, so even a very long line is just searched: "a",
    // U+2028, "b" gives 2.
    if (!setting_.wrap)
        return 1 + static_cast<int>(line.count(kLineSeparator));
    Measure();
    // 0 means that neither estimator could tell, which leaves the layout.
    if (const int rows = Counted(predictor_, bounds_, setting_.width, line))
        return rows;
    return LayOut(line, nullptr);
}

// Static, with all it needs passed in, so that a counting thread can use its own copies and touch
// nothing of the counter. 0 is free to mean "cannot tell" because a line has at least one row.
int TMemoRowCounter::Counted(const TRowPredictor& predictor, const TAdvanceBounds& bounds, qreal width,
                             QStringView line)
{
    if (line.isEmpty())
        return 1;
    if (line.size() > kLongLine)
        return 0;
    const int rows = predictor.Rows(line, width);
    if (rows >= 0)
        return rows;
    // The bounds can confirm a single row but cannot count several, so a line that does not surely
    // fit stays untold.
    return bounds.FitsOneRow(line, width) ? 1 : 0;
}

template <class Fetch, class Stop>
void TMemoRowCounter::ScanRows(Fetch&& fetch, qsizetype length, qsizetype from, std::vector<qsizetype>& starts,
                               Stop&& stop) const
{
    // from must be a row start that the caller already has in starts: part[0], which is 0 and
    // stands for from itself, is skipped in both loops below. Positions in part count from the
    // chunk's start, hence the from added to each.
    std::vector<qsizetype> part;
    std::u16string buffer;
    qsizetype chunk = kLongLine;
    while (from < length) {
        const qsizetype end = std::min(length, from + chunk);
        ShortRowStartsOf(fetch(from, end - from, buffer), part);
        if (!setting_.wrap) {
            // Without wrap a row ends only after a line separator: every one found is sure.
            for (std::size_t i = 1; i < part.size(); ++i) {
                starts.push_back(from + part[i]);
                if (stop(starts.back()))
                    return;
            }
            // The next chunk may start in the middle of a row here, since a separator is found
            // wherever the cut falls. One that is the chunk's last unit gives a start equal to
            // end, which the next chunk's skipped first entry does not repeat.
            from = end;
            continue;
        }
        // Inside the line the chunk's last row may be cut short (its last word may
        // fit where the whole would not): the rows before it are sure, and the next
        // chunk starts where it does.
        const std::size_t sure = end == length ? part.size() : part.size() - 1;
        // With fewer than two sure rows, from would advance by part[0], which is 0, and the loop
        // would not end. Doubling the chunk ends at the latest when it reaches the line's end,
        // where all rows are sure.
        if (sure < 2 && end < length) {
            chunk *= 2; // one row longer than the chunk: take more
            continue;
        }
        for (std::size_t i = 1; i < sure; ++i) {
            starts.push_back(from + part[i]);
            if (stop(starts.back()))
                return;
        }
        if (end == length)
            return;
        // If part is 0, 9000, 15000, the sure rows are the first two: from + 9000 is appended and
        // the next chunk starts there, so the row at 15000 is worked out again with more text
        // after it.
        from += part[sure - 1];
        chunk = kLongLine;
    }
}

void TMemoRowCounter::RowStartsOf(QStringView line, std::vector<qsizetype>& starts) const
{
    if (line.size() <= kLongLine) {
        ShortRowStartsOf(line, starts);
        return;
    }
    // The first row is put in by hand, as ScanRows appends only those after it.
    starts.assign(1, 0);
    ScanRows([line](qsizetype from, qsizetype length, std::u16string&) { return line.mid(from, length); }, line.size(),
             0, starts, [](qsizetype) { return false; });
}

void TMemoRowCounter::RowStartsOf(const TextStore& text, LineNo line, std::vector<qsizetype>& starts) const
{
    const TextPos start = text.LineStart(line);
    starts.assign(1, 0);
    ScanRows(
        [&](qsizetype from, qsizetype length, std::u16string& buffer) {
            // The view returned points into ScanRows's buffer and holds until the next fetch
            // overwrites it.
            buffer = text.Range(start + from, length);
            return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
        },
        text.LineEnd(line) - start, 0, starts, [](qsizetype) { return false; });
}

void TMemoRowCounter::UpdateRowStarts(const TextStore& text, const TextChange& change,
                                      std::vector<qsizetype>& starts) const
{
    // The store has already changed, while starts still describes the old line. With no break
    // touched the line keeps its number and its start, so at is the same offset before and after
    // the edit.
    ARDELKA_EXPECTS(change.InOneLine());
    const LineNo line = change.line;
    const qsizetype at = change.pos - text.LineStart(line);
    const qsizetype removed = change.removed;
    const qsizetype inserted = change.inserted;
    if (starts.empty()) {
        RowStartsOf(text, line, starts);
        return;
    }
    const TextPos start = text.LineStart(line);
    if (!setting_.wrap) {
        // Rows start only after line separators: those before the edit stay, those it
        // removed go, those it inserted come, those after it move.
        std::vector<qsizetype> updated;
        // Take starts 0, 4, 9, 12 with 5 units at 5 replaced by a separator and a letter. 0 and 4
        // stay, the new separator gives 6, 9 goes because its separator at 8 was removed, and 12
        // becomes 9.
        for (const qsizetype row : starts) {
            if (row <= at)
                updated.push_back(row);
        }
        const std::u16string units = text.Range(start + at, inserted);
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (units[i] == kLineSeparator.unicode())
                updated.push_back(at + static_cast<qsizetype>(i) + 1);
        }
        // A row starting exactly at at + removed is left out: its separator was the last unit
        // removed, or, when nothing was removed, the first loop has kept it already.
        for (const qsizetype row : starts) {
            if (row > at + removed)
                updated.push_back(row + inserted - removed);
        }
        starts = std::move(updated);
        return;
    }
    // A deletion may pull the first word of the edited row up into the row before.
    const auto edited = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
    // edited is the index of the row holding the edit, and 0 as the first start keeps it from
    // going below zero. The first row has none before it, so the scan then starts at that row.
    const std::size_t first = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, edited - 1));
    // Kept in the old line's positions, to be compared with new starts less the shift.
    const std::vector<qsizetype> old(starts.begin() + static_cast<std::ptrdiff_t>(first) + 1, starts.end());
    starts.resize(first + 1);
    const qsizetype shift = inserted - removed;
    const qsizetype editEnd = at + inserted;
    // Stands for "no old row can be reused" unless the scan meets one, so that a scan running to
    // the line's end appends nothing below.
    std::size_t rest = old.size();
    ScanRows(
        [&](qsizetype from, qsizetype length, std::u16string& buffer) {
            buffer = text.Range(start + from, length);
            return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
        },
        text.LineEnd(line) - start, starts[first], starts,
        [&](qsizetype rowStart) {
            // Past the edit, a row that starts where an old one did is followed by the old rows.
            if (rowStart < editEnd)
                return false;
            // Take old rows 0, 50, 100, 150 and 3 units inserted at 60. The scan starts at 0 and
            // passes 50, which is before the edit's end at 63; if it then finds 103, that matches
            // the old 100. Only 150 is left over and is appended as 153.
            const auto same = std::lower_bound(old.begin(), old.end(), rowStart - shift);
            if (same == old.end() || *same != rowStart - shift)
                return false;
            // The matching start itself has been appended by ScanRows, so the old rows are taken
            // from the one after it.
            rest = static_cast<std::size_t>(same - old.begin()) + 1;
            return true;
        });
    for (std::size_t i = rest; i < old.size(); ++i)
        starts.push_back(old[i] + shift);
}

void TMemoRowCounter::ShortRowStartsOf(QStringView line, std::vector<qsizetype>& starts) const
{
    starts.clear();
    if (!setting_.wrap) {
        starts.push_back(0);
        for (qsizetype i = line.indexOf(kLineSeparator); i >= 0; i = line.indexOf(kLineSeparator, i + 1))
            starts.push_back(i + 1);
        return;
    }
    if (line.isEmpty()) { // one row, and no font to measure for it (the empty editor at start-up)
        starts.push_back(0);
        return;
    }
    // Needed before either estimator is asked; the two returns above do without it.
    Measure();
    if (bounds_.FitsOneRow(line, setting_.width)) {
        starts.push_back(0);
        return;
    }
    if (predictor_.RowStarts(line, setting_.width, starts) >= 0)
        return;
    // LayOut appends, so whatever the predictor's failed try left must go first.
    starts.clear();
    LayOut(line, &starts);
}

void TMemoRowCounter::CountAll(const TextStore& text, RowIndex& rows) const
{
    // Filled in order as the lines come, so that millions of lines are not written twice.
    std::vector<RowIndex::Rows> counts;
    // One more than the lines: the index appends its total in place, never moving them.
    counts.reserve(static_cast<std::size_t>(text.LineCount()) + 1);
    CountLines(text, 0, text.LineCount(), counts);
    rows.Assign(std::move(counts));
}

// The pieces are views into the store's own memory, so the text must stay unchanged until the
// thread has ended. counts[i] belongs to line first + i, and 0 there marks a line still to be laid
// out.
struct TMemoRowCounter::Part {
    LineNo first = 0;
    std::vector<std::u16string_view> pieces;
    std::vector<RowIndex::Rows> counts;
    std::thread thread;
};

std::unique_ptr<TMemoRowCounter::Part> TMemoRowCounter::StartPart(const TextStore& text, LineNo first, LineNo count,
                                                                  const std::atomic<bool>& stop,
                                                                  std::function<void()> done) const
{
    // A stop is looked for this often, so that a big piece of the store does not hold it up.
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    // Must precede the thread, which copies the predictor and the bounds: the copies are then
    // measured, and the thread does not touch the counter's mutable members.
    Measure();
    auto part = std::make_unique<Part>();
    part->first = first;
    const TextPos from = text.LineStart(first);
    text.ForEachPiece(from, text.LineStart(first + count) - from,
                      [&](std::u16string_view piece) { part->pieces.push_back(piece); });
    part->counts.reserve(static_cast<std::size_t>(count));
    // The thread holds a bare pointer to the part and a reference to stop, so both must outlive
    // it. The part is on the heap, so its address holds when its owner is moved.
    part->thread = std::thread([part = part.get(), &stop, count, done = std::move(done), predictor = predictor_,
                                bounds = bounds_, width = setting_.width] {
        ForEachLineIn(
            [&](auto&& g) {
                for (const std::u16string_view piece : part->pieces) {
                    // A slice may cut a line or a CR LF pair in two; ForEachLineIn joins them as
                    // it does pieces of the store.
                    for (std::size_t at = 0; at < piece.size(); at += kSlice) {
                        // Leaving here makes counts too short to be used. Relaxed order is enough,
                        // as the flag guards no other data.
                        if (stop.load(std::memory_order_relaxed))
                            return;
                        g(piece.substr(at, kSlice));
                    }
                }
            },
            part->first, count,
            [&](LineNo, QStringView units) {
                part->counts.push_back(static_cast<RowIndex::Rows>(Counted(predictor, bounds, width, units)));
            });
        // Called after a stop too, and while this thread is still running, so done must not join
        // it.
        if (done)
            done();
    });
    return part;
}

void TMemoRowCounter::JoinPart(Part& part, const TextStore& text, std::vector<RowIndex::Rows>& counts) const
{
    // After the join the counts can be read and changed without a lock. A part can be joined once
    // only.
    part.thread.join();
    for (std::size_t i = 0; i < part.counts.size(); ++i) {
        // RowsOf asks this counter's own predictor again before it lays the line out, and may take
        // the device's resolution into account.
        if (part.counts[i] == 0) {
            const LineNo line = part.first + static_cast<LineNo>(i);
            const std::u16string units = text.Range(text.LineStart(line), text.LineEnd(line) - text.LineStart(line));
            part.counts[i] =
                static_cast<RowIndex::Rows>(RowsOf(QStringView(units.data(), static_cast<qsizetype>(units.size()))));
        }
    }
    // Appended at the end, so parts must be joined in the order of their lines.
    counts.insert(counts.end(), part.counts.begin(), part.counts.end());
}

void TMemoRowCounter::CountLines(const TextStore& text, LineNo first, LineNo count,
                                 std::vector<RowIndex::Rows>& counts) const
{
    auto countLine = [&](LineNo, QStringView units) {
        counts.push_back(static_cast<RowIndex::Rows>(RowsOf(units)));
    };
    // Without wrap a line is only searched for separators, too little work to be worth a thread.
    if (count < kTwoCoreLines || !setting_.wrap) {
        ForEachLine(text, first, count, countLine);
        return;
    }
    // The second half on another thread, the first here (which tells how far both came).
    const LineNo half = first + count / 2;
    // StartPart needs a flag to watch, and nothing sets this one: the count runs to its end. It is
    // declared before the part so that it outlives it.
    const std::atomic<bool> never{false};
    const std::unique_ptr<Part> second = StartPart(text, half, first + count - half, never, nullptr);
    ForEachLine(text, first, half - first, [&](LineNo line, QStringView units) {
        countLine(line, units);
        if (progress_ && (line - first) % kProgressLines == 0)
            progress_(static_cast<double>(line - first) / static_cast<double>(half - first));
    });
    // After the loop above, since the second half's rows must follow the first's in counts.
    JoinPart(*second, text, counts);
}

TMemoRowCounter::Background::~Background()
{
    // Set before the joins, so that the threads leave at their next slice. They use stop_,
    // running_ and done_ of this object, so they must have ended before its members go.
    stop_ = true;
    for (const std::unique_ptr<Part>& part : parts_) {
        // Finish has joined the threads already if it ran, and a second join would throw.
        if (part->thread.joinable())
            part->thread.join();
    }
}

std::unique_ptr<TMemoRowCounter::Background> TMemoRowCounter::CountAllInBackground(const TextStore& text,
                                                                                   std::function<void()> done) const
{
    std::unique_ptr<Background> count(new Background);
    count->done_ = std::move(done);
    const LineNo lines = text.LineCount();
    const LineNo half = lines / 2;
    // Set before a thread starts: counted up one by one, it could fall to 0 when the first part
    // ends before the second begins.
    count->running_ = 2;
    Background* const self = count.get();
    auto partDone = [self] {
        // Each part takes one off, and the one that brings it to 0 calls done_, unless the count
        // is being dropped.
        if (--self->running_ == 0 && !self->stop_ && self->done_)
            self->done_();
    };
    // In line order, which Finish relies on. With a single line, half is 0 and this part counts
    // nothing, but its thread still runs and takes its one off running_.
    count->parts_.push_back(StartPart(text, 0, half, count->stop_, partDone));
    count->parts_.push_back(StartPart(text, half, lines - half, count->stop_, partDone));
    return count;
}

void TMemoRowCounter::Finish(Background& count, const TextStore& text, RowIndex& rows) const
{
    std::vector<RowIndex::Rows> counts;
    // One more than the lines: the index appends its total in place, never moving them.
    counts.reserve(static_cast<std::size_t>(text.LineCount()) + 1);
    // Joining waits for threads still at work, so this may be called before done has been.
    for (const std::unique_ptr<Part>& part : count.parts_)
        JoinPart(*part, text, counts);
    rows.Assign(std::move(counts));
}

void TMemoRowCounter::Recount(const TextStore& text, RowIndex& rows, const TextChange& change) const
{
    const LineNo first = change.line;
    const LineNo removed = change.LinesBefore();
    const LineNo inserted = change.LinesAfter();
    ARDELKA_EXPECTS(first + inserted <= text.LineCount());
    if (removed > inserted)
        rows.RemoveLines(first + inserted, removed - inserted);
    else if (inserted > removed)
        rows.InsertLines(first + removed, inserted - removed, 1);
    if (inserted < kTwoCoreLines) {
        ForEachLine(text, first, inserted, [&](LineNo line, QStringView units) { rows.SetRows(line, RowsOf(units)); });
        return;
    }
    std::vector<RowIndex::Rows> counts; // a paste of a big text: on both cores
    counts.reserve(static_cast<std::size_t>(inserted));
    CountLines(text, first, inserted, counts);
    // Set one by one, as the lines around the change keep their rows.
    for (LineNo i = 0; i < inserted; ++i)
        rows.SetRows(first + i, counts[static_cast<std::size_t>(i)]);
}

std::string TMemoRowCounter::Check(const TextStore& text, const RowIndex& rows) const
{
    if (std::string broken = rows.Check(); !broken.empty())
        return broken;
    // Comes before the walk, which asks the index for every line number of the text.
    if (rows.LineCount() != text.LineCount())
        return "the rows have " + std::to_string(rows.LineCount()) + " lines, the text " +
            std::to_string(text.LineCount());
    std::string broken;
    ForEachLine(text, 0, text.LineCount(), [&](LineNo line, QStringView units) {
        // Laid out directly and not through RowsOf, so that the estimators' answers are held
        // against Qt's own.
        const int expected = LayOut(units, nullptr);
        // The walk cannot be broken off, so later lines are still laid out, but the first mismatch
        // is the one kept.
        if (broken.empty() && rows.RowsOf(line) != expected)
            broken = "line " + std::to_string(line) + " has " + std::to_string(rows.RowsOf(line)) + " rows, laid out " +
                std::to_string(expected);
    });
    return broken;
}
