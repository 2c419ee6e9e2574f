/*
 * Converts between UTF-16 and the system's ANSI code page through the Windows API. Decode and
 * Encode each call it twice, first for the length and then to fill a buffer of that size, while
 * CanEncode only measures. Empty input returns early, because the API treats a length of zero as
 * an error.
 */
#include "EncodingAnsi.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ardelka::ansi {

// The system's own conversion with its default settings.

unsigned CodePage() { return GetACP(); }

Bytes Preamble()
{
    if (GetACP() == CP_UTF8)
        return {0xEF, 0xBB, 0xBF};
    return {};
}

std::u16string Decode(ByteView bytes, std::size_t room)
{
    if (bytes.empty())
        return {};
    const auto* src = reinterpret_cast<const char*>(bytes.data());
    const int srcLen = static_cast<int>(bytes.size());
    const int len = MultiByteToWideChar(CP_ACP, 0, src, srcLen, nullptr, 0);
    std::u16string out;
    // Reserving before the resize lets the text and the caller's extra room share one allocation.
    out.reserve(static_cast<std::size_t>(len) + room);
    out.resize(static_cast<std::size_t>(len));
    MultiByteToWideChar(CP_ACP, 0, src, srcLen, reinterpret_cast<wchar_t*>(out.data()), len);
    return out;
}

Bytes Encode(std::u16string_view text)
{
    if (text.empty())
        return {};
    const auto* src = reinterpret_cast<const wchar_t*>(text.data());
    const int srcLen = static_cast<int>(text.size());
    const int len = WideCharToMultiByte(CP_ACP, 0, src, srcLen, nullptr, 0, nullptr, nullptr);
    Bytes out(static_cast<std::size_t>(len));
    WideCharToMultiByte(CP_ACP, 0, src, srcLen, reinterpret_cast<char*>(out.data()), len, nullptr, nullptr);
    return out;
}

bool CanEncode(std::u16string_view text)
{
    if (text.empty())
        return true;
    const auto* src = reinterpret_cast<const wchar_t*>(text.data());
    const int srcLen = static_cast<int>(text.size());
    // The API accepts no used-default flag for UTF-8, so here it is told to fail on ill-formed
    // text, which returns 0.
    if (GetACP() == CP_UTF8) {
        // Only an unpaired surrogate has no exact UTF-8 form.
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, src, srcLen, nullptr, 0, nullptr, nullptr) > 0;
    }
    BOOL usedDefault = FALSE;
    // With best fit off a lookalike counts as lost, although Encode may still write one: under
    // code page 1252, U+0100 becomes "A" there but is refused here.
    const int len = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, src, srcLen, nullptr, 0, nullptr, &usedDefault);
    return len > 0 && !usedDefault;
}

} // namespace ardelka::ansi
