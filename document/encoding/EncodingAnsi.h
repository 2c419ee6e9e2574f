#pragma once
// The ANSI code page codec behind TEncoding::ANSI(). Internal to document/.
#include "Encoding.h"

namespace ardelka::ansi {

unsigned CodePage();
Bytes Preamble();
// room: units of capacity left after the text (see TEncoding::GetString).
std::u16string Decode(ByteView bytes, std::size_t room = 0);
Bytes Encode(std::u16string_view text);
bool CanEncode(std::u16string_view text);

} // namespace ardelka::ansi
