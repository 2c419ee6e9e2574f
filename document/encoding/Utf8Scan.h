#pragma once
// Small scanning helpers shared by the byte codecs. Internal to document/.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Simd.h"

namespace ardelka::scan {

// Bits set in a 16-bit mask. std::popcount is a library call on baseline x86-64,
// too slow for a loop that runs once per block.
inline int PopCount16(unsigned x) noexcept
{
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}

// The first position at or after i whose byte is not ASCII, or n.
inline std::size_t SkipAscii(const std::uint8_t* p, std::size_t i, std::size_t n) noexcept
{
#ifdef ARDELKA_SSE2
    while (n - i >= 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0)
            break;
        i += 64;
    }
    while (n - i >= 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        i += 16;
    }
#else
    while (n - i >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if ((w & 0x8080808080808080ull) != 0)
            break;
        i += 8;
    }
#endif
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// The end of the ASCII run that starts at i (whose byte is ASCII). Runs in
// text are mostly short, so one block is looked at before the long loop.
inline std::size_t SkipAsciiRun(const std::uint8_t* p, std::size_t i, std::size_t n) noexcept
{
#ifdef ARDELKA_SSE2
    if (n - i >= 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        i += 16;
    }
#endif
    return SkipAscii(p, i, n);
}

// Length of the well-formed multi-byte sequence that starts at p (whose first
// byte is not ASCII) within avail bytes, or 0 when it is ill-formed. The ranges
// of the second byte exclude overlong forms, surrogates and values above U+10FFFF.
inline int Utf8SequenceLength(const std::uint8_t* p, std::size_t avail) noexcept
{
    const std::uint8_t b = p[0];
    if (b < 0xC2)
        return 0; // a continuation byte, or the overlong leads C0 and C1
    if (b < 0xE0)
        return avail >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    if (b < 0xF0) {
        if (avail < 3)
            return 0;
        const std::uint8_t lo = b == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t hi = b == 0xED ? 0x9F : 0xBF;
        return p[1] >= lo && p[1] <= hi && (p[2] & 0xC0) == 0x80 ? 3 : 0;
    }
    if (b < 0xF5) {
        if (avail < 4)
            return 0;
        const std::uint8_t lo = b == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t hi = b == 0xF4 ? 0x8F : 0xBF;
        return p[1] >= lo && p[1] <= hi && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80 ? 4 : 0;
    }
    return 0;
}

#ifdef ARDELKA_SSE2
// All bytes >= x, as a mask of 0xFF bytes.
inline __m128i AtLeast(__m128i v, std::uint8_t x) noexcept
{
    const __m128i t = _mm_set1_epi8(static_cast<char>(x));
    return _mm_cmpeq_epi8(_mm_max_epu8(v, t), v);
}

#endif

} // namespace ardelka::scan
