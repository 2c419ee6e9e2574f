#pragma once
// Lenient conversions between the program's UTF-16 strings and UTF-8 (paths, messages).
// Ill-formed input becomes U+FFFD; these never fail. The strict document codecs live in Encoding.h.
#include <filesystem>
#include <string>
#include <string_view>

namespace ardelka {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// File names. On Linux a name is bytes, not text: it is read as UTF-8, and each
// byte that is not part of a well-formed sequence becomes the lone surrogate
// U+DC00 + byte (U+DC80..U+DCFF), which FileNameToBytes turns back into that
// byte, so every name converts back exactly. Other lone surrogates are written
// as U+FFFD, as ToUtf8 does.
std::u16string FileNameFromBytes(std::string_view bytes);
std::string FileNameToBytes(std::u16string_view name);

// The one way between the program's file names and std::filesystem: a name stays the
// file it names on every platform (on Linux its bytes as above; on Windows, whose
// names are UTF-16 and whose narrow paths are in the ANSI code page, its units as
// they are). Back again, a path gives the name it was made from.
std::filesystem::path FileSystemPath(std::u16string_view name);
std::u16string FileNameOfPath(const std::filesystem::path& path);

// A text as it is shown: each lone surrogate (such as a byte of a file name
// that did not decode) becomes U+FFFD.
std::u16string ShownText(std::u16string_view text);

} // namespace ardelka
