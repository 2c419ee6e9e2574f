#pragma once
// Random editor text for the row tests: CR LF lines of Czech and English words of every
// length, numbers, runs of blanks, tabs, and now and then what only a real layout can
// place (combining marks, characters outside the Basic Multilingual Plane, Arabic and
// Chinese, a line separator inside a line, no-break and soft hyphens).
#include <random>
#include <string>

namespace ardelka::tests {

inline std::u16string RandomEditorText(int lines, std::mt19937& random)
{
    static const char16_t* const words[] = {u"the",      u"editor", u"žluťoučký", u"kůň",  u"úpěl", u"ďábelské",
                                            u"ódy",      u"příliš", u"12:30",     u"3.14", u"42,",  u"a",
                                            u"Ardelka;", u"row",    u"wrapping",  u"x"};
    static const char16_t* const rare[] = {
        u"\t",           u"e\u0301", u"\U0001F600", u"\U0001D11E", u"\u0645\u0631\u062D\u0628\u0627",
        u"\u4E2D\u6587", u"\u2028",  u"\u00A0",     u"\u00AD",     u"-",
        u"(x)"};
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::u16string text;
    for (int line = 0; line < lines; ++line) {
        if (line)
            text += u"\r\n";
        const std::size_t kind = pick(20);
        if (kind == 0)
            continue; // empty
        if (kind == 1) {
            text += std::u16string(pick(2) ? 3 + pick(8) : 60 + pick(120), u' ');
            continue;
        }
        if (kind == 2) { // one word longer than any row
            text += std::u16string(40 + pick(200), static_cast<char16_t>(u'a' + pick(26)));
            continue;
        }
        const std::size_t count = 1 + pick(kind < 6 ? 80 : 14);
        for (std::size_t w = 0; w < count; ++w) {
            if (w)
                text += std::u16string(pick(6) == 0 ? 2 + pick(3) : 1, u' ');
            text += pick(25) == 0 ? rare[pick(std::size(rare))] : words[pick(std::size(words))];
        }
        if (pick(8) == 0)
            text += std::u16string(1 + pick(40), u' ');
    }
    return text;
}

} // namespace ardelka::tests
