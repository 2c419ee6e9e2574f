#include "Detection.h"

#include "Utf8.h"
#include "Utf8Scan.h"

namespace ardelka {

bool LooksLikeUTF8(ByteView bytes)
{
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = p[i];
        if (b < 0x80)
            i = scan::SkipAsciiRun(p, i, n);
        else if ((b & 0xE0) == 0xC0)
            i += 2; // the claimed bytes are skipped unseen, even past the end
        else if ((b & 0xF0) == 0xE0)
            i += 3;
        else if ((b & 0xF8) == 0xF0)
            i += 4;
        else
            return false;
    }
    return true;
}

DetectedEncoding DetectEncoding(ByteView bytes)
{
    const std::size_t n = bytes.size();
    if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return {TEncoding::UTF8(), true};
    if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return {TEncoding::Unicode(), false};
    if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return {TEncoding::BigEndianUnicode(), false};
    // The walk alone would take an ANSI text such as E8 61 6A ("čaj" in
    // Central European) for UTF-8 that then cannot be decoded; such bytes are
    // ANSI. Well-formed UTF-8 always passes the walk, so the strict test is all
    // that needs to run.
    if (IsWellFormedUtf8(bytes))
        return {TEncoding::UTF8(), false};
    return {TEncoding::ANSI(), false};
}

} // namespace ardelka
