// Searching and replacing in the editor: its text read window by window, and
// Replace All applied as one replacement, against the step-by-step definitions.
#include <gtest/gtest.h>

#include <QLocale>
#include <random>

#include "Memo.h"
#include "MemoSearch.h"
#include "QtText.h"
#include "Search.h"

namespace {

// Texts of a few letters, blanks and line breaks; one line when lines is false.
std::u16string RandomText(std::mt19937& random, std::size_t maxPieces, bool lines = true)
{
    static const std::u16string_view pieces[] = {u"a", u"A", u"b", u" ", u"č", u"Č", u"\r\n"};
    std::u16string text;
    for (std::size_t i = random() % (maxPieces + 1); i > 0; --i)
        text += pieces[random() % (std::size(pieces) - (lines ? 0 : 1))];
    return text;
}

TEST(MemoSearch, ReadTextGivesThePiecesOfTheText)
{
    std::mt19937 random(17);
    TMemo memo;
    std::u16string buffer;
    for (int round = 0; round < 300; ++round) {
        const std::u16string text = RandomText(random, 30);
        memo.SetLinesText(text);
        ASSERT_EQ(memo.Text(), text);
        for (int read = 0; read < 20; ++read) {
            const long long from = random() % (text.size() + 2);
            const long long count = random() % 6;
            long long start = -1;
            const std::u16string_view units = memo.ReadText(from, count, start, buffer);
            const std::string where = "from " + std::to_string(from) + " count " + std::to_string(count);
            ASSERT_GE(start, 0) << where;
            ASSERT_LE(start, std::min<long long>(from, text.size())) << where;
            ASSERT_GE(start + static_cast<long long>(units.size()), std::min<long long>(from + count, text.size()))
                << where;
            ASSERT_EQ(units, std::u16string_view(text).substr(start, units.size())) << where;
        }
    }
}

// Edits split the store's text into pieces: a window across them is copied, one inside a
// piece is read where it lies, and a text as loaded is one piece, read without a copy.
TEST(MemoSearch, ReadTextAcrossEditedPiecesAndInPlaceWithin)
{
    std::mt19937 random(31);
    TMemo memo;
    memo.SetLinesText(RandomText(random, 400));
    {
        std::u16string buffer;
        long long start = -1;
        const std::u16string_view units = memo.ReadText(10, 100, start, buffer);
        EXPECT_TRUE(buffer.empty()) << "a loaded text is read in place";
        EXPECT_EQ(units, std::u16string_view(memo.Text()).substr(start, units.size()));
    }
    std::u16string buffer;
    for (int round = 0; round < 200; ++round) {
        const std::u16string before = memo.Text();
        memo.SetSel(random() % (before.size() + 1), random() % 4);
        memo.ReplaceSel(RandomText(random, 3), round % 2 == 0);
        const std::u16string text = memo.Text();
        for (int read = 0; read < 10; ++read) {
            const long long from = random() % (text.size() + 2);
            const long long count = random() % 40;
            long long start = -1;
            const std::u16string_view units = memo.ReadText(from, count, start, buffer);
            const std::string where =
                "round " + std::to_string(round) + " from " + std::to_string(from) + " count " + std::to_string(count);
            ASSERT_GE(start, 0) << where;
            ASSERT_LE(start, std::min<long long>(from, text.size())) << where;
            ASSERT_GE(start + static_cast<long long>(units.size()), std::min<long long>(from + count, text.size()))
                << where;
            ASSERT_EQ(units, std::u16string_view(text).substr(start, units.size())) << where;
        }
    }
}

TEST(MemoSearch, FindNextSelectsWhatTheSearchStepFinds)
{
    std::mt19937 random(23);
    TMemo memo;
    int found = 0;
    for (int round = 0; round < 500; ++round) {
        const std::u16string text = RandomText(random, 16);
        std::u16string pattern(1, u'a');
        pattern += RandomText(random, 1, false);
        memo.SetLinesText(text);
        TSearchSettings settings;
        settings.FindText = ToQString(pattern);
        settings.Options.down = random() % 2;
        settings.Options.matchCase = random() % 2;
        settings.Options.wholeWord = random() % 2;
        // Start from a caret that is not inside a line break.
        memo.SetSel(random() % (text.size() + 1), 0);
        const long long caret = memo.SelStart();
        const auto expected = ardelka::SearchStep(text, caret, 0, pattern, settings.Options);
        ASSERT_EQ(MemoFindNext(memo, settings), expected.has_value());
        if (expected) {
            EXPECT_EQ(memo.SelStart(), static_cast<long long>(*expected));
            EXPECT_EQ(memo.SelLength(), static_cast<long long>(pattern.size()));
            ++found;
        } else {
            EXPECT_EQ(memo.SelStart(), caret);
        }
    }
    EXPECT_GT(found, 50);
}

// Replace takes a selection that equals the search text when case is ignored, as the
// user's locale maps case ("č" and "Č" alike), and nothing else ignored: not width, not a
// soft hyphen, not an accent. Under Czech and under the C locale alike.
TEST(MemoSearch, ReplaceIgnoresCaseOnlyWhenItComparesTheSelection)
{
    struct Case {
        const char16_t* selected;
        const char* findText;
        bool equal;
    };
    const Case cases[] = {
        {u"abc", "ABC", true},      {u"Čaj", "čAJ", true}, {u"ŘEŽ", "řež", true}, {u"\uFF21\uFF22", "ab", false},
        {u"a\u00ADb", "ab", false}, {u"é", "e", false},    {u"ab", "ab ", false},
    };
    for (const QLocale& locale : {QLocale(QLocale::Czech, QLocale::Czechia), QLocale::c()}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ": " + c.findText);
            TMemo memo;
            memo.SetLinesText(c.selected);
            memo.SetSel(0, memo.TextLength());
            TSearchSettings settings;
            settings.FindText = QString::fromUtf8(c.findText);
            settings.ReplaceText = QStringLiteral("X");
            // Nothing follows the selection, so only the selection can be replaced.
            EXPECT_EQ(MemoReplace(memo, settings), c.equal);
            EXPECT_EQ(memo.Text(), c.equal ? u"X" : c.selected);
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST(MemoSearch, ReplaceAllLeavesWhatTheStepsWouldLeave)
{
    std::mt19937 random(31);
    TMemo memo;
    int changes = 0;
    memo.OnChange = [&] { ++changes; };
    int replaced = 0;
    for (int round = 0; round < 500; ++round) {
        const std::u16string text = RandomText(random, 14);
        std::u16string pattern = RandomText(random, 1, false);
        pattern.push_back(u'a');
        const std::u16string replacement = RandomText(random, 2, false);
        TSearchSettings settings;
        settings.FindText = ToQString(pattern);
        settings.ReplaceText = ToQString(replacement);
        settings.Options.matchCase = random() % 2;
        settings.Options.wholeWord = random() % 2;

        // Step by step, as the editor would do it one replacement after another.
        TMemo steps;
        steps.SetLinesText(text);
        steps.SetSel(random() % (text.size() + 1), random() % 3);
        const long long selStart = steps.SelStart();
        const long long selLength = steps.SelLength();
        bool any = false;
        if (selLength > 0 && steps.SelText() == pattern) {
            steps.ReplaceSel(replacement, false);
            any = true;
        }
        while (const auto found =
                   ardelka::SearchStep(steps.Text(), steps.SelStart(), steps.SelLength(), pattern, settings.Options)) {
            steps.SetSel(static_cast<long long>(*found), static_cast<long long>(pattern.size()));
            steps.ReplaceSel(replacement, false);
            any = true;
        }

        memo.SetLinesText(text);
        memo.SetModified(false);
        memo.SetSel(selStart, selLength);
        changes = 0;
        ASSERT_EQ(MemoReplaceAll(memo, settings), any);
        const std::string where = QString::fromStdU16String(text).toStdString();
        EXPECT_EQ(memo.Text(), steps.Text()) << where;
        EXPECT_EQ(memo.SelStart(), steps.SelStart()) << where;
        EXPECT_EQ(memo.SelLength(), steps.SelLength()) << where;
        EXPECT_EQ(memo.Modified(), any) << where;
        EXPECT_EQ(changes, any ? 1 : 0) << where;
        EXPECT_FALSE(memo.CanUndo()) << where;
        replaced += any;
    }
    EXPECT_GT(replaced, 50);
}

} // namespace
