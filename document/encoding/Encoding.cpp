#include "Encoding.h"

#include <bit>
#include <cstring>

#include "EncodingAnsi.h"
#include "Utf8.h"
#include "Utf8Scan.h"

namespace ardelka {

namespace {

class TAnsiEncoding final : public TEncoding {
public:
    std::u16string GetString(ByteView bytes, std::size_t room) const override { return ansi::Decode(bytes, room); }
    Bytes GetBytes(std::u16string_view text) const override { return ansi::Encode(text); }
    Bytes GetPreamble() const override { return ansi::Preamble(); }
    unsigned CodePage() const override { return ansi::CodePage(); }
};

// UTF-16 in either byte order. No check of surrogate pairs: every code unit is taken as it is.
class TUnicodeEncoding final : public TEncoding {
public:
    explicit TUnicodeEncoding(bool bigEndian) : bigEndian_(bigEndian) {}

    std::u16string GetString(ByteView bytes, std::size_t room) const override
    {
        std::u16string out;
        out.reserve(bytes.size() / 2 + room);
        out.resize(bytes.size() / 2); // an odd last byte is dropped
        Copy(bytes.data(), reinterpret_cast<std::uint8_t*>(out.data()), out.size());
        return out;
    }

    Bytes GetBytes(std::u16string_view text) const override
    {
        Bytes out(text.size() * 2);
        Copy(reinterpret_cast<const std::uint8_t*>(text.data()), out.data(), text.size());
        return out;
    }

    Bytes GetPreamble() const override
    {
        if (bigEndian_)
            return {0xFE, 0xFF};
        return {0xFF, 0xFE};
    }

    unsigned CodePage() const override { return bigEndian_ ? 1201 : 1200; }

private:
    // Copies units code units between memory and the file's byte order; the
    // swap is its own inverse, so one routine serves both directions.
    void Copy(const std::uint8_t* from, std::uint8_t* to, std::size_t units) const
    {
        const bool swap = bigEndian_ == (std::endian::native == std::endian::little);
        if (!swap) {
            if (units != 0)
                std::memcpy(to, from, units * 2);
            return;
        }
        std::size_t i = 0;
#ifdef ARDELKA_SSE2
        for (; units - i >= 8; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i),
                             _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
        }
#endif
        for (; i < units; ++i) {
            to[2 * i] = from[2 * i + 1];
            to[2 * i + 1] = from[2 * i];
        }
    }

    bool bigEndian_;
};

} // namespace

TUTF8Encoding::TUTF8Encoding(bool emitPreamble) : emitPreamble_(emitPreamble) {}

std::u16string TUTF8Encoding::GetString(ByteView bytes, std::size_t room) const
{
    std::u16string out;
    if (!DecodeUtf8Strict(bytes, out, room))
        throw EEncodingError(kNoMappingMessage); // all or nothing: no partial text
    return out;
}

Bytes TUTF8Encoding::GetBytes(std::u16string_view text) const { return EncodeUtf8(text); }

Bytes TUTF8Encoding::GetPreamble() const
{
    if (emitPreamble_)
        return {0xEF, 0xBB, 0xBF};
    return {};
}

const TEncoding* TEncoding::ANSI()
{
    static const TAnsiEncoding encoding;
    return &encoding;
}

const TEncoding* TEncoding::UTF8()
{
    static const TUTF8Encoding encoding(true);
    return &encoding;
}

const TEncoding* TEncoding::Unicode()
{
    static const TUnicodeEncoding encoding(false);
    return &encoding;
}

const TEncoding* TEncoding::BigEndianUnicode()
{
    static const TUnicodeEncoding encoding(true);
    return &encoding;
}

bool AnsiCanEncode(std::u16string_view text) { return ansi::CanEncode(text); }

std::u16string EncodingDisplayName(const TEncoding* encoding, bool hasBOM)
{
    if (encoding == nullptr)
        return u"Nezn\u00E1m\u00E9";
    if (encoding == TEncoding::UTF8())
        return hasBOM ? u"UTF-8 (BOM)" : u"UTF-8";
    if (encoding == TEncoding::Unicode())
        return u"UTF-16 LE";
    if (encoding == TEncoding::BigEndianUnicode())
        return u"UTF-16 BE";
    if (encoding == TEncoding::ANSI())
        return u"ANSI";
    // Only the four shared encodings are ever a document's; any other one (such
    // as the mark-less UTF-8 a save makes for itself) is named like an unset one.
    return u"Nezn\u00E1m\u00E9";
}

} // namespace ardelka
