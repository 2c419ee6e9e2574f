#include "Lines.h"

#include <bit>
#include <cstdint>

#include "Utf8Scan.h"

namespace ardelka {

namespace {

constexpr char16_t CR = 13;
constexpr char16_t LF = 10;

// The first CR or LF at or after i, or n.
std::size_t FindBreak(const char16_t* s, std::size_t i, std::size_t n) noexcept
{
#ifdef ARDELKA_SSE2
    const __m128i cr = _mm_set1_epi16(CR);
    const __m128i lf = _mm_set1_epi16(LF);
    for (; n - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
    }
#endif
    while (i < n && s[i] != CR && s[i] != LF)
        ++i;
    return i;
}

// The first NUL at or after i, or n.
std::size_t FindNul(const char16_t* s, std::size_t i, std::size_t n) noexcept
{
#ifdef ARDELKA_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero));
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
    }
#endif
    while (i < n && s[i] != 0)
        ++i;
    return i;
}

// How many lines SplitLines makes: one per break (CR LF counting once), and one
// for a last line that no break ends.
std::size_t CountLines(const char16_t* s, std::size_t n) noexcept
{
    std::size_t breaks = 0;
    std::size_t i = 0;
    unsigned prevCR = 0; // the unit before the current block was a CR
#ifdef ARDELKA_SSE2
    const __m128i crs = _mm_set1_epi16(CR);
    const __m128i lfs = _mm_set1_epi16(LF);
    for (; n - i >= 16; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        const auto cr =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, crs), _mm_cmpeq_epi16(b, crs))));
        const auto lf =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, lfs), _mm_cmpeq_epi16(b, lfs))));
        if ((cr | lf) == 0) {
            prevCR = 0;
            continue;
        }
        const unsigned crlf = ((cr << 1) | prevCR) & lf;
        breaks += static_cast<std::size_t>(scan::PopCount16(cr) + scan::PopCount16(lf) - scan::PopCount16(crlf));
        prevCR = (cr >> 15) & 1;
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == CR) {
            ++breaks;
            prevCR = 1;
        } else {
            if (s[i] == LF && !prevCR)
                ++breaks;
            prevCR = 0;
        }
    }
    const bool endsWithBreak = n > 0 && (s[n - 1] == CR || s[n - 1] == LF);
    return breaks + (n > 0 && !endsWithBreak ? 1 : 0);
}

} // namespace

LineList SplitLines(std::u16string_view text)
{
    const char16_t* s = text.data();
    const std::size_t n = text.size();
    LineList lines;
    lines.reserve(CountLines(s, n));
    std::size_t pos = 0;
    while (pos < n) {
        std::size_t end = FindBreak(s, pos, n);
        lines.emplace_back(s + pos, end - pos);
        if (end < n && s[end] == CR)
            ++end;
        if (end < n && s[end] == LF)
            ++end;
        pos = end;
    }
    return lines;
}

void RemoveLeadingBOM(LineList& lines)
{
    if (!lines.empty() && !lines.front().empty() && lines.front().front() == u'\uFEFF')
        lines.front().remove_prefix(1);
}

std::u16string BuildEditorText(const LineList& lines, bool* cutAtNul)
{
    bool cut = false;
    // Without NUL characters the text is every line followed by CR LF; a cut at a
    // NUL only ever makes it shorter, so this is the one allocation.
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::u16string text;
    text.reserve(size);

    // Each piece is appended as the edit control takes it: after text that does
    // not end with a break, the break comes first (and, for an empty line, one
    // more after it), and a piece stops at its first NUL.
    static constexpr char16_t kBreak[] = {CR, LF};
    for (const auto& line : lines) {
        const std::size_t len = text.size();
        const bool atLineStart = len == 0 || (len >= 2 && text[len - 2] == CR && text[len - 1] == LF);
        const std::size_t nul = FindNul(line.data(), 0, line.size());
        cut = cut || nul < line.size();
        if (atLineStart) {
            text.append(line.data(), nul);
            if (nul == line.size())
                text.append(kBreak, 2);
        } else {
            text.append(kBreak, 2);
            text.append(line.data(), nul);
            if (line.empty())
                text.append(kBreak, 2);
        }
    }
    if (cutAtNul != nullptr)
        *cutAtNul = cut;
    return text;
}

} // namespace ardelka
