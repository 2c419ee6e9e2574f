#pragma once
// Strict UTF-8: the well-formedness test, decoding and encoding behind the UTF-8 encoding.
#include "Encoding.h"

namespace ardelka {

// True when the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, no encoded surrogate, nothing above U+10FFFF.
bool IsWellFormedUtf8(ByteView bytes) noexcept;

// Decodes well-formed UTF-8 into out (replacing its content), with capacity for room
// more units. Returns false at the first ill-formed sequence; out is then unspecified.
bool DecodeUtf8Strict(ByteView bytes, std::u16string& out, std::size_t room = 0);

// Encodes UTF-16 as UTF-8; a surrogate without its partner becomes U+FFFD.
Bytes EncodeUtf8(std::u16string_view text);

} // namespace ardelka
