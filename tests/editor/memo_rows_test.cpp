// Wrapped row counts that the editor stores without laying blocks out must be the
// ones Qt's layout gives: checked block by block on random text, several fonts and widths.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <random>
#include <string>
#include <vector>

#include "MemoRows.h"
#include "ReferenceMemo.h"

namespace {

std::vector<char16_t> WordAlphabet()
{
    std::vector<char16_t> alphabet;
    for (char16_t c = 0; c < TRowPredictor::kTableEnd; ++c) {
        if (TRowPredictor::IsWordChar(c))
            alphabet.push_back(c);
    }
    return alphabet;
}

// Describes the first break opportunity that Qt's line breaking puts between two word
// characters, other than between punctuation and a digit, where rows are not predicted.
// (After blanks the layout breaks whatever the line breaking says: the row test shows it.)
std::string FirstBreakInsideAWord(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t before = text[i - 1].unicode();
        const char16_t after = text[i].unicode();
        if (!TRowPredictor::IsWordChar(before) || !TRowPredictor::IsWordChar(after))
            continue;
        if (TRowPredictor::IsWordPunctuation(before) && after >= u'0' && after <= u'9')
            continue;
        finder.setPosition(i);
        if (finder.isAtBoundary())
            return QStringLiteral("at %1 between U+%2 and U+%3")
                .arg(i)
                .arg(before, 4, 16, QChar(u'0'))
                .arg(after, 4, 16, QChar(u'0'))
                .toStdString();
    }
    return {};
}

TEST(MemoRowsTest, NoBreakInsideAWord)
{
    const std::vector<char16_t> alphabet = WordAlphabet();
    ASSERT_GT(alphabet.size(), 400u);
    // Every ordered pair of word characters, each in the middle of a word.
    for (const char16_t x : alphabet) {
        QString text{QChar(x)};
        for (const char16_t y : alphabet) {
            text += QChar(y);
            text += QChar(x);
        }
        ASSERT_EQ(FirstBreakInsideAWord(text), "");
    }
    // Words of them between runs of blanks.
    std::mt19937 random(20240611);
    for (int n = 0; n < 3000; ++n) {
        QString text;
        const int length = 2 + static_cast<int>(random() % 30);
        for (int i = 0; i < length; ++i)
            text += random() % 4 == 0 ? QChar(u' ') : QChar(alphabet[random() % alphabet.size()]);
        ASSERT_EQ(FirstBreakInsideAWord(text), "") << text.toStdString();
    }
}

// Lines of random words, with leading, trailing and long runs of blanks, words too long
// for a row, numbers and punctuation, and now and then a character that only a real
// layout can place.
QString RandomLines(int count, std::mt19937& random)
{
    const std::vector<char16_t> alphabet = WordAlphabet();
    const std::u16string letters = u"abcdefghijklmnopqrstuvwxyzABCZáčďéěíňóřšťúůýž";
    const std::u16string punctuation = u".,:;";
    const std::u16string unsafe = u"\t-/()!?\u00A0\u0301\u03A9\u20AC\u4E2D\u00AD";
    auto pick = [&random](auto n) { return static_cast<decltype(n)>(random() % n); };
    auto word = [&](QString& text) {
        const int kind = pick(100);
        if (kind < 10) { // a number, now and then with a point or colon inside
            text += QString::number(pick(100000));
            if (kind < 1)
                text += QChar(punctuation[pick(punctuation.size())]) + QString::number(pick(100));
            return;
        }
        if (kind < 14) { // punctuation alone
            text += QString(1 + pick(3), QChar(punctuation[pick(punctuation.size())]));
            return;
        }
        const int length = kind < 15 ? 25 + pick(60) : 1 + pick(12);
        for (int i = 0; i < length; ++i) {
            if (pick(1500) == 0)
                text += QChar(unsafe[pick(unsafe.size())]);
            else if (pick(40) == 0)
                text += QChar(alphabet[pick(alphabet.size())]);
            else
                text += QChar(letters[pick(letters.size())]);
        }
        if (pick(6) == 0)
            text += QChar(punctuation[pick(punctuation.size())]);
    };
    QString text;
    for (int line = 0; line < count; ++line) {
        if (line)
            text += QChar(u'\n');
        const int kind = pick(20);
        if (kind == 0)
            continue; // empty
        if (kind == 1) {
            text += QString(pick(2) ? 3 + pick(8) : 60 + pick(120), QChar(u' '));
            continue;
        }
        if (pick(8) == 0)
            text += QString(1 + pick(6), QChar(u' '));
        const int words = 1 + pick(kind < 6 ? 60 : 14);
        for (int w = 0; w < words; ++w) {
            if (w)
                text += QString(pick(6) == 0 ? 2 + pick(3) : 1, QChar(u' '));
            word(text);
        }
        if (pick(8) == 0)
            text += QString(1 + pick(40), QChar(u' '));
    }
    return text;
}

TEST(MemoRowsTest, StoredRowCountsAreQtsOwn)
{
    std::mt19937 random(7031);
    const QString lines = RandomLines(400, random);
    std::u16string crlf;
    for (const QChar ch : lines) {
        if (ch == u'\n')
            crlf += u'\r';
        crlf += ch.unicode();
    }

    QFont italic(QStringLiteral("DejaVu Sans Mono"), 13);
    italic.setItalic(true);
    struct Case {
        QFont font;
        bool monospace;
    } cases[] = {
        {QFont(QStringLiteral("DejaVu Sans Mono"), 10), true},
        {italic, true},
        {QFont(QStringLiteral("DejaVu Sans"), 11), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.toString().toStdString());
        TReferenceMemo memo;
        memo.SetFont({c.font, Qt::black});
        memo.resize(706, 380);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        memo.SetLinesText(crlf);
        for (const int width : {706, 333, 197, 451}) {
            SCOPED_TRACE(width);
            if (memo.width() != width) {
                memo.resize(width, 380);
                QApplication::processEvents();
                (void)memo.CaretPos(); // settles the rows again
            }
            QAbstractTextDocumentLayout* layout = memo.document()->documentLayout();
            int predictedWrapped = 0;
            int wrapped = 0;
            for (QTextBlock block = memo.document()->firstBlock(); block.isValid(); block = block.next()) {
                const int stored = block.lineCount();
                const bool laidOut = block.layout()->lineCount() > 0;
                layout->blockBoundingRect(block);
                const int real = block.layout()->lineCount();
                ASSERT_EQ(stored, real) << "block " << block.blockNumber() << ": " << block.text().toStdString();
                if (real > 1) {
                    ++wrapped;
                    predictedWrapped += laidOut ? 0 : 1;
                }
            }
            EXPECT_GT(wrapped, 50);
            if (c.monospace) {
                EXPECT_GT(predictedWrapped, wrapped / 2); // not a pass by laying everything out
            }
        }
    }
}

} // namespace
