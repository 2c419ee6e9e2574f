// Timings of the editor control on a 50 MB document of Czech and English words:
// filling it against a plain QPlainTextEdit, the status query (CaretPos and
// LineFromChar) near the end, and typing at the end, word wrap on and off.
// Offscreen, in a shown 706 x 380 window as at start-up.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Memo.h"

namespace {

// The word "a" stands twice in the table, so it is drawn twice as often as the others.
const char16_t* const kWords[] = {
    u"a",         u"the",       u"and",
    u"of",        u"to",        u"editor",
    u"window",    u"line",      u"text",
    u"file",      u"character", u"quickly",
    u"house",     u"river",     u"mountain",
    u"yesterday", u"because",   u"a",
    u"je",        u"v",         u"na",
    u"se",        u"že",        u"který",
    u"příliš",    u"žluťoučký", u"kůň",
    u"úpěl",      u"ďábelské",  u"ódy",
    u"řeka",      u"město",     u"večer",
    u"člověk",    u"dítě",      u"škola",
    u"přítel",    u"čtvrtek",   u"nejvýznamnější",
    u"Ústí",      u"Brno",      u"Praha",
    u"jaro",      u"léto",
};
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// About a million lines, 50 MB; one line in fifty is a paragraph that wraps.
std::u16string MakeText(std::size_t units)
{
    // Whole lines are added until the target is reached, so the text may be a little longer than
    // asked and ends with CR LF, which leaves an empty last line for the typing test.
    std::u16string text;
    text.reserve(units + 1024);
    std::uint32_t state = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps modulo 2^32. The shift drops
    // the low bits, which repeat after short periods in such generators. The result is 0 to range
    // - 1, so range must not be 0.
    auto next = [&state](std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    std::size_t line = 0;
    while (text.size() < units) {
        const std::uint32_t words = (line % 50 == 49) ? 30 + next(40) : 2 + next(11);
        for (std::uint32_t w = 0; w < words; ++w) {
            if (w)
                text += u' ';
            text += kWords[next(kWordCount)];
        }
        text += u"\r\n";
        ++line;
    }
    return text;
}

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// Sorts its own copy and takes the upper middle value of an even count, v[500] of 1000. It needs
// at least one sample.
double Median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return Ms(v[v.size() / 2]);
}

QFont EditorFont() { return QFont(QStringLiteral("DejaVu Sans Mono"), 10); }

double PlainFill(const std::u16string& text)
{
    QPlainTextEdit plain;
    plain.setFont(EditorFont());
    // A bar that appeared only once the text outgrew the window would narrow the rows and make the
    // text wrap again during the fill.
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    plain.resize(706, 380);
    plain.show();
    (void)QTest::qWaitForWindowExposed(&plain);
    QElapsedTimer timer;
    timer.start();
    // Making the QString, a copy of the whole text, is part of the measured time.
    plain.setPlainText(QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
    return Ms(timer.nsecsElapsed());
}

void StatusQueries(TMemo& memo, const char* label)
{
    std::vector<qint64> times;
    const long long length = memo.TextLength();
    long long sink = 0;
    for (int i = 0; i < 1000; ++i) {
        // Steps back through the last 5000 units and wraps around: i = 0 gives length - 1, i = 1
        // length - 38, and i = 136 length - 33, as 5032 % 5000 is 32. The text must hold at least
        // 5000 units for the position not to go below 0. Moving the caret is not timed.
        memo.SetSel(length - 1 - (i * 37) % 5000, 0);
        QElapsedTimer timer;
        timer.start();
        const TCaretPos pos = memo.CaretPos();
        sink += pos.X + pos.Y + memo.LineFromChar(-1);
        times.push_back(timer.nsecsElapsed());
    }
    std::printf("status query, wrap %s: median %.4f ms, max %.4f ms (row %lld)\n", label, Median(times),
                Ms(*std::max_element(times.begin(), times.end())), sink / 1000);
}

void Typing(TMemo& memo, const char* label)
{
    memo.SetSel(memo.TextLength(), 0);
    QElapsedTimer timer;
    qint64 changedAt = 0;
    // Captures locals of this function by reference, so it has to be taken off again before the
    // function returns, as the memo lives on. If one key press notifies more than once, the last
    // time counts.
    memo.OnChange = [&] { changedAt = timer.nsecsElapsed(); };
    std::vector<qint64> times;
    std::vector<qint64> painted;
    for (int i = 0; i < 200; ++i) {
        const QString letter(QChar(u'a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, letter);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, letter);
        // No elapsed time is negative, so -1 still standing after the press means that no
        // notification came.
        changedAt = -1;
        timer.start();
        QApplication::sendEvent(&memo, &press);
        if (changedAt < 0) {
            std::printf("typing: no change notification\n");
            std::exit(1);
        }
        times.push_back(changedAt);
        QApplication::sendEvent(&memo, &release);
        QApplication::processEvents();
        // The timer has run on since before the press, so this figure includes the time until the
        // change notification.
        painted.push_back(timer.nsecsElapsed());
    }
    memo.OnChange = nullptr;
    timer.start();
    const TCaretPos pos = memo.CaretPos();
    const double query = Ms(timer.nsecsElapsed());
    std::printf("typed character, wrap %s: median %.4f ms until the change notification, "
                "%.4f ms with release and repaint; status query afterwards %.4f ms (column %lld)\n",
                label, Median(times), Median(painted), query, pos.X);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The argument counts UTF-16 units, not megabytes; text that is not a number gives 0.
    const std::size_t units = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50u * 1000 * 1000;

    QElapsedTimer timer;
    timer.start();
    const std::u16string text = MakeText(units);
    std::printf("text: %zu UTF-16 units, %lld lines, made in %.0f ms\n", text.size(),
                static_cast<long long>(std::count(text.begin(), text.end(), u'\n')), Ms(timer.nsecsElapsed()));

    // Runs before the memo exists, and its widget is gone when it returns, so the two controls
    // never share the process.
    const double plain = PlainFill(text);

    TMemo memo;
    // Font, size and showing come before the fill, so that the timed fill works at the final row
    // width.
    memo.SetFont({EditorFont(), Qt::black});
    memo.resize(706, 380);
    memo.show();
    memo.activateWindow();
    memo.setFocus();
    (void)QTest::qWaitForWindowExposed(&memo);
    timer.start();
    memo.SetLinesText(text);
    const double fill = Ms(timer.nsecsElapsed());
    std::printf("fill: QPlainTextEdit::setPlainText %.0f ms, SetLinesText %.0f ms, ratio %.2f\n", plain, fill,
                fill / plain);
    // LineFromChar counts rows from 0, so the row at the end of the text plus 1 is the number of
    // rows.
    std::printf("rows: %lld lines shown as %lld rows\n", static_cast<long long>(memo.Store().LineCount()),
                memo.LineFromChar(memo.TextLength()) + 1);

    timer.start();
    (void)memo.CaretPos();
    std::printf("first status query after the fill: %.3f ms\n", Ms(timer.nsecsElapsed()));

    // A width change, a font change or a wrap switch counts the rows of the whole
    // document again (the editor does it as it takes the change, or at the next query).
    auto timed = [&](const char* what, const auto& change) {
        // Events are processed first, so that posted work of the change is done, and the caret
        // query then makes the editor answer for the new layout.
        timer.start();
        change();
        QApplication::processEvents();
        (void)memo.CaretPos();
        std::printf("%s until the status query answers (full row pass): %.0f ms\n", what, Ms(timer.nsecsElapsed()));
    };
    timed("a width change", [&] { memo.resize(640, 380); });
    // Each change is followed by its reverse, so the status and typing tests below run at the
    // starting width and font again.
    timed("a width change back", [&] { memo.resize(706, 380); });
    timed("a font change", [&] { memo.SetFont({QFont(QStringLiteral("DejaVu Sans Mono"), 12), Qt::black}); });
    timed("a font change back", [&] { memo.SetFont({EditorFont(), Qt::black}); });
    timed("a wrap switch off and on", [&] {
        memo.SetWordWrap(false);
        // Lets the editor act on the switch to off before wrap comes on again; the figure covers
        // both switches.
        QApplication::processEvents();
        memo.SetWordWrap(true);
    });

    StatusQueries(memo, "on");
    Typing(memo, "on");
    memo.SetWordWrap(false);
    memo.SetScrollBars(TScrollStyle::ssBoth);
    // Takes the pending work of the switch and the scroll bars before the first timed query with
    // wrap off.
    QApplication::processEvents();
    StatusQueries(memo, "off");
    // Goes on after the letters of the first typing run, so the last line is already 200 letters
    // long when this run starts.
    Typing(memo, "off");

    timer.start();
    const std::u16string back = memo.Text();
    std::printf("Text(): %.0f ms for %zu units\n", Ms(timer.nsecsElapsed()), back.size());
    return 0;
}
