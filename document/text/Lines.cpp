#include "Lines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "Utf8.h"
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

// The first CR, LF or NUL at or after i, or n.
std::size_t FindSpecial(const char16_t* s, std::size_t i, std::size_t n) noexcept
{
#ifdef ARDELKA_SSE2
    const __m128i cr = _mm_set1_epi16(CR);
    const __m128i lf = _mm_set1_epi16(LF);
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, zero));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
    }
#endif
    while (i < n && s[i] != CR && s[i] != LF && s[i] != 0)
        ++i;
    return i;
}

// The first CR or LF byte at or after i, or n.
std::size_t FindBreakByte(const std::uint8_t* s, std::size_t i, std::size_t n) noexcept
{
#ifdef ARDELKA_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; n - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && s[i] != '\r' && s[i] != '\n')
        ++i;
    return i;
}

// The last LF before end, or end when there is none.
std::size_t FindLastLF(const char16_t* s, std::size_t end) noexcept
{
    std::size_t i = end;
#ifdef ARDELKA_SSE2
    const __m128i lf = _mm_set1_epi16(LF);
    for (; i >= 8; i -= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 8));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, lf)));
        if (mask != 0)
            return i - 8 + static_cast<std::size_t>(std::bit_width(mask) - 1) / 2;
    }
#endif
    while (i > 0)
        if (s[--i] == LF)
            return i;
    return end;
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

std::size_t LoneBreaks(std::u16string_view text) noexcept
{
    const char16_t* s = text.data();
    const std::size_t n = text.size();
    std::size_t lone = 0;
    for (std::size_t end = FindBreak(s, 0, n); end < n; end = FindBreak(s, end, n)) {
        if (s[end] == CR && end + 1 < n && s[end + 1] == LF)
            ++end;
        else
            ++lone;
        ++end;
    }
    return lone;
}

void MakeBreaksCrLf(std::u16string& text, CrLfRules rules, bool* cutAtNul)
{
    // First pass, forwards: each line moved down to where it goes, its breaks
    // written before or after it as the text so far ends. Nothing is written above what has
    // been read: a break goes in as CR LF where two units are free, else as a lone
    // LF (a unit of a line never is one) that the second pass widens; free room only
    // runs out past the last line, where the breaks still owed are counted instead.
    // Without dropped units, every line but the last is where it was and keeps room for
    // its own break.
    char16_t* s = text.data();
    const std::size_t n = text.size();
    const bool marked = rules.dropMark && n > 0 && s[0] == u'\uFEFF';
    std::size_t r = marked ? 1 : 0; // read: the mark is dropped
    std::size_t w = 0;              // written
    std::size_t narrow = 0;         // breaks written as a lone LF
    std::size_t owed = 0;           // breaks owed past the end
    bool cut = false;
    const auto putBreak = [&](std::size_t free) {
        if (free >= 2) {
            s[w++] = CR;
            s[w++] = LF;
        } else if (free == 1) {
            s[w++] = LF;
            ++narrow;
        } else if (rules.closeLastLine) {
            ++owed;
        }
    };
    while (r < n) {
        std::size_t end = rules.cutAtNul ? FindSpecial(s, r, n) : FindBreak(s, r, n);
        const std::size_t keep = end - r; // the units before a NUL
        if (end < n && s[end] == 0) {
            cut = true;
            end = FindBreak(s, end, n);
        }
        std::size_t next = end;
        if (next < n && s[next] == CR)
            ++next;
        if (next < n && s[next] == LF)
            ++next;
        const bool atLineStart = w == 0 || s[w - 1] == LF;
        const bool lineCut = keep < end - r;
        const bool empty = end == r;
        if (!atLineStart)
            putBreak(r - w); // before the line
        if (keep > 0 && w != r)
            std::char_traits<char16_t>::move(s + w, s + r, keep);
        w += keep;
        r = next;
        if (atLineStart ? !lineCut : empty)
            putBreak(r - w); // after it
    }
    if (cutAtNul != nullptr)
        *cutAtNul = cut;

    // Second pass, backwards: the lone LFs widened to CR LF, the owed breaks appended.
    const std::size_t size = w + narrow + 2 * owed;
    text.resize(size);
    s = text.data();
    std::size_t to = size;
    for (; owed > 0; --owed) {
        s[--to] = LF;
        s[--to] = CR;
    }
    std::size_t from = w;
    while (narrow > 0) {
        const std::size_t lf = FindLastLF(s, from);
        if (lf > 0 && s[lf - 1] == CR) {
            // A break already whole: its units go with the rest.
            const std::size_t len = from - (lf - 1);
            to -= len;
            std::char_traits<char16_t>::move(s + to, s + lf - 1, len);
            from = lf - 1;
            continue;
        }
        const std::size_t len = from - lf - 1;
        to -= len;
        std::char_traits<char16_t>::move(s + to, s + lf + 1, len);
        s[--to] = LF;
        s[--to] = CR;
        from = lf;
        --narrow;
    }
}

bool DropAfterNuls(std::vector<std::uint8_t>& bytes, bool utf8)
{
    std::uint8_t* s = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t r = 0; // read
    std::size_t w = 0; // written
    while (r < n) {
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(s + r, 0, n - r));
        const std::size_t nul = found != nullptr ? static_cast<std::size_t>(found - s) : n;
        if (w != r)
            std::memmove(s + w, s + r, nul - r);
        w += nul - r;
        if (nul == n)
            break;
        s[w++] = 0;
        // The rest of the line goes; its break stays, and the next line with it.
        const std::size_t end = FindBreakByte(s, nul + 1, n);
        if (utf8 && !IsWellFormedUtf8(ByteView(s + nul + 1, end - nul - 1)))
            return false;
        r = end;
    }
    bytes.resize(w);
    return true;
}

} // namespace ardelka
