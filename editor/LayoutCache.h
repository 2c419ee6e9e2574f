#pragma once
// TLayoutCache: the layouts the editor view draws with, kept for the lines it showed
// lately, and what it keeps of its long lines so that none is ever laid out whole.
// A line longer than TMemoRowCounter::kLongLine is laid out in parts:
// - with word wrap on, a run of its rows around the ones asked for, cut at its row
//   starts (kept for the long line seen last);
// - with word wrap off, a chunk at a time (TMemoChunkedLine).
//
// Invariant (what Check walks): every kept layout holds the store's text at its offset;
// the kept row starts of the long line are what the row counter gives for it; the
// chunked line's own invariant holds.
#include <QTextLayout>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "LaidLine.h"
#include "MemoChunkedLine.h"
#include "MemoRowCounter.h"
#include "RowIndex.h"
#include "TextStore.h"

class QPaintDevice;

class TLayoutCache {
public:
    static constexpr qsizetype kChunk = TMemoChunkedLine::kChunk;
    static constexpr qsizetype kExactLine = TMemoChunkedLine::kExactLine;

    TLayoutCache(const ardelka::TextStore& text, const TMemoRowCounter& counter, QPaintDevice* device);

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
    const TLaidLine& LayoutOf(ardelka::LineNo line, ardelka::RowNo row, int span) const;
    // The layout holding the position inLine units into line.
    const TLaidLine& LayoutAt(ardelka::LineNo line, qsizetype inLine, int span) const;
    // Calls f for the chunks of row `row` of a chunked line that reach into [left, right)
    // of the row's x, left to right; at least one.
    void ForEachChunk(ardelka::LineNo line, ardelka::RowNo row, qreal left, qreal right,
                      const std::function<void(const TLaidLine&)>& f) const
    {
        chunked_.ForEachChunk(line, row, left, right, f);
    }
    // The position (units into the line) in row `row` of a chunked line nearest to x.
    qsizetype PositionInChunkedRow(ardelka::LineNo line, ardelka::RowNo row, qreal x) const
    {
        return chunked_.PositionInRow(line, row, x);
    }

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
    TLaidLine LayOut(const QString& text, const QTextOption& option) const;
    qsizetype LineLength(ardelka::LineNo line) const;

    const ardelka::TextStore& text_;
    const TMemoRowCounter& counter_;
    QPaintDevice* device_;

    // Layouts of the lines drawn lately.
    mutable std::unordered_map<ardelka::LineNo, TLaidLine> laid_;
    mutable ardelka::LineNo startsLine_ = -1;
    mutable std::vector<qsizetype> starts_;
    // The row starts of the long line seen last, kept apart so that short lines asked
    // in between do not cost a scan of it; an edit inside it updates them from the
    // edited row on.
    mutable ardelka::LineNo longLine_ = -1;
    mutable std::vector<qsizetype> longStarts_;
    // The widest row laid out so far.
    mutable qreal widest_ = 0;

    // The long line without wrap seen last, a chunk at a time.
    mutable TMemoChunkedLine chunked_;
};
