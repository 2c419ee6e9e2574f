#pragma once
// Lenient conversions between the program's UTF-16 strings and UTF-8 (paths, messages).
// Ill-formed input becomes U+FFFD; these never fail. The strict document codecs live in Encoding.h.
#include <string>
#include <string_view>

namespace ardelka {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

} // namespace ardelka
