// Any bytes through detection, every decoding and the line rules: nothing may
// crash or trip a sanitizer, and the results must keep their invariants.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Detection.h"
#include "Encoding.h"
#include "Lines.h"
#include "Utf8.h"

using namespace ardelka;

namespace {

// Aborts rather than using assert, so that a broken invariant stops the fuzzer even in a build
// with NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Puts one decoded text through SplitLines and MakeEditorText and checks each result against the
// other's counts.
void Lines(const std::u16string& text)
{
    LineList lines = SplitLines(text);
    Check(text.empty() == lines.empty());
    std::size_t units = 0;
    for (const auto& line : lines) {
        Check(line.find_first_of(u"\r\n") == std::u16string_view::npos);
        // The lines are views into text, so text must outlive them unchanged.
        Check(line.data() >= text.data() && line.data() + line.size() <= text.data() + text.size());
        units += line.size();
    }
    Check(units <= text.size());
    // A leading U+FEFF is counted in units but does not reach the editor text, so the size check
    // below takes one off.
    const bool hadMark = !lines.empty() && !lines[0].empty() && lines[0][0] == u'\uFEFF';
    const std::size_t breaks = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }));
    std::u16string editor;
    // Room for the worst growth: one unit more for each lone CR or LF, and two for a CR LF after
    // an unended last line. "a\nb" reserves 3 + 1 + 2 = 6 units and becomes "a\r\nb\r\n", exactly
    // 6. With less room the buffer could move and the check below would fail.
    editor.reserve(text.size() + breaks + 2);
    editor = text;
    const char16_t* buffer = editor.data();
    MakeEditorText(editor);
    Check(editor.data() == buffer); // built in place
    Check(editor.find(u'\0') == std::u16string::npos);
    if (text.find(u'\0') == std::u16string::npos) {
        // Without NUL characters every line is followed by exactly one CR LF.
        Check(editor.size() == units - (hadMark ? 1 : 0) + 2 * lines.size());
        Check(lines.empty() || editor.ends_with(u"\r\n"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView bytes(data, size);
    const DetectedEncoding found = DetectEncoding(bytes);
    const bool wellFormed = IsWellFormedUtf8(bytes);
    const bool walk = LooksLikeUTF8(bytes);
    Check(!wellFormed || walk); // well-formed UTF-8 always passes the walk
    Check(found.encoding != nullptr);
    // Only the UTF-8 mark sets hasBOM; the size test comes first so that short input is not read
    // past its end.
    Check(found.hasBOM == (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF));
    if (found.encoding == TEncoding::UTF8() && !found.hasBOM)
        Check(wellFormed);
    if (found.encoding == TEncoding::ANSI())
        Check(!wellFormed);

    for (const TEncoding* encoding :
         {TEncoding::ANSI(), TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
        std::u16string text;
        try {
            text = encoding->GetString(bytes);
        } catch (const EEncodingError&) {
            // Strict UTF-8 is the one decoding that may throw, and only for ill-formed bytes.
            Check(encoding == TEncoding::UTF8() && !wellFormed);
            continue;
        }
        if (encoding == TEncoding::UTF8())
            Check(wellFormed);
        Lines(text);
    }
    return 0;
}
