// The editor control seen as the program sees it: CR LF positions, displayed rows,
// the modified flag and the notifications, driven by real key and mouse events.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Application.h"
#include "Memo.h"
#include "ReferenceMemo.h"
#include "ScriptedDialogs.h"

namespace {

// The cases every editor control passes through its interface alone: the program's TMemo
// (the view on the editor's own text store), and the reference editor on QPlainTextEdit
// that it took the place of, so that both are known to pass them alike.
template <class Editor>
class EditorTest : public ::testing::Test {
protected:
    // Size and font are fixed so that rows wrap the same way in each test, and the window has to
    // be exposed and active before simulated keys and clicks mean anything. A failed ASSERT here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        memo.resize(320, 200);
        memo.SetFont({QFont(QStringLiteral("DejaVu Sans Mono"), 10), Qt::black});
        memo.show();
        memo.activateWindow();
        memo.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }
    // GoogleTest builds a new fixture for each test, so text, undo history and handlers set in one
    // test cannot reach another.
    Editor memo;
};
using Editors = ::testing::Types<TMemo, TReferenceMemo>;
// GoogleTest asks this for the type's part of the test name; without it the two editors would show
// up as 0 and 1.
struct EditorNames {
    template <class Editor>
    static std::string GetName(int)
    {
        // Whatever is not TMemo gets the second name, so a third type in Editors needs a branch of
        // its own here.
        return std::is_same_v<Editor, TMemo> ? "TMemo" : "TReferenceMemo";
    }
};
TYPED_TEST_SUITE(EditorTest, Editors, EditorNames);

// TMemo where a case needs Qt's own layout to tell what is right: the reference editor,
// prepared alike and given the same text and edits, is asked through Qt's document.
class MemoTest : public EditorTest<TMemo> {
protected:
    // The reference copies its size and font from memo after the base set them up. The row
    // comparisons rest on both wrapping at the same width, so a change to one editor's geometry or
    // font has to be made to the other too.
    void SetUp() override
    {
        EditorTest<TMemo>::SetUp();
        reference.resize(memo.size());
        reference.SetFont(memo.Font());
        reference.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
    }
    // Does the same to both editors.
    template <class F>
    void Both(F&& f)
    {
        // The two editors have different types, so f must be generic (auto&). It is called twice
        // and therefore not forwarded, and memo goes first.
        f(memo);
        f(reference);
    }
    TReferenceMemo reference;

    // Displayed row of a document position, counted by moving a cursor up row by row
    // through Qt's own layout.
    long long RowByMovingUp(int position)
    {
        // Up fails on the first displayed row, so the number of successful moves is the zero-based
        // row: 0 for a position in the first row, 2 for one in the third.
        QTextCursor cursor(reference.document());
        cursor.setPosition(position);
        long long rows = 0;
        while (cursor.movePosition(QTextCursor::Up))
            ++rows;
        return rows;
    }
    // Document position where the displayed row of a position starts.
    int RowStartByCursor(int position)
    {
        QTextCursor cursor(reference.document());
        cursor.setPosition(position);
        // StartOfLine goes to the start of the displayed row, not of the whole block, which is
        // what makes this usable for wrapped text.
        cursor.movePosition(QTextCursor::StartOfLine);
        return cursor.position();
    }
    // Turns a document position into an editor position. Qt's document counts a line break as one,
    // the editor as two (CR and LF), so one is added for each break before the position, which is
    // the block number. In "ab\r\ncd" the letter c is at 3 in the document, in block 1, hence at 4
    // here.
    long long CrLf(int position) { return position + reference.document()->findBlock(position).blockNumber(); }
};

// Gives count pieces, not count words: the first of every three is one word of 10 units with its
// blank, the other two are a pair of words of 9. Words(3) is thus 28 units long. The blanks give
// the layout places to wrap.
std::u16string Words(int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += (i % 3 == 0) ? u"žluťoučký " : u"kůň úpěl ";
    return text;
}

TYPED_TEST(EditorTest, SelectionIsCountedInCrLfUnits)
{
    auto& memo = this->memo;
    // a b CR LF 😀(2 units) c CR LF TAB d
    memo.SetLinesText(u"ab\r\n\U0001F600c\r\n\td");
    // Units by position: a 0, b 1, CR 2, LF 3, the surrogate pair 4 and 5, c 6, CR 7, LF 8, tab 9,
    // d 10, end 11. A start at 3 falls back to 2, a start at 50 is held to 11, and length -4 from
    // 11 comes back as start 7 with length 4.
    struct Case {
        const char* name;
        long long start, length;
        long long selStart, selLength;
        std::u16string selText;
    } cases[] = {
        {"first line", 0, 2, 0, 2, u"ab"},
        {"over a line end and a pair", 1, 5, 1, 5, u"b\r\n\U0001F600"},
        {"half a pair stays half", 1, 4, 1, 4, u"b\r\n\xD83D"},
        {"a pair and a letter", 4, 3, 4, 3, u"\U0001F600c"},
        {"between CR and LF is the line end", 3, 0, 2, 0, u""},
        {"to the end", 6, 5, 6, 5, u"c\r\n\td"},
        {"tab and letter", 9, 2, 9, 2, u"\td"},
        {"backwards", 11, -4, 7, 4, u"\r\n\td"},
        {"past the end", 50, 0, 11, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.SetSel(c.start, c.length);
        EXPECT_EQ(memo.SelStart(), c.selStart);
        EXPECT_EQ(memo.SelLength(), c.selLength);
        EXPECT_EQ(memo.SelText(), c.selText);
    }
    // The third line starts at 9, so position 10 is column 1 of row 2, both counted from zero.
    memo.SetSel(10, 0);
    EXPECT_EQ(memo.CaretPos().X, 1); // the tab is one column
    EXPECT_EQ(memo.CaretPos().Y, 2);
}

TYPED_TEST(EditorTest, LinesTextRoundTripsAndLeavesTheCaretAtTheEnd)
{
    auto& memo = this->memo;
    // The no-break space and U+2028 are here because QTextDocument::toPlainText would give a blank
    // and a newline for them; an editor must hand back the very units it was given. The other
    // texts cover empty lines at the start, in the middle and at the end.
    for (const std::u16string text : {u"", u"\r\n", u"\r\n\r\n", u"a\u00A0b\r\nc\u2028d\r\n", u"x\r\n\r\ny"}) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        memo.SetLinesText(text);
        EXPECT_EQ(memo.Text(), text);
        EXPECT_EQ(memo.TextLength(), static_cast<long long>(text.size()));
        EXPECT_EQ(memo.IsEmpty(), text.empty());
        // A fill leaves the caret behind the last unit, with nothing selected and nothing to undo.
        // Other tests here rely on this when they type straight after a fill.
        EXPECT_EQ(memo.SelStart(), static_cast<long long>(text.size()));
        EXPECT_EQ(memo.SelLength(), 0);
        EXPECT_FALSE(memo.CanUndo());
    }
}

TYPED_TEST(EditorTest, FillTakingTheBufferOverFillsAsTheCopyingOne)
{
    auto& memo = this->memo;
    // Large enough that the freed buffer goes back to the system at once.
    std::u16string text;
    // Each piece mixes CR LF with a lone CR and a lone LF, and the text ends in a lone CR. The
    // result is therefore compared with what the copying fill gave, not with the source text.
    while (text.size() < 300000)
        text += u"first\r\nCR alone\r, LF alone\n\r\n\r\nlast\r\n";
    text += u"end\r";
    // The explicit view chooses the copying overload and leaves text intact for the second fill.
    memo.SetLinesText(std::u16string_view(text));
    const std::u16string copied = memo.Text();
    ASSERT_GT(copied.size(), 300000u);

    memo.Clear();
    // The move chooses the overload that takes the buffer over; the next check sees that text was
    // really emptied. Clear came first, so a fill that did nothing could not pass on the old
    // contents.
    memo.SetLinesText(std::move(text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(memo.Text() == copied); // no dump of 300000 characters on failure
    EXPECT_EQ(memo.SelStart(), static_cast<long long>(copied.size()));
}

TYPED_TEST(EditorTest, CaretPosTakesTheSelectionStartAndWorksPast65535)
{
    auto& memo = this->memo;
    // Without wrapping a displayed row is a line of the text, so rows and columns can be worked
    // out by division.
    memo.SetWordWrap(false);
    std::u16string text;
    while (text.size() < 70000)
        text += u"0123456789012345678901234567890123456789012345678\r\n"; // 51 units a line
    memo.SetLinesText(text);
    EXPECT_TRUE(memo.viewport()->rect().contains(memo.cursorRect().center())); // the end is in view
    EXPECT_GT(memo.verticalScrollBar()->value(), 0);

    // The selection runs from 69979 to 69999. CaretPos must report its start: 69979 / 51 is row
    // 1372 and the remainder is column 7, while the caret itself stands in column 27 of that row.
    // Both ends lie past 65535, so a position cut to 16 bits would fail.
    memo.SetSel(69999 - 20, 20); // forwards: the caret at 69999
    const TCaretPos pos = memo.CaretPos();
    EXPECT_EQ(pos.Y, (69999 - 20) / 51);
    EXPECT_EQ(pos.X, (69999 - 20) % 51);
    EXPECT_EQ(memo.SelStart(), 69999 - 20);
    EXPECT_EQ(memo.LineIndex(pos.Y), pos.Y * 51);
    EXPECT_EQ(memo.LineFromChar(69999), 69999 / 51);
}

TYPED_TEST(EditorTest, LineIndexOfTheCaretLineAndPastTheLast)
{
    auto& memo = this->memo;
    memo.SetWordWrap(false);
    memo.SetLinesText(u"one\r\ntwo\r\nthree");
    // The lines start at 0, 5 and 10, and 7 lies in the second. An argument of -1 stands for the
    // caret's line, while 3 (one past the last) and -5 have no line and give -1.
    memo.SetSel(7, 0);
    EXPECT_EQ(memo.LineIndex(-1), 5);
    EXPECT_EQ(memo.LineFromChar(-1), 1);
    EXPECT_EQ(memo.LineIndex(2), 10);
    EXPECT_EQ(memo.LineIndex(3), -1);
    EXPECT_EQ(memo.LineIndex(-5), -1);
}

TEST_F(MemoTest, WrappedRowsCountEveryRowBeforeTheCaret)
{
    ASSERT_TRUE(memo.WordWrap());
    std::u16string text;
    // Ten of the forty lines are long enough to wrap and thirty are short, so a row count that
    // ignored wrapping would differ from the real one.
    for (int i = 0; i < 40; ++i)
        text += (i % 4 == 0 ? Words(40) : u"kratký řádek") + u"\r\n";
    text += Words(30);
    Both([&](auto& editor) { editor.SetLinesText(text); });

    const QTextBlock last = reference.document()->lastBlock();
    // A block's length includes its separator, so position plus length minus one is the end of the
    // text. The cases below thus take the start, a place in the first line, the middle of the
    // wrapped last line and its very end.
    const int inLast = last.position() + last.length() / 2;
    for (const int position : {0, 5, inLast, last.position() + last.length() - 1}) {
        SCOPED_TRACE(position);
        // The same place is asked of both editors: CrLf converts the document position for memo,
        // while the expected values come from moving a cursor through the reference.
        memo.SetSel(CrLf(position), 0);
        const TCaretPos caret = memo.CaretPos();
        EXPECT_EQ(caret.Y, RowByMovingUp(position));
        EXPECT_EQ(caret.X, position - RowStartByCursor(position));
        EXPECT_EQ(memo.LineIndex(caret.Y), CrLf(RowStartByCursor(position)));
        EXPECT_EQ(memo.LineFromChar(-1), caret.Y);
    }
    memo.SetSel(CrLf(inLast), 0);
    EXPECT_GT(memo.CaretPos().X, 0);
    // Forty lines stand before the last one, so the row would be about 40 without wrapping.
    // Passing 70 asks for some three further rows for each of the ten long lines.
    EXPECT_GT(memo.CaretPos().Y, 40 + 10 * 3); // the long lines really wrapped
    // Rows count from zero, so the number of rows is the first index past the last.
    EXPECT_EQ(memo.LineIndex(reference.document()->lineCount()), -1);
}

TEST_F(MemoTest, WrappedRowsFollowEditsAndWidthChanges)
{
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += Words(25) + u"\r\n";
    Both([&](auto& editor) { editor.SetLinesText(text); });
    // The text ends in a line break, so the last block is empty and the one before it holds the
    // last words. The target lies 30 units into that one, below all the edits, so a wrong row
    // count higher up shows in its row.
    const int target = reference.document()->lastBlock().previous().position() + 30;
    // Both sides are worked out anew at each call. After an edit the same document number names a
    // different place in the text, which does no harm because memo and the reference are asked
    // about the same number.
    auto check = [&] {
        memo.SetSel(CrLf(target), 0);
        EXPECT_EQ(memo.CaretPos().Y, RowByMovingUp(target));
        EXPECT_EQ(memo.CaretPos().X, target - RowStartByCursor(target));
    };
    check();

    // Joining two wrapped lines and splitting another one, far above the caret.
    const long long joined = CrLf(reference.document()->findBlockByNumber(3).position() - 1);
    Both([&](auto& editor) {
        editor.SetSel(joined, 0);
        QTest::keyClick(&editor, Qt::Key_Delete);
    });
    // Looked up after the join, since that shifted both the block numbers and the CR LF positions
    // behind it.
    const long long split = CrLf(reference.document()->findBlockByNumber(6).position() + 40);
    Both([&](auto& editor) {
        editor.SetSel(split, 0);
        QTest::keyClick(&editor, Qt::Key_Return);
        // A run of 200 letters without a blank is wider than the row, so it has to be broken
        // inside the word.
        QTest::keyClicks(&editor, QString(200, QChar(u'x')));
    });
    // The rows can be compared only while both editors hold the same text, hence ASSERT and not
    // EXPECT.
    ASSERT_EQ(memo.Text(), reference.Text());
    check();

    Both([](auto& editor) { editor.resize(220, 200); });
    QApplication::processEvents();
    check();
    // The larger font changes the wrapping without a resize. No events are processed before the
    // check, so the rows must be right as soon as they are asked for.
    Both([](auto& editor) { editor.SetFont({QFont(QStringLiteral("DejaVu Sans Mono"), 14), Qt::black}); });
    check();
}

TYPED_TEST(EditorTest, ReplaceSelWithAndWithoutUndo)
{
    auto& memo = this->memo;
    memo.SetLinesText(u"abcdef");
    memo.SetSel(2, 2);
    memo.ReplaceSel(u"X\r\nY", true);
    EXPECT_EQ(memo.Text(), u"abX\r\nYef");
    // The four units X, CR, LF, Y went in at 2, so the caret ends at 6.
    EXPECT_EQ(memo.SelStart(), 6);
    EXPECT_TRUE(memo.CanUndo());

    memo.SetSel(0, 1);
    // With false the replacement is not only left out of the history: the step recorded by the
    // first replacement must be gone as well.
    memo.ReplaceSel(u"12:00", false);
    EXPECT_EQ(memo.Text(), u"12:00bX\r\nYef");
    EXPECT_EQ(memo.SelStart(), 5);
    EXPECT_EQ(memo.SelLength(), 0);
    EXPECT_FALSE(memo.CanUndo());
}

// An undo takes back exactly what a paste over a selection put in, its breaks mended or not.
TYPED_TEST(EditorTest, UndoOfAPasteRestoresTheTextWhateverItsBreaks)
{
    auto& memo = this->memo;
    for (const std::u16string_view pasted : {u"X\r\nY", u"X\nY\rZ", u"\r", u"\n\r\n", u"plain"}) {
        SCOPED_TRACE(QString::fromStdU16String(std::u16string(pasted)).toStdString());
        memo.SetLinesText(u"ab\r\ncd");
        // Selects b, CR, LF and c, so the paste also removes a line break, and a single undo has
        // to bring it back along with the letters.
        memo.SetSel(1, 4);
        memo.ReplaceSel(std::u16string(pasted), true);
        ASSERT_TRUE(memo.CanUndo());
        memo.Undo();
        EXPECT_EQ(memo.Text(), u"ab\r\ncd");
    }
}

// The undo history groups edits as the editor always has: consecutive typing is one
// step, every other edit a step of its own; each undo is a change and leaves the
// modified flag set.
TYPED_TEST(EditorTest, UndoGroupsEditsAsToday)
{
    auto& memo = this->memo;
    // Real key events are sent because the grouping under test depends on how the edits arrive,
    // not just on the text they leave.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&memo, k, modifiers); };
    const auto type = [&](const char* text) { QTest::keyClicks(&memo, QString::fromUtf8(text)); };
    const struct Row {
        const char* name;
        const char16_t* start;
        long long selStart, selLength;
        std::function<void()> edit;
        std::vector<std::u16string> afterEachUndo; // the text after the first undo, the second, ...
    } rows[] = {
        {"typing with blanks is one step", u"", 0, 0, [&] { type("ab cd e"); }, {u""}},
        {"Enter is a step of its own",
         u"",
         0,
         0,
         [&] {
             type("ab");
             key(Qt::Key_Return);
             type("cd");
         },
         {u"ab\r\n", u"ab", u""}},
        {"consecutive Backspaces are one step",
         u"abcd",
         4,
         0,
         [&] {
             key(Qt::Key_Backspace);
             key(Qt::Key_Backspace);
         },
         {u"abcd"}},
        {"a Backspace over a break is a step of its own",
         u"ab\r\ncd",
         8,
         0,
         [&] {
             // The start of 8 is past the end and is held to 6. The four keys remove d, c, the
             // break and b, leaving "a"; the undos then return b, the break, and c with d
             // together.
             for (int i = 0; i < 4; ++i)
                 key(Qt::Key_Backspace);
         },
         {u"ab", u"ab\r\n", u"ab\r\ncd"}},
        {"consecutive Deletes are one step, a break a step of its own",
         u"ab\r\ncd",
         1,
         0,
         [&] {
             // From position 1 the keys remove b, the break and c, leaving "ad". The break parts
             // the two letters into separate steps.
             for (int i = 0; i < 3; ++i)
                 key(Qt::Key_Delete);
         },
         {u"acd", u"a\r\ncd", u"ab\r\ncd"}},
        {"every Ctrl+Backspace is a step",
         u"ab cd ef",
         8,
         0,
         [&] {
             key(Qt::Key_Backspace, Qt::ControlModifier);
             key(Qt::Key_Backspace, Qt::ControlModifier);
         },
         {u"ab cd ", u"ab cd ef"}},
        {"a Backspace of a selection is a step of its own",
         u"abcdef",
         2,
         2,
         [&] {
             // The first key removes the selected "cd", the second the b before the caret. They
             // must not merge, so the first undo gives "abef".
             key(Qt::Key_Backspace);
             key(Qt::Key_Backspace);
         },
         {u"abef", u"abcdef"}},
        {"typing after a paste joins it",
         u"",
         0,
         0,
         [&] {
             type("ab");
             QApplication::clipboard()->setText(QStringLiteral("cd"));
             key(Qt::Key_V, Qt::ControlModifier);
             type("e");
         },
         {u"ab", u""}},
        {"typing over a selection, then on, is one step", u"abcd", 1, 2, [&] { type("xy"); }, {u"abcd"}},
        {"typing somewhere else starts a step",
         u"",
         0,
         0,
         [&] {
             type("ab");
             // Moving the caret ends the typing step, so the x put in at the front is undone apart
             // from "ab".
             key(Qt::Key_Home);
             type("x");
         },
         {u"ab", u""}},
        {"ReplaceSel is a step, typing after it another",
         u"",
         0,
         0,
         [&] {
             type("ab");
             memo.ReplaceSel(u"c\r\nd", true);
             type("e");
         },
         {u"abc\r\nd", u"ab", u""}},
        {"cut and paste are a step each",
         u"abcd",
         0,
         2,
         [&] {
             key(Qt::Key_X, Qt::ControlModifier);
             key(Qt::Key_End);
             key(Qt::Key_V, Qt::ControlModifier);
         },
         {u"cd", u"abcd"}},
        {"ReplaceSel that cannot be undone empties the history",
         u"",
         0,
         0,
         [&] {
             type("ab");
             // This drops the step for "ab" too. Only the later d can be undone, and "abc" is as
             // far back as the history goes.
             memo.ReplaceSel(u"c", false);
             type("d");
         },
         {u"abc"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Filling the editor empties the history, so no steps are left over from the row before.
        memo.SetLinesText(row.start);
        memo.SetSel(row.selStart, row.selLength);
        row.edit();
        // The edits set the flag, so it is cleared here to show that the first undo sets it again.
        memo.SetModified(false);
        for (const std::u16string& expected : row.afterEachUndo) {
            ASSERT_TRUE(memo.CanUndo());
            memo.Undo();
            EXPECT_EQ(memo.Text(), expected);
            EXPECT_TRUE(memo.Modified());
        }
        // The expected list must name every step: one step too many in the history fails here, one
        // too few fails at the ASSERT above.
        EXPECT_FALSE(memo.CanUndo());
    }
}

TYPED_TEST(EditorTest, EveryChangeSetsTheFlagBeforeItsNotification)
{
    auto& memo = this->memo;
    int changes = 0;
    int seenUnmodified = 0;
    // The flag is read inside the handler because the order is what matters: a handler that asks
    // Modified() must already see the change that called it.
    memo.OnChange = [&] {
        ++changes;
        if (!memo.Modified())
            ++seenUnmodified;
    };
    memo.SetModified(false);
    QTest::keyClicks(&memo, QStringLiteral("abc"));
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(memo.Modified());

    memo.SetModified(false);
    // The number of undo steps is left open here. Three keys gave three changes, and at least one
    // undo must add a fourth.
    while (memo.CanUndo())
        memo.Undo();
    EXPECT_TRUE(memo.IsEmpty());
    EXPECT_TRUE(memo.Modified()); // undoing everything is a change too
    EXPECT_GE(changes, 4);
    EXPECT_EQ(seenUnmodified, 0);

    memo.SetLinesText(u"x\r\n");
    EXPECT_TRUE(memo.Modified());
    EXPECT_EQ(seenUnmodified, 0);
}

TYPED_TEST(EditorTest, FormatChangesAreNotChanges)
{
    auto& memo = this->memo;
    memo.SetLinesText(u"text that is long enough to wrap when the window narrows\r\n");
    // The fill set the flag, so it is cleared, and the handler is attached only afterwards; what
    // is counted from here on can come only from the font, wrap and scroll bar calls.
    memo.SetModified(false);
    int changes = 0;
    memo.OnChange = [&] { ++changes; };

    memo.SetFont({QFont(QStringLiteral("DejaVu Serif"), 16, QFont::Bold, true), QColor(Qt::red)});
    memo.SetWordWrap(false);
    memo.SetScrollBars(TScrollStyle::ssBoth);
    memo.SetWordWrap(true);
    memo.SetScrollBars(TScrollStyle::ssVertical);
    // Lets pending layout and paint work run, so that a notification arriving late would still be
    // counted.
    QApplication::processEvents();
    EXPECT_FALSE(memo.Modified());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(memo.Font().Color, QColor(Qt::red));
    EXPECT_TRUE(memo.Font().Font.italic());
}

TYPED_TEST(EditorTest, ClearRaisesNoChangeAndEmptiesUndo)
{
    auto& memo = this->memo;
    QTest::keyClicks(&memo, QStringLiteral("abc"));
    ASSERT_TRUE(memo.CanUndo());
    int changes = 0;
    memo.OnChange = [&] { ++changes; };
    // Unlike SetLinesText, which notifies OnChange even for a fill from the program, Clear must
    // stay silent while it empties text and history.
    memo.Clear();
    EXPECT_TRUE(memo.IsEmpty());
    EXPECT_FALSE(memo.CanUndo());
    EXPECT_EQ(changes, 0);
}

TYPED_TEST(EditorTest, WrapSwitchKeepsEverythingButUndo)
{
    auto& memo = this->memo;
    memo.SetLinesText(u"first line\r\nsecond line\r\n");
    // The typed letter sets the modified flag and leaves something to undo, so the checks below
    // can tell what is kept from what is dropped.
    QTest::keyClicks(&memo, QStringLiteral("z"));
    memo.SetSel(15, -8); // backwards: caret at 7
    const TFont font = memo.Font();
    int changes = 0;
    memo.OnChange = [&] { ++changes; };

    memo.SetWordWrap(false);
    memo.SetScrollBars(TScrollStyle::ssBoth);

    EXPECT_EQ(memo.Text(), u"first line\r\nsecond line\r\nz");
    EXPECT_EQ(memo.SelStart(), 7);
    EXPECT_EQ(memo.SelLength(), 8);
    // The rebuilt control takes the selection as its start and length: a selection made
    // backwards comes back with the caret at its far end, on the second line.
    EXPECT_EQ(memo.LineFromChar(-1), 1);
    // Chosen at compile time, so each branch has to compile for its own editor only. Both name the
    // same place: the selection from 7 to 15 ends behind one line break, which is 15 in CR LF
    // units and 14 in the document.
    if constexpr (std::is_same_v<TypeParam, TReferenceMemo>) {
        EXPECT_EQ(memo.textCursor().position(), 14); // the document counts a break as one
    } else {
        EXPECT_EQ(memo.CaretPosition(), 15);
    }
    EXPECT_TRUE(memo.Modified());
    EXPECT_TRUE(memo.hasFocus());
    EXPECT_EQ(memo.Font(), font);
    EXPECT_FALSE(memo.CanUndo());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(memo.WordWrap());
    EXPECT_EQ(memo.ScrollBars(), TScrollStyle::ssBoth);
}

TYPED_TEST(EditorTest, ClipboardCommandsKeepNoBreakSpaces)
{
    auto& memo = this->memo;
    memo.SetLinesText(u"a\u00A0b\r\nc");
    // Five units: a, the no-break space, b, CR and LF. The clipboard gets the break as a single
    // LF, and the paste below must turn it back into CR LF.
    memo.SetSel(0, 5);
    memo.CutToClipboard();
    EXPECT_EQ(memo.Text(), u"c");
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf16(u"a\u00A0b\n"));

    memo.SetSel(1, 0);
    memo.PasteFromClipboard();
    EXPECT_EQ(memo.Text(), u"ca\u00A0b\r\n");

    memo.SetSel(0, 3);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf16(u"ca\u00A0"));
    memo.ClearSelection();
    EXPECT_EQ(memo.Text(), u"b\r\n");
}

TYPED_TEST(EditorTest, TabTypesNothingAndEnterTypesALineBreak)
{
    auto& memo = this->memo;
    memo.SetLinesText(u"ab");
    QTest::keyClick(&memo, Qt::Key_Tab);
    QTest::keyClick(&memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(memo.Text(), u"ab");
    // Tab must not move the focus away either.
    EXPECT_TRUE(memo.hasFocus());

    QTest::keyClick(&memo, Qt::Key_Return);
    // Qt's own editors put in U+2028 for Shift+Enter; here it has to be a full CR LF like plain
    // Enter.
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(memo.Text(), u"ab\r\n\r\n");
}

TYPED_TEST(EditorTest, KeyUpSeesTheMovedCaret)
{
    auto& memo = this->memo;
    memo.SetLinesText(u"abc");
    memo.SetSel(0, 0);
    // No caret position is negative, so -1 left here would mean that the handler did not run.
    long long seen = -1;
    int key = 0;
    memo.OnKeyUp = [&](int k, Qt::KeyboardModifiers) {
        key = k;
        seen = memo.SelStart();
    };
    QTest::keyClick(&memo, Qt::Key_Right);
    EXPECT_EQ(key, Qt::Key_Right);
    EXPECT_EQ(seen, 1);
}

TYPED_TEST(EditorTest, MouseUpSeesTheNewCaret)
{
    auto& memo = this->memo;
    memo.SetWordWrap(false);
    memo.SetLinesText(u"first\r\nsecond\r\nthird");
    memo.SetSel(7 + 3, 0); // where the caret is drawn there, the click aims
    // Aiming at the drawn caret keeps the test free of font metrics. The rectangle is in viewport
    // coordinates, so the click goes to the viewport, and the caret is first moved to 0 so that a
    // stale position cannot pass.
    const QRect target = memo.cursorRect();
    memo.SetSel(0, 0);
    long long seen = -1;
    memo.OnMouseUp = [&](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            seen = memo.SelStart();
    };
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, target.center());
    EXPECT_EQ(seen, 7 + 3);
}

TYPED_TEST(EditorTest, ContextMenuCommandIsDoneBeforeMouseUpWhichRunsOnce)
{
    auto& memo = this->memo;
    memo.SetLinesText(u"some text");
    memo.SetSel(0, 0);
    int ups = 0;
    long long selectedAtUp = -1;
    memo.OnMouseUp = [&](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::RightButton) {
            ++ups;
            selectedAtUp = memo.SelLength();
        }
    };
    bool chosen = false;
    // An open popup menu takes the input, so the choice is made from a timer that looks for the
    // menu every 10 ms while events are processed. The chosen flag keeps later ticks from
    // triggering the command again.
    QTimer chooser;
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;

        for (QAction* action : menu->actions()) {
            // The action is found by its object name, which does not depend on the menu's wording
            // or language.
            if (action->objectName() == QStringLiteral("select-all")) {
                chosen = true;
                action->trigger();
                menu->close();
            }
        }
    });
    chooser.start();
    // Through the window, as the platform delivers it, so that the context menu opens.
    QTest::mouseClick(memo.windowHandle(), Qt::RightButton, {}, memo.viewport()->mapTo(&memo, QPoint(20, 10)));
    // Waits for both the choice and the mouse-up, whichever way the events are delivered, and
    // gives up after QTest's default timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen && ups > 0; }));
    QApplication::processEvents(); // a second mouse-up would come with the first
    chooser.stop();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(ups, 1);
    // Read inside the handler, so the full length proves that the command had run before the
    // notification.
    EXPECT_EQ(selectedAtUp, memo.TextLength());
}

// An editor whose event handlers a test calls straight, without Qt's delivery and
// so without the application's last-resort catch around them: an error that got
// past the editor would reach the test.
template <class Editor>
class BareEditor : public Editor {
public:
    using Editor::keyReleaseEvent;
    using Editor::mouseReleaseEvent;
};
// Empty on purpose: the test makes its own BareEditor, whose release handlers are public, so a
// ready-made editor in the fixture would be of no use.
template <class Editor>
class MemoNotifications : public ::testing::Test {};
TYPED_TEST_SUITE(MemoNotifications, Editors, EditorNames);

TYPED_TEST(MemoNotifications, AnErrorInAHandlerEndsInTheErrorBoxAndTheEditorGoesOn)
{
    auto owned = std::make_unique<TScriptedDialogs>();
    // Ownership moves to the application in the next statement, so a reference is kept for
    // scripting and for reading the history. It is used only until SetDialogs(nullptr) at the end.
    TScriptedDialogs& dialogs = *owned;
    TApplication::Instance()->SetDialogs(std::move(owned));
    BareEditor<TypeParam> memo;
    memo.resize(320, 200);
    memo.show();
    memo.activateWindow();
    memo.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));

    const auto fail = [] { throw std::runtime_error("Cannot do that"); };
    const struct Row {
        const char* name;
        std::function<void()> arm;
        std::function<void()> raise;
    } rows[] = {
        {"OnChange after a fill", [&] { memo.OnChange = fail; }, [&] { memo.SetLinesText(u"abc"); }},
        {"OnChange after an edit", [&] { memo.OnChange = fail; }, [&] { memo.ReplaceSel(u"x", true); }},
        {"OnKeyUp", [&] { memo.OnKeyUp = [&](int, Qt::KeyboardModifiers) { fail(); }; },
         [&] {
             // Built by hand and passed straight to the handler; QTest::keyClick would go through
             // Qt's event delivery, which this test has to avoid.
             QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
             memo.keyReleaseEvent(&up);
         }},
        {"OnMouseUp", [&] { memo.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { fail(); }; },
         [&] {
             const QPointF at(5, 5);
             // The last button argument is the state after the event, and with the left button
             // just released it is NoButton.
             QMouseEvent up(QEvent::MouseButtonRelease, at, memo.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
             memo.mouseReleaseEvent(&up);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The order matters: the text is emptied while no handler is attached, then the history is
        // cleared, then the failing handler is armed and an answer scripted. The one message box
        // expected below can then come only from raise().
        memo.SetLinesText(u"");
        dialogs.ClearHistory();
        row.arm();
        dialogs.ScriptMessageBox(TModalResult::Ok);
        EXPECT_NO_THROW(row.raise());
        ASSERT_EQ(dialogs.History().size(), 1u);
        EXPECT_EQ(dialogs.History()[0].kind.toStdString(), "MessageBox");
        // The exception's text has no full stop; the box shows it with one added.
        EXPECT_EQ(dialogs.History()[0].text.toStdString(), "Cannot do that.");
        EXPECT_EQ(dialogs.History()[0].icon, TMsgIcon::Error);

        // The editor goes on: the next key reaches it, and the handlers run again.
        memo.OnChange = nullptr;
        // All three failing handlers must go before the next key, or its press or release would
        // raise a further error box.
        memo.OnKeyUp = nullptr;
        memo.OnMouseUp = nullptr;
        int changes = 0;
        memo.OnChange = [&] { ++changes; };
        memo.SetLinesText(u"");
        // The fill just above counted as a change, so the counter starts again and the single key
        // must give exactly one.
        changes = 0;
        QTest::keyClick(&memo, Qt::Key_Q);
        EXPECT_EQ(memo.Text(), u"q");
        EXPECT_EQ(changes, 1);
        memo.OnChange = nullptr;
    }
    // An answer left unused would mean that an expected message box did not open.
    EXPECT_TRUE(dialogs.AllUsed());
    TApplication::Instance()->SetDialogs(nullptr);
}

} // namespace
