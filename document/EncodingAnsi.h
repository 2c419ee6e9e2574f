#pragma once
// The ANSI code page codec behind TEncoding::ANSI(). Internal to document/.
#include "Encoding.h"

namespace ardelka::ansi {

unsigned CodePage();
Bytes Preamble();
std::u16string Decode(ByteView bytes);
Bytes Encode(std::u16string_view text);
bool CanEncode(std::u16string_view text);

} // namespace ardelka::ansi
