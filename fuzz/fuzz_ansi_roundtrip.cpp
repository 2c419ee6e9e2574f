// ANSI bytes read and written back are the same bytes, and text that could be
// written exactly reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Encoding.h"

using namespace ardelka;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView bytes(data, size);
    const TEncoding* ansi = TEncoding::ANSI();
    const std::u16string text = ansi->GetString(bytes);
    if (text.size() != size || !AnsiCanEncode(text) || ansi->GetBytes(text) != Bytes(bytes.begin(), bytes.end()))
        std::abort();

    // The same bytes taken as UTF-16 give arbitrary text: writing never fails,
    // gives one byte per character, and is exact where AnsiCanEncode says so.
    std::u16string any(size / 2, u'\0');
    for (std::size_t i = 0; i < any.size(); ++i)
        any[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const Bytes written = ansi->GetBytes(any);
    if (written.size() > any.size())
        std::abort();
    if (AnsiCanEncode(any) && ansi->GetString(written) != any)
        std::abort();
    return 0;
}
