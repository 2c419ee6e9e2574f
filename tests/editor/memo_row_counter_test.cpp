// The rows that the row counter gives every line, and where they start, are the rows of
// Qt's own layout with the editor's options, and the rows the reference editor shows: checked
// line by line on random text at several widths and fonts, and after edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LineLayout.h"
#include "MemoRowCounter.h"
#include "QtRowStarts.h"
#include "RandomText.h"
#include "ReferenceMemo.h"

namespace {

using ardelka::LineNo;
using ardelka::RowIndex;
using ardelka::RowNo;
using ardelka::TextPos;
using ardelka::TextStore;
using ardelka::tests::QtRowStarts;

QStringView View(const std::u16string& s) { return QStringView(s.data(), static_cast<qsizetype>(s.size())); }

std::u16string LineText(const TextStore& text, LineNo line)
{
    return text.Range(text.LineStart(line), text.LineEnd(line) - text.LineStart(line));
}

// LineFromChar and LineIndex as the view answers them, from the counter and the index.
struct Rows {
    const TextStore& text;
    const RowIndex& rows;
    const TMemoRowCounter& counter;

    std::vector<qsizetype> StartsOf(LineNo line) const
    {
        std::vector<qsizetype> starts;
        counter.RowStartsOf(View(LineText(text, line)), starts);
        return starts;
    }
    RowNo RowOf(TextPos pos) const
    {
        pos = text.Snap(pos);
        const LineNo line = text.LineFromPosition(pos);
        const std::vector<qsizetype> starts = StartsOf(line);
        const auto after = std::upper_bound(starts.begin(), starts.end(), pos - text.LineStart(line));
        return rows.FirstRow(line) + (after - starts.begin()) - 1;
    }
    TextPos RowStart(RowNo row) const
    {
        if (row < 0 || row >= rows.TotalRows())
            return -1;
        const LineNo line = rows.LineOfRow(row);
        return text.LineStart(line) + StartsOf(line)[static_cast<std::size_t>(row - rows.FirstRow(line))];
    }
};

struct FontCase {
    const char* name;
    QFont font;
};

std::vector<FontCase> Fonts()
{
    QFont italic(QStringLiteral("DejaVu Sans Mono"), 13);
    italic.setItalic(true);
    return {{"mono 10", QFont(QStringLiteral("DejaVu Sans Mono"), 10)},
            {"mono italic 13", italic},
            {"sans 11", QFont(QStringLiteral("DejaVu Sans"), 11)},
            {"serif bold 9", QFont(QStringLiteral("DejaVu Serif"), 9, QFont::Bold)}};
}

TEST(MemoRowCounterTest, RowsAndRowStartsOfEveryLineAreQtsOwn)
{
    std::mt19937 random(1115);
    std::u16string source = ardelka::tests::RandomEditorText(300, random);
    TextStore text;
    text.TakeOver(std::u16string(source));
    for (const FontCase& f : Fonts()) {
        for (const qreal width : {700.0, 333.5, 180.0, 61.0}) {
            SCOPED_TRACE(std::string(f.name) + " width " + std::to_string(width));
            TMemoRowCounter counter;
            counter.SetUp({f.font, width, 80, true}, nullptr);
            RowIndex rows;
            counter.CountAll(text, rows);
            ASSERT_EQ(counter.Check(text, rows), "");
            int wrapped = 0;
            for (LineNo line = 0; line < text.LineCount(); ++line) {
                const std::u16string units = LineText(text, line);
                std::vector<qsizetype> starts;
                counter.RowStartsOf(View(units), starts);
                ASSERT_EQ(starts, QtRowStarts(View(units), f.font, width))
                    << "line " << line << ": " << View(units).toString().toStdString();
                ASSERT_EQ(rows.RowsOf(line), static_cast<RowNo>(starts.size())) << "line " << line;
                wrapped += starts.size() > 1;
            }
            EXPECT_GT(wrapped, 20);
        }
    }
}

// A text long enough to be counted on two cores gets the rows each line has alone,
// the halves meeting at the right line, whether the store holds it in one piece or many,
// and so does a paste of one.
TEST(MemoRowCounterTest, TwoCoresCountEveryLineAsOne)
{
    std::mt19937 random(4242);
    std::u16string source;
    for (LineNo lines = 0; lines < TMemoRowCounter::kTwoCoreLines + 1000; lines += 500)
        source += ardelka::tests::RandomEditorText(500, random) + u"\r\n";
    TextStore text;
    text.TakeOver(std::u16string(source));
    ASSERT_GT(text.LineCount(), TMemoRowCounter::kTwoCoreLines);
    std::mt19937 edits(9);
    for (int i = 0; i < 200; ++i) { // pieces everywhere, and lines across them
        const TextPos at = text.Snap(static_cast<TextPos>(edits() % text.Length()));
        text.Replace(at, 0, ardelka::tests::RandomEditorText(1 + static_cast<int>(edits() % 3), edits));
    }
    for (const FontCase& f : Fonts()) {
        if (!QFontInfo(f.font).fixedPitch())
            continue; // every line laid out on this thread: nothing for the other core
        SCOPED_TRACE(f.name);
        TMemoRowCounter counter;
        counter.SetUp({f.font, 333.5, 80, true}, nullptr);
        RowIndex rows;
        counter.CountAll(text, rows);
        ASSERT_EQ(rows.LineCount(), text.LineCount());
        for (LineNo line = 0; line < text.LineCount(); ++line)
            ASSERT_EQ(rows.RowsOf(line), counter.RowsOf(View(LineText(text, line)))) << "line " << line;
        // Counted on two other threads while this one waits for their word, the same; one
        // dropped before it is in first, which stops its threads and leaves no trace.
        counter.CountAllInBackground(text, nullptr).reset();
        std::promise<void> told;
        const std::unique_ptr<TMemoRowCounter::Background> count =
            counter.CountAllInBackground(text, [&told] { told.set_value(); });
        told.get_future().wait(); // however long the other cores take
        RowIndex background;
        counter.Finish(*count, text, background);
        ASSERT_EQ(background.LineCount(), text.LineCount());
        for (LineNo line = 0; line < text.LineCount(); ++line)
            ASSERT_EQ(background.RowsOf(line), rows.RowsOf(line)) << "line " << line;
    }
    // A paste of as many lines again, inside a line, is recounted the same way.
    TMemoRowCounter counter;
    counter.SetUp({QFont(QStringLiteral("DejaVu Sans Mono"), 10), 250, 80, true}, nullptr);
    RowIndex rows;
    counter.CountAll(text, rows);
    const ardelka::TextChange change = text.Replace(text.LineStart(1234) + 3, 0, source);
    ASSERT_GT(change.LinesAfter(), TMemoRowCounter::kTwoCoreLines);
    counter.Recount(text, rows, change);
    ASSERT_EQ(rows.LineCount(), text.LineCount());
    for (LineNo line = 0; line < text.LineCount(); ++line)
        ASSERT_EQ(rows.RowsOf(line), counter.RowsOf(View(LineText(text, line)))) << "line " << line;
}

// Measures learned ahead from a text's first lines, on another thread, serve a count in
// their font: it finds the runs of other scripts measured, whether the font is set after
// them or was set before, and its rows are Qt's. Those of another font are not taken.
TEST(MemoRowCounterTest, MeasuresLearnedAheadServeACountInTheirFontOnly)
{
    std::mt19937 random(2718);
    std::u16string source = ardelka::tests::RandomEditorText(400, random);
    source += u"\u7DE8\u96C6\u5668\u306F\u30D5\u30A1\u30A4\u30EB\r\n\uD3B8\uC9D1\uAE30\uB294 \uD30C\uC77C\uC744\r\n";
    TextStore text;
    text.TakeOver(std::u16string(source));
    const QFont mono(QStringLiteral("DejaVu Sans Mono"), 10);
    QFont italic = mono;
    italic.setItalic(true);
    const struct Row {
        const char* name;
        QFont learnedIn;
        bool setUpBefore;
        bool taken;
    } rows[] = {{"the font set after them", mono, false, true},
                {"the font set before them", mono, true, true},
                {"another font", italic, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TMemoRowCounter::Measures measures(row.learnedIn, 80, 333.5);
        std::async(std::launch::async, [&measures, &source] { measures.Learn(source, [] { return false; }); }).wait();
        TMemoRowCounter counter;
        if (row.setUpBefore) {
            counter.SetUp({mono, 333.5, 80, true}, nullptr);
            ASSERT_EQ(counter.RowsOf(u"a"), 1);
        }
        counter.TakeMeasures(std::move(measures));
        counter.SetUp({mono, 333.5, 80, true}, nullptr);
        ASSERT_EQ(counter.RowsOf(u"a"), 1); // measured here, or taken: no run of another script in it
        EXPECT_EQ(counter.RunsKept() > 0, row.taken);
        RowIndex counted;
        counter.CountAll(text, counted);
        ASSERT_EQ(counter.Check(text, counted), "");
    }
}

TEST(MemoRowCounterTest, WrapOffIsOneRowALineBreakingOnlyAtLineSeparators)
{
    TextStore text;
    text.TakeOver(
        std::u16string(u"a very long line that would wrap at any width\r\n\r\nx\t\U0001F600\r\none\u2028two\u2028"));
    TMemoRowCounter counter;
    counter.SetUp({QFont(QStringLiteral("DejaVu Sans"), 10), 30, 80, false}, nullptr);
    RowIndex rows;
    counter.CountAll(text, rows);
    EXPECT_EQ(rows.TotalRows(), 3 + 3);
    EXPECT_EQ(counter.Check(text, rows), "");
    std::vector<qsizetype> starts;
    counter.RowStartsOf(u"one\u2028two\u2028", starts);
    EXPECT_EQ(starts, (std::vector<qsizetype>{0, 4, 8}));
}

TEST(MemoRowCounterTest, EditsRecountTheTouchedLinesOnly)
{
    std::mt19937 random(77);
    TextStore text;
    text.TakeOver(ardelka::tests::RandomEditorText(120, random));
    TMemoRowCounter counter;
    counter.SetUp({QFont(QStringLiteral("DejaVu Sans Mono"), 10), 250, 80, true}, nullptr);
    RowIndex rows;
    counter.CountAll(text, rows);
    std::mt19937 edits(5);
    for (int step = 0; step < 150; ++step) {
        const TextPos from = text.Snap(static_cast<TextPos>(edits() % (text.Length() + 1)));
        const TextPos to = text.Snap(std::min<TextPos>(text.Length(), from + static_cast<TextPos>(edits() % 300)));
        const std::u16string inserted = ardelka::tests::RandomEditorText(1 + static_cast<int>(edits() % 3), edits);
        counter.Recount(text, rows, text.Replace(from, to - from, inserted));
        ASSERT_EQ(counter.Check(text, rows), "") << "step " << step;
    }
}

// Random text run into one line of several thousand words, longer than a few chunks.
std::u16string LongLine(unsigned seed)
{
    std::mt19937 random(seed);
    std::u16string line;
    while (line.size() < 3 * static_cast<std::size_t>(TMemoRowCounter::kLongLine))
        line.append(ardelka::tests::RandomEditorText(50, random)).append(u"\r\n");
    // Each CR LF becomes a blank.
    std::erase(line, u'\n');
    std::replace(line.begin(), line.end(), u'\r', u' ');
    return line;
}

// A long line is wrapped a chunk at a time; its rows are still those of a layout of the
// whole line.
// Words of up to a few hundred letters, many longer than a row, which are broken anywhere.
std::u16string LongWords(unsigned seed)
{
    std::mt19937 random(seed);
    std::u16string line;
    while (line.size() < 3 * static_cast<std::size_t>(TMemoRowCounter::kLongLine)) {
        line.append(1 + random() % (random() % 8 == 0 ? 400 : 12), random() % 2 ? u'x' : u'\u00e9');
        line.append(1 + random() % 2, u' ');
    }
    return line;
}

TEST(MemoRowCounterTest, LongLineRowsAreQtsLayoutOfTheWholeLine)
{
    struct LineCase {
        const char* name;
        std::u16string line;
    };
    const LineCase lines[] = {{"random text", LongLine(2026)}, {"words longer than a row", LongWords(9)}};
    for (const LineCase& c : lines) {
        const std::u16string& line = c.line;
        TextStore text;
        text.TakeOver(std::u16string(std::u16string(u"before\r\n").append(line).append(u"\r\nafter")));
        for (const FontCase& f : Fonts()) {
            for (const qreal width : {700.0, 333.5, 61.0}) {
                SCOPED_TRACE(std::string(c.name) + ", " + f.name + " width " + std::to_string(width));
                TMemoRowCounter counter;
                counter.SetUp({f.font, width, 80, true}, nullptr);
                const std::vector<qsizetype> expected =
                    QtRowStarts(View(line), f.font, width);
                std::vector<qsizetype> starts;
                counter.RowStartsOf(View(line), starts);
                ASSERT_EQ(starts, expected);
                counter.RowStartsOf(text, 1, starts);
                ASSERT_EQ(starts, expected);
                ASSERT_EQ(counter.RowsOf(View(line)), static_cast<int>(expected.size()));
            }
        }
    }
}

// Edits inside a long line update its row starts from the edited row on; after each,
// they are those of a layout of the whole line.
TEST(MemoRowCounterTest, EditsInsideALongLineUpdateItsRowStarts)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 11);
    for (const qreal width : {420.0, 97.5}) {
        SCOPED_TRACE("width " + std::to_string(width));
        std::mt19937 edits(static_cast<unsigned>(width));
        TextStore text;
        text.TakeOver(std::u16string(std::u16string(u"x\r\n").append(LongLine(7)).append(u"\r\ny")));
        TMemoRowCounter counter;
        counter.SetUp({font, width, 80, true}, nullptr);
        std::vector<qsizetype> starts;
        counter.RowStartsOf(text, 1, starts);
        for (int step = 0; step < 60; ++step) {
            const TextPos lineStart = text.LineStart(1);
            const TextPos length = text.LineEnd(1) - lineStart;
            // Near the start, the end, or anywhere; a word, a blank, or a cut.
            const TextPos anywhere = static_cast<TextPos>(edits() % (length + 1));
            const TextPos at = text.Snap(lineStart +
                                         (step % 3 == 0       ? anywhere % 50
                                              : step % 3 == 1 ? length - anywhere % 50
                                                              : anywhere));
            const TextPos removed =
                text.Snap(std::min(lineStart + length, at + static_cast<TextPos>(edits() % 40))) - at;
            std::u16string inserted = ardelka::tests::RandomEditorText(1, edits).substr(0, edits() % 30);
            std::replace(inserted.begin(), inserted.end(), u'\r', u' ');
            std::replace(inserted.begin(), inserted.end(), u'\n', u' ');
            const ardelka::TextChange change = text.Replace(at, removed, inserted);
            ASSERT_EQ(text.LineCount(), 3) << "step " << step;
            counter.UpdateRowStarts(text, change, starts);
            ASSERT_EQ(starts, QtRowStarts(View(LineText(text, 1)), font, width))
                << "step " << step << ": " << removed << " units at " << at - lineStart << " made "
                << change.inserted;
        }
    }
}

// Both editors given the same text and width show the same rows: the reference editor through
// its own interface, the new one through the counter and the row index.
TEST(MemoRowCounterTest, RowsAgreeWithTodaysEditor)
{
    std::mt19937 random(2026);
    std::u16string source = ardelka::tests::RandomEditorText(250, random);
    TextStore text;
    text.TakeOver(std::u16string(source));
    for (const FontCase& f : Fonts()) {
        SCOPED_TRACE(f.name);
        TReferenceMemo memo;
        memo.SetFont({f.font, Qt::black});
        memo.resize(640, 300);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        memo.SetLinesText(source);
        for (const int widgetWidth : {640, 377, 203}) {
            SCOPED_TRACE(widgetWidth);
            memo.resize(widgetWidth, 300);
            QApplication::processEvents();
            (void)memo.CaretPos(); // the rows settle for the new width
            const QTextDocument* doc = memo.document();
            doc->documentLayout()->blockBoundingRect(doc->firstBlock());
            const QTextOption option = doc->defaultTextOption();
            ASSERT_EQ(option.wrapMode(), EditorTextOption(80, true).wrapMode());
            ASSERT_EQ(option.flags(), EditorTextOption(80, true).flags());
            ASSERT_EQ(option.alignment(), EditorTextOption(80, true).alignment());
            const qreal width = doc->firstBlock().layout()->lineAt(0).width();
            ASSERT_EQ(width, memo.viewport()->width() - 2 * doc->documentMargin());

            TMemoRowCounter counter;
            counter.SetUp({memo.font(), width, option.tabStopDistance(), true}, memo.viewport());
            RowIndex rows;
            counter.CountAll(text, rows);
            ASSERT_EQ(rows.TotalRows(), doc->lineCount());
            const Rows view{text, rows, counter};
            std::mt19937 positions(static_cast<unsigned>(widgetWidth));
            for (int i = 0; i < 400; ++i) {
                const TextPos pos = text.Snap(static_cast<TextPos>(positions() % (text.Length() + 1)));
                ASSERT_EQ(view.RowOf(pos), memo.LineFromChar(pos)) << "position " << pos;
            }
            for (RowNo row = 0; row <= rows.TotalRows(); ++row) // -1 is the caret's row there
                ASSERT_EQ(view.RowStart(row), memo.LineIndex(row)) << "row " << row;
        }
    }
}

} // namespace
