// What the editor view's accessibility costs on a 50 MB document (about a million
// lines, one in fifty a paragraph that wraps; word wrap on): a typed character with
// nobody listening and with a listener (the events and their texts made), and the
// questions a screen reader asks most: the caret's offset, the line at an offset, an
// offset's position and back, and the text itself, part by part. Offscreen, in a shown 706 x 380 view.
//   build/bench/editor/bench_memo_accessible
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Memo.h"
#include "MemoAccessible.h"
#include "MemoView.h"

namespace {

const char16_t* const kWords[] = {u"the",   u"editor", u"window", u"line",      u"text",  u"file",
                                  u"je",    u"který",  u"příliš", u"žluťoučký", u"kůň",   u"úpěl",
                                  u"ďábelské", u"ódy", u"řeka",   u"město",     u"večer", u"nejvýznamnější"};

// Adds whole lines until the text holds at least the given number of UTF-16 units, so it may run
// past the target by part of a line and ends with CR LF.
std::u16string MakeText(std::size_t units)
{
    std::u16string text;
    text.reserve(units + 1024);
    // The fixed seed makes every run measure the same text. The raw numbers are taken modulo, not
    // through a distribution, whose results may differ between standard libraries.
    std::mt19937 random(12345);
    std::size_t line = 0;
    while (text.size() < units) {
        // Lines count from 0, so 49, 99 and so on get 30 to 69 words and the rest 2 to 12.
        const int words = line % 50 == 49 ? 30 + static_cast<int>(random() % 40) : 2 + static_cast<int>(random() % 11);
        for (int w = 0; w < words; ++w) {
            if (w)
                text += u' ';
            text += kWords[random() % std::size(kWords)];
        }
        text += u"\r\n";
        ++line;
    }
    return text;
}

// Sorts its own copy. An even count gives the upper of the two middle values, v[100] of 200, and
// no values give 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Printed after the first run with a listener. The later run in the middle of the text adds to it
// as well, but that total is not shown.
int gEvents = 0;
void Count(QAccessibleEvent*) { ++gEvents; }

// Each sample spans what the view does before sendEvent returns. The loop runs no event
// processing, so posted work such as a queued repaint stays out of the figure.
double TypeMs(TMemoView& view, int keys)
{
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(&view, &press);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform as it is constructed. The 0 keeps a
    // platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    TMemo view;
    view.resize(706, 380);
    view.show();
    view.SetLinesText(MakeText(50u << 20));
    QApplication::processEvents();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    std::printf("text: %lld units, %d accessible characters\n", view.TextLength(), text->characterCount());

    std::printf("typed character at the end, nobody listening: median %.4f ms\n", TypeMs(view, 200));
    TMemoAccessible::SetObserver(Count);
    const long long before = view.TextLength();
    // Kept out of the printf call: arguments are evaluated in no fixed order, so the event count
    // and the length might be read before the typing.
    const double heard = TypeMs(view, 200);
    std::printf("typed character at the end, a listener: median %.4f ms (%d events, %lld typed)\n", heard, gEvents,
                view.TextLength() - before);
    view.SetSel(view.TextLength() / 2, 0);
    std::printf("typed character in the middle, a listener: median %.4f ms\n", TypeMs(view, 200));
    TMemoAccessible::SetObserver(nullptr);

    std::mt19937 random(7);
    const int count = text->characterCount();
    constexpr int kAsks = 100000;
    QElapsedTimer timer;
    timer.start();
    long long sum = 0;
    for (int i = 0; i < kAsks; ++i) {
        // The + 1 lets the offset be the end of the text too: a count of 3 gives 0 to 3. The text
        // questions below leave it out, as they ask about an existing character.
        const long long offset = static_cast<long long>(random() % static_cast<unsigned>(count + 1));
        const long long pos = TMemoAccessible::StorePosition(view.Store(), offset);
        // An exact round trip adds 0, so the printed check is 0 when every offset comes back as it
        // went.
        sum += TMemoAccessible::AccessibleOffset(view.Store(), pos) - offset;
    }
    std::printf("offset to position and back: %.3f us per pair (check %lld)\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e3 / kAsks, sum);

    timer.start();
    for (int i = 0; i < kAsks; ++i)
        sum += text->cursorPosition();
    std::printf("caret offset: %.3f us per question\n", static_cast<double>(timer.nsecsElapsed()) / 1e3 / kAsks);

    constexpr int kLines = 10000;
    timer.start();
    for (int i = 0; i < kLines; ++i) {
        int start = 0, end = 0;
        sum += text->textAtOffset(static_cast<int>(random() % static_cast<unsigned>(count)), QAccessible::LineBoundary,
                                  &start, &end)
                   .size();
    }
    std::printf("displayed row at a random offset: %.3f us per question\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e3 / kLines);
    timer.start();
    for (int i = 0; i < kLines; ++i) {
        int start = 0, end = 0;
        sum += text->textAtOffset(static_cast<int>(random() % static_cast<unsigned>(count)), QAccessible::WordBoundary,
                                  &start, &end)
                   .size();
    }
    std::printf("word at a random offset: %.3f us per question\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e3 / kLines);

    // A client reading the whole text: each answer is one part (TMemoAccessible::kReplyLimit units),
    // made UTF-8 as the bus carries it.
    std::vector<double> parts;
    qsizetype units = 0;
    // Each answer may be shorter than asked, so the next request starts where the last one ended.
    // Every pass adds a part, so the limit of 40 ends the loop even if an answer were empty.
    for (int offset = 0; offset < count && parts.size() < 40;) {
        timer.start();
        const QString part = text->text(offset, count);
        sum += part.toUtf8().size();
        parts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        units = std::max(units, part.size());
        offset += static_cast<int>(part.size());
    }
    std::printf("text request of the whole text: answers of %lld units, median %.2f ms each, slowest %.2f ms\n",
                static_cast<long long>(units), Median(parts), *std::max_element(parts.begin(), parts.end()));
    // Makes the exit status depend on sum, so the compiler has to keep the calls whose answers go
    // into it.
    return sum == -1 ? 1 : 0;
}
