#pragma once
// The text encodings of the document and their on-disk forms.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Errors.h"

namespace ardelka {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// An encoding. The four shared ones exist once per process and are compared by
// identity; an unset document encoding is a null pointer.
class TEncoding {
public:
    virtual ~TEncoding() = default;
    TEncoding(const TEncoding&) = delete;
    TEncoding& operator=(const TEncoding&) = delete;

    static const TEncoding* ANSI();
    static const TEncoding* UTF8();
    static const TEncoding* Unicode();          // UTF-16 little-endian
    static const TEncoding* BigEndianUnicode(); // UTF-16 big-endian

    // Decodes all bytes, a byte-order mark included (it becomes U+FEFF).
    // Throws EEncodingError where strict UTF-8 decoding fails. room units of capacity
    // are left after the text, untouched (no memory spent on them until used), for a
    // caller that lengthens the text in place.
    virtual std::u16string GetString(ByteView bytes, std::size_t room = 0) const = 0;
    // Encodes the whole text; never fails.
    virtual Bytes GetBytes(std::u16string_view text) const = 0;
    // The byte-order mark written before the text; may be empty.
    virtual Bytes GetPreamble() const = 0;
    virtual unsigned CodePage() const = 0;

protected:
    TEncoding() = default;
};

// UTF-8; with emitPreamble false it has no byte-order mark. Owned by whoever makes it.
class TUTF8Encoding final : public TEncoding {
public:
    explicit TUTF8Encoding(bool emitPreamble);
    std::u16string GetString(ByteView bytes, std::size_t room = 0) const override;
    Bytes GetBytes(std::u16string_view text) const override;
    Bytes GetPreamble() const override;
    unsigned CodePage() const override { return 65001; }

private:
    bool emitPreamble_;
};

// The message of a failed strict UTF-8 decoding.
inline constexpr const char* kNoMappingMessage =
    "No mapping for the Unicode character exists in the target multi-byte code page";

// True when every character of the text has an exact mapping in the ANSI code
// page, so that encoding it with TEncoding::ANSI() replaces nothing (no best fit, no "?").
bool AnsiCanEncode(std::u16string_view text);

// The name under which the status bar shows an encoding. A pointer that is none
// of the four shared encodings is never a document's and is named like an unset one.
std::u16string EncodingDisplayName(const TEncoding* encoding, bool hasBOM);

} // namespace ardelka
