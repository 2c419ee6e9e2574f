// Typing into the widest line of a long text: the rows come out as a fresh layout
// makes them, and a keystroke does not reach the blocks out of view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "ReferenceMemo.h"

namespace {
std::atomic<long long> allocations{0};
}

// Counted so that a test can tell how much one keystroke builds: a QTextLayout made
// for every block of the document shows as tens of thousands of allocations.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void Prepare(TReferenceMemo& memo, bool wrap)
{
    memo.resize(320, 200);
    memo.SetFont({QFont(QStringLiteral("DejaVu Sans Mono"), 10), Qt::black});
    memo.SetWordWrap(wrap);
    memo.show();
}

TEST(MemoLayoutTest, EditingTheWidestLineMatchesAFreshLayoutAndStaysInItsBlock)
{
    constexpr int kLines = 20000;
    constexpr int kLong = kLines - 5; // near the end, where the caret is
    const auto textWith = [&](std::u16string_view longLine) {
        std::u16string text;
        for (int i = 0; i < kLines; ++i) {
            if (i == kLong)
                text += longLine;
            else
                text += u"line " + std::u16string(1, char16_t(u'a' + i % 26));
            text += u"\r\n";
        }
        return text;
    };
    const std::u16string original = u"slovo slovo slovo slovo slovo"; // one row, the widest one
    // Typing wraps a word to a new row (wrap on), deleting shortens the line: either
    // makes the widest row narrower.
    const std::u16string typed = u" pridane pismena dalsi slova na konec";

    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        TReferenceMemo memo;
        TReferenceMemo fresh;
        Prepare(memo, wrap);
        Prepare(fresh, wrap);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        memo.SetLinesText(textWith(original));
        const QTextBlock block = memo.document()->findBlockByNumber(kLong);
        memo.SetSelStart(static_cast<long long>(block.position()) + kLong + block.length() - 1);
        QApplication::processEvents();
        const QTextBlock farAway = memo.document()->findBlockByNumber(100);
        ASSERT_EQ(farAway.layout()->lineCount(), 0);

        const auto matchesFresh = [&](std::u16string_view longLine) {
            SCOPED_TRACE(std::string(longLine.begin(), longLine.end()));
            QApplication::processEvents();
            const std::u16string text = textWith(longLine);
            ASSERT_TRUE(memo.Text() == text); // no dump of the whole text on failure
            fresh.SetLinesText(text);
            const QTextBlock edited = memo.document()->findBlockByNumber(kLong);
            const QTextBlock expected = fresh.document()->findBlockByNumber(kLong);
            fresh.document()->documentLayout()->blockBoundingRect(expected);
            EXPECT_EQ(edited.lineCount(), expected.lineCount());
            EXPECT_EQ(memo.document()->lineCount(), fresh.document()->lineCount());
            const long long start = static_cast<long long>(expected.position()) + kLong;
            const long long end = start + expected.length() - 1;
            for (const long long at : {start, start + 30, end, end + 2})
                EXPECT_EQ(memo.LineFromChar(at), fresh.LineFromChar(at)) << at;
        };

        long long worst = 0;
        const auto press = [&](auto key) {
            const long long before = allocations.load();
            QTest::keyClick(&memo, key);
            worst = std::max(worst, allocations.load() - before);
        };
        for (const char16_t c : typed)
            press(static_cast<char>(c));
        matchesFresh(original + typed);
        EXPECT_EQ(memo.document()->findBlockByNumber(kLong).lineCount() > 1, wrap); // the typing wrapped
        for (std::size_t i = 0; i < typed.size() + 4; ++i)
            press(Qt::Key_Backspace);
        matchesFresh(original.substr(0, original.size() - 4));
        EXPECT_LT(worst, kLines / 4);

        // Enter in the middle of the widest line splits it into two narrower blocks,
        // which the repaint lays out.
        memo.SetSelStart(static_cast<long long>(memo.document()->findBlockByNumber(kLong).position()) + kLong + 12);
        const long long beforeEnter = allocations.load();
        QTest::keyClick(&memo, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_LT(allocations.load() - beforeEnter, kLines / 4);
        EXPECT_EQ(memo.document()->blockCount(), kLines + 2);

        // Far above the view: never laid out by the edits.
        EXPECT_EQ(farAway.layout()->lineCount(), 0);

        // A new text measures its own widest line, whatever the edits left behind.
        const std::u16string narrow = u"kratky\r\nradek";
        memo.SetLinesText(narrow);
        fresh.SetLinesText(narrow);
        EXPECT_EQ(memo.document()->documentLayout()->documentSize(),
                  fresh.document()->documentLayout()->documentSize());
    }
}

TEST(MemoLayoutTest, BlocksLaidOutHereWrapAsQtsOwnLayoutWrapsThem)
{
    std::u16string text;
    unsigned seed = 7;
    for (int line = 0; line < 300; ++line) {
        const int words = 1 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 40;
        for (int w = 0; w < words; ++w) {
            const int length = 1 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 12;
            text += std::u16string(static_cast<std::size_t>(length), char16_t(u'a' + line % 26));
            text += u' ';
        }
        text += u"\r\n";
    }
    for (const int width : {200, 333, 517}) {
        SCOPED_TRACE(width);
        TReferenceMemo memo;
        Prepare(memo, true);
        memo.resize(width, 200);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        memo.SetLinesText(text);
        QApplication::processEvents();
        auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo.document()->documentLayout());
        ASSERT_NE(layout, nullptr);
        int wrapped = 0;
        for (QTextBlock block = memo.document()->firstBlock(); block.isValid(); block = block.next()) {
            block.layout()->clearLayout();
            layout->blockBoundingRect(block); // laid out by the editor's layout
            const int ours = block.layout()->lineCount();
            block.layout()->clearLayout();
            layout->ensureBlockLayout(block); // laid out by Qt's own code
            EXPECT_EQ(ours, block.layout()->lineCount()) << block.blockNumber();
            wrapped += ours > 1;
        }
        EXPECT_GT(wrapped, 50) << "the text must wrap at this width";
    }
}

} // namespace
