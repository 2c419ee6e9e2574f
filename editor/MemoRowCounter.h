#pragma once
// The displayed rows of the lines of a TextStore for one setting (row width, font, tab
// stop, wrap): the row predictor first, fonts' advance bounds next, Qt's own layout
// (with the editor's text options) only for the lines neither can tell. The counts go
// into a RowIndex: every line in one pass after the setting changed, the touched lines
// alone after an edit.
//
// Invariant (what Check walks): the RowIndex has as many lines as the store, and every
// line's rows are what RowsOf gives for its text.
#include <QFont>
#include <QStringView>
#include <QTextOption>

#include <string>
#include <vector>

#include "LineLayout.h"
#include "MemoAdvances.h"
#include "MemoRows.h"
#include "RowIndex.h"
#include "TextStore.h"

class QPaintDevice;

class TMemoRowCounter {
public:
    struct Setting {
        QFont font;
        qreal width = 0; // what a row may take (the view's width less its margins)
        qreal tabStop = 80;
        bool wrap = true;
        bool operator==(const Setting&) const = default;
    };

    // Takes the setting; the font is measured for the predictor when a line first needs
    // it (an empty editor, as at start-up, never does). device is what the lines are
    // drawn on (its resolution scales the font), null for the screen.
    void SetUp(const Setting& setting, QPaintDevice* device);
    const Setting& Current() const { return setting_; }

    // Rows of one line's text (without its break); with wrap off, one and one more
    // after each line separator (U+2028), which ends a row as Qt lays it out.
    int RowsOf(QStringView line) const;
    // Where each row of a line starts, in units from the line's start; the first is 0.
    void RowStartsOf(QStringView line, std::vector<qsizetype>& starts) const;
    // The same for a line of the store, read a chunk at a time.
    void RowStartsOf(const ardelka::TextStore& text, ardelka::LineNo line, std::vector<qsizetype>& starts) const;
    // After a change of the store inside one line (no break added or removed), starts
    // (the line's row starts before it) become the row starts after it: scanned again
    // from the row before the edit until a row starts where an old one did, the rest
    // shifted.
    void UpdateRowStarts(const ardelka::TextStore& text, const ardelka::TextChange& change,
                         std::vector<qsizetype>& starts) const;

    // Lines longer than this are wrapped a chunk at a time, each chunk cut at a row
    // start, so that no layout ever takes a whole long line.
    static constexpr qsizetype kLongLine = qsizetype{1} << 14;

    // From this many lines on, CountAll and Recount count the second half on another core.
    static constexpr ardelka::LineNo kTwoCoreLines = ardelka::LineNo{1} << 16;

    // Every line of text counted into rows, in one pass.
    void CountAll(const ardelka::TextStore& text, ardelka::RowIndex& rows) const;
    // After a change of text, which rows counted before it.
    void Recount(const ardelka::TextStore& text, ardelka::RowIndex& rows, const ardelka::TextChange& change) const;

    // Empty when the invariant holds for this text and these rows, otherwise the first
    // line that breaks it. Lays every line out.
    std::string Check(const ardelka::TextStore& text, const ardelka::RowIndex& rows) const;

private:
    // Appends to counts the rows of count lines from first; a big count on two cores.
    void CountLines(const ardelka::TextStore& text, ardelka::LineNo first, ardelka::LineNo count,
                    std::vector<ardelka::RowIndex::Rows>& counts) const;
    // Rows of a line told without a layout by the predictor or the bounds given; 0 when
    // only a layout can tell (a line longer than a chunk among them).
    int Counted(const TRowPredictor& predictor, const TAdvanceBounds& bounds, QStringView line) const;
    // Qt's layout of one line, as the editor makes it; its rows' starts into starts
    // when given.
    int LayOut(QStringView line, std::vector<qsizetype>* starts) const;
    // Row starts of a line no longer than a chunk.
    void ShortRowStartsOf(QStringView line, std::vector<qsizetype>& starts) const;
    // Appends to starts the row starts after the row start from of a line of length
    // units, fetch(from, length, buffer) giving its text; stops early once stop(start)
    // says yes to one appended.
    template <class Fetch, class Stop>
    void ScanRows(Fetch&& fetch, qsizetype length, qsizetype from, std::vector<qsizetype>& starts, Stop&& stop) const;

    Setting setting_;
    QPaintDevice* device_ = nullptr;
    QTextOption option_ = EditorTextOption(80, true);
    // Measures the font for the predictor and the bounds unless done for this setting.
    void Measure() const;

    mutable bool measured_ = false;
    mutable TRowPredictor predictor_;
    mutable TAdvanceBounds bounds_;
};
