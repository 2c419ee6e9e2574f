#pragma once
// One step of find: the next occurrence from the selection, in one direction;
// and Replace All as the run of such steps it stands for.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ardelka {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool down = true;
};

// A text that is read in pieces, such as an editor's that is not held in one string.
class SearchText {
public:
    virtual ~SearchText() = default;
    virtual std::size_t Length() const = 0;
    // A view holding at least the units [from, min(from + count, Length())); it may
    // begin earlier and end later. start receives the position of its first unit.
    virtual std::u16string_view Read(std::size_t from, std::size_t count, std::size_t& start) = 0;
};

// A text held in one string.
class StringSearchText final : public SearchText {
public:
    explicit StringSearchText(std::u16string_view text) : text_(text) {}
    std::size_t Length() const override { return text_.size(); }
    std::u16string_view Read(std::size_t, std::size_t, std::size_t& start) override
    {
        start = 0;
        return text_;
    }

private:
    std::u16string_view text_;
};

// How many candidate positions a search up reads at a time from a SearchText, and
// how much a source that reads in pieces should read at once.
inline constexpr std::size_t kSearchWindow = std::size_t{1} << 16;

// Where the first occurrence of pattern lies, searching down from the end of the
// selection or up from its start, without wrapping around; nothing when none.
// The occurrence's length is pattern.size().
std::optional<std::size_t> SearchStep(std::u16string_view text, std::size_t selStart, std::size_t selLength,
                                      std::u16string_view pattern, const SearchOptions& options);
// The same over a text read window by window.
std::optional<std::size_t> SearchStep(SearchText& text, std::size_t selStart, std::size_t selLength,
                                      std::u16string_view pattern, const SearchOptions& options,
                                      std::size_t window = kSearchWindow);

// What Replace All does to a text, as one replacement of the range it changes.
struct ReplaceAllEdit {
    std::size_t count = 0; // replacements made; with none the text stays as it was
    std::size_t start = 0; // the changed range of the original text
    std::size_t length = 0;
    std::u16string text;   // what stands there afterwards
    std::size_t caret = 0; // after the last inserted text, in the new text
};

// Replace All from the selection: a selection that equals the pattern exactly is
// replaced first; then search steps down from the caret replace every occurrence
// found, each step starting after the text just inserted, until one finds nothing.
// The result is what those steps would leave, computed in one pass; the direction
// in options is not used.
ReplaceAllEdit ReplaceAll(SearchText& text, std::size_t selStart, std::size_t selLength, std::u16string_view pattern,
                          std::u16string_view replacement, const SearchOptions& options,
                          std::size_t window = kSearchWindow);

} // namespace ardelka
