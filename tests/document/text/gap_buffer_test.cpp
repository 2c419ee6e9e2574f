#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "GapBuffer.h"

using namespace ardelka;

namespace {

// The buffer against the plain sequence it stands for: every element, and every range
// walked in at most two runs that together are that range.
template <class Container>
void ExpectSame(const GapBuffer<Container>& buffer, const std::vector<typename Container::value_type>& model,
                std::mt19937& random)
{
    ASSERT_EQ(buffer.Check(), "");
    ASSERT_EQ(buffer.Length(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(buffer.At(i), model[i]) << "element " << i;
    for (int probe = 0; probe < 4; ++probe) {
        const std::size_t from = random() % (model.size() + 3);
        const std::size_t to = random() % (model.size() + 3);
        std::vector<typename Container::value_type> walked;
        int runs = 0;
        buffer.ForEachRun(from, to, [&](const typename Container::value_type* run, std::size_t count) {
            ASSERT_GT(count, 0u);
            walked.insert(walked.end(), run, run + count);
            ++runs;
        });
        const std::size_t end = std::min(to, model.size());
        const std::size_t begin = std::min(from, end);
        ASSERT_LE(runs, 2) << "[" << from << ", " << to << ")";
        ASSERT_EQ(walked, std::vector<typename Container::value_type>(model.begin() + begin, model.begin() + end))
            << "[" << from << ", " << to << ")";
    }
}

struct ScriptCase {
    const char* name;
    unsigned seed;
    int steps;
    std::size_t softLimit; // above this length the script erases more than it inserts
    std::size_t maxCount;  // elements inserted or erased at once: [0, maxCount]
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// One random script of every edit, on the two kinds of sequence the text store keeps
// in a gap buffer: numbers (starts, pieces) and units of text.
template <class Container>
void RunScript(const ScriptCase& script)
{
    using Value = typename Container::value_type;
    std::mt19937 random(script.seed);
    GapBuffer<Container> buffer;
    std::vector<Value> model;
    for (int step = 0; step < script.steps; ++step) {
        const std::size_t at = random() % (model.size() + 3); // a little past the end too
        const std::size_t count = random() % (script.maxCount + 1);
        const bool grow = model.size() < script.softLimit;
        const unsigned kind = random() % 100;
        std::string what;
        if (kind < (grow ? 50u : 30u)) {
            what = "insert " + std::to_string(count) + " at " + std::to_string(at);
            std::vector<Value> values(count);
            for (Value& v : values)
                v = static_cast<Value>(random());
            buffer.Insert(at, values.data(), values.size());
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(std::min(at, model.size())), values.begin(),
                         values.end());
        } else if (kind < 85) {
            what = "erase " + std::to_string(count) + " at " + std::to_string(at);
            buffer.Erase(at, count);
            if (at < model.size())
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                            model.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, model.size())));
        } else if (kind < 96) {
            const std::size_t to = at + count;
            const auto delta = static_cast<Value>(random());
            what = "add to [" + std::to_string(at) + ", " + std::to_string(to) + ")";
            buffer.AddToRange(at, to, delta);
            for (std::size_t i = at; i < std::min(to, model.size()); ++i)
                model[i] = static_cast<Value>(model[i] + delta);
        } else if (kind < 99) {
            // Spare capacity of any size: up to a growth step of it becomes the gap.
            what = "take over " + std::to_string(count);
            Container taken;
            taken.reserve(count + random() % 200);
            model.clear();
            for (std::size_t i = 0; i < count; ++i) {
                taken.push_back(static_cast<Value>(random()));
                model.push_back(taken.back());
            }
            buffer.TakeOver(std::move(taken));
            ASSERT_TRUE(taken.empty());
        } else {
            what = "clear";
            buffer.Clear();
            model.clear();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(buffer, model, random)) << "step " << step << ": " << what;
    }
}

class GapBufferScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(GapBufferScript, NumbersAnswerAsThePlainSequence) { RunScript<std::vector<std::uint32_t>>(GetParam()); }

TEST_P(GapBufferScript, UnitsAnswerAsThePlainSequence) { RunScript<std::u16string>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scripts, GapBufferScript,
                         testing::Values(ScriptCase{"short_and_single", 1, 4000, 40, 1},
                                         ScriptCase{"runs_far_apart", 2, 3000, 2000, 70},
                                         ScriptCase{"growing_past_the_gap", 3, 1500, 20000, 600}),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(GapBuffer, TakesASequenceOverWithoutCopyingIt)
{
    std::vector<std::uint32_t> values{1, 2, 3};
    values.reserve(1000);
    const std::uint32_t* const data = values.data();
    GapBuffer<std::vector<std::uint32_t>> buffer;
    buffer.TakeOver(std::move(values));
    ASSERT_EQ(buffer.Length(), 3u);
    const std::uint32_t* first = nullptr;
    buffer.ForEachRun(0, 3, [&](const std::uint32_t* run, std::size_t) { first = run; });
    EXPECT_EQ(first, data);
    // The spare capacity is the gap: an insert at the end does not move the elements.
    const std::uint32_t four = 4;
    buffer.Insert(3, &four, 1);
    buffer.ForEachRun(0, 4, [&](const std::uint32_t* run, std::size_t count) {
        EXPECT_EQ(run, data);
        EXPECT_EQ(count, 4u);
    });
}

TEST(GapBuffer, AddsWrappingAsItsUnsignedValues)
{
    GapBuffer<std::vector<std::uint32_t>> buffer;
    const std::uint32_t values[] = {0, 5, 0xFFFFFFFFu};
    buffer.Insert(0, values, 3);
    buffer.Erase(1, 1); // the gap now lies between the two
    buffer.AddToRange(0, 99, 2);
    EXPECT_EQ(buffer.At(0), 2u);
    EXPECT_EQ(buffer.At(1), 1u);
    buffer.AddToRange(0, 1, 0xFFFFFFFFu); // minus one
    EXPECT_EQ(buffer.At(0), 1u);
    EXPECT_EQ(buffer.At(1), 1u);
}

} // namespace
