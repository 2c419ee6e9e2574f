#include "Characters.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

namespace ardelka::characters {

namespace {

// The system calls take an int length; the tables ask for 64 K units at most,
// a title for a few, so one call almost always does.
constexpr std::size_t kMaxCall = 1u << 20;

wchar_t* Wide(char16_t* p) { return reinterpret_cast<wchar_t*>(p); }
const wchar_t* Wide(const char16_t* p) { return reinterpret_cast<const wchar_t*>(p); }

} // namespace

// CharUpperBuffW and CharLowerBuffW map unit by unit and keep the length.
void ToUpper(std::span<char16_t> units)
{
    for (std::size_t at = 0; at < units.size(); at += kMaxCall)
        CharUpperBuffW(Wide(units.data() + at), static_cast<DWORD>(std::min(kMaxCall, units.size() - at)));
}

void ToLower(std::span<char16_t> units)
{
    for (std::size_t at = 0; at < units.size(); at += kMaxCall)
        CharLowerBuffW(Wide(units.data() + at), static_cast<DWORD>(std::min(kMaxCall, units.size() - at)));
}

// The system's letters (C1_ALPHA, which leaves out the combining marks) and digits
// (C1_DIGIT). They are not quite Unicode's classes: the system counts the superscript
// digits and the Roman numerals in too.
void MarkWordUnits(std::span<const char16_t> units, std::span<bool> word)
{
    std::vector<WORD> types(std::min(kMaxCall, units.size()));
    for (std::size_t at = 0; at < units.size(); at += kMaxCall) {
        const int n = static_cast<int>(std::min(kMaxCall, units.size() - at));
        const bool known = GetStringTypeW(CT_CTYPE1, Wide(units.data() + at), n, types.data()) != 0;
        for (int i = 0; i < n; ++i)
            word[at + i] = known && (types[i] & (C1_ALPHA | C1_DIGIT)) != 0;
    }
}

} // namespace ardelka::characters
