/*
 * Converts UTF-16 to and from UTF-8, and file names to and from the native units of a
 * std::filesystem::path. Two private workers hold the UTF-8 logic, and a flag chooses between
 * text, where bad input becomes U+FFFD, and file names, where a bad byte travels as a lone
 * surrogate. Both file name directions must set the flag, or such bytes would not survive the
 * round trip.
 */
#include "Unicode.h"

namespace ardelka {

namespace {

// A lone surrogate that stands for one byte of a file name that did not decode.
bool IsEscapedByte(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

std::string EncodeUtf8(std::u16string_view text, bool keepEscapedBytes)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Pairs are tested before escaped bytes, because the low half of a real pair may also lie
        // in U+DC80..U+DCFF. For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (keepEscapedBytes && IsEscapedByte(c)) {
            out += static_cast<char>(c - 0xDC00);
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string DecodeUtf8(std::string_view text, bool escapeBadBytes)
{
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes, and a bad byte yields
    // at most one.
    out.reserve(text.size());
    // Read as unsigned, since a plain char may be signed and the range tests on lead bytes would
    // then fail.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        std::size_t need = 0;
        char32_t min = 0;
        bool wellFormed = b < 0x80;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            min = 0x10000;
        }
        if (need > 0) {
            std::size_t k = 0;
            // Stops at the first byte that is not a continuation, so a cut sequence never swallows
            // the character after it. E2 82 41 ends with k = 1: as text it gives one U+FFFD and
            // then "A", as a file name U+DCE2, U+DC82 and "A".
            while (k < need && i + 1 + k < n && (p[i + 1 + k] & 0xC0) == 0x80) {
                c = (c << 6) | (p[i + 1 + k] & 0x3F);
                ++k;
            }
            // The minimum rejects overlong forms, such as E0 80 80 for zero. Encoded surrogates
            // are rejected too, so a file name holding the bytes ED B2 80 is escaped byte by byte
            // and cannot be mistaken for the escape U+DC80.
            wellFormed = k == need && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
            if (wellFormed) {
                len = need + 1;
            } else {
                c = 0xFFFD;
                len = k + 1;
            }
        }
        if (!wellFormed && escapeBadBytes) {
            // Only the lead byte: the bytes after it get their own turn.
            out += static_cast<char16_t>(0xDC00 + b);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

} // namespace

std::string ToUtf8(std::u16string_view text) { return EncodeUtf8(text, false); }

std::u16string FromUtf8(std::string_view text) { return DecodeUtf8(text, false); }

std::u16string FileNameFromBytes(std::string_view bytes) { return DecodeUtf8(bytes, true); }

std::string FileNameToBytes(std::u16string_view name) { return EncodeUtf8(name, true); }

namespace {

// A path's own units: bytes where they are char, UTF-16 where they are wchar_t (Windows).
template <class Char>
std::basic_string<Char> PathUnits(std::u16string_view name)
{
    // Only the matching branch is instantiated; the other would return a string of the wrong
    // character type.
    if constexpr (sizeof(Char) == sizeof(char16_t))
        return std::basic_string<Char>(name.begin(), name.end());
    else
        return FileNameToBytes(name);
}

template <class Char>
std::u16string NameOfPathUnits(std::basic_string_view<Char> units)
{
    if constexpr (sizeof(Char) == sizeof(char16_t))
        return std::u16string(units.begin(), units.end());
    else
        return FileNameFromBytes(units);
}

} // namespace

std::filesystem::path FileSystemPath(std::u16string_view name)
{
    return std::filesystem::path(PathUnits<std::filesystem::path::value_type>(name));
}

std::u16string FileNameOfPath(const std::filesystem::path& path)
{
    return NameOfPathUnits<std::filesystem::path::value_type>(path.native());
}

std::u16string ShownText(std::u16string_view text)
{
    std::u16string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        // Steps over the low half of a pair, which would otherwise look lone on the next turn.
        // Replacements are one unit for one, so positions and length stay those of the input.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            out[i] = u'\uFFFD';
    }
    return out;
}

} // namespace ardelka
