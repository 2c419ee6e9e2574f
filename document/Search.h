#pragma once
// One step of find: the next occurrence from the selection, in one direction.
#include <cstddef>
#include <optional>
#include <string_view>

namespace ardelka {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool down = true;
};

// Where the first occurrence of pattern lies, searching down from the end of the
// selection or up from its start, without wrapping around; nothing when none.
// The occurrence's length is pattern.size().
std::optional<std::size_t> SearchStep(std::u16string_view text, std::size_t selStart,
                                      std::size_t selLength, std::u16string_view pattern,
                                      const SearchOptions& options);

} // namespace ardelka
