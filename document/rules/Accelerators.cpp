#include "Accelerators.h"

#include <array>
#include <cstddef>
#include <optional>

namespace ardelka {

namespace {

constexpr std::size_t kNoMark = std::u16string::npos;

// The pool holds 0-9 and A-Z; only ASCII a-z are capitalised, so no other
// character (Č, ř, ý, punctuation) ever has a slot.
std::optional<std::size_t> PoolSlot(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return static_cast<std::size_t>(c - u'0');
    }
    if (c >= u'a' && c <= u'z') {
        c = static_cast<char16_t>(c - u'a' + u'A');
    }
    if (c >= u'A' && c <= u'Z') {
        return static_cast<std::size_t>(10 + (c - u'A'));
    }
    return std::nullopt;
}

using Pool = std::array<bool, 36>; // true = still free

// Index of the '&' that marks the accelerator, or kNoMark; "&&" is a literal ampersand.
std::size_t MarkIndex(const std::u16string& caption)
{
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            continue;
        }
        if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return i + 1 < caption.size() ? i : kNoMark;
    }
    return kNoMark;
}

// Index of the first character whose slot is free, skipping the ampersands.
std::size_t FirstFree(const std::u16string& caption, const Pool& pool)
{
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                ++i; // a literal ampersand has no slot
            }
            continue;
        }
        if (const auto slot = PoolSlot(caption[i]); slot && pool[*slot]) {
            return i;
        }
    }
    return kNoMark;
}

struct Attempt {
    std::vector<std::u16string> captions;
    std::vector<std::size_t> unmarked; // entries left without a mark, in the attempt's order
};

// Gives each entry of order the first free character, in that order.
Attempt Assign(const std::vector<std::u16string>& captions, const std::vector<std::size_t>& order, Pool pool)
{
    Attempt attempt{captions, {}};
    for (const std::size_t index : order) {
        std::u16string& caption = attempt.captions[index];
        const std::size_t at = FirstFree(caption, pool);
        if (at == kNoMark) {
            attempt.unmarked.push_back(index);
            continue;
        }
        pool[*PoolSlot(caption[at])] = false;
        caption.insert(at, 1, u'&');
    }
    return attempt;
}

} // namespace

std::vector<std::u16string> AssignAccelerators(const std::vector<MenuCaption>& entries)
{
    std::vector<std::u16string> captions;
    captions.reserve(entries.size());
    for (const MenuCaption& entry : entries) {
        captions.push_back(entry.caption);
    }

    Pool pool;
    pool.fill(true);
    std::vector<std::size_t> unmarked; // in menu order
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].visible || entries[i].separator) {
            continue;
        }
        std::u16string& caption = captions[i];
        const std::size_t mark = MarkIndex(caption);
        if (mark == kNoMark) {
            unmarked.push_back(i);
            continue;
        }
        const auto slot = PoolSlot(caption[mark + 1]);
        if (!slot) {
            continue; // a mark outside the pool is left as it stands
        }
        if (pool[*slot]) {
            pool[*slot] = false;
        } else {
            caption.erase(mark, 1); // taken by an earlier entry
            unmarked.push_back(i);
        }
    }

    Attempt first = Assign(captions, unmarked, pool);
    if (first.unmarked.empty()) {
        return first.captions;
    }
    // Once more with the losers first; the first attempt stands unless this one marks more.
    std::vector<std::size_t> order = first.unmarked;
    for (const std::size_t index : unmarked) {
        bool lost = false;
        for (const std::size_t loser : first.unmarked) {
            lost = lost || loser == index;
        }
        if (!lost) {
            order.push_back(index);
        }
    }
    Attempt second = Assign(captions, order, pool);
    return second.unmarked.size() < first.unmarked.size() ? second.captions : first.captions;
}

} // namespace ardelka
