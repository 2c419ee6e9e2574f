/*
 * Answers case and word questions from ICU's per-character data, one unit at a time, in place for
 * the case mappings.
 */
#include "Characters.h"

#include <unicode/uchar.h>

namespace ardelka::characters {

void ToUpper(std::span<char16_t> units)
{
    for (char16_t& c : units)
        c = static_cast<char16_t>(u_toupper(c));
}

// ICU's simple mapping gives one character for one, so the length cannot change.
void ToLower(std::span<char16_t> units)
{
    for (char16_t& c : units)
        c = static_cast<char16_t>(u_tolower(c));
}

void MarkWordUnits(std::span<const char16_t> units, std::span<bool> word)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        switch (u_charType(units[i])) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        // Other numbers, such as superscript digits and Roman numerals, fall to the default, as do
        // surrogates.
        case U_DECIMAL_DIGIT_NUMBER: word[i] = true; break;
        default: word[i] = false; break;
        }
    }
}

} // namespace ardelka::characters
