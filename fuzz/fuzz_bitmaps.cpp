// Any bytes as a bitmap file and as an icon file: nothing may crash or trip a
// sanitizer, and what is read must have a sensible size.
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>

#include "Bitmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QImage bitmap = ReadBitmapFile(bytes);
    if (!bitmap.isNull() && (bitmap.width() <= 0 || bitmap.height() <= 0))
        std::abort();
    for (const QImage& image : ReadIconFile(bytes)) {
        if (image.isNull())
            std::abort();
    }
    return 0;
}
