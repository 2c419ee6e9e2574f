/*
 * Keeps the text as one string and works out every position, line number and count by scanning it,
 * so that its answers are easy to trust in a comparison. Insert, Delete and Replace first snap
 * positions out of line breaks, then edit the string and describe the edit as a TextChange.
 */
#pragma once
// The editor's text as a plain string, every rule of the text store written the slow,
// obvious way: the model that the store's tests and its fuzzer compare it with.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "TextChange.h"

namespace ardelka {
// How a failed comparison shows a change.
inline void PrintTo(const TextChange& c, std::ostream* out)
{
    *out << "{pos " << c.pos << ", removed " << c.removed << ", inserted " << c.inserted << ", line " << c.line
         << ", breaks removed " << c.breaksRemoved << ", inserted " << c.breaksInserted << "}";
}
} // namespace ardelka

namespace ardelka::tests {

struct TextModel {
    std::u16string text;

    // Turns each lone CR, lone LF or CR LF into one CR LF: "a\rb\n" becomes "a\r\nb\r\n".
    static std::u16string Breaks(std::u16string_view in)
    {
        std::u16string out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] == u'\r' || in[i] == u'\n') {
                if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n')
                    ++i;
                out += u"\r\n";
            } else {
                out += in[i];
            }
        }
        return out;
    }
    // Clamps to the text and never stays between CR and LF: in "a\r\nb", 2 becomes 1.
    long long Snap(long long pos) const
    {
        pos = std::clamp<long long>(pos, 0, static_cast<long long>(text.size()));
        if (pos > 0 && pos < static_cast<long long>(text.size()) && text[pos - 1] == u'\r' && text[pos] == u'\n')
            --pos;
        return pos;
    }
    // Counts breaks in [from, to) by their LF, which relies on every break being stored as CR LF.
    long long Breaks(long long from, long long to) const
    {
        return std::count(text.begin() + from, text.begin() + to, u'\n');
    }
    TextChange Insert(long long pos, std::u16string_view in)
    {
        pos = Snap(pos);
        const std::u16string made = Breaks(in);
        TextChange change{.pos = pos, .line = Breaks(0, pos)};
        text.insert(static_cast<std::size_t>(pos), made);
        change.inserted = static_cast<long long>(made.size());
        change.breaksInserted = Breaks(pos, change.End());
        return change;
    }
    // Each end is snapped separately, and a negative length deletes backwards.
    TextChange Delete(long long pos, long long length)
    {
        long long from = Snap(pos);
        long long to = Snap(pos + length);
        if (to < from)
            std::swap(from, to);
        // The breaks must be counted before the erase takes them away.
        TextChange change{.pos = from, .removed = to - from, .line = Breaks(0, from), .breaksRemoved = Breaks(from, to)};
        text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        return change;
    }
    TextChange Replace(long long pos, long long length, std::u16string_view in)
    {
        TextChange change = Delete(pos, length);
        const TextChange put = Insert(change.pos, in);
        change.inserted = put.inserted;
        change.breaksInserted = put.breaksInserted;
        return change;
    }
    std::vector<long long> LineStarts() const
    {
        std::vector<long long> starts{0};
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                starts.push_back(static_cast<long long>(i) + 1);
        }
        return starts;
    }
};

} // namespace ardelka::tests
