#include "Utf8.h"
#include "HugePages.h"

#include <algorithm>

#include "Utf8Scan.h"

#if defined(ARDELKA_SSE2) && defined(__GNUC__)
// The byte shuffle is built for SSSE3 processors only and chosen at run time.
#define ARDELKA_UTF8_SSSE3 1
#include <tmmintrin.h>
#endif

namespace ardelka {

using scan::Utf8SequenceLength;

namespace {

// Blocks of eight units counted before the 16-bit lanes are folded: each block adds
// at most 2 to a lane, and the fold reads the lanes as signed.
constexpr std::size_t kBlocksPerFold = 16000;
static_assert(kBlocksPerFold * 2 <= 32767);

// Bytes that the UTF-8 form of text takes (a lone surrogate takes three, as U+FFFD).
std::size_t Utf8BytesOf(const char16_t* s, std::size_t n) noexcept
{
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < n) {
#ifdef ARDELKA_SSE2
        // Blocks without surrogates: one extra byte per unit from U+0080, another from
        // U+0800, summed in 16-bit lanes that are folded before they can overflow.
        const __m128i zero = _mm_setzero_si128();
        __m128i extra = zero;
        std::size_t rounds = 0;
        while (n - i >= 8 && rounds < kBlocksPerFold) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_set1_epi16(static_cast<short>(0xD800)))) != 0)
                break;
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
            const __m128i two = _mm_cmpeq_epi16(high, zero);
            extra = _mm_add_epi16(extra, _mm_add_epi16(_mm_set1_epi16(2), _mm_add_epi16(ascii, two)));
            i += 8;
            ++rounds;
        }
        const __m128i sums = _mm_madd_epi16(extra, _mm_set1_epi16(1));
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
        bytes += rounds * 8 + static_cast<std::size_t>(lanes[0]) + static_cast<std::size_t>(lanes[1]) +
            static_cast<std::size_t>(lanes[2]) + static_cast<std::size_t>(lanes[3]);
        if (rounds == kBlocksPerFold)
            continue;
        if (i >= n)
            break;
#endif
        const char16_t c = s[i++];
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

} // namespace

bool IsWellFormedUtf8(ByteView bytes) noexcept
{
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
#ifdef ARDELKA_SSE2
    // Sixteen bytes at a time without walking: a byte must be a continuation
    // byte exactly when a lead byte one, two or three places before claims it;
    // no byte may be C0, C1 or F5 and above; and the second byte after E0, ED,
    // F0 and F4 has a narrower range. The three bytes before each block are
    // read again from memory (shifted in as ASCII for the first block).
    using scan::AtLeast;
    std::size_t base = 0;
    while (n - base >= 16) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + base));
        const bool tailIsAscii = base == 0 || p[base - 1] < 0x80;
        if (tailIsAscii && _mm_movemask_epi8(v0) == 0) {
            // Nothing before is waiting for bytes: go on at the block of the next non-ASCII byte.
            base = scan::SkipAscii(p, base, n) & ~std::size_t{15};
            continue;
        }
        __m128i v1, v2, v3;
        if (base >= 3) {
            v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + base - 1));
            v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + base - 2));
            v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + base - 3));
        } else { // base is 0
            v1 = _mm_slli_si128(v0, 1);
            v2 = _mm_slli_si128(v0, 2);
            v3 = _mm_slli_si128(v0, 3);
        }
        const __m128i claimed = _mm_or_si128(AtLeast(v1, 0xC0), _mm_or_si128(AtLeast(v2, 0xE0), AtLeast(v3, 0xF0)));
        const __m128i continuation = _mm_andnot_si128(AtLeast(v0, 0xC0), _mm_cmplt_epi8(v0, _mm_setzero_si128()));
        __m128i bad = _mm_xor_si128(claimed, continuation);
        bad = _mm_or_si128(bad, _mm_andnot_si128(AtLeast(v0, 0xC2), AtLeast(v0, 0xC0)));
        bad = _mm_or_si128(bad, AtLeast(v0, 0xF5));
        const auto is = [](__m128i v, int x) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(x))); };
        const __m128i below = [&] { // second bytes below their range: after E0 under A0, after F0 under 90
            const __m128i e0 = _mm_and_si128(is(v1, 0xE0), _mm_xor_si128(AtLeast(v0, 0xA0), _mm_set1_epi8(-1)));
            const __m128i f0 = _mm_and_si128(is(v1, 0xF0), _mm_xor_si128(AtLeast(v0, 0x90), _mm_set1_epi8(-1)));
            return _mm_or_si128(e0, f0);
        }();
        const __m128i above = [&] { // and above it: after ED over 9F, after F4 over 8F
            const __m128i ed = _mm_and_si128(is(v1, 0xED), AtLeast(v0, 0xA0));
            const __m128i f4 = _mm_and_si128(is(v1, 0xF4), AtLeast(v0, 0x90));
            return _mm_or_si128(ed, f4);
        }();
        bad = _mm_or_si128(bad, _mm_or_si128(below, above));
        if (_mm_movemask_epi8(bad) != 0)
            return false;
        base += 16;
    }
    // Finish one by one from the start of the last sequence checked, which may
    // claim bytes of the rest; it begins within the last four bytes checked.
    i = base >= 4 ? base - 4 : 0;
    while (i < base && (p[i] & 0xC0) == 0x80)
        ++i;
#endif
    while (i < n) {
        if (p[i] < 0x80) {
            i = scan::SkipAsciiRun(p, i, n);
            continue;
        }
        const int len = Utf8SequenceLength(p + i, n - i);
        if (len == 0)
            return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

namespace {

// Decodes the sequences from i until at least stop (a sequence that begins
// before stop is finished). False at an ill-formed one.
inline bool DecodeSequences(const std::uint8_t* p, std::size_t& i, std::size_t stop, std::size_t n, char16_t*& d)
{
    while (i < stop) {
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            *d++ = b;
            ++i;
            continue;
        }
        if (b >= 0xC2 && b < 0xE0 && n - i >= 2 && (p[i + 1] & 0xC0) == 0x80) { // the common case first
            *d++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        const int len = Utf8SequenceLength(p + i, n - i);
        if (len == 3) {
            *d++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
        } else if (len == 4) {
            const char32_t c =
                ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
            d[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            d[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            d += 2;
        } else {
            return false;
        }
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// The decoders below share one contract: decode from i until at least stop,
// writing at d. Blocks may write up to sixteen units past what they keep, so
// they run only while that stays before end; a sequence never decodes to more
// units than it has bytes, save a four-byte one cut by stop, which the caller
// leaves one unit for.

// The decoder for any processor: ASCII is widened in blocks, everything else
// goes one sequence at a time.
bool DecodePlain(const std::uint8_t* p, std::size_t& i, std::size_t stop, std::size_t n, char16_t*& d,
                 [[maybe_unused]] const char16_t* end)
{
    while (i < stop) {
#ifdef ARDELKA_SSE2
        // Widen sixteen bytes at once; when some are not ASCII, keep the ASCII
        // head (the rest is overwritten) and decode the sequences behind it.
        const __m128i zero = _mm_setzero_si128();
        while (stop - i >= 64 && end - d >= 64) {
            const auto* q = reinterpret_cast<const __m128i*>(p + i);
            const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1);
            const __m128i c = _mm_loadu_si128(q + 2), e = _mm_loadu_si128(q + 3);
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e))) != 0)
                break;
            auto* o = reinterpret_cast<__m128i*>(d);
            _mm_storeu_si128(o, _mm_unpacklo_epi8(a, zero));
            _mm_storeu_si128(o + 1, _mm_unpackhi_epi8(a, zero));
            _mm_storeu_si128(o + 2, _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(o + 3, _mm_unpackhi_epi8(b, zero));
            _mm_storeu_si128(o + 4, _mm_unpacklo_epi8(c, zero));
            _mm_storeu_si128(o + 5, _mm_unpackhi_epi8(c, zero));
            _mm_storeu_si128(o + 6, _mm_unpacklo_epi8(e, zero));
            _mm_storeu_si128(o + 7, _mm_unpackhi_epi8(e, zero));
            i += 64;
            d += 64;
        }
        if (stop - i >= 16 && end - d >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
            const int mask = _mm_movemask_epi8(v);
            if (mask == 0) {
                i += 16;
                d += 16;
                continue;
            }
            const auto head = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
            i += head;
            d += head;
        }
        if (i >= stop)
            break;
#endif
        // The sequences here, up to and with the next ASCII byte.
        do {
            if (!DecodeSequences(p, i, i + 1, n, d))
                return false;
        } while (i < stop && p[i - 1] >= 0x80);
    }
    return true;
}

#ifdef ARDELKA_UTF8_SSSE3
// For each set of kept 16-bit lanes (bit j: lane j), the byte shuffle that
// moves them to the front in order.
struct LaneShuffles {
    alignas(16) std::uint8_t mask[256][16];
};

constexpr LaneShuffles MakeLaneShuffles()
{
    LaneShuffles t{};
    for (unsigned keep = 0; keep < 256; ++keep) {
        unsigned to = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((keep >> lane) & 1u) {
                t.mask[keep][2 * to] = static_cast<std::uint8_t>(2 * lane);
                t.mask[keep][2 * to + 1] = static_cast<std::uint8_t>(2 * lane + 1);
                ++to;
            }
        }
        for (; to < 8; ++to)
            t.mask[keep][2 * to] = t.mask[keep][2 * to + 1] = 0x80;
    }
    return t;
}

constexpr LaneShuffles kLaneShuffles = MakeLaneShuffles();

// Units for eight bytes widened to 16-bit lanes: a continuation byte takes the
// bits of the lead before it, other bytes stay as they are (the lead's lane is dropped later).
__attribute__((target("ssse3,popcnt"))) inline __m128i TwoByteUnits(__m128i bytes, __m128i prev, __m128i cont)
{
    const __m128i lead = _mm_sub_epi16(_mm_slli_epi16(prev, 6), _mm_set1_epi16(0x3080));
    return _mm_add_epi16(bytes, _mm_and_si128(cont, lead));
}

// How many well-formed three-byte sequences (1 to 5) open the sixteen bytes, one after
// another from the first; 0 when the first is none. conts: the continuation bytes.
__attribute__((target("ssse3,popcnt"))) inline int ThreeByteRun(__m128i v, unsigned conts)
{
    // Signed bytes: leads E0-EF are -32 to -17.
    const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-33)), _mm_cmplt_epi8(v, _mm_set1_epi8(-16)))));
    // After E0 the second byte is A0 or more (no overlong form), after ED below A0 (no surrogate).
    const __m128i second = _mm_srli_si128(v, 1);
    const __m128i low = _mm_cmplt_epi8(second, _mm_set1_epi8(-96));
    const __m128i bad = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(-32)), low),
                                     _mm_andnot_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8(-19))));
    const unsigned wrong = static_cast<unsigned>(_mm_movemask_epi8(bad));
    static constexpr unsigned kLeads[] = {0, 0x1, 0x9, 0x49, 0x249, 0x1249};
    for (int k = 5; k > 0; --k) {
        const unsigned bytes = (1u << (3 * k)) - 1;
        if ((leads & bytes) == kLeads[k] && (conts & bytes) == (bytes & ~kLeads[k]) && (wrong & kLeads[k]) == 0)
            return k;
    }
    return 0;
}

// The units of the three-byte sequences that open the sixteen bytes, in order (eight
// lanes: the ones past those ThreeByteRun counted hold nothing to keep).
__attribute__((target("ssse3,popcnt"))) inline __m128i ThreeByteUnits(__m128i v)
{
    constexpr char z = -128; // a lane byte of zero
    const __m128i leads = _mm_shuffle_epi8(v, _mm_setr_epi8(0, z, 3, z, 6, z, 9, z, 12, z, z, z, z, z, z, z));
    const __m128i middles = _mm_shuffle_epi8(v, _mm_setr_epi8(1, z, 4, z, 7, z, 10, z, 13, z, z, z, z, z, z, z));
    const __m128i lasts = _mm_shuffle_epi8(v, _mm_setr_epi8(2, z, 5, z, 8, z, 11, z, 14, z, z, z, z, z, z, z));
    const __m128i lead = _mm_slli_epi16(_mm_and_si128(leads, _mm_set1_epi16(0x0F)), 12);
    const __m128i middle = _mm_slli_epi16(_mm_and_si128(middles, _mm_set1_epi16(0x3F)), 6);
    const __m128i last = _mm_and_si128(lasts, _mm_set1_epi16(0x3F));
    return _mm_or_si128(lead, _mm_or_si128(middle, last));
}

// The decoder for processors with SSSE3: blocks of sixteen bytes that hold
// only ASCII and two-byte sequences, and the three-byte sequences that open a
// block, are validated and decoded without a walk; the rest goes one sequence
// at a time. A block of the first kind moves on by sixteen bytes (a lead in the
// last byte is finished by the next block), so that it never waits for the one
// before to find where it starts; one of the second by the sequences it holds.
__attribute__((target("ssse3,popcnt"))) bool DecodeSsse3(const std::uint8_t* p, std::size_t& i, std::size_t stop,
                                                         std::size_t n, char16_t*& d, const char16_t* end)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i before = zero; // the block before, for a lead in its last byte
    unsigned pending = 0;  // 1 when there is such a lead
    // i may already be past stop: the careful way finishes a sequence that crosses it.
    while (i + 16 <= stop && end - d >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (high == 0) {
            if (pending != 0)
                return false; // a lead followed by ASCII
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
            i += 16;
            d += 16;
            continue;
        }
        // Signed bytes: continuation bytes 80-BF are below -64, leads C2-DF between -63 and -33.
        const __m128i cont = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));
        const __m128i lead =
            _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)));
        const unsigned conts = static_cast<unsigned>(_mm_movemask_epi8(cont));
        const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(lead));
        if ((conts | leads) != high) {
            // A block opening with three-byte sequences (Chinese, Japanese, Korean, Thai,
            // Indic), as many as it holds whole, is decoded without a walk.
            // ASCII before them (a blank between words) goes first. Neither leaves a lead
            // pending, so the next block needs nothing of this one.
            if (pending == 0) {
                if (const int k = ThreeByteRun(v, conts); k > 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), ThreeByteUnits(v));
                    d += k;
                    i += 3 * static_cast<std::size_t>(k);
                    continue;
                }
                if (const auto ascii = static_cast<std::size_t>(std::countr_zero(high)); ascii > 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
                    d += ascii;
                    i += ascii;
                    continue;
                }
            }
            // Longer sequences or bytes that never appear: the careful way, past this block.
            i -= pending;
            pending = 0;
            if (!DecodeSequences(p, i, i + 16, n, d))
                return false;
            continue;
        }
        // Every continuation byte must follow a lead and every lead but the
        // last byte's must have one.
        if ((((leads << 1) | pending) & 0xFFFFu) != conts)
            return false;
        const __m128i prev = _mm_alignr_epi8(v, before, 15);
        const __m128i lo =
            TwoByteUnits(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(prev, zero), _mm_unpacklo_epi8(cont, cont));
        const __m128i hi =
            TwoByteUnits(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(prev, zero), _mm_unpackhi_epi8(cont, cont));
        const unsigned keep = ~leads & 0xFFFFu;
        const auto* shuffles = reinterpret_cast<const __m128i*>(kLaneShuffles.mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(lo, _mm_load_si128(shuffles + (keep & 0xFF))));
        d += __builtin_popcount(keep & 0xFF);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(hi, _mm_load_si128(shuffles + (keep >> 8))));
        d += __builtin_popcount(keep >> 8);
        pending = leads >> 15;
        before = v;
        i += 16;
    }
    i -= pending; // the unfinished lead goes to the careful way
    return DecodeSequences(p, i, stop, n, d);
}

bool CpuHasSsse3() noexcept { return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt"); }
#endif

using Decoder = bool (*)(const std::uint8_t*, std::size_t&, std::size_t, std::size_t, char16_t*&, const char16_t*);

Decoder PickDecoder() noexcept
{
#ifdef ARDELKA_UTF8_SSSE3
    if (CpuHasSsse3())
        return DecodeSsse3;
#endif
    return DecodePlain;
}

// Bytes decoded per round: the text grows by at most this many units at a
// time, so the units just zeroed by the string are still in the first-level
// cache when the decoder writes over them.
constexpr std::size_t kRoundBytes = 8192;

} // namespace

bool DecodeUtf8Strict(ByteView bytes, std::u16string& out, std::size_t room)
{
    static const Decoder decode = PickDecoder();
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    // No sequence decodes to more units than it has bytes (the one spare unit
    // is for a round that ends inside a four-byte one): one allocation, whose
    // pages past the text are never touched.
    out.clear();
    out.reserve(n + 1 + room);
    AdviseHugePages(out.data(), (n + 1 + room) * sizeof(char16_t));
    std::size_t i = 0;
    std::size_t written = 0;
    while (i < n) {
        const std::size_t stop = i + std::min(kRoundBytes, n - i);
        out.resize(written + (stop - i) + 1);
        char16_t* d = out.data() + written;
        const bool ok = decode(p, i, stop, n, d, out.data() + out.size());
        written = static_cast<std::size_t>(d - out.data());
        if (!ok)
            return false;
    }
    out.resize(written);
    return true;
}

Bytes EncodeUtf8(std::u16string_view text)
{
    const char16_t* s = text.data();
    const std::size_t n = text.size();
    const std::size_t size = Utf8BytesOf(s, n);
    // Eight bytes of slack: the block store below may write past the last byte it keeps.
    Bytes out(size + 8);
    std::uint8_t* d = out.data();
    std::size_t i = 0;
    while (i < n) {
#ifdef ARDELKA_SSE2
        if (n - i >= 8) {
            // Eight units at a time: the leading ASCII ones go out packed, the
            // first other one below.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i ascii =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ascii));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
            if (mask == 0xFFFF) {
                i += 8;
                d += 8;
                continue;
            }
            const std::size_t leading = static_cast<std::size_t>(std::countr_one(mask)) / 2;
            i += leading;
            d += leading;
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
            c = 0xFFFD;
        }
        d[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
        d[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
        d[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        d += 3;
    }
    out.resize(size);
    return out;
}

} // namespace ardelka
