#include "EncodingAnsi.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "Simd.h"

namespace ardelka::ansi {

// Elsewhere the code page is a build setting converted with ICU. ICU is only
// asked once: its mapping is copied into two tables, which are far faster than
// a converter call per buffer and let every byte map back to itself.

namespace {

#ifndef ARDELKA_ANSI_CODEPAGE
#define ARDELKA_ANSI_CODEPAGE 1250
#endif

struct Tables {
    bool asciiIsIdentity = true;
    std::array<char16_t, 256> decode{};
    std::vector<std::uint8_t> encode; // one byte for each BMP code unit
};

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter()
{
    const std::string number = std::to_string(ARDELKA_ANSI_CODEPAGE);
    for (const char* prefix : {"windows-", "cp", "ibm-"}) {
        UErrorCode err = U_ZERO_ERROR;
        Converter c(ucnv_open((prefix + number).c_str(), &err));
        if (U_SUCCESS(err) && c && ucnv_getMaxCharSize(c.get()) == 1)
            return c;
    }
    // Only a single-byte code page can stand for the ANSI one here.
    throw std::runtime_error("No single-byte converter for ANSI code page " + number);
}

Tables BuildTables()
{
    Tables t;
    t.encode.assign(0x10000, static_cast<std::uint8_t>('?'));

    // Decoding: the code page's round-trip mappings, without fallbacks.
    Converter toU = OpenConverter();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(toU.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    std::array<bool, 256> defined{};
    std::vector<bool> taken(0x10000, false);
    for (unsigned b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        UChar out[4];
        err = U_ZERO_ERROR;
        ucnv_resetToUnicode(toU.get());
        const int32_t len = ucnv_toUChars(toU.get(), out, 4, &in, 1, &err);
        // A byte that shares its character with an earlier one could not map back.
        if (U_SUCCESS(err) && len == 1 && !(out[0] >= 0xD800 && out[0] <= 0xDFFF) && !taken[out[0]]) {
            t.decode[b] = out[0];
            defined[b] = true;
            taken[out[0]] = true;
        }
    }
    // A byte the code page leaves undefined becomes the control character of the
    // same number (as Windows does), or a private-use character if that is taken.
    for (unsigned b = 0; b < 256; ++b) {
        if (defined[b])
            continue;
        char16_t c = static_cast<char16_t>(b);
        if (taken[c]) {
            c = static_cast<char16_t>(0xF700 + b);
            while (taken[c])
                ++c;
        }
        t.decode[b] = c;
        taken[c] = true;
    }
    for (unsigned b = 0; b < 0x80; ++b)
        t.asciiIsIdentity = t.asciiIsIdentity && t.decode[b] == b;

    // Encoding: every BMP character at once, with best fit on and "?" for the rest;
    // the offsets tell which character each byte came from.
    Converter fromU = OpenConverter();
    err = U_ZERO_ERROR;
    ucnv_setFallback(fromU.get(), true);
    ucnv_setSubstChars(fromU.get(), "?", 1, &err);
    std::vector<UChar> all;
    all.reserve(0x10000);
    for (unsigned c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(static_cast<UChar>(c));
    std::vector<char> bytes(all.size() * 4);
    std::vector<int32_t> offsets(bytes.size(), -1);
    char* target = bytes.data();
    const UChar* source = all.data();
    err = U_ZERO_ERROR;
    ucnv_fromUnicode(fromU.get(), &target, bytes.data() + bytes.size(), &source, all.data() + all.size(),
                     offsets.data(), true, &err);
    if (U_SUCCESS(err)) {
        std::vector<bool> seen(0x10000, false);
        for (std::ptrdiff_t k = 0; k < target - bytes.data(); ++k) {
            const int32_t at = offsets[static_cast<std::size_t>(k)];
            if (at < 0)
                continue;
            const UChar c = all[static_cast<std::size_t>(at)];
            if (!seen[c]) { // a character is one byte in a single-byte code page
                t.encode[c] = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(k)]);
                seen[c] = true;
            }
        }
    }
    // Every byte maps back to itself, whatever ICU did with its character.
    for (unsigned b = 0; b < 256; ++b)
        t.encode[t.decode[b]] = static_cast<std::uint8_t>(b);
    return t;
}

const Tables& TheTables()
{
    static const Tables tables = BuildTables();
    return tables;
}

bool IsExact(const Tables& t, char16_t c) { return t.decode[t.encode[c]] == c; }

} // namespace

unsigned CodePage() { return ARDELKA_ANSI_CODEPAGE; }

Bytes Preamble() { return {}; }

std::u16string Decode(ByteView bytes, std::size_t room)
{
    const Tables& t = TheTables();
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::u16string out;
    out.reserve(n + room);
    out.resize(n);
    char16_t* d = out.data();
    std::size_t i = 0;
#ifdef ARDELKA_SSE2
    if (t.asciiIsIdentity) {
        const __m128i zero = _mm_setzero_si128();
        while (n - i >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int mask = _mm_movemask_epi8(v);
            if (mask == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
                i += 16;
                continue;
            }
            for (const std::size_t stop = i + 16; i < stop; ++i)
                d[i] = t.decode[p[i]];
        }
    }
#endif
    for (; i < n; ++i)
        d[i] = t.decode[p[i]];
    return out;
}

Bytes Encode(std::u16string_view text)
{
    const Tables& t = TheTables();
    const char16_t* s = text.data();
    const std::size_t n = text.size();
    Bytes out(n);
    std::uint8_t* d = out.data();
    std::size_t i = 0;
    while (i < n) {
#ifdef ARDELKA_SSE2
        if (t.asciiIsIdentity && n - i >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
            const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
                i += 16;
                d += 16;
                continue;
            }
        }
#endif
        const char16_t c = s[i++];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A character beyond the BMP is one "?", as is a lone surrogate.
            if (c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
                ++i;
            *d++ = '?';
            continue;
        }
        *d++ = t.encode[c];
    }
    out.resize(static_cast<std::size_t>(d - out.data()));
    return out;
}

bool CanEncode(std::u16string_view text)
{
    const Tables& t = TheTables();
    const char16_t* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
#ifdef ARDELKA_SSE2
        if (t.asciiIsIdentity && n - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                i += 8;
                continue;
            }
        }
#endif
        const char16_t c = s[i++];
        if ((c >= 0xD800 && c <= 0xDFFF) || !IsExact(t, c))
            return false;
    }
    return true;
}

} // namespace ardelka::ansi
