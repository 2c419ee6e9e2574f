#pragma once
// TMemoChunkedLine: a long line with word wrap off, laid out a chunk at a time so that
// none is ever laid out whole. The line is cut into chunks of about kChunk units at safe
// places (after a tab or a blank where there is one, never inside a grapheme cluster,
// always at a row start after U+2028), and each chunk is laid out alone where it is
// needed. A chunk's x in its row is the sum of the widths of the chunks before it in
// that row: measured for a chunk laid out, and for every chunk of a line up to
// kExactLine units; estimated from the font's advances otherwise, so that a line of
// megabytes opens without laying it all out. It keeps the line seen last.
//
// Invariant (what Check walks): the chunks tile the line from 0 to its end, each at most
// kChunk units, each starting at a grapheme boundary, every row start a chunk start (a
// line ending in U+2028 has an empty last chunk), and a chunk's width marked measured is
// its layout's.
#include <QStringView>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LaidLine.h"
#include "MemoRowCounter.h"
#include "RowIndex.h"
#include "TextStore.h"

class QPaintDevice;

class TMemoChunkedLine {
public:
    // A chunk holds at most this many units.
    static constexpr qsizetype kChunk = 4096;
    // Up to this length every chunk is measured, so that x positions are exact across
    // the whole line.
    static constexpr qsizetype kExactLine = qsizetype{1} << 18;

    TMemoChunkedLine(const ardelka::TextStore& text, const TMemoRowCounter& counter, QPaintDevice* device);

    // The line kept, -1 for none.
    ardelka::LineNo Line() const { return line_; }
    // Keeps line, cut into chunks, unless it is kept already.
    void Take(ardelka::LineNo line);
    // Lets the line go; its widest row is remembered.
    void Drop();
    // Lets everything go: after a new text or a new setting.
    void Forget();
    // After an edit inside the kept line: the chunks it touched cut again.
    void Recut(qsizetype at, qsizetype removedUnits, qsizetype insertedUnits);

    // The layout of the first chunk of row `row` of line.
    const TLaidLine& RowLayout(ardelka::LineNo line, ardelka::RowNo row);
    // The layout of the chunk holding the position inLine units into line.
    const TLaidLine& LayoutAt(ardelka::LineNo line, qsizetype inLine);
    // Calls f for the chunks of row `row` of line that reach into [left, right) of the
    // row's x, left to right; at least one.
    void ForEachChunk(ardelka::LineNo line, ardelka::RowNo row, qreal left, qreal right,
                      const std::function<void(const TLaidLine&)>& f);
    // The position (units into the line) in row `row` of line nearest to x.
    qsizetype PositionInRow(ardelka::LineNo line, ardelka::RowNo row, qreal x);
    // The widest row of the lines kept so far.
    qreal Widest();

    // Empty when the invariant holds for the kept line (and it makes the rows counted in
    // rows), otherwise the first broken part. Lays every chunk out.
    std::string Check(const ardelka::RowIndex& rows);

private:
    struct Chunk {
        qsizetype start = 0;
        qreal width = 0;
        bool measured = false;
        bool rowStart = false;
        bool tabs = false; // holds a tab: its width depends on where in the row it starts
        qreal frac = 0;    // its x past the last tab stop when measured
    };

    // The chunks [begin, end) of a row, and the one among them where an x falls.
    struct RowChunks {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t atX = 0;
    };
    // Of row `row` of line (clamped to its rows), the chunks and the one at x.
    RowChunks ChunksOfRow(ardelka::LineNo line, ardelka::RowNo row, qreal x);
    // Lays chunk k out with its x frac past a tab stop, its width measured.
    TLaidLine LayOutChunk(std::size_t k, qreal frac);
    // Cuts [from, to) of the line (both safe places) into chunks, appended to out.
    void Cut(qsizetype from, qsizetype to, std::vector<Chunk>& out);
    // The end of a chunk starting at from, at most kChunk units on and at most to;
    // window gets the text from from on.
    qsizetype CutAt(qsizetype from, qsizetype to, std::u16string& window);
    qsizetype LineLength(ardelka::LineNo line) const;
    // After the chunks changed: the empty last chunk after a final U+2028, measured widths
    // for a line up to kExactLine, the sums redone.
    void Settle();
    void Sums();
    // The text of chunk k as laid out (without a U+2028 that ends it).
    QString ChunkText(std::size_t k);
    const TLaidLine& ChunkLayout(std::size_t k);
    std::size_t ChunkAt(qsizetype inLine);
    qreal Estimate(QStringView units);

    const ardelka::TextStore& text_;
    const TMemoRowCounter& counter_;
    QPaintDevice* device_;

    // An edit inside the line cuts again only the chunks it touched.
    ardelka::LineNo line_ = -1;
    std::vector<Chunk> chunks_;
    std::map<std::size_t, TLaidLine> laid_;
    // Sums over the chunks, redone when stale: each chunk's x in its row, each chunk's
    // row, the first chunk of each row, and the widest row.
    bool sumsStale_ = true;
    std::vector<qreal> chunkX_;
    std::vector<ardelka::RowNo> chunkRow_;
    std::vector<std::size_t> rowFirst_;
    qreal widest_ = 0;
    // The widest row of the lines let go.
    qreal widestSeen_ = 0;
    // The font's advances by UTF-16 unit, measured as met (negative: not yet).
    std::vector<float> advance_;
};
