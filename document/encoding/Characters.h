#pragma once
// Case and word classes of single UTF-16 units, each unit taken on its own (a surrogate
// is neither a letter nor changed by a case mapping). On Windows the system's own
// tables answer, as they answer every other program there; elsewhere ICU does.
// Internal to document/.
#include <span>

namespace ardelka::characters {

// Replaces each unit by its upper case.
void ToUpper(std::span<char16_t> units);
// Replaces each unit by its lower case.
void ToLower(std::span<char16_t> units);
// word[i] tells whether units[i] is a letter (any of the letter categories) or a
// decimal digit; word has room for units.size() entries.
void MarkWordUnits(std::span<const char16_t> units, std::span<bool> word);

} // namespace ardelka::characters
