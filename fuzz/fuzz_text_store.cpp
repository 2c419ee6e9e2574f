// Edit scripts read from the input, applied to the text store and to the plain-string
// model: after every edit the store's invariants hold and it answers as the model.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TextModel.h"
#include "TextStore.h"

using namespace ardelka;
using ardelka::tests::TextModel;

namespace {

// The units edits are made of: breaks of every kind, both halves of a surrogate pair,
// and plain letters.
constexpr char16_t kUnits[] = {u'a', u'b', u'\r', u'\n', 0xD83D, 0xDE00, u'\u2029', u' '};

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t Byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

void Compare(const TextStore& store, const TextModel& model)
{
    if (!store.Check().empty() || store.Text() != model.text)
        std::abort();
    std::size_t line = 0;
    for (std::size_t i = 0; i <= model.text.size(); ++i) {
        if (i > 0 && model.text[i - 1] == u'\n') {
            ++line;
            if (store.LineStart(static_cast<LineNo>(line)) != static_cast<TextPos>(i))
                std::abort();
        }
        if (store.LineFromPosition(static_cast<TextPos>(i)) != static_cast<LineNo>(line))
            std::abort();
    }
    if (store.LineCount() != static_cast<LineNo>(line) + 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in{data, size};
    TextStore store;
    TextModel model;
    while (in.size > 0) {
        const std::uint8_t op = in.Byte();
        const TextPos pos = static_cast<TextPos>(in.Byte()) - 2; // a little outside too
        const TextPos count = static_cast<TextPos>(in.Byte() % 16) - 4;
        std::u16string text;
        for (int i = op >> 4; i > 0; --i)
            text += kUnits[in.Byte() % std::size(kUnits)];
        switch (op % 4) {
        case 0:
            if (store.Insert(pos, text) != model.Insert(pos, text))
                std::abort();
            break;
        case 1:
            if (store.Delete(pos, count) != model.Delete(pos, count))
                std::abort();
            break;
        case 2: {
            if (store.Replace(pos, count, text) != model.Replace(pos, count, text))
                std::abort();
            break;
        }
        default: {
            std::u16string whole = model.text + text;
            model.text.clear();
            model.Insert(0, whole);
            store.TakeOver(std::move(whole));
            break;
        }
        }
        Compare(store, model);
    }
    return 0;
}
