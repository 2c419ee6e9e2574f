// What a screen reader reads of the editor view (TMemoAccessible), against what Qt's own
// editor (TReferenceMemo) reports in the same state: text, caret offset, selection, units of text;
// and the events the view sends as it changes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Memo.h"
#include "MemoAccessible.h"
#include "MemoView.h"
#include "RandomText.h"
#include "ReferenceMemo.h"
#include "TextStore.h"

namespace {

using ardelka::TextPos;

template <class Editor>
void Prepare(Editor& editor)
{
    editor.resize(360, 240);
    editor.SetFont({QFont(QStringLiteral("DejaVu Sans Mono"), 10), Qt::black});
    editor.SetWordWrap(false);
    editor.show();
}

void Key(QWidget* editor, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
}

// Types text as the keyboard delivers it; "\n" is the Enter key.
void Type(QWidget* editor, const QString& text)
{
    for (const QChar c : text) {
        if (c == u'\n')
            Key(editor, Qt::Key_Return, QStringLiteral("\r"));
        else
            Key(editor, 0, QString(c));
    }
}

QAccessibleTextInterface* TextOf(QWidget* editor)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(editor);
    return iface ? iface->textInterface() : nullptr;
}

// Qt's editor gives a break inside a range of its text as U+2029; a screen reader is
// told "\n" by both, which is what the view gives everywhere.
QString Normalised(QString text) { return text.replace(QChar::ParagraphSeparator, u'\n'); }

// The accessible state of the view must read as the same of Qt's editor; a failure names the step.
void ExpectAlike(TReferenceMemo& memo, TMemoView& view, const std::string& step)
{
    SCOPED_TRACE(step);
    QAccessibleInterface* theirs = QAccessible::queryAccessibleInterface(&memo);
    QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(ours->textInterface(), nullptr);
    ASSERT_NE(ours->editableTextInterface(), nullptr);
    ASSERT_EQ(static_cast<TMemoAccessible*>(ours)->Check(), "");
    QAccessibleTextInterface* a = theirs->textInterface();
    QAccessibleTextInterface* b = ours->textInterface();
    ASSERT_EQ(b->characterCount(), a->characterCount());
    EXPECT_EQ(b->text(0, b->characterCount()), Normalised(a->text(0, a->characterCount())));
    // Qt's editor gives its value as plain text, no-break spaces made blanks and line
    // separators breaks; the view gives every character as it is, as its text does.
    QString value = ours->text(QAccessible::Value);
    value.replace(QChar::Nbsp, u' ').replace(QChar::LineSeparator, u'\n');
    EXPECT_EQ(value, theirs->text(QAccessible::Value));
    EXPECT_EQ(ours->text(QAccessible::Value), b->text(0, b->characterCount()));
    EXPECT_EQ(b->cursorPosition(), a->cursorPosition());
    ASSERT_EQ(b->selectionCount(), a->selectionCount());
    if (a->selectionCount() == 1) {
        int aStart = -1, aEnd = -1, bStart = -1, bEnd = -1;
        a->selection(0, &aStart, &aEnd);
        b->selection(0, &bStart, &bEnd);
        EXPECT_EQ(bStart, aStart);
        EXPECT_EQ(bEnd, aEnd);
    }
}

std::unique_ptr<TReferenceMemo> NewMemo()
{
    auto memo = std::make_unique<TReferenceMemo>();
    Prepare(*memo);
    return memo;
}

std::unique_ptr<TMemoView> NewView()
{
    std::unique_ptr<TMemoView> view = std::make_unique<TMemo>(); // the editor control, with its accessibility
    Prepare(*view);
    return view;
}

TEST(MemoAccessible, ReadsAsTodaysEditorAfterTypingALoadAndASelection)
{
    auto memo = NewMemo();
    auto view = NewView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(memo.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ExpectAlike(*memo, *view, "empty");

    const QString typed = QStringLiteral("Příliš žluťoučký\nkůň úpěl\n\nďábelské ódy");
    Type(memo.get(), typed);
    Type(view.get(), typed);
    ASSERT_TRUE(view->Text() == memo->Text());
    ExpectAlike(*memo, *view, "typed");

    Key(memo.get(), Qt::Key_Up, {}, Qt::ShiftModifier);
    Key(view.get(), Qt::Key_Up, {}, Qt::ShiftModifier);
    ExpectAlike(*memo, *view, "Shift+Up");

    const std::u16string loaded = u"první\r\n\r\ndruhý řádek \U0001D11E\r\nkonec";
    memo->SetLinesText(loaded);
    view->SetLinesText(loaded);
    ExpectAlike(*memo, *view, "loaded");

    memo->SetSel(3, 9); // across a break
    view->SetSel(3, 9);
    ExpectAlike(*memo, *view, "selected forwards");
    memo->SetSel(12, -7);
    view->SetSel(12, -7);
    ExpectAlike(*memo, *view, "selected backwards");
    memo->SelectAll();
    view->SelectAll();
    ExpectAlike(*memo, *view, "all selected");
    memo->Clear();
    view->Clear();
    ExpectAlike(*memo, *view, "cleared");
}

// A long random script of keys, typing and loads on both editors: after every step a
// screen reader must read the same text, caret and selection from both, and the
// view's offsets must map both ways.
TEST(MemoAccessible, ReadsAsTodaysEditorThroughARandomScript)
{
    auto memo = NewMemo();
    auto view = NewView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(memo.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    std::mt19937 random(2026);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Left, {}},
                {Qt::Key_Right, {}},
                {Qt::Key_Left, Qt::ShiftModifier},
                {Qt::Key_Right, Qt::ShiftModifier},
                {Qt::Key_Up, Qt::ShiftModifier},
                {Qt::Key_Down, {}},
                {Qt::Key_Home, {}},
                {Qt::Key_End, Qt::ShiftModifier},
                {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
                {Qt::Key_Backspace, {}},
                {Qt::Key_Delete, {}},
                {Qt::Key_Return, {}}};
    const QString letters = QStringLiteral("ab čř\U0001F600");
    for (int step = 0; step < 300; ++step) {
        std::string name;
        const unsigned what = random() % 20;
        if (what == 0) {
            const std::u16string text = ardelka::tests::RandomEditorText(1 + static_cast<int>(random() % 4), random);
            memo->SetLinesText(text);
            view->SetLinesText(text);
            name = "load";
        } else if (what < 8) {
            const QString typed = letters.mid(static_cast<qsizetype>(random() % 5), 1);
            Type(memo.get(), typed);
            Type(view.get(), typed);
            name = "type";
        } else {
            const auto& key = keys[random() % std::size(keys)];
            Key(memo.get(), key.key, key.key == Qt::Key_Return ? QStringLiteral("\r") : QString(), key.modifiers);
            Key(view.get(), key.key, key.key == Qt::Key_Return ? QStringLiteral("\r") : QString(), key.modifiers);
            name = "key " + std::to_string(key.key);
        }
        ASSERT_TRUE(view->Text() == memo->Text()) << "step " << step;
        ExpectAlike(*memo, *view, "step " + std::to_string(step) + ": " + name);
        if (HasFatalFailure())
            return;
    }
}

TEST(MemoAccessible, RoleAndStateAsTodaysEditor)
{
    auto memo = NewMemo();
    auto view = NewView();
    QAccessibleInterface* theirs = QAccessible::queryAccessibleInterface(memo.get());
    QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(view.get());
    EXPECT_EQ(ours->role(), QAccessible::EditableText);
    EXPECT_EQ(ours->role(), theirs->role());
    for (QWidget* focused : {static_cast<QWidget*>(memo.get()), static_cast<QWidget*>(view.get())}) {
        focused->activateWindow();
        focused->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(focused));
        const QAccessible::State a = theirs->state();
        const QAccessible::State b = ours->state();
        SCOPED_TRACE(focused == view.get() ? "view focused" : "memo focused");
        EXPECT_EQ(b.multiLine, a.multiLine);
        EXPECT_EQ(b.editable, a.editable);
        EXPECT_EQ(b.readOnly, a.readOnly);
        EXPECT_EQ(b.focusable, a.focusable);
        EXPECT_EQ(b.selectableText, a.selectableText);
        EXPECT_EQ(b.focused, focused == view.get());
        EXPECT_EQ(a.focused, focused == memo.get());
    }
}

// The units of text around every offset of a text with breaks, an empty line, words
// and punctuation, with word wrap off, where a line and a displayed row are one.
TEST(MemoAccessible, UnitsOfTextAsTodaysEditor)
{
    auto memo = NewMemo();
    auto view = NewView();
    const std::u16string text = u"Dobrý den, světe.\r\n\r\nDruhá věta; třetí.\r\nkonec";
    memo->SetLinesText(text);
    view->SetLinesText(text);
    QAccessibleTextInterface* a = TextOf(memo.get());
    QAccessibleTextInterface* b = TextOf(view.get());
    const struct {
        const char* name;
        QAccessible::TextBoundaryType type;
    } kinds[] = {{"character", QAccessible::CharBoundary},
                 {"line", QAccessible::LineBoundary},
                 {"paragraph", QAccessible::ParagraphBoundary},
                 {"whole", QAccessible::NoBoundary}};
    for (const auto& kind : kinds) {
        for (int offset = 0; offset <= a->characterCount(); ++offset) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(offset));
            int aStart = -1, aEnd = -1, bStart = -1, bEnd = -1;
            const QString theirs = a->textAtOffset(offset, kind.type, &aStart, &aEnd);
            const QString ours = b->textAtOffset(offset, kind.type, &bStart, &bEnd);
            EXPECT_EQ(ours, Normalised(theirs));
            EXPECT_EQ(bStart, aStart);
            EXPECT_EQ(bEnd, aEnd);
            // Before the first and after the last unit Qt's editor gives odd answers
            // (the same unit again, or offsets where there is no unit); a line after a
            // line is below.
            if (kind.type != QAccessible::CharBoundary || offset == 0 || offset + 1 >= a->characterCount())
                continue;
            const QString theirsBefore = a->textBeforeOffset(offset, kind.type, &aStart, &aEnd);
            const QString oursBefore = b->textBeforeOffset(offset, kind.type, &bStart, &bEnd);
            EXPECT_EQ(oursBefore, Normalised(theirsBefore)) << "before";
            EXPECT_EQ(bStart, aStart) << "before";
            EXPECT_EQ(bEnd, aEnd) << "before";
            const QString theirsAfter = a->textAfterOffset(offset, kind.type, &aStart, &aEnd);
            const QString oursAfter = b->textAfterOffset(offset, kind.type, &bStart, &bEnd);
            EXPECT_EQ(oursAfter, Normalised(theirsAfter)) << "after";
            EXPECT_EQ(bStart, aStart) << "after";
            EXPECT_EQ(bEnd, aEnd) << "after";
        }
    }
    // Words: inside a word both give the word; before and after it the neighbours.
    int start = -1, end = -1;
    EXPECT_EQ(b->textAtOffset(2, QAccessible::WordBoundary, &start, &end), QStringLiteral("Dobrý"));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    int aStart = -1, aEnd = -1;
    EXPECT_EQ(a->textAtOffset(2, QAccessible::WordBoundary, &aStart, &aEnd), QStringLiteral("Dobrý"));
    EXPECT_EQ(b->textAtOffset(25, QAccessible::WordBoundary, &start, &end), QStringLiteral("věta"));
    EXPECT_EQ(b->textAfterOffset(2, QAccessible::WordBoundary, &start, &end), QStringLiteral(" "));
    EXPECT_EQ(b->textBeforeOffset(8, QAccessible::WordBoundary, &start, &end), QStringLiteral(" "));
    // Line by line forwards and backwards, the empty line included.
    EXPECT_EQ(b->textAfterOffset(2, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(start, 18); // the empty line
    EXPECT_EQ(end, 18);
    EXPECT_EQ(b->textAfterOffset(18, QAccessible::LineBoundary, &start, &end), QStringLiteral("Druhá věta; třetí."));
    EXPECT_EQ(b->textAfterOffset(20, QAccessible::ParagraphBoundary, &start, &end), QStringLiteral("konec"));
    EXPECT_EQ(b->textAfterOffset(40, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(start, -1);
    EXPECT_EQ(b->textBeforeOffset(21, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(start, 18);
    EXPECT_EQ(b->textBeforeOffset(18, QAccessible::LineBoundary, &start, &end), QStringLiteral("Dobrý den, světe."));
    EXPECT_EQ(b->textBeforeOffset(2, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(start, -1);
}

// With word wrap on a line is its displayed rows: each row of a wrapped line is one
// line to a screen reader, as in Qt's editor, and the rows cover the line.
TEST(MemoAccessible, LinesAreDisplayedRowsWithWordWrapOn)
{
    auto view = NewView();
    view->SetWordWrap(true);
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"slovo ";
    view->SetLinesText(text + u"\r\nkonec");
    QAccessibleTextInterface* b = TextOf(view.get());
    int offset = 0;
    int rows = 0;
    QString joined;
    while (offset < static_cast<int>(text.size())) {
        int start = -1, end = -1;
        joined += b->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        ASSERT_EQ(start, offset);
        ASSERT_GT(end, start);
        ASSERT_EQ(view->LineFromChar(start), rows);
        offset = end;
        ++rows;
    }
    EXPECT_EQ(rows, view->LineFromChar(static_cast<long long>(text.size())) + 1);
    EXPECT_GT(rows, 1);
    EXPECT_EQ(joined, QString::fromStdU16String(text));
}

// The offsets of random texts with breaks and characters outside the BMP map back and
// forth through every position, and the text reads as the view's with "\n" breaks.
TEST(MemoAccessible, OffsetsMapBothWaysInRandomTexts)
{
    std::mt19937 random(11);
    auto view = NewView();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        view->SetLinesText(ardelka::tests::RandomEditorText(1 + round % 7, random));
        auto* iface = static_cast<TMemoAccessible*>(QAccessible::queryAccessibleInterface(view.get()));
        ASSERT_EQ(iface->Check(), "");
        const ardelka::TextStore& store = view->Store();
        for (TextPos pos = 0; pos <= store.Length(); ++pos) {
            const TextPos offset = TMemoAccessible::AccessibleOffset(store, pos);
            EXPECT_EQ(TMemoAccessible::StorePosition(store, offset), store.Snap(pos)) << "position " << pos;
        }
    }
}

TEST(MemoAccessible, ReadsTheCharactersOnTheScreenAndEditsAsTold)
{
    auto view = NewView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->SetLinesText(u"abc\r\ndef");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.get());
    QAccessibleTextInterface* b = iface->textInterface();
    for (int offset = 0; offset < b->characterCount(); ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const QRect rect = b->characterRect(offset);
        ASSERT_FALSE(rect.isEmpty());
        EXPECT_EQ(b->offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), offset);
    }
    EXPECT_GT(b->characterRect(4).top(), b->characterRect(0).bottom() - 1); // "d" is a row below "a"
    EXPECT_EQ(b->offsetAtPoint(view->viewport()->mapToGlobal(QPoint(-5, -5))), -1);

    QAccessibleEditableTextInterface* e = iface->editableTextInterface();
    e->insertText(3, QStringLiteral("X\nY"));
    EXPECT_TRUE(view->Text() == u"abcX\r\nY\r\ndef");
    e->deleteText(1, 5); // "bcX\n"
    EXPECT_TRUE(view->Text() == u"aY\r\ndef");
    e->replaceText(2, 3, QStringLiteral("-"));
    EXPECT_TRUE(view->Text() == u"aY-def");
    view->Undo();
    EXPECT_TRUE(view->Text() == u"aY\r\ndef");

    b->setSelection(0, 1, 4);
    EXPECT_EQ(view->SelStart(), 1);
    EXPECT_EQ(view->SelLength(), 4);
    b->setCursorPosition(3);
    EXPECT_EQ(view->CaretPosition(), 4);
    EXPECT_EQ(view->SelLength(), 0);
}

// --- events ---------------------------------------------------------------------

struct Seen {
    QAccessible::Event type;
    int position; // the change's, or the caret's
    QString removed;
    QString inserted;
    int selectionStart = -1;
    int selectionEnd = -1;
};
std::vector<Seen>* gSeen = nullptr;
QObject* gWatched = nullptr;

void Record(QAccessibleEvent* event)
{
    if (!gSeen || event->object() != gWatched)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        gSeen->push_back({event->type(), e->changePosition(), {}, e->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        gSeen->push_back({event->type(), e->changePosition(), e->textRemoved(), {}});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        gSeen->push_back({event->type(), e->changePosition(), e->textRemoved(), e->textInserted()});
        break;
    }
    case QAccessible::TextCaretMoved:
        gSeen->push_back({event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}, {}});
        break;
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        gSeen->push_back({event->type(), e->cursorPosition(), {}, {}, e->selectionStart(), e->selectionEnd()});
        break;
    }
    default: break;
    }
}

class MemoAccessibleEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_ = NewView();
        gSeen = &seen_;
        gWatched = view_.get();
        TMemoAccessible::SetObserver(Record);
    }
    void TearDown() override
    {
        TMemoAccessible::SetObserver(nullptr);
        gSeen = nullptr;
        gWatched = nullptr;
    }
    std::vector<Seen> Take() { return std::exchange(seen_, {}); }

    std::unique_ptr<TMemoView> view_;
    std::vector<Seen> seen_;
};

void ExpectSeen(const std::vector<Seen>& seen, const std::vector<Seen>& expected)
{
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(seen[i].type, expected[i].type);
        EXPECT_EQ(seen[i].position, expected[i].position);
        EXPECT_EQ(seen[i].removed, expected[i].removed);
        EXPECT_EQ(seen[i].inserted, expected[i].inserted);
        EXPECT_EQ(seen[i].selectionStart, expected[i].selectionStart);
        EXPECT_EQ(seen[i].selectionEnd, expected[i].selectionEnd);
    }
}

TEST_F(MemoAccessibleEvents, TypingSendsTheTextAndThenTheCaret)
{
    Type(view_.get(), QStringLiteral("ab\n"));
    ExpectSeen(Take(),
               {{QAccessible::TextInserted, 0, {}, QStringLiteral("a")},
                {QAccessible::TextCaretMoved, 1, {}, {}},
                {QAccessible::TextInserted, 1, {}, QStringLiteral("b")},
                {QAccessible::TextCaretMoved, 2, {}, {}},
                {QAccessible::TextInserted, 2, {}, QStringLiteral("\n")},
                {QAccessible::TextCaretMoved, 3, {}, {}}});
    Key(view_.get(), Qt::Key_Backspace);
    ExpectSeen(Take(),
               {{QAccessible::TextRemoved, 2, QStringLiteral("\n"), {}}, {QAccessible::TextCaretMoved, 2, {}, {}}});
    Key(view_.get(), Qt::Key_Left);
    ExpectSeen(Take(), {{QAccessible::TextCaretMoved, 1, {}, {}}});
    Key(view_.get(), Qt::Key_Left); // at the start already: nothing moves
    Key(view_.get(), Qt::Key_Left);
    ExpectSeen(Take(), {{QAccessible::TextCaretMoved, 0, {}, {}}});
}

TEST_F(MemoAccessibleEvents, ALoadIsOneUpdateOfTheWholeText)
{
    view_->SetLinesText(u"old\r\ntext");
    Take();
    view_->SetLinesText(u"nový\r\n\r\ntext");
    ExpectSeen(Take(),
               {{QAccessible::TextUpdated, 0, QStringLiteral("old\ntext"), QStringLiteral("nový\n\ntext")},
                {QAccessible::TextCaretMoved, 10, {}, {}}});
    view_->Clear();
    ExpectSeen(
        Take(),
        {{QAccessible::TextRemoved, 0, QStringLiteral("nový\n\ntext"), {}}, {QAccessible::TextCaretMoved, 0, {}, {}}});
}

// A change of megabytes is told as several events, each with its true place and its own
// part of the text, never more than a mebi-character (the accessibility bus takes an
// event's length from its text, and refuses messages that large): a screen reader
// that applies them one by one holds the editor's text after each change.
TEST_F(MemoAccessibleEvents, AHugeChangeIsToldWithItsTruePlaceAndLength)
{
    QString reader; // what a screen reader makes of the events
    const auto apply = [&](const std::vector<Seen>& seen) {
        int parts = 0;
        for (const Seen& e : seen) {
            EXPECT_LE(e.removed.size(), 1 << 20);
            EXPECT_LE(e.inserted.size(), 1 << 20);
            if (e.type == QAccessible::TextRemoved || e.type == QAccessible::TextUpdated) {
                EXPECT_EQ(reader.mid(e.position, e.removed.size()), e.removed) << "removed at " << e.position;
                reader.remove(e.position, e.removed.size());
            }
            if (e.type == QAccessible::TextInserted || e.type == QAccessible::TextUpdated) {
                EXPECT_LE(e.position, reader.size());
                reader.insert(e.position, e.inserted);
            }
            parts += e.type == QAccessible::TextRemoved || e.type == QAccessible::TextInserted ||
                e.type == QAccessible::TextUpdated;
        }
        return parts;
    };
    const auto accessibleText = [&] {
        QString text = QString::fromStdU16String(view_->Text());
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };

    std::u16string big((3u << 20) + 5, u'x'); // not a whole number of parts
    big += u"\r\nend";
    view_->SetLinesText(std::move(big));
    EXPECT_EQ(apply(Take()), 4) << "the load in four parts";
    EXPECT_TRUE(reader == accessibleText());

    view_->SelectAll();
    Take();
    Type(view_.get(), QStringLiteral("č"));
    EXPECT_EQ(apply(Take()), 5) << "four parts removed, one character put in";
    EXPECT_TRUE(reader == QStringLiteral("č"));

    Key(view_.get(), Qt::Key_Z, {}, Qt::ControlModifier);
    EXPECT_EQ(apply(Take()), 5) << "the undo: the character removed, four parts put back";
    EXPECT_TRUE(reader == accessibleText());

    view_->SetSel(2, 0);
    Type(view_.get(), QStringLiteral("ab"));
    view_->SetLinesText(u"small");
    apply(Take());
    EXPECT_TRUE(reader == QStringLiteral("small"));
    view_->Clear();
    ExpectSeen(Take(),
               {{QAccessible::TextRemoved, 0, QStringLiteral("small"), {}}, {QAccessible::TextCaretMoved, 0, {}, {}}});
}

// Whether text holds a surrogate without its partner.
bool HasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

bool HasLoneSurrogate(const std::u16string& text) { return HasLoneSurrogate(QString::fromStdU16String(text)); }

// A question about a long text is answered in parts, each quick enough for a client's
// patience, and the answer says where it ends, so that the client goes on from there.
// A part never ends inside a surrogate pair, nor between CR and LF.
TEST(MemoAccessible, AnswersALongTextInPartsTheClientContinues)
{
    constexpr int kPart = static_cast<int>(TMemoAccessible::kReplyLimit);
    auto view = NewView();
    std::u16string text(3 * kPart + 1000, u'a');
    text.replace(kPart - 1, 2, u"\r\n");          // a break where the first answer would end
    text.replace(2 * kPart - 2, 2, u"\U0001F600"); // a pair where the second would
    view->SetLinesText(std::u16string(text));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    QAccessibleTextInterface* reader = accessible->textInterface();
    const int count = reader->characterCount();
    ASSERT_EQ(count, 3 * kPart + 999);

    QString read;
    int parts = 0;
    for (QString part; (part = reader->text(static_cast<int>(read.size()), count)).size() > 0; ++parts) {
        SCOPED_TRACE("part " + std::to_string(parts));
        EXPECT_LE(part.size(), kPart);
        if (read.size() + part.size() < count) { // but the last, each nearly the whole limit
            EXPECT_GE(part.size(), kPart - 2);
        }
        EXPECT_FALSE(HasLoneSurrogate(part));
        read += part;
        ASSERT_LE(parts, 3);
    }
    EXPECT_EQ(parts, 4);
    QString expected = QString::fromStdU16String(text);
    expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(accessible->text(QAccessible::Value), read.left(kPart - 1));

    int start = -1;
    int end = -1;
    const QString all = reader->textAtOffset(5, QAccessible::NoBoundary, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, all.size()) << "the answer's own end";
    EXPECT_EQ(all.size(), kPart - 1);
    EXPECT_EQ(static_cast<TMemoAccessible*>(accessible)->Check(), "");
}

// A client that counts an emoji as one character asks for places inside its surrogate
// pair: an edit or a selection there takes the pair whole, never leaving half of it.
TEST(MemoAccessible, EditsAndSelectionsNeverSplitASurrogatePair)
{
    auto view = NewView();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    QAccessibleEditableTextInterface* editor = accessible->editableTextInterface();
    QAccessibleTextInterface* reader = accessible->textInterface();
    const std::u16string start = u"a\U0001F600b\r\n\U0001F601"; // offsets: a 0, pair 1-2, b 3, break 4, pair 5-6
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::u16string text;
    };
    const Case cases[] = {
        {"insert inside", [&] { editor->insertText(2, QStringLiteral("X")); }, u"a\U0001F600Xb\r\n\U0001F601"},
        {"insert before", [&] { editor->insertText(1, QStringLiteral("X")); }, u"aX\U0001F600b\r\n\U0001F601"},
        {"delete the first half", [&] { editor->deleteText(1, 2); }, u"ab\r\n\U0001F601"},
        {"delete the second half", [&] { editor->deleteText(2, 3); }, u"ab\r\n\U0001F601"},
        {"delete from inside to inside", [&] { editor->deleteText(2, 6); }, u"a"},
        {"delete backwards", [&] { editor->deleteText(6, 2); }, u"a"},
        {"replace a half", [&] { editor->replaceText(6, 7, QStringLiteral("c")); }, u"a\U0001F600b\r\nc"},
        {"insert into the last", [&] { editor->insertText(6, QStringLiteral("\U0001F602")); },
         u"a\U0001F600b\r\n\U0001F601\U0001F602"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetLinesText(std::u16string(start));
        c.edit();
        EXPECT_TRUE(view->Text() == c.text);
        EXPECT_FALSE(HasLoneSurrogate(view->Text()));
    }

    struct Selection {
        int from, to;
        long long selStart, selLength, caret;
    };
    const Selection selections[] = {
        {2, 3, 1, 2, 3},  // inside the pair to after it: the whole pair
        {0, 2, 0, 3, 3},  // into the pair: to its end
        {6, 2, 1, 7, 1},  // backwards, both ends inside pairs
        {2, 2, 3, 0, 3},  // a place inside: behind the pair
    };
    for (const Selection& s : selections) {
        SCOPED_TRACE(std::to_string(s.from) + " to " + std::to_string(s.to));
        view->SetLinesText(std::u16string(start));
        reader->setSelection(0, s.from, s.to);
        EXPECT_EQ(view->SelStart(), s.selStart);
        EXPECT_EQ(view->SelLength(), s.selLength);
        EXPECT_EQ(view->CaretPosition(), s.caret);
    }
    view->SetLinesText(std::u16string(start));
    reader->setCursorPosition(2);
    EXPECT_EQ(view->CaretPosition(), 3);
    EXPECT_EQ(view->SelLength(), 0);
}

TEST_F(MemoAccessibleEvents, SelectingSendsTheSelectionAndTheCaret)
{
    view_->SetLinesText(u"ab\r\ncd");
    Take();
    view_->SetSel(1, 4); // "b", the break, "c"
    ExpectSeen(Take(),
               {{QAccessible::TextSelectionChanged, 4, {}, {}, 1, 4}, {QAccessible::TextCaretMoved, 4, {}, {}}});
    Key(view_.get(), Qt::Key_Left, {}, Qt::ShiftModifier);
    ExpectSeen(Take(),
               {{QAccessible::TextSelectionChanged, 3, {}, {}, 1, 3}, {QAccessible::TextCaretMoved, 3, {}, {}}});
    Key(view_.get(), Qt::Key_Right); // the selection goes, the caret at its end
    ExpectSeen(Take(), {{QAccessible::TextSelectionChanged, 3, {}, {}, 3, 3}});
    view_->SetSel(4, 0); // where the caret is already: nothing is told
    ExpectSeen(Take(), {});
}

} // namespace
