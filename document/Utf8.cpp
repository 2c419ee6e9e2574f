/*
 * Checks, decodes and encodes UTF-8. Decoding and encoding each make two passes: a counting helper
 * first fixes the size of the output, which is allocated once, then the second pass writes through
 * a raw pointer. The plain writes do not check for space, so a change to what one pass makes of a
 * sequence has to be made in the other too. Validation and decoding both rely on
 * Utf8SequenceLength, where a length of 0 means rejection. The SSE2 paths are shortcuts for simple
 * blocks, and the plain code beside them handles the rest with the same result.
 */
#include "Utf8.h"

#include "Utf8Scan.h"

namespace ardelka {

using scan::SkipAscii;
using scan::Utf8SequenceLength;

namespace {

// UTF-16 units that well-formed bytes decode to: one per byte that is not a
// continuation byte, one more per four-byte lead. Ill-formed input only ever
// decodes to fewer units before it is rejected, so this bounds the decoder's writes.
std::size_t Utf16UnitsOf(const std::uint8_t* p, std::size_t n) noexcept
{
    // Start at one unit per byte and correct from there: E2 82 AC gives 3 - 2 = 1 unit, F0 9F 98
    // 80 gives 4 - 3 + 1 = 2.
    std::size_t units = n;
    std::size_t i = 0;
#ifdef ARDELKA_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i c80 = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(0xF0));
    while (n - i >= 16) {
        // Byte counters overflow after 255 rounds, so sum them up in batches.
        std::size_t rounds = (n - i) / 16;
        if (rounds > 255)
            rounds = 255;
        __m128i cont = zero;
        __m128i four = zero;
        for (std::size_t r = 0; r < rounds; ++r, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // A block of pure ASCII changes neither count.
            if (_mm_movemask_epi8(v) == 0)
                continue;
            // A matching byte compares to FF, which is -1, so subtracting the result adds one to
            // that byte's counter.
            cont = _mm_sub_epi8(cont, _mm_cmpeq_epi8(_mm_and_si128(v, c0), c80));
            // SSE2 has no unsigned byte comparison; the maximum of v and F0 equals v exactly where
            // v >= F0.
            four = _mm_sub_epi8(four, _mm_cmpeq_epi8(_mm_max_epu8(v, f0), v));
        }
        // Adds up the eight counters of each half. A half holds at most 8 * 255 = 2040, so reading
        // 32 bits of it is enough.
        const __m128i sc = _mm_sad_epu8(cont, zero);
        const __m128i sf = _mm_sad_epu8(four, zero);
        units -= static_cast<std::size_t>(_mm_cvtsi128_si32(sc)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sc, 8)));
        units += static_cast<std::size_t>(_mm_cvtsi128_si32(sf)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sf, 8)));
    }
#endif
    for (; i < n; ++i) {
        if ((p[i] & 0xC0) == 0x80)
            --units;
        else if (p[i] >= 0xF0)
            ++units;
    }
    return units;
}

// Bytes that the UTF-8 form of text takes (a lone surrogate takes three, as U+FFFD).
std::size_t Utf8BytesOf(const char16_t* s, std::size_t n) noexcept
{
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < n) {
#ifdef ARDELKA_SSE2
        if (n - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i zero = _mm_setzero_si128();
            // The mask catches D800 to DFFF. A block with a surrogate goes through the plain code
            // below, since its size depends on the neighbouring unit.
            const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                                      _mm_set1_epi16(static_cast<short>(0xD800)));
            if (_mm_movemask_epi8(surrogate) == 0) {
                // An ASCII unit matches both masks and so loses two of its three bytes; eight of
                // them give 24 - 8 - 8 = 8. The byte mask has two bits per unit, hence the
                // halving.
                const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
                const __m128i two = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
                // Three bytes each, one less below U+0800, one less again below U+0080.
                bytes += 24 - static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(ascii))) / 2) -
                         static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(two))) / 2);
                i += 8;
                continue;
            }
        }
#endif
        const char16_t c = s[i++];
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            bytes += 4;
            // The low half is already paid for in the four bytes; left in place, it would count as
            // a lone surrogate.
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

} // namespace

// Stops at the first ill-formed sequence; empty input is well-formed.
bool IsWellFormedUtf8(ByteView bytes) noexcept
{
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            i = SkipAscii(p, i, n);
            continue;
        }
        const int len = Utf8SequenceLength(p + i, n - i);
        if (len == 0)
            return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// Replaces what out held. After a false return out keeps its full computed size with only the
// front decoded, so the caller must discard it.
bool DecodeUtf8Strict(ByteView bytes, std::u16string& out)
{
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    out.resize(Utf16UnitsOf(p, n)); // the one allocation
    char16_t* d = out.data();
    char16_t* const end = d + out.size();
    std::size_t i = 0;
    while (i < n) {
#ifdef ARDELKA_SSE2
        // Widen sixteen bytes at once; when some are not ASCII, keep the ASCII
        // head (the rest is overwritten) and decode the sequence behind it.
        if (n - i >= 16 && end - d >= 16) {
            // Sixteen units are stored whatever the bytes are, so room for them is checked as well
            // as input: sixteen bytes of two-byte sequences get only eight units.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
            const int mask = _mm_movemask_epi8(v);
            if (mask == 0) {
                i += 16;
                d += 16;
                continue;
            }
            // The lowest set bit is the index of the first non-ASCII byte. The mask is not zero
            // here, so head is at most 15 and p[i] below is still inside the input.
            const auto head = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
            i += head;
            d += head;
        }
#endif
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            *d++ = b;
            ++i;
            continue;
        }
        const int len = Utf8SequenceLength(p + i, n - i);
        switch (len) {
        case 2:
            *d++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            break;
        case 3:
            *d++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            break;
        case 4: {
            const char32_t c = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
                               (p[i + 3] & 0x3Fu);
            // F0 9F 98 80 is U+1F600; less 0x10000 that leaves F600, whose upper bits 3D give D83D
            // and whose lower ten bits 200 give DE00.
            d[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            d[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            d += 2;
            break;
        }
        default:
            return false;
        }
        i += static_cast<std::size_t>(len);
    }
    return d == end;
}

// Never fails: unpaired surrogates are written as U+FFFD, so such text does not survive a round
// trip.
Bytes EncodeUtf8(std::u16string_view text)
{
    const char16_t* s = text.data();
    const std::size_t n = text.size();
    Bytes out(Utf8BytesOf(s, n));
    std::uint8_t* d = out.data();
    std::size_t i = 0;
    while (i < n) {
#ifdef ARDELKA_SSE2
        if (n - i >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
            // Bits above 7F in either block survive the OR, so one comparison tests all sixteen
            // units.
            const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                // Each unit is below 80, so packing is exact and fills just the sixteen bytes
                // counted for them.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
                i += 16;
                d += 16;
                continue;
            }
        }
#endif
        char32_t c = s[i++];
        if (c < 0x80) {
            *d++ = static_cast<std::uint8_t>(c);
            continue;
        }
        if (c < 0x800) {
            d[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
            d[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
            d += 2;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
                d[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
                d[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
                d[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
                d[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
                d += 4;
                continue;
            }
            // Written below as EF BF BD, the three bytes that Utf8BytesOf counted for it.
            c = 0xFFFD;
        }
        d[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
        d[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
        d[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        d += 3;
    }
    return out;
}

} // namespace ardelka
