// The view on the editor's own text store against today's editor: both given the same
// text, size and font, and then the same long random script of edits, keys and width
// changes, must agree on the text, the selection, the caret's row and every row start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Memo.h"
#include "MemoView.h"
#include "RandomText.h"

namespace {

// A template, since the two editors are separate types that share these calls. Size, font and
// wrapping must be equal in both, because the places where rows break depend on all three.
template <class Editor>
void Prepare(Editor& editor, bool wrap)
{
    editor.resize(360, 240);
    editor.SetFont({QFont(QStringLiteral("DejaVu Sans Mono"), 10), Qt::black});
    editor.SetWordWrap(wrap);
    editor.show();
}

// Text without U+2029, which today's editor alone turns into a line break.
std::u16string Script(std::mt19937& random, int lines) { return ardelka::tests::RandomEditorText(lines, random); }

// Types text as the keyboard delivers it, letters outside ASCII included.
void Type(QWidget* editor, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and the text alone carries the character, so the editors must take it
        // from the text. One event goes out for each UTF-16 unit, which suits characters that fit
        // in one unit.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
}

// The parameter is the word wrap: true breaks long lines at the window's width, false leaves them
// whole.
class MemoViewTest : public ::testing::TestWithParam<bool> {};

// What both editors must say alike at a step; a failure names the step.
void ExpectAlike(TMemo& memo, TMemoView& view, std::mt19937& random, const std::string& step)
{
    SCOPED_TRACE(step);
    // The text comes first, since positions and rows mean nothing once the texts differ. The
    // assertions leave only this function, so the caller has to look for a fatal failure itself.
    ASSERT_TRUE(view.Text() == memo.Text()); // no dump of the whole text on failure
    ASSERT_EQ(view.Check(), "");
    ASSERT_EQ(view.SelStart(), memo.SelStart());
    ASSERT_EQ(view.SelLength(), memo.SelLength());
    const QTextCursor caret = memo.textCursor();
    // Qt counts a line break as one position, the view counts CR LF as two, so one is added for
    // each block before the caret. In "first\r\nsecond" the "s" is at 6 for Qt, in block 1, and at
    // 7 for the view.
    ASSERT_EQ(view.CaretPosition(), caret.position() + caret.block().blockNumber());
    // With -1 the call answers for the caret's row.
    ASSERT_EQ(view.LineFromChar(-1), memo.LineFromChar(-1));
    ASSERT_EQ(view.CaretPos().X, memo.CaretPos().X);
    ASSERT_EQ(view.CaretPos().Y, memo.CaretPos().Y);
    for (int i = 0; i < 20; ++i) {
        // The + 1 lets the position after the last character come up too. These draws use the
        // script's own generator, two in each round, so a change to this loop also changes the
        // steps that follow for a given seed.
        const long long pos = static_cast<long long>(random() % (view.TextLength() + 1));
        ASSERT_EQ(view.LineFromChar(pos), memo.LineFromChar(pos)) << "position " << pos;
        // The row drawn is the position's own or one of its neighbours. It can be -1 or one past
        // the last, and both editors must answer alike there as well.
        const long long row = view.LineFromChar(pos) + static_cast<long long>(random() % 3) - 1;
        ASSERT_EQ(view.LineIndex(row), memo.LineIndex(row)) << "row " << row;
    }
    // The row after the last one has no start, and the view says so with -1.
    ASSERT_EQ(view.LineIndex(view.LineFromChar(view.TextLength()) + 1), -1);
}

// The script's text: random lines, or the same kind of text run into one line long
// enough to be laid out a chunk at a time.
enum class Start { kLines, kOneLongLine };
// Declared ahead of the tests because they rely on its default arguments. The definition below
// leaves them out, as C++ lets a default be given only once.
void RunScript(bool wrap, unsigned seed, Start start = Start::kLines, int steps = 1500);

TEST_P(MemoViewTest, AgreesWithTodaysEditorThroughAnEditScript)
{
    const bool wrap = GetParam();
    // Without wrapping each seed goes up by one, 11 to 12 and so on, so the two modes run through
    // different scripts.
    for (const unsigned seed : {11u, 31u, 51u})
        RunScript(wrap, seed + (wrap ? 0 : 1));
}

TEST_P(MemoViewTest, AgreesWithTodaysEditorInOneLongLine)
{
    const bool wrap = GetParam();
    // Far fewer steps than the default, as this test is about one very long line and each step
    // compares the whole text.
    for (const unsigned seed : {13u, 33u})
        RunScript(wrap, seed + (wrap ? 0 : 1), Start::kOneLongLine, 250);
}

void RunScript(bool wrap, unsigned seed, Start kind, int steps)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    TMemo memo;
    TMemoView view;
    Prepare(memo, wrap);
    Prepare(view, wrap);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::mt19937 random(seed);
    std::u16string start = Script(random, 40);
    if (kind == Start::kOneLongLine) {
        // The size is measured while a break still counts as two units. Each shrinks to one below,
        // so the finished line is a little shorter than three times kLongLine. The CR LF put
        // between the pieces keeps the last word of one from running into the first of the next.
        while (start.size() < 3 * static_cast<std::size_t>(TMemoRowCounter::kLongLine))
            start.append(u"\r\n").append(Script(random, 40));
        // Each CR LF becomes a blank.
        std::erase(start, u'\n');
        std::replace(start.begin(), start.end(), u'\r', u' ');
    }
    memo.SetLinesText(start);
    view.SetLinesText(start);
    // Compared before the first step, so that a difference in loading is reported as "load" and
    // not blamed on an edit.
    ExpectAlike(memo, view, random, "load");

    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The first entry has to stay a plain caret move: it replaces a removal key that must not be
    // sent right after an undo.
    const Key keys[] = {
        {"Left", Qt::Key_Left, {}},
        {"Right", Qt::Key_Right, {}},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier},
        {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
        {"Up", Qt::Key_Up, {}},
        {"Down", Qt::Key_Down, {}},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier},
        {"Home", Qt::Key_Home, {}},
        {"End", Qt::Key_End, {}},
        {"Shift+End", Qt::Key_End, Qt::ShiftModifier},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
        {"Ctrl+Shift+Home", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier},
        {"Backspace", Qt::Key_Backspace, {}},
        {"Delete", Qt::Key_Delete, {}},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
        {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier},
        {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier},
        {"Enter", Qt::Key_Return, {}},
    };
    // Revisions are not negative, so -1 matches none until the first undo is done.
    int undoneAt = -1; // the document's revision after the last undo
    for (int step = 0; step < steps; ++step) {
        // Of the eleven values, 0 and 1 set a selection, 2 replaces it, 3 types, 4 to 8 press a
        // key, 9 changes the width and 10 undoes, so keys make up five steps in eleven.
        const unsigned kind = random() % 11;
        std::string name;
        if (kind < 2) {
            const long long from = static_cast<long long>(random() % (memo.TextLength() + 1));
            // From -20 to 19. A negative length selects backwards, with the caret before the
            // anchor, and near either end the range may reach past the text, where both editors
            // must cut it alike.
            const long long length = static_cast<long long>(random() % 40) - 20;
            memo.SetSel(from, length);
            view.SetSel(from, length);
            name = "SetSel " + std::to_string(from) + " " + std::to_string(length);
        } else if (kind < 3) {
            // One to three lines cut to at most 59 units. The cut can leave nothing, which only
            // removes the selection, and can fall between the CR and the LF of a break.
            const std::u16string text = Script(random, 1 + static_cast<int>(random() % 3)).substr(0, random() % 60);
            memo.ReplaceSel(text, true);
            view.ReplaceSel(text, true);
            name = "ReplaceSel of " + std::to_string(text.size());
        } else if (kind < 4) {
            // One of the six characters: letters inside and outside ASCII, a blank, a digit and a
            // full stop, so that typing both extends words and ends them.
            const QString typed = QString::fromUtf16(u"ažř 1.").mid(static_cast<qsizetype>(random() % 6), 1);
            Type(&memo, typed);
            Type(&view, typed);
            name = "typed " + typed.toStdString();
        } else if (kind < 9) {
            const Key* key = &keys[random() % std::size(keys)];
            // Today's editor joins a Backspace or Delete right after an undo to the step
            // under it only where the characters sit next to each other in Qt's own
            // buffer, which the view does not copy: the script moves instead.
            const bool removal = (key->key == Qt::Key_Backspace || key->key == Qt::Key_Delete) && !key->modifiers;
            // Moving the caret does not change the revision, so the replacement holds until the
            // next edit, however many moves lie between. Ctrl with the same keys is let through.
            if (removal && memo.document()->revision() == undoneAt)
                key = &keys[0];
            QTest::keyClick(&memo, key->key, key->modifiers);
            QTest::keyClick(&view, key->key, key->modifiers);
            name = key->name;
        } else if (kind < 10) {
            const int width = 200 + static_cast<int>(random() % 300);
            memo.resize(width, 240);
            view.resize(width, 240);
            // Lets both editors finish their layout for the new width before rows and carets are
            // read.
            QApplication::processEvents();
            // Today's editor keeps the column Up and Down aim at from before the resize;
            // the view measures it anew. Setting the same selection again evens that out.
            const QTextCursor caret = memo.textCursor();
            const long long anchor = caret.anchor() + memo.document()->findBlock(caret.anchor()).blockNumber();
            const long long position = caret.position() + caret.block().blockNumber();
            // The signed length keeps the direction of the selection: with the anchor at 12 and
            // the caret at 5 this is SetSel(12, -7), which puts the caret at the front again.
            memo.SetSel(anchor, position - anchor);
            view.SetSel(anchor, position - anchor);
            name = "width " + std::to_string(width);
        } else {
            QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(view.CanUndo(), memo.CanUndo());
            // Taken after the undo, since undoing changes the revision too.
            undoneAt = memo.document()->revision();
            name = "Ctrl+Z";
        }
        ExpectAlike(memo, view, random, "step " + std::to_string(step) + ": " + name);
        // A fatal assertion in ExpectAlike returns from that function only. Once the editors
        // differ, all later steps would differ as well and hide the first cause.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_P(MemoViewTest, ScrollRangeAndCaretInViewAsTodaysEditor)
{
    const bool wrap = GetParam();
    TMemo memo;
    TMemoView view;
    Prepare(memo, wrap);
    Prepare(view, wrap);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::u16string text;
    // Lines of 5 to 74 characters, so with wrapping on some take more than one row. The last CR LF
    // leaves an empty row at the end, which the scroll range has to include.
    for (int i = 0; i <= 100; ++i)
        text += u"line " + std::u16string(static_cast<std::size_t>(i % 70), u'x') + u"\r\n";
    memo.SetLinesText(text);
    view.SetLinesText(text);
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), memo.verticalScrollBar()->maximum());
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum()); // the end is in view
    EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect().center()));

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect().center()));
    const long long rowsBefore = view.LineFromChar(-1);
    QTest::keyClick(&view, Qt::Key_PageDown);
    // The page step is compared with a number of rows, so the view's scroll bar counts in rows,
    // not pixels, and PageDown takes the caret exactly one such step on.
    EXPECT_EQ(view.LineFromChar(-1), rowsBefore + view.verticalScrollBar()->pageStep());
    EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect().center()));
}

// The name function puts WrapOn or WrapOff into the test's name, where a bare index would stand
// otherwise.
INSTANTIATE_TEST_SUITE_P(Wrap, MemoViewTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WrapOn" : "WrapOff"; });

TEST(MemoViewPaintTest, SelectionIsDrawnInTheHighlightColourAlsoWhileInactive)
{
    TMemoView view;
    Prepare(view, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetLinesText(u"first line\r\nsecond line");
    // By default a platform may grey the selection of a window without focus. Both colour groups
    // must be equal for it to stay visible, and for the count below not to depend on which window
    // is active.
    EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Highlight),
              view.palette().color(QPalette::Active, QPalette::Highlight));
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // Counts the pixels that have exactly the highlight colour. The letters drawn over it and
    // their smoothed edges do not count, so the result is less than the full area of the
    // selection.
    const auto highlighted = [&] {
        const QImage image = view.viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == highlight;
        }
        return count;
    };
    view.SetSel(0, 0);
    EXPECT_EQ(highlighted(), 0);
    // From 2 to 14: the first line ends at 10 and its CR LF takes 10 and 11, so the selection
    // covers "rst line", the break and "se" of the second row.
    view.SetSel(2, 12);
    const int selected = highlighted();
    EXPECT_GT(selected, 100);
    // Three characters, "rst", in one row, so the area must shrink. A selection left painted from
    // before would keep the count up.
    view.SetSel(2, 3);
    EXPECT_LT(highlighted(), selected);
}

TEST(MemoViewMouseTest, ClickPlacesTheCaretAndDragSelects)
{
    TMemoView view;
    Prepare(view, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetLinesText(u"first\r\nsecond\r\nthird");
    // In "first\r\nsecond\r\nthird" the second line starts at 7 and the third at 15, so 10 lies
    // after "sec" and 16 after the "t" of "third". Asking the view for the caret's place there
    // gives points to click without any knowledge of the font.
    view.SetSel(10, 0);
    const QPoint second = view.cursorRect().center();
    view.SetSel(16, 0);
    const QPoint third = view.cursorRect().center();
    // Moves the caret away, so that only the click can bring it to 10.
    view.SetSel(0, 0);
    // Is -1 until the handler runs, which tells a call that never came from one at position 0. The
    // handler reads the selection itself, so the caret must be in place before OnMouseUp is
    // called.
    long long seen = -1;
    view.OnMouseUp = [&](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            seen = view.SelStart();
    };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(view.SelLength(), 0);

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, second);
    // A move has no button of its own, hence NoButton, but reports the left one as held, and that
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, third, view.viewport()->mapToGlobal(third), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(view.SelStart(), 10);
    // From 10 to 16: "ond" is 3, the CR LF is 2 and "t" is 1, together 6.
    EXPECT_EQ(view.SelLength(), 6);
    EXPECT_EQ(view.LineFromChar(-1), 2); // the caret at the drag's end
}

// The context menu has the entries, texts, shortcuts and states of today's editor's.
TEST(MemoViewMenuTest, ContextMenuAsTodaysEditor)
{
    TMemo memo;
    TMemoView view;
    Prepare(memo, true);
    Prepare(view, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Turns a menu into one string per entry, so a difference in order, name, text with its
    // shortcut, or state shows up in a single comparison.
    const auto entries = [](QMenu& menu) {
        std::vector<std::string> seen;
        for (const QAction* action : menu.actions())
            seen.push_back(action->isSeparator() ? std::string("---")
                                                 : action->objectName().toStdString() + " " +
                                   action->text().toStdString() + " " + (action->isEnabled() ? "on" : "off"));
        return seen;
    };
    // The rows build on one another: "selected" takes "ome" out of the "some text" set by the row
    // before, and the edit then replaces it, giving "sx text". They have to run in this order, and
    // the first one empties both editors for the second round.
    const struct Row {
        const char* name;
        std::function<void(TMemo&)> toMemo;
        std::function<void(TMemoView&)> toView;
    } rows[] = {
        {"empty, empty clipboard", [](TMemo& m) { m.SetLinesText(u""); }, [](TMemoView& v) { v.SetLinesText(u""); }},
        {"text, nothing selected", [](TMemo& m) { m.SetLinesText(u"some text"); },
         [](TMemoView& v) { v.SetLinesText(u"some text"); }},
        {"selected", [](TMemo& m) { m.SetSel(1, 3); }, [](TMemoView& v) { v.SetSel(1, 3); }},
        {"after an edit", [](TMemo& m) { m.ReplaceSel(u"x", true); }, [](TMemoView& v) { v.ReplaceSel(u"x", true); }},
    };
    // In Czech, from Qt's own translations, as the program shows them.
    QTranslator czech;
    ASSERT_TRUE(czech.load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&czech);
    // Makes sure that the texts of an editor's menu really are translated; in English the
    // comparison would not show whether the view looks them up in the right place.
    EXPECT_NE(QCoreApplication::translate("QWidgetTextControl", "&Undo"), QStringLiteral("&Undo"));
    // The clipboard decides whether Paste is on, so all the rows run once without text in it and
    // once with.
    for (const bool clipboard : {false, true}) {
        if (clipboard)
            QApplication::clipboard()->setText(QStringLiteral("pasted"));
        else
            QApplication::clipboard()->clear();
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (clipboard ? ", text in the clipboard" : ""));
            row.toMemo(memo);
            row.toView(view);
            // The menu belongs to the caller in both cases, so each is held until the comparison
            // is over.
            const std::unique_ptr<QMenu> expected(memo.createStandardContextMenu());
            const std::unique_ptr<QMenu> menu = view.CreateContextMenu();
            EXPECT_EQ(entries(*menu), entries(*expected));
        }
    }
    QCoreApplication::removeTranslator(&czech);
}

// The primary selection where the platform has one: a drag copies, the middle button
// pastes at the click; where it has none, the middle button changes nothing, as in
// today's editor.
TEST(MemoViewMouseTest, MiddleButtonPastesThePrimarySelectionAsTodaysEditor)
{
    TMemo memo;
    TMemoView view;
    Prepare(memo, false);
    Prepare(view, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QClipboard* clipboard = QApplication::clipboard();
    view.SetLinesText(u"first\r\nsecond");
    memo.SetLinesText(u"first\r\nsecond");
    memo.SetSel(0, 0);
    // Drag over "first" in both.
    const auto drag = [](QWidget* viewport, QPoint from, QPoint to) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    // The points for both ends of "first" come from each editor's own caret, since the two need
    // not draw the text at the same pixel.
    memo.SetSel(5, 0);
    const QPoint memoEnd = memo.cursorRect().center();
    view.SetSel(5, 0);
    const QPoint viewEnd = view.cursorRect().center();
    memo.SetSel(0, 0);
    const QPoint memoStart = memo.cursorRect().center();
    view.SetSel(0, 0);
    const QPoint viewStart = view.cursorRect().center();
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
    drag(view.viewport(), viewStart, viewEnd);
    EXPECT_EQ(view.SelText(), u"first");
    if (clipboard->supportsSelection()) {
        EXPECT_EQ(clipboard->text(QClipboard::Selection), QStringLiteral("first"));
    }
    drag(memo.viewport(), memoStart, memoEnd);
    EXPECT_EQ(memo.SelText(), u"first");
    // The caret goes to the end with nothing selected. The paste must still land at the click,
    // before the first letter, and not at the caret.
    view.SetSel(view.TextLength(), 0);
    memo.SetSel(memo.TextLength(), 0);
    QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, viewStart);
    QTest::mouseClick(memo.viewport(), Qt::MiddleButton, {}, memoStart);
    EXPECT_EQ(view.Text(), memo.Text());
    // With a primary selection, "first" goes in at 0, before the old "first"; without one the text
    // stays as it was loaded.
    EXPECT_EQ(view.Text(), clipboard->supportsSelection() ? u"firstfirst\r\nsecond" : u"first\r\nsecond");
}

// An input method's commit types as a key does: "č" at once, and a dead-key sequence
// (the caron shown while composing, then "č" committed); both editors alike.
TEST(MemoViewInputTest, InputMethodCommitsAsTodaysEditor)
{
    TMemo memo;
    TMemoView view;
    Prepare(memo, false);
    Prepare(view, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto compose = [](QWidget* editor) {
        QInputMethodEvent direct(QString(), {});
        direct.setCommitString(QStringLiteral("č"));
        QApplication::sendEvent(editor, &direct);
        // Carries only the text being composed and commits nothing. The mark may be shown, but
        // must not stay in the text once the commit arrives.
        QInputMethodEvent dead(QStringLiteral("ˇ"), {});
        QApplication::sendEvent(editor, &dead);
        QInputMethodEvent done(QString(), {});
        done.setCommitString(QStringLiteral("č"));
        QApplication::sendEvent(editor, &done);
    };
    memo.SetLinesText(u"ab");
    view.SetLinesText(u"ab");
    memo.SetSel(1, 0);
    view.SetSel(1, 0);
    compose(&memo);
    compose(&view);
    // Starting from "a|b", each of the two commits puts one letter at the caret, which ends at 3,
    // before the "b".
    EXPECT_EQ(view.Text(), u"aččb");
    EXPECT_EQ(view.Text(), memo.Text());
    EXPECT_EQ(view.SelStart(), memo.SelStart());
    EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("aččb"));
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), memo.inputMethodQuery(Qt::ImCursorPosition).toInt());
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorRectangle).toRect(), view.cursorRect());
    // Both commits go back in this single undo, the way a run of typed letters does.
    view.Undo();
    EXPECT_EQ(view.Text(), u"ab"); // typed through the input method: one step
}

// A double-click selects the same word in both editors wherever it lands on a line.
TEST(MemoViewMouseTest, DoubleClickSelectsAWordAsTodaysEditor)
{
    TMemo memo;
    TMemoView view;
    Prepare(memo, true);
    Prepare(view, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Holds the cases where word rules tend to differ: punctuation, a number with a dot in it,
    // letters outside ASCII around a hyphen, doubled blanks, a no-break space, quotes and a
    // trailing blank.
    const std::u16string line = u"Ardelka; 3.14 kůň-the  (x) a\u00A0b \"quoted\" end.. ";
    const std::u16string text = line + u"\r\n\r\nnext";
    memo.SetLinesText(text);
    view.SetLinesText(text);
    // The + 2 goes on past the end of the line, through the middle of its CR LF, to the empty line
    // after it, where there is no word to select.
    for (long long pos = 0; pos <= static_cast<long long>(line.size()) + 2; ++pos) {
        SCOPED_TRACE("position " + std::to_string(pos));
        memo.SetSel(pos, 0);
        view.SetSel(pos, 0);
        // Each editor is clicked at its own caret, just set to the position under test, so the two
        // clicks mean the same place in the text.
        QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, memo.cursorRect().center());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect().center());
        EXPECT_EQ(view.SelStart(), memo.SelStart());
        EXPECT_EQ(view.SelLength(), memo.SelLength());
        EXPECT_EQ(view.CaretPosition(), memo.textCursor().position() + memo.textCursor().block().blockNumber());
        if (pos == 2) { // inside the first word: all of it
            // A fixed expectation beside the comparison: without it, two editors that both
            // selected nothing would pass.
            EXPECT_EQ(view.SelStart(), 0);
            EXPECT_EQ(view.SelLength(), 7);
        }
    }
}

} // namespace
