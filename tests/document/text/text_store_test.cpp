#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TextModel.h"
#include "TextStore.h"

using namespace ardelka;
using ardelka::tests::TextModel;

namespace {

std::string Shown(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c == u'\r')
            out += "\\r";
        else if (c == u'\n')
            out += "\\n";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

// Everything the store answers, against the model; the first difference fails.
void ExpectSame(const TextStore& store, const TextModel& model)
{
    ASSERT_EQ(store.Check(), "");
    ASSERT_EQ(store.Length(), static_cast<long long>(model.text.size()));
    ASSERT_TRUE(store.Text() == model.text) << Shown(store.Text()) << "\nexpected\n" << Shown(model.text);
    std::u16string walked;
    store.ForEachPiece(0, store.Length(), [&walked](std::u16string_view piece) { walked += piece; });
    ASSERT_TRUE(walked == model.text);

    const std::vector<long long> starts = model.LineStarts();
    ASSERT_EQ(store.LineCount(), static_cast<long long>(starts.size()));
    for (std::size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(store.LineStart(static_cast<long long>(line)), starts[line]) << "line " << line;
        const long long end =
            line + 1 < starts.size() ? starts[line + 1] - 2 : static_cast<long long>(model.text.size());
        ASSERT_EQ(store.LineEnd(static_cast<long long>(line)), end) << "line " << line;
    }
    long long line = 0;
    for (long long pos = 0; pos <= static_cast<long long>(model.text.size()); ++pos) {
        while (line + 1 < static_cast<long long>(starts.size()) && starts[line + 1] <= pos)
            ++line;
        ASSERT_EQ(store.LineFromPosition(pos), line) << "position " << pos;
    }
}

struct ScriptCase {
    const char* name;
    unsigned seed;
    int steps;
    std::size_t softLimit; // above this the script deletes more than it inserts
    int largePastes;       // per mille of steps that paste a long text
    std::size_t loaded;    // units of a random text taken over before the first step
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class TextStoreScript : public testing::TestWithParam<ScriptCase> {};

// Pieces the random edits are made of: plain units, breaks of every kind, surrogate
// pairs (a character outside the Basic Multilingual Plane), and characters that are
// no break here though other rules make them one.
std::u16string RandomPiece(std::mt19937& random, std::size_t length)
{
    static const std::u16string kPieces[] = {u"a",    u"b",          u"č",          u" ",      u"\r\n",   u"\r", u"\n",
                                             u"\n\r", u"\U0001F600", u"\U00010348", u"\u2028", u"\u2029", u"\t"};
    std::u16string text;
    while (text.size() < length)
        text += kPieces[random() % std::size(kPieces)];
    return text;
}

TEST_P(TextStoreScript, EveryStepAnswersAsThePlainString)
{
    const ScriptCase& script = GetParam();
    std::mt19937 random(script.seed);
    TextStore store;
    TextModel model;
    if (script.loaded > 0) {
        std::u16string text = RandomPiece(random, script.loaded);
        model.Insert(0, text);
        store.TakeOver(std::move(text));
        ASSERT_NO_FATAL_FAILURE(ExpectSame(store, model)) << "loaded";
    }
    // Snapshots taken along the way, each with the text it must keep reading.
    std::deque<std::pair<TextSnapshot, std::u16string>> snapshots;
    for (int step = 0; step < script.steps; ++step) {
        if (step % 97 == 0) {
            const long long from = static_cast<long long>(random() % (model.text.size() + 1));
            const long long length = static_cast<long long>(random() % (model.text.size() + 2));
            const bool whole = random() % 2 == 0;
            snapshots.emplace_back(whole ? store.Snapshot() : store.Snapshot(from, length),
                                   whole ? model.text : store.Range(from, length));
            if (snapshots.size() > 3)
                snapshots.pop_front();
        }
        const unsigned long long revision = store.Revision();
        const std::u16string before = model.text;
        // Positions a little outside the text too, and inside breaks.
        const long long pos = static_cast<long long>(random() % (model.text.size() + 3)) - 1;
        const bool grow = model.text.size() < script.softLimit;
        const unsigned kind = random() % 10;
        std::string what;
        if (static_cast<int>(random() % 1000) < script.largePastes) {
            const std::u16string text = RandomPiece(random, 200 + random() % 2000);
            what = "paste at " + std::to_string(pos);
            ASSERT_EQ(store.Insert(pos, text), model.Insert(pos, text)) << what;
        } else if (kind < (grow ? 5u : 3u)) {
            const std::u16string text = RandomPiece(random, 1 + random() % 4);
            what = "insert " + Shown(text) + " at " + std::to_string(pos);
            ASSERT_EQ(store.Insert(pos, text), model.Insert(pos, text)) << what;
        } else if (kind < 8) {
            // Backwards too; long cuts keep a large text near its limit.
            const long long count = static_cast<long long>(random() % (grow ? 8 : 400)) - 2;
            what = "delete " + std::to_string(count) + " at " + std::to_string(pos);
            ASSERT_EQ(store.Delete(pos, count), model.Delete(pos, count)) << what;
        } else {
            const long long count = static_cast<long long>(random() % 12);
            const std::u16string text = RandomPiece(random, random() % 6);
            what = "replace " + std::to_string(count) + " at " + std::to_string(pos) + " by " + Shown(text);
            ASSERT_EQ(store.Replace(pos, count, text), model.Replace(pos, count, text)) << what;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(store, model)) << "step " << step << ": " << what;
        if (model.text != before) {
            EXPECT_NE(store.Revision(), revision) << "the text changed, its revision did not: step " << step;
        }
        for (const auto& [snapshot, text] : snapshots) {
            ASSERT_EQ(snapshot.Length(), static_cast<long long>(text.size()));
            ASSERT_TRUE(snapshot.Text() == text) << "a snapshot changed at step " << step << ": " << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, TextStoreScript,
                         testing::Values(ScriptCase{"small_text_many_breaks", 1, 6000, 60, 0, 0},
                                         ScriptCase{"medium_text", 2, 4000, 1500, 0, 0},
                                         ScriptCase{"large_pastes", 3, 500, 8000, 60, 0},
                                         ScriptCase{"edits_in_a_loaded_text", 4, 4000, 3000, 5, 2000},
                                         ScriptCase{"loaded_text_cut_down", 5, 3000, 100, 0, 1500}),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

struct BreakCase {
    const char* name;
    std::u16string inserted;
    std::u16string stored;
    long long lines;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class TextStoreBreaks : public testing::TestWithParam<BreakCase> {};

// Each kind of break becomes one CR LF, in an insert and in a take-over alike; the
// separators of other conventions stay characters of the text.
TEST_P(TextStoreBreaks, AreStoredAsCrLf)
{
    const BreakCase& c = GetParam();
    // Either way the change tells the units and the breaks that came.
    const ardelka::TextChange came{.inserted = static_cast<long long>(c.stored.size()), .breaksInserted = c.lines - 1};
    TextStore inserted;
    EXPECT_EQ(inserted.Insert(0, c.inserted), came);
    EXPECT_TRUE(inserted.Text() == c.stored) << Shown(inserted.Text());
    EXPECT_EQ(inserted.LineCount(), c.lines);
    EXPECT_EQ(inserted.Check(), "");

    TextStore taken;
    std::u16string buffer = c.inserted;
    EXPECT_EQ(taken.TakeOver(std::move(buffer)), came);
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(taken.Text() == c.stored) << Shown(taken.Text());
    EXPECT_EQ(taken.LineCount(), c.lines);
    EXPECT_EQ(taken.Check(), "");
    // A new text takes out all of the old one.
    std::u16string again = u"x";
    EXPECT_EQ(taken.TakeOver(std::move(again)),
              (ardelka::TextChange{.removed = static_cast<long long>(c.stored.size()), .inserted = 1,
                                   .breaksRemoved = c.lines - 1}));
    EXPECT_EQ(taken.Clear(), (ardelka::TextChange{.removed = 1}));
    EXPECT_EQ(taken.Check(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TextStoreBreaks,
    testing::Values(
        BreakCase{"empty", u"", u"", 1}, BreakCase{"crlf", u"a\r\nb", u"a\r\nb", 2},
        BreakCase{"lone_cr", u"a\rb", u"a\r\nb", 2}, BreakCase{"lone_lf", u"a\nb", u"a\r\nb", 2},
        BreakCase{"lf_cr_is_two", u"a\n\rb", u"a\r\n\r\nb", 3}, BreakCase{"cr_at_the_end", u"ab\r", u"ab\r\n", 2},
        BreakCase{"lf_at_the_start", u"\nab", u"\r\nab", 2},
        BreakCase{"separators_stay", u"a\u2028b\u2029c\u0085d", u"a\u2028b\u2029c\u0085d", 1},
        BreakCase{"long_crlf_text", std::u16string(40, u'x') + u"\r\n\r\n" + std::u16string(9, u'y'),
                  std::u16string(40, u'x') + u"\r\n\r\n" + std::u16string(9, u'y'), 3},
        BreakCase{"lone_lf_past_a_vector", std::u16string(20, u'x') + u"\n", std::u16string(20, u'x') + u"\r\n", 2},
        BreakCase{"lone_cr_among_pairs", u"\r\n" + std::u16string(20, u'x') + u"\r\r\n" + std::u16string(20, u'y'),
                  u"\r\n" + std::u16string(20, u'x') + u"\r\n\r\n" + std::u16string(20, u'y'), 4}),
    [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST(TextStore, PositionsInsideABreakMoveToItsStart)
{
    TextStore store;
    store.Insert(0, u"ab\r\ncd");
    EXPECT_EQ(store.Snap(3), 2);
    EXPECT_EQ(store.Snap(-4), 0);
    EXPECT_EQ(store.Snap(99), 6);
    EXPECT_EQ(store.Insert(3, u"X").End(), 3); // before the break, not inside it
    EXPECT_TRUE(store.Text() == u"abX\r\ncd");
    EXPECT_EQ(store.Delete(4, 2).removed, 3); // [3, 6): the break from its start, and the c
    EXPECT_TRUE(store.Text() == u"abXd") << Shown(store.Text());
    store.Insert(3, u"\r\nc");
    EXPECT_EQ(store.Delete(4, -2).removed, 1); // backwards from inside the break: [2, 3), the X
    EXPECT_TRUE(store.Text() == u"ab\r\ncd") << Shown(store.Text());
    EXPECT_EQ(store.Delete(3, -1).removed, 0); // both ends inside the break: nothing
    EXPECT_EQ(store.Delete(3, 1).removed, 2); // [2, 4): the whole break
    EXPECT_TRUE(store.Text() == u"abcd");
    EXPECT_EQ(store.LineCount(), 1);
    EXPECT_EQ(store.Check(), "");
}

TEST(TextStore, ReadsRangesClampedToTheText)
{
    TextStore store;
    std::u16string text;
    for (int i = 0; i < 1000; ++i)
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
    store.TakeOver(std::u16string(text));
    store.Insert(2500, u"MID"); // the gap now lies inside the text
    text.insert(2500, u"MID");
    std::u16string out(20, u'?');
    EXPECT_EQ(store.Read(2490, 20, out.data()), 20);
    EXPECT_TRUE(out == text.substr(2490, 20));
    EXPECT_TRUE(store.Range(static_cast<long long>(text.size()) - 3, 10) == text.substr(text.size() - 3));
    EXPECT_TRUE(store.Range(-5, 3).empty());
    EXPECT_EQ(store.CharAt(-1), 0);
    EXPECT_EQ(store.CharAt(store.Length()), 0);
    std::vector<std::u16string_view> pieces;
    store.ForEachPiece(2000, 1000, [&pieces](std::u16string_view piece) { pieces.push_back(piece); });
    // The loaded text, the insert, the loaded text: no copy of either.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(pieces[1] == u"MID");
    EXPECT_EQ(pieces[0].size() + pieces[1].size() + pieces[2].size(), 1000u);
    EXPECT_EQ(store.Check(), "");
}

// A snapshot is read on another thread while the store goes on being edited in every
// way (typing, Backspace into the added units, a load, an emptying): it reads the text
// as it stood, every time. (The sanitizer build checks that nothing is shared unsafely.)
TEST(TextStore, ASnapshotIsReadOnAnotherThreadWhileTheStoreIsEdited)
{
    std::u16string loaded;
    for (int i = 0; i < 20000; ++i)
        loaded += u"řádek " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
    TextStore store;
    store.TakeOver(std::u16string(loaded));
    store.Insert(10, u"typed");
    const std::u16string expected = store.Text();
    const TextSnapshot snapshot = store.Snapshot();
    bool same = true;
    std::thread reader([&] {
        for (int round = 0; round < 30; ++round)
            same = same && snapshot.Text() == expected;
    });
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const long long pos = static_cast<long long>(random() % (store.Length() + 1));
        switch (step % 7) {
        case 0: // typing, then Backspace into the units typed last
            store.Insert(pos, u"abc");
            store.Delete(pos + 1, 2);
            break;
        case 1: store.Clear(); break;
        case 2: store.TakeOver(std::u16string(loaded.substr(0, 5000))); break;
        default: store.Insert(pos, u"xy"); break;
        }
    }
    reader.join();
    EXPECT_TRUE(same);
    EXPECT_TRUE(snapshot.Text() == expected);
    EXPECT_EQ(store.Check(), "");
}

TEST(TextStore, ClearLeavesOneEmptyLine)
{
    TextStore store;
    store.Insert(0, u"a\r\nb\r\n");
    store.Clear();
    EXPECT_EQ(store.Length(), 0);
    EXPECT_EQ(store.LineCount(), 1);
    EXPECT_EQ(store.LineFromPosition(5), 0);
    EXPECT_EQ(store.Check(), "");
}

} // namespace
