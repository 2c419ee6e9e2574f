// Wrapped row counts that the editor stores without laying blocks out must be the
// ones Qt's layout gives: checked block by block on random text, several fonts and widths.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <random>
#include <string>
#include <vector>

#include "MemoRowCounter.h"
#include "QtRowStarts.h"
#include "ReferenceMemo.h"
#include "RowPredictor.h"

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

TEST(RowPredictorTest, NoBreakInsideAWord)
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

// DejaVu's Math TeX Gyre, a font of many advances without kerning or ligatures, where
// this machine has it.
std::vector<QFont> ManyAdvancesWhereInstalled(int points)
{
    const QFont math(QStringLiteral("DejaVu Math TeX Gyre"), points);
    if (QFontInfo(math).family() != math.family())
        return {};
    return {math};
}

// In a font of many advances a word is counted only where every pair of word characters
// and the blank is drawn as the two alone: kerning (AV, To) or a ligature (fi) keeps
// the prediction off; DejaVu's Math TeX Gyre has neither.
TEST(RowPredictorTest, AFontOfManyAdvancesIsCountedOnlyWithoutKerningAndLigatures)
{
    QFont kerned(QStringLiteral("DejaVu Sans"), 11);
    QFont plain = kerned;
    plain.setKerning(false); // its ligatures remain
    for (const QFont& font : {kerned, plain}) {
        if (QFontInfo(font).family() != font.family())
            continue; // not on this machine
        TRowPredictor predictor;
        predictor.Measure(font, false);
        EXPECT_FALSE(predictor.Enabled()) << font.toString().toStdString();
    }
    for (const QFont& math : ManyAdvancesWhereInstalled(11)) {
        TRowPredictor predictor;
        predictor.Measure(math, false);
        EXPECT_TRUE(predictor.Enabled());
    }
}

// A word whose last letter's ink reaches past its advance, ending a row with the ink
// 1/64 pixel inside the edge, on it, or 1/64 pixel past it: the layout keeps it on the
// row where the word and its ink fit, and the rows are told, not left to the layout
// (fonts of whole-pixel advances, as Windows's are, meet such ties all the time).
TEST(RowPredictorTest, AWordWhoseInkMeetsTheEdgeIsTold)
{
    QFont italic(QStringLiteral("DejaVu Sans Mono"), 13);
    italic.setItalic(true);
    std::vector<QFont> fonts = {italic};
    for (const QFont& font : ManyAdvancesWhereInstalled(11))
        fonts.push_back(font);
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        const QFontMetricsF metrics(font);
        TRowPredictor predictor;
        predictor.Measure(font, false);
        ASSERT_TRUE(predictor.Enabled());
        // The letter of the most ink within the font's bound.
        QChar inked;
        qreal most = 0;
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            const qreal ink = -metrics.rightBearing(QChar(c));
            if (ink > most && ink <= -metrics.minRightBearing())
                most = ink, inked = QChar(c);
        }
        ASSERT_GT(most, 0) << "no letter with ink past its advance";
        const QString row = QStringLiteral("editor text ") + QStringLiteral("kon") + inked;
        const QString line = row + QStringLiteral(" next words");
        QTextLayout layout(row, font);
        layout.beginLayout();
        const QTextLine laid = layout.createLine();
        layout.endLayout();
        const qint64 edge = std::llround((laid.horizontalAdvance() + most) * 64);
        for (const int past : {-1, 0, 1}) {
            const qreal width = static_cast<qreal>(edge + past) / 64;
            SCOPED_TRACE(width);
            const std::vector<qsizetype> expected = ardelka::tests::QtRowStarts(line, font, width);
            ASSERT_EQ(expected[1], past < 0 ? row.lastIndexOf(u' ') + 1 : row.size() + 1);
            std::vector<qsizetype> starts;
            ASSERT_GE(predictor.RowStarts(line, width, starts), 0);
            EXPECT_EQ(starts, expected);
        }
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

TEST(RowPredictorTest, StoredRowCountsAreQtsOwn)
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
    // The program's own font, whichever font the platform draws it with (under Wine,
    // with no Consolas, one of many advances).
    QFont program;
    program.setFamilies({QStringLiteral("Consolas")});
    program.setStyleHint(QFont::Monospace);
    program.setPixelSize(15);
    struct Case {
        QFont font;
        bool told; // most wrapped lines are told where the font is the one named
    } cases[] = {
        {QFont(QStringLiteral("DejaVu Sans Mono"), 10), true},
        {italic, true},
        {QFont(QStringLiteral("DejaVu Sans"), 11), false}, // kerned: laid out
        {QFont(QStringLiteral("DejaVu Math TeX Gyre"), 11), true}, // many advances, no kerning
        {program, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.toString().toStdString() + " drawn in " + QFontInfo(c.font).family().toStdString());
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
            if (c.told && QFontInfo(c.font).family() == c.font.family()) {
                EXPECT_GT(predictedWrapped, wrapped / 2); // not a pass by laying everything out
            }
        }
    }
}

} // namespace

namespace {

// Lines of the texts that leave the counted words: each a mix of clusters of one or
// every kind, between blanks or run together as Chinese is.
enum class Mix { kEmoji, kDecomposed, kChineseArabic, kEvery };

std::u16string ScriptLine(Mix mix, std::mt19937& random)
{
    static const char16_t* const czech[] = {u"příliš", u"žluťoučký", u"kůň", u"úpěl", u"ďábelské", u"ódy",
                                            u"editor", u"42,",       u"3.14", u"12:30", u"a",       u"x"};
    static const char16_t* const emoji[] = {u"\U0001F600", u"\U0001F44D\U0001F3FD", u"\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                            u"\U0001F680", u"\u2764", u"\U0001F600\U0001F600,"};
    static const char16_t* const chineseWords[] = {u"编辑器", u"文件", u"打开", u"保存", u"，", u"。", u"「文本」", u"2026年"};
    static const char16_t* const arabic[] = {u"محرر", u"ملف", u"يفتح", u"بسرعة", u"النص", u"٤٢", u"(سطر)", u"مَرحَبًا"};
    static const char16_t* const other[] = {u"שלום", u"עברית", u"Привет", u"мир", u"Ελλάδα", u"x²", u"ǅemal", u"e\u0301", u"\u2764\uFE0F"};
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto decomposed = [](const char16_t* word) {
        return QString::fromUtf16(word).normalized(QString::NormalizationForm_D).toStdU16String();
    };
    std::u16string line;
    const std::size_t words = 1 + pick(pick(4) == 0 ? 60 : 16);
    const bool chineseLine = pick(2) == 0;
    bool chineseBefore = false;
    for (std::size_t w = 0; w < words; ++w) {
        Mix kind = mix;
        if (mix == Mix::kEvery)
            kind = static_cast<Mix>(pick(3));
        const bool chinese = kind == Mix::kChineseArabic && (mix == Mix::kEvery ? pick(2) == 0 : chineseLine);
        const bool together = chinese && chineseBefore && pick(8) != 0; // Chinese has no blanks
        chineseBefore = chinese;
        if (w && !together)
            line += std::u16string(pick(6) == 0 ? 2 : 1, u' ');
        switch (kind) {
        case Mix::kEmoji:
            line += pick(3) == 0 ? emoji[pick(std::size(emoji))] : czech[pick(std::size(czech))];
            if (pick(4) == 0)
                line += emoji[pick(std::size(emoji))]; // straight after a word
            break;
        case Mix::kDecomposed:
            line += decomposed(czech[pick(std::size(czech))]);
            break;
        case Mix::kChineseArabic:
            line += chinese ? chineseWords[pick(std::size(chineseWords))] : arabic[pick(std::size(arabic))];
            break;
        case Mix::kEvery:
            break;
        }
        if (mix == Mix::kEvery && pick(5) == 0)
            line.append(u" ").append(other[pick(std::size(other))]);
    }
    if (pick(8) == 0)
        line += std::u16string(1 + pick(20), u' ');
    return line;
}

// Emoji, decomposed accents, Chinese and Arabic are measured once a run and then
// counted: the rows of every line are Qt's own, whether the predictor tells them or,
// with the fonts of this machine, leaves them to a layout. (How many it tells is a
// matter of speed: bench_window rows.)
TEST(RowPredictorTest, RowsOfEveryScriptAreQtsOwn)
{
    QFont bold(QStringLiteral("DejaVu Sans Mono"), 12, QFont::Bold);
    QFont italic(QStringLiteral("DejaVu Sans Mono"), 13);
    italic.setItalic(true);
    std::vector<QFont> fonts = {QFont(QStringLiteral("DejaVu Sans Mono"), 10), bold, italic};
    for (const QFont& font : ManyAdvancesWhereInstalled(12))
        fonts.push_back(font);
    const struct {
        const char* name;
        Mix mix;
    } mixes[] = {{"emoji", Mix::kEmoji},
                 {"decomposed", Mix::kDecomposed},
                 {"Chinese and Arabic", Mix::kChineseArabic},
                 {"every kind", Mix::kEvery}};
    for (const auto& m : mixes) {
        std::mt19937 random(static_cast<unsigned>(m.mix) + 17);
        std::vector<QString> lines;
        for (int i = 0; i < 150; ++i)
            lines.push_back(QString::fromStdU16String(ScriptLine(m.mix, random)));
        for (const QFont& font : fonts) {
            TRowPredictor predictor;
            predictor.Measure(font, false);
            ASSERT_TRUE(predictor.Enabled());
            for (const qreal width : {700.0, 333.5, 180.0}) {
                SCOPED_TRACE(std::string(m.name) + ", " + font.toString().toStdString() + ", width " +
                             std::to_string(width));
                TMemoRowCounter wrapping;
                wrapping.SetUp({font, width, 80, true}, nullptr);
                int wrapped = 0;
                for (const QString& line : lines) {
                    const std::vector<qsizetype> expected = ardelka::tests::QtRowStarts(line, font, width);
                    std::vector<qsizetype> starts;
                    wrapping.RowStartsOf(line, starts);
                    ASSERT_EQ(starts, expected) << line.toStdString();
                    wrapped += expected.size() > 1;
                    if (predictor.RowStarts(line, width, starts) < 0)
                        continue;
                    ASSERT_EQ(starts, expected) << line.toStdString();
                    ASSERT_EQ(predictor.Rows(line, width), static_cast<int>(expected.size()));
                }
                EXPECT_GT(wrapped, m.mix == Mix::kEvery ? 0 : 10);
            }
            EXPECT_GT(predictor.ChunksKept(), 10u);
            EXPECT_EQ(predictor.Check(), "");
            // Without wrap, one row a line whatever its script.
            TMemoRowCounter counter;
            counter.SetUp({font, 180, 80, false}, nullptr);
            for (const QString& line : lines) {
                std::vector<qsizetype> starts;
                counter.RowStartsOf(line, starts);
                ASSERT_EQ(starts, ardelka::tests::QtRowStarts(line, font, 180, false)) << line.toStdString();
            }
        }
    }
}

// Clusters drawn at random from every kind the runs meet (letters with any marks,
// emoji with modifiers, joiners and flags, Chinese, Japanese, Devanagari, Hebrew with
// points, Arabic with vowels, digits and punctuation of every script; now and then
// Korean, Thai, a soft hyphen, a tab, a lone surrogate), in runs between blanks: the
// rows a line is given, where it is given any, are Qt's own.
TEST(RowPredictorTest, RandomClustersOfEveryKindGetQtsRows)
{
    static const char32_t* const clusters[] = {
        U"a", U"Z", U"\u0301", U"\u030C\u0323", U"\U0001F600", U"\U0001F44D\U0001F3FF",
        U"\U0001F469\u200D\U0001F4BB", U"\U0001F1E8\U0001F1FF", U"\u2764", U"\u4E2D", U"\u3002", U"\uFF0C",
        U"\u3042", U"\u30AB", U"\u0915\u094D", U"\u05E9\u05B8", U"\u0645\u064E",
        U"\u0661", U"7", U".", U",", U"-", U"(", U")", U"\u00AB", U"\u201E", U"\u2014", U"%", U"$",
        U"\u0436", U"\u03A9", U"\u00B5", U"\u00A0"};
    // What a run is never measured with: a line holding one is laid out.
    static const char32_t* const rare[] = {U"\uAC00", U"\u0E01", U"\u200B", U"\u00AD", U"\t", U"\u2764\uFE0F"};
    std::mt19937 random(31337);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<QString> lines;
    for (int i = 0; i < 2000; ++i) {
        QString line;
        const std::size_t runs = 1 + pick(30);
        for (std::size_t r = 0; r < runs; ++r) {
            if (r)
                line += QString(1 + (pick(5) == 0), QChar(u' '));
            const std::size_t length = 1 + pick(pick(6) == 0 ? 20 : 5);
            for (std::size_t c = 0; c < length; ++c) {
                if (pick(400) == 0)
                    line += QChar(static_cast<char16_t>(0xD800 + pick(0x800))); // a lone surrogate
                else if (pick(100) == 0)
                    line += QString::fromUcs4(rare[pick(std::size(rare))]);
                else
                    line += QString::fromUcs4(clusters[pick(std::size(clusters))]);
            }
        }
        lines.push_back(line);
    }
    std::vector<QFont> fonts = {QFont(QStringLiteral("DejaVu Sans Mono"), 10), QFont(QStringLiteral("DejaVu Sans Mono"), 14)};
    for (const QFont& font : ManyAdvancesWhereInstalled(10))
        fonts.push_back(font);
    for (const QFont& font : fonts) {
        TRowPredictor predictor;
        predictor.Measure(font, false);
        int predicted = 0;
        for (const qreal width : {640.0, 251.5, 97.0}) {
            SCOPED_TRACE(font.toString().toStdString() + ", width " + std::to_string(width));
            for (const QString& line : lines) {
                std::vector<qsizetype> starts;
                if (predictor.RowStarts(line, width, starts) < 0)
                    continue;
                ++predicted;
                ASSERT_EQ(starts, ardelka::tests::QtRowStarts(line, font, width)) << line.toStdString();
            }
        }
        // Not a pass by leaving every line to the layout (beside a font of many advances
        // the runs of Chinese and Japanese are laid out).
        EXPECT_GT(predicted, font.fixedPitch() || QFontInfo(font).fixedPitch() ? 150 : 100);
        EXPECT_EQ(predictor.Check(), "");
    }
}

} // namespace

namespace {

// Lines of one script as it is written: Japanese (kanji and kana run together, with their
// full stops, brackets and numbers), Korean (syllables in words between blanks, with
// numbers and punctuation on them), Thai (words run together by the dictionary's
// breaks, a blank between phrases, marks and sara am on the letters) and Hindi (vowel
// signs, conjuncts, nukta, its full stop straight after a word).
enum class Script { kJapanese, kKorean, kThai, kHindi };

std::u16string ScriptWords(Script script, std::mt19937& random)
{
    static const char16_t* const japanese[] = {u"編集器", u"は", u"ファイル", u"を", u"すぐに", u"開き", u"、",
                                               u"。",     u"「文字」", u"2026年", u"ー", u"（行）", u"ありません",
                                               u"ｶﾀｶﾅ", u"x"};
    static const char16_t* const korean[] = {u"편집기는", u"파일을", u"빠르게", u"엽니다.", u"3개의", u"(창)", u"줄,",
                                             u"상태", u"인코딩을", u"“글자”", u"ㄱ", u"abc", u"42"};
    static const char16_t* const thai[] = {u"โปรแกรม", u"แก้ไข", u"ไฟล์", u"เปิด", u"อย่างรวดเร็ว", u"น้ำ", u"ทำ", u"ข้อความ",
                                           u"กล่ำ", u"๒๕๖๙", u"ๆ", u"ใหม่", u"(บรรทัด)"};
    static const char16_t* const hindi[] = {u"संपादक", u"फ़ाइल", u"को", u"जल्दी", u"खोलता", u"है।", u"क्षमा", u"२०२६",
                                            u"स्थिति", u"एन्कोडिंग", u"(पाठ)", u"नहीं,", u"ऋषि"};
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::u16string line;
    const std::size_t words = 1 + pick(pick(4) == 0 ? 60 : 14);
    for (std::size_t w = 0; w < words; ++w) {
        switch (script) {
        case Script::kJapanese:
            line += japanese[pick(std::size(japanese))];
            if (pick(10) == 0)
                line += u' ';
            break;
        case Script::kKorean:
            line += korean[pick(std::size(korean))];
            line += pick(8) == 0 ? u"  " : u" ";
            break;
        case Script::kThai:
            line += thai[pick(std::size(thai))];
            if (pick(5) == 0)
                line += u' ';
            break;
        case Script::kHindi:
            line += hindi[pick(std::size(hindi))];
            line += u' ';
            break;
        }
    }
    if (pick(3) == 0)
        line.pop_back(); // now and then no blank at the end
    return line;
}

// Each script's rows and row starts are Qt's own, in a font that is installed and in one
// that is not (the default in its place), whichever fonts draw the script on this
// machine: where the predictor tells them, and the counter everywhere.
TEST(RowPredictorTest, RowsOfJapaneseKoreanThaiAndHindiAreQtsOwn)
{
    QFont missing(QStringLiteral("No Such Family Here"), 11);
    missing.setStyleHint(QFont::Monospace);
    std::vector<QFont> fonts = {QFont(QStringLiteral("DejaVu Sans Mono"), 10), missing};
    for (const QFont& font : ManyAdvancesWhereInstalled(11))
        fonts.push_back(font);
    const struct {
        const char* name;
        Script script;
    } scripts[] = {{"Japanese", Script::kJapanese},
                   {"Korean", Script::kKorean},
                   {"Thai", Script::kThai},
                   {"Hindi", Script::kHindi}};
    for (const auto& s : scripts) {
        std::mt19937 random(static_cast<unsigned>(s.script) + 2026);
        std::vector<QString> lines;
        for (int i = 0; i < 120; ++i)
            lines.push_back(QString::fromStdU16String(ScriptWords(s.script, random)));
        // What opens a line before any script takes the script after it, straight after
        // or across a blank.
        static const char16_t* const openings[] = {u"。", u"、 ", u"「", u"2026", u"42 ", u"(1) ", u"…"};
        for (int i = 0; i < 28; ++i)
            lines.push_back(QString::fromUtf16(openings[i % std::size(openings)]) + lines[static_cast<std::size_t>(i)]);
        for (const QFont& font : fonts) {
            TRowPredictor predictor;
            predictor.Measure(font, false);
            // 650 and 625 are rows of whole ideographs and whole Latin letters: ties at the edge.
            for (const qreal width : {700.0, 650.0, 625.0, 333.5, 180.0, 61.0}) {
                SCOPED_TRACE(std::string(s.name) + ", " + font.toString().toStdString() + ", width " +
                             std::to_string(width));
                TMemoRowCounter counter;
                counter.SetUp({font, width, 80, true}, nullptr);
                int wrapped = 0;
                for (const QString& line : lines) {
                    const std::vector<qsizetype> expected = ardelka::tests::QtRowStarts(line, font, width);
                    wrapped += expected.size() > 1;
                    std::vector<qsizetype> starts;
                    if (predictor.RowStarts(line, width, starts) >= 0) {
                        ASSERT_EQ(starts, expected) << line.toStdString();
                        ASSERT_EQ(predictor.Rows(line, width), static_cast<int>(expected.size())) << line.toStdString();
                    }
                    counter.RowStartsOf(line, starts);
                    ASSERT_EQ(starts, expected) << line.toStdString();
                    ASSERT_EQ(counter.RowsOf(line), static_cast<int>(expected.size())) << line.toStdString();
                }
                EXPECT_GT(wrapped, 5); // the widths make rows to decide
            }
            EXPECT_EQ(predictor.Check(), "");
        }
    }
}

} // namespace

namespace {

// Runs of ideographs, kana and their punctuation, which break between almost any two of
// them: where the row ends is the pair's own rule (none before a full stop, a closing
// bracket, a small kana or the prolonged sound mark, none after an opening bracket),
// with every kind of pair, after blanks and at the line's start, Qt's own.
TEST(RowPredictorTest, RunsOfIdeographsBreakAsQtsLayout)
{
    static const char16_t units[] = {u'中', u'文', u'鬱', u'\u3400', u'\uF900', u'あ', u'カ', u'ぁ', u'ッ', u'ャ', u'ー',
                                     u'々', u'ゝ', u'・', u'、', u'。', u'，', u'！', u'？', u'：', u'「', u'」', u'『',
                                     u'』', u'（', u'）', u'【', u'】', u'〈', u'〉', u'｛', u'｝'};
    std::mt19937 random(4242);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<QString> lines;
    for (int i = 0; i < 300; ++i) {
        QString line;
        const std::size_t length = 2 + pick(90);
        for (std::size_t c = 0; c < length; ++c) {
            // Kinds that cluster together: runs of closing or opening marks too.
            line += QChar(units[pick(3) == 0 ? 13 + pick(std::size(units) - 13) : pick(std::size(units))]);
            if (pick(25) == 0)
                line += QChar(u' ');
        }
        lines.push_back(line);
    }
    for (const QFont& font : {QFont(QStringLiteral("DejaVu Sans Mono"), 10), QFont(QStringLiteral("DejaVu Sans Mono"), 15)}) {
        TRowPredictor predictor;
        predictor.Measure(font, false);
        int predicted = 0;
        for (const qreal width : {650.0, 333.5, 121.0, 40.0}) {
            SCOPED_TRACE(font.toString().toStdString() + ", width " + std::to_string(width));
            for (const QString& line : lines) {
                std::vector<qsizetype> starts;
                if (predictor.RowStarts(line, width, starts) < 0)
                    continue;
                ++predicted;
                ASSERT_EQ(starts, ardelka::tests::QtRowStarts(line, font, width)) << line.toStdString();
            }
        }
        EXPECT_GT(predicted, 600); // not a pass by leaving every line to the layout
        EXPECT_EQ(predictor.Check(), "");
    }
}

} // namespace
