/*
 * Checks that a TextSnapshot keeps giving the text it was taken from while the TextPieces behind
 * it changes. The first test tries each kind of edit against each range on one thread; the second
 * edits the store while another thread reads the snapshot over and over. Both read it piece by
 * piece and as one string, so the two ways must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "TextPieces.h"

using namespace ardelka;

namespace {

std::u16string Runs(const TextSnapshot& snapshot)
{
    std::u16string text;
    snapshot.ForEachPiece([&text](std::u16string_view run) { text += run; });
    return text;
}

// The pieces of "loaded", a typed word and a paste, so that a snapshot spans runs of
// both buffers.
TextPieces Edited()
{
    TextPieces pieces;
    pieces.TakeOver(u"the loaded text");
    pieces.Insert(4, u"first ");
    pieces.Insert(pieces.Length(), u" and a paste");
    return pieces;
}
// Must be what Edited() builds, since the expected ranges are cut from it.
const std::u16string kEdited = u"the first loaded text and a paste";

// Whatever the store does after it, a snapshot reads the range as it was taken.
TEST(TextSnapshot, KeepsItsRangeThroughEveryLaterEdit)
{
    const struct {
        const char* name;
        std::function<void(TextPieces&)> edit;
    } edits[] = {
        {"typing at the end of the added units", [](TextPieces& p) { p.Insert(p.Length(), u"!"); }},
        {"typing inside a shared run", [](TextPieces& p) { p.Insert(6, u"XY"); }},
        {"a paste large enough to grow the buffer", [](TextPieces& p) { p.Insert(2, std::u16string(5000, u'p')); }},
        {"deleting across runs", [](TextPieces& p) { p.Erase(2, 20); }},
        {"a new text taken over", [](TextPieces& p) { p.TakeOver(u"another"); }},
        {"clearing", [](TextPieces& p) { p.Clear(); }},
    };
    // Ranges are half open and clamped to the 33 units of the text: {-3, 4} reads the first four,
    // {20, 1000} the last 13. {5, 12} crosses from the typed word into the loaded text.
    const struct {
        TextPos from, to;
    } ranges[] = {{0, 1000}, {0, 0}, {5, 12}, {-3, 4}, {10, 10}, {20, 1000}};
    for (const auto& edit : edits) {
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::string(edit.name) + ", [" + std::to_string(range.from) + ", " +
                         std::to_string(range.to) + ")");
            TextPieces pieces = Edited();
            const TextSnapshot snapshot = pieces.Snapshot(range.from, range.to);
            const auto from = static_cast<std::size_t>(std::clamp<TextPos>(range.from, 0, kEdited.size()));
            // A negative end is raised to 0 before the cast, as it would otherwise turn into a
            // huge size and clamp to the end of the text.
            const auto to = std::clamp<std::size_t>(static_cast<std::size_t>(std::max<TextPos>(range.to, 0)), from,
                                                    kEdited.size());
            const std::u16string expected = kEdited.substr(from, to - from);
            edit.edit(pieces);
            ASSERT_EQ(pieces.Check(), "");
            EXPECT_EQ(snapshot.Length(), static_cast<TextPos>(expected.size()));
            EXPECT_TRUE(snapshot.Text() == expected);
            EXPECT_TRUE(Runs(snapshot) == expected);
        }
    }
}

// A snapshot is read on the save's thread while the window thread goes on editing.
TEST(TextSnapshot, ReadsTheSameOnAnotherThreadWhileTheStoreIsEdited)
{
    TextPieces pieces = Edited();
    // Scattered inserts cut the text into many pieces, so that the reader has many runs to walk.
    for (int i = 0; i < 200; ++i)
        pieces.Insert(static_cast<TextPos>(i * 3 % pieces.Length()), u"ab");
    const std::u16string expected = [&] {
        std::u16string text;
        pieces.ForEachRun(0, pieces.Length(), [&text](std::u16string_view run) { text += run; });
        return text;
    }();
    const TextSnapshot snapshot = pieces.Snapshot(0, pieces.Length());
    std::atomic<bool> same{true};
    // The reader touches only the snapshot, the expected text and the flag, never the store. Until
    // the join no ASSERT may leave the test, because destroying a running thread object ends the
    // program.
    std::thread reader([&] {
        for (int round = 0; round < 200; ++round)
            same = same && Runs(snapshot) == expected;
    });
    std::mt19937 random(5);
    for (int step = 0; step < 2000; ++step) {
        // The position may be the end itself, and an erase may reach past it, where the store
        // clamps it.
        const auto pos = static_cast<TextPos>(random() % static_cast<unsigned>(pieces.Length() + 1));
        if (random() % 3 == 0)
            pieces.Erase(pos, pos + 3);
        else
            pieces.Insert(pos, u"typed");
    }
    // Joined before the flag is read, so that all 200 rounds count.
    reader.join();
    EXPECT_TRUE(same);
    EXPECT_TRUE(snapshot.Text() == expected);
}

} // namespace
