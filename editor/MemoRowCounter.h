#pragma once
// The displayed rows of the lines of a TextStore for one setting (row width, font, tab
// stop, wrap): the row predictor first, fonts' advance bounds next, Qt's own layout
// (with the editor's text options) only for the lines neither can tell. The counts go
// into a RowIndex: every line in one pass after the setting changed (or on other threads,
// while the window goes on), the touched lines alone after an edit.
//
// Invariant (what Check walks): the RowIndex has as many lines as the store, and every
// line's rows are what RowsOf gives for its text.
#include <QFont>
#include <QStringView>
#include <QTextOption>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdvanceBounds.h"
#include "LineLayout.h"
#include "RowIndex.h"
#include "RowPredictor.h"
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
    // A count tells its progress every this many lines.
    static constexpr ardelka::LineNo kProgressLines = ardelka::LineNo{1} << 14;

    // Told how far a count of many lines on this thread has come (0 to 1), between lines;
    // nothing is told while it is empty.
    void SetProgress(std::function<void(double)> progress) { progress_ = std::move(progress); }

    // Every line of text counted into rows, in one pass.
    void CountAll(const ardelka::TextStore& text, ardelka::RowIndex& rows) const;

    // A count of every line on two other threads while this one goes on. Neither the text
    // nor the setting may change until it is finished or dropped: dropping it stops its
    // threads and waits for them.
    class Background;
    // Starts it; done is called, on one of its threads, once the count is ready.
    std::unique_ptr<Background> CountAllInBackground(const ardelka::TextStore& text, std::function<void()> done) const;
    // Waits for it, lays out here the lines its threads could not tell, and puts every
    // line's rows into rows.
    void Finish(Background& count, const ardelka::TextStore& text, ardelka::RowIndex& rows) const;
    // After a change of text, which rows counted before it.
    void Recount(const ardelka::TextStore& text, ardelka::RowIndex& rows, const ardelka::TextChange& change) const;

    // Empty when the invariant holds for this text and these rows, otherwise the first
    // line that breaks it. Lays every line out.
    std::string Check(const ardelka::TextStore& text, const ardelka::RowIndex& rows) const;

    // What a count learns of a font as it goes (the font's own measures, and the runs of
    // other scripts it lays out once and keeps), learned from lines before the count:
    // from a text's first lines, on another thread, while the rest is still being read.
    class Measures;
    // Used by the next count whose font and tab stop are theirs (the font may be set after
    // them), in place of measuring again, if they have learned anything; dropped when
    // another font is measured first.
    void TakeMeasures(Measures&& measures);
    // How many runs of other scripts the predictor keeps measured (the window's count
    // finds these done).
    std::size_t RunsKept() const { return predictor_.ChunksKept(); }

private:
    // Lines counted on a thread of their own, with their own copies of the predictor and
    // the bounds (fonts and layouts may be used off the window thread, each by one thread),
    // over pieces of the store gathered before it starts: the store is read on the window
    // thread alone. A line the copies cannot tell is left at 0, for the window thread to lay
    // out (a layout there may be for a widget's resolution).
    struct Part;
    std::unique_ptr<Part> StartPart(const ardelka::TextStore& text, ardelka::LineNo first, ardelka::LineNo count,
                                    const std::atomic<bool>& stop, std::function<void()> done) const;
    // Waits for part and appends its rows to counts, those it left at 0 laid out here.
    void JoinPart(Part& part, const ardelka::TextStore& text, std::vector<ardelka::RowIndex::Rows>& counts) const;
    // Appends to counts the rows of count lines from first; a big count on two cores.
    void CountLines(const ardelka::TextStore& text, ardelka::LineNo first, ardelka::LineNo count,
                    std::vector<ardelka::RowIndex::Rows>& counts) const;
    // Rows of a line told without a layout by the predictor or the bounds given at that
    // width; 0 when only a layout can tell (a line longer than a chunk among them).
    static int Counted(const TRowPredictor& predictor, const TAdvanceBounds& bounds, qreal width, QStringView line);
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

    std::function<void(double)> progress_;
    mutable std::unique_ptr<Measures> ahead_;
    mutable bool measured_ = false;
    mutable TRowPredictor predictor_;
    mutable TAdvanceBounds bounds_;
};

class TMemoRowCounter::Measures {
public:
    // For lines drawn in font with this tab stop; width is any row width a count may have
    // (a line is learned as far as a row of it gets).
    Measures(const QFont& font, qreal tabStop, qreal width) : font_(font), tabStop_(tabStop), width_(width) {}

    // Learns from the lines of text (broken by CR, LF or both), one thread at a time, until
    // enough() says so (asked between lines).
    void Learn(std::u16string_view text, const std::function<bool()>& enough);

private:
    friend class TMemoRowCounter;
    QFont font_;
    qreal tabStop_;
    qreal width_;
    bool measured_ = false;
    TRowPredictor predictor_;
    TAdvanceBounds bounds_;
};

class TMemoRowCounter::Background {
public:
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    ~Background();

private:
    friend class TMemoRowCounter;
    Background() = default;

    std::atomic<bool> stop_{false};
    std::atomic<int> running_{0};
    std::function<void()> done_;
    std::vector<std::unique_ptr<Part>> parts_;
};
