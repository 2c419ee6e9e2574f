// Well-formed UTF-8 and any UTF-16 round-trip, and strict UTF-8 decoding agrees
// with ICU on what it accepts and on the text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "Encoding.h"
#include "Utf8.h"

using namespace ardelka;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// ICU's strict reading: stop at the first illegal or irregular sequence.
bool IcuDecode(const std::uint8_t* data, std::size_t size, std::u16string& out)
{
    static UConverter* conv = [] {
        UErrorCode err = U_ZERO_ERROR;
        UConverter* c = ucnv_open("UTF-8", &err);
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        return c;
    }();
    ucnv_resetToUnicode(conv);
    out.assign(size + 1, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const char*>(data), static_cast<int32_t>(size), &err);
    if (U_FAILURE(err))
        return false;
    out.resize(static_cast<std::size_t>(len));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView bytes(data, size);

    // Strict UTF-8 against ICU.
    std::u16string ours;
    const bool decoded = DecodeUtf8Strict(bytes, ours);
    Check(decoded == IsWellFormedUtf8(bytes));
    std::u16string icu;
    const bool icuDecoded = IcuDecode(data, size, icu);
    Check(decoded == icuDecoded);
    if (decoded) {
        Check(ours == icu);
        Check(TEncoding::UTF8()->GetBytes(ours) == Bytes(bytes.begin(), bytes.end()));
    }

    // UTF-16 in both byte orders: the bytes come back, an odd last one aside.
    const Bytes even(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size & ~std::size_t{1}));
    for (const TEncoding* e : {TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
        const std::u16string text = e->GetString(bytes);
        Check(text.size() == size / 2);
        Check(e->GetBytes(text) == even);

        // Any UTF-16 text, lone surrogates included, encodes to well-formed UTF-8
        // that reads back as the text with each lone surrogate made U+FFFD.
        const Bytes utf8 = TEncoding::UTF8()->GetBytes(text);
        std::u16string back;
        Check(DecodeUtf8Strict(utf8, back));
        std::u16string expected;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                expected += c;
                expected += text[++i];
            } else {
                expected += (c >= 0xD800 && c <= 0xDFFF) ? u'\uFFFD' : c;
            }
        }
        Check(back == expected);
    }
    return 0;
}
