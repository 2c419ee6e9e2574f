#pragma once
// TMemoLines: the layouts the editor view draws with, kept for the lines it showed
// lately, and what it keeps of its long lines so that none is ever laid out whole.
// A line longer than TMemoRowCounter::kLongLine is laid out in parts:
// - with word wrap on, a run of its rows around the ones asked for, cut at its row
//   starts (kept for the long line seen last);
// - with word wrap off, a chunk at a time: the line is cut into chunks of about kChunk
//   units at safe places (after a tab or a blank where there is one, never inside a
//   grapheme cluster, always at a row start after U+2028), and each chunk is laid out
//   alone where it is needed. A chunk's x in its row is the sum of the widths of the
//   chunks before it in that row: measured for a chunk laid out, and for every chunk of
//   a line up to kExactLine units; estimated from the font's advances otherwise, so
//   that a line of megabytes opens without laying it all out.
//
// Invariant (what Check walks): every kept layout holds the store's text at its offset;
// the kept row starts of the long line are what the row counter gives for it; the chunks
// of the long unwrapped line tile it from 0 to its end, each at most kChunk units, each
// starting at a grapheme boundary, every row start a chunk start (a line ending in
// U+2028 has an empty last chunk), and a chunk's width marked measured is its layout's.
#include <QTextLayout>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "MemoRowCounter.h"
#include "RowIndex.h"
#include "TextStore.h"

class QPaintDevice;

class TMemoLines {
public:
    // A line (or a part of one) laid out for drawing: its rows one under another from y 0.
    // offset is where the layout's text starts in the line, firstRow its first row's
    // number in the line, x where the layout's x 0 lies in its row (not 0 only for a
    // chunk of a long line without wrap).
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
        qsizetype offset = 0;
        int firstRow = 0;
        qreal x = 0;
    };

    // A chunk of a long line without wrap holds at most this many units.
    static constexpr qsizetype kChunk = 4096;
    // Up to this length every chunk of a long line without wrap is measured, so that x
    // positions are exact across the whole line.
    static constexpr qsizetype kExactLine = qsizetype{1} << 18;

    TMemoLines(const ardelka::TextStore& text, const TMemoRowCounter& counter, QPaintDevice* device);

    // Forgets everything: after a new text or a new setting of the row counter.
    void Clear();
    // After change, which rows counted before it: the rows of the touched lines counted
    // again into rows, the layouts from its line on dropped.
    void Edited(ardelka::RowIndex& rows, const ardelka::TextChange& change);

    bool IsLong(ardelka::LineNo line) const;
    // A long line with word wrap off: laid out in chunks.
    bool IsChunked(ardelka::LineNo line) const { return !counter_.Current().wrap && IsLong(line); }

    // The layout holding row `row` of line (of a long wrapped line, that row and span more
    // below it; of a chunked line, the row's first chunk).
    const Laid& LayoutOf(ardelka::LineNo line, ardelka::RowNo row, int span) const;
    // The layout holding the position inLine units into line.
    const Laid& LayoutAt(ardelka::LineNo line, qsizetype inLine, int span) const;
    // Calls f for the chunks of row `row` of a chunked line that reach into [left, right)
    // of the row's x, left to right; at least one.
    void ForEachChunk(ardelka::LineNo line, ardelka::RowNo row, qreal left, qreal right,
                      const std::function<void(const Laid&)>& f) const;
    // The position (units into the line) in row `row` of a chunked line nearest to x.
    qsizetype PositionInChunkedRow(ardelka::LineNo line, ardelka::RowNo row, qreal x) const;

    // Where the rows of a line start, from its start.
    const std::vector<qsizetype>& RowStartsOf(ardelka::LineNo line) const;
    // The next or previous cursor position from pos (a character, or a word when words),
    // as Qt's layout of the whole line gives it, read from a window of the text around pos.
    // pos must lie inside its line; the step stays inside it.
    ardelka::TextPos Step(ardelka::TextPos pos, bool forward, bool words) const;
    // True when the line's first strong character is right-to-left, read a window at a time.
    bool IsRightToLeft(ardelka::LineNo line) const;

    // The widest row laid out or measured so far, for the horizontal range with wrap off.
    qreal Widest() const;

    // Empty when the invariant holds (the long lines' rows as rows counts them), otherwise
    // the first broken part. Lays every chunk out.
    std::string Check(const ardelka::RowIndex& rows) const;

private:
    struct Chunk {
        qsizetype start = 0;
        qreal width = 0;
        bool measured = false;
        bool rowStart = false;
        bool tabs = false; // holds a tab: its width depends on where in the row it starts
        qreal frac = 0;    // its x past the last tab stop when measured
    };

    Laid LayOut(const QString& text, const QTextOption& option) const;
    // Lays chunk k out with its x frac past a tab stop, its width measured.
    Laid LayOutChunk(std::size_t k, qreal frac) const;
    // The chunks of line, cut when it is asked for first.
    void EnsureChunks(ardelka::LineNo line) const;
    void DropChunks() const;
    // Cuts [from, to) of the chunked line (both safe places) into chunks, appended to out.
    void Cut(qsizetype from, qsizetype to, std::vector<Chunk>& out) const;
    // The end of a chunk starting at from, at most kChunk units on and at most to;
    // window gets the text from from on.
    qsizetype CutAt(qsizetype from, qsizetype to, std::u16string& window) const;
    // After an edit inside the chunked line: the chunks it touched cut again.
    void Recut(qsizetype at, qsizetype removedUnits, qsizetype insertedUnits) const;
    qsizetype LineLength(ardelka::LineNo line) const;
    // After the chunks changed: the empty last chunk after a final U+2028, measured widths
    // for a line up to kExactLine, the sums redone.
    void Settle() const;
    void Sums() const;
    // The text of chunk k as laid out (without a U+2028 that ends it).
    QString ChunkText(std::size_t k) const;
    const Laid& ChunkLayout(std::size_t k) const;
    std::size_t ChunkAt(qsizetype inLine) const;
    qreal Estimate(QStringView units) const;

    const ardelka::TextStore& text_;
    const TMemoRowCounter& counter_;
    QPaintDevice* device_;

    // Layouts of the lines drawn lately.
    mutable std::unordered_map<ardelka::LineNo, Laid> laid_;
    mutable ardelka::LineNo startsLine_ = -1;
    mutable std::vector<qsizetype> starts_;
    // The row starts of the long line seen last, kept apart so that short lines asked
    // in between do not cost a scan of it; an edit inside it updates them from the
    // edited row on.
    mutable ardelka::LineNo longLine_ = -1;
    mutable std::vector<qsizetype> longStarts_;
    // The widest row laid out so far.
    mutable qreal widest_ = 0;

    // The chunks of the chunked line seen last; an edit inside it cuts again only the
    // chunks it touched.
    mutable ardelka::LineNo chunkLine_ = -1;
    mutable std::vector<Chunk> chunks_;
    mutable std::map<std::size_t, Laid> chunkLaid_;
    // Sums over the chunks, redone when stale: each chunk's x in its row, each chunk's
    // row, the first chunk of each row, and the widest row.
    mutable bool sumsStale_ = true;
    mutable std::vector<qreal> chunkX_;
    mutable std::vector<ardelka::RowNo> chunkRow_;
    mutable std::vector<std::size_t> rowFirst_;
    mutable qreal chunkWidest_ = 0;
    // The font's advances by UTF-16 unit, measured as met (negative: not yet).
    mutable std::vector<float> advance_;
};
