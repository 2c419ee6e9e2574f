/*
 * Turns the bytes of bitmap and icon files into images. Both formats end in ReadDib, which checks
 * the header and the extent of the pixels before it decodes a row; an icon's PNG entries go to Qt
 * instead. Reads go through Reader, whose checked methods report missing bytes as an empty result,
 * and each caller passes such a failure up as a null image or an empty list.
 */
#include "Bitmaps.h"

#include <QFile>
#include <QPixmap>
#include <QResource>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::int64_t kLargestSide = 16384; // larger is taken for a broken header
constexpr qsizetype kIconDirectorySize = 6;
constexpr qsizetype kIconEntrySize = 16;
constexpr std::uint16_t kIconType = 1;

// Little-endian fields, each checked against the end of the bytes.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    // Sums are made in 64 bits, so a 32-bit offset and length taken from a file cannot wrap round
    // and pass the test.
    bool Has(std::int64_t offset, std::int64_t length) const
    {
        return offset >= 0 && length >= 0 && offset + length <= bytes_.size();
    }
    std::optional<std::uint32_t> U16(std::int64_t offset) const
    {
        if (!Has(offset, 2))
            return std::nullopt;
        return Byte(offset) | Byte(offset + 1) << 8;
    }
    std::optional<std::uint32_t> U32(std::int64_t offset) const
    {
        if (!Has(offset, 4))
            return std::nullopt;
        return Byte(offset) | Byte(offset + 1) << 8 | Byte(offset + 2) << 16 | Byte(offset + 3) << 24;
    }
    // Checks nothing itself: callers test the range with Has first. The cast to unsigned keeps a
    // byte such as 0xFF at 255 where char is signed.
    std::uint32_t Byte(std::int64_t offset) const { return static_cast<std::uint8_t>(bytes_[offset]); }
    QByteArrayView Slice(std::int64_t offset, std::int64_t length) const
    {
        return Has(offset, length) ? bytes_.sliced(offset, length) : QByteArrayView();
    }

private:
    // Only a view, so the bytes must outlive the reader.
    QByteArrayView bytes_;
};

// Bytes in a row, padded to a multiple of four: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
// gives 4 units, so 16 bytes, the last one padding.
std::int64_t Stride(std::int64_t width, std::int64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// One bitmap: its info header at `header`, its pixels at `pixels`. In an icon the
// header counts the colour rows and the transparency mask rows together, and the
// mask follows the colours.
QImage ReadDib(const Reader& in, std::int64_t header, std::int64_t pixels, bool icon)
{
    const auto headerSize = in.U32(header);
    const auto rawWidth = in.U32(header + 4);
    const auto rawHeight = in.U32(header + 8);
    const auto planes = in.U16(header + 12);
    const auto bitsPerPixel = in.U16(header + 14);
    const auto compression = in.U32(header + 16);
    if (!headerSize || !rawWidth || !rawHeight || !planes || !bitsPerPixel || !compression)
        return {};
    // Longer headers pass, because they begin with the same fields as the 40-byte one.
    if (*headerSize < kInfoHeaderSize || *planes != 1 || *compression != kUncompressed ||
        (*bitsPerPixel != 24 && *bitsPerPixel != 32))
        return {};
    const std::int64_t width = static_cast<std::int32_t>(*rawWidth);
    // The height is signed, and a negative one means the rows are stored from the top down. Held
    // in 64 bits, even the smallest 32-bit value can be negated below.
    std::int64_t height = static_cast<std::int32_t>(*rawHeight);
    const bool bottomUp = height > 0;
    if (!bottomUp)
        height = -height;
    // A 32-pixel icon states 64 rows, colours and mask together.
    if (icon)
        height /= 2;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return {};
    const std::int64_t stride = Stride(width, *bitsPerPixel);
    // This one test covers all the colour rows, which lets the loops below read without checking.
    if (!in.Has(pixels, stride * height))
        return {};

    if (!icon && *bitsPerPixel == 24) {
        // Rows of blue, green, red: Qt holds those as they are.
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_BGR888);
        if (image.isNull())
            return {};
        const QByteArrayView rows = in.Slice(pixels, stride * height);
        for (std::int64_t y = 0; y < height; ++y) {
            // In a bottom-up picture of 3 rows, image row 0 comes from stored row 2.
            const std::int64_t row = (bottomUp ? height - 1 - y : y) * stride;
            // Copied row by row without the file's padding, since the image sets its own distance
            // between rows.
            std::memcpy(image.scanLine(static_cast<int>(y)), rows.data() + row, static_cast<std::size_t>(width * 3));
        }
        return image;
    }

    // In a plain bitmap file the fourth byte of a 32-bit pixel is ignored and the pixel is made
    // opaque.
    const bool hasAlpha = icon && *bitsPerPixel == 32;
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 hasAlpha || icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int bytesPerPixel = *bitsPerPixel / 8;
    // A 32-bit icon whose alpha bytes are all zero would be wholly invisible; it is taken to have
    // no alpha, and the mask decides instead.
    bool anyAlpha = false;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t row = pixels + (bottomUp ? height - 1 - y : y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int64_t at = row + x * bytesPerPixel;
            const std::uint32_t alpha = hasAlpha ? in.Byte(at + 3) : 255;
            anyAlpha = anyAlpha || (hasAlpha && alpha != 0);
            out[x] = qRgba(static_cast<int>(in.Byte(at + 2)), static_cast<int>(in.Byte(at + 1)),
                           static_cast<int>(in.Byte(at)), static_cast<int>(alpha));
        }
    }
    if (!icon || anyAlpha)
        return image;

    // Without an alpha channel the mask says which pixels are transparent.
    const std::int64_t maskStride = Stride(width, 1);
    // The mask follows the last colour row, with one bit a pixel and its own row padding.
    const std::int64_t mask = pixels + stride * height;
    if (!in.Has(mask, maskStride * height))
        return {};
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t row = mask + (bottomUp ? height - 1 - y : y) * maskStride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::int64_t x = 0; x < width; ++x) {
            // The highest bit is the leftmost pixel: x = 10 is read from byte 1, shifted right by
            // 5.
            const bool transparent = (in.Byte(row + x / 8) >> (7 - x % 8)) & 1;
            // Opaque pixels get full alpha here because those of a 32-bit icon arrive with zero.
            out[x] = transparent ? qRgba(0, 0, 0, 0) : (out[x] | 0xff000000u);
        }
    }
    return image;
}

QByteArray ReadFile(const QString& fileName)
{
    // An uncompressed resource is read where it lies, without a copy.
    if (fileName.startsWith(u':')) {
        const QResource resource(fileName);
        // The array made here does not own its bytes; they belong to the registered resource. A
        // compressed resource goes on to QFile, which unpacks it.
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                           static_cast<qsizetype>(resource.size()));
    }
    QFile file(fileName);
    // The empty array fails the readers' first range check, so a file that cannot be opened ends
    // as a null picture.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QImage ReadBitmapFile(QByteArrayView bytes)
{
    const Reader in(bytes);
    if (!in.Has(0, kFileHeaderSize) || in.Byte(0) != 'B' || in.Byte(1) != 'M')
        return {};
    // The file header says where the pixels start, counted from the start of the file.
    const auto pixels = in.U32(10);
    if (!pixels)
        return {};
    return ReadDib(in, kFileHeaderSize, *pixels, false);
}

std::vector<QImage> ReadIconFile(QByteArrayView bytes)
{
    const Reader in(bytes);
    const auto reserved = in.U16(0);
    const auto type = in.U16(2);
    const auto count = in.U16(4);
    if (!reserved || !type || !count || *reserved != 0 || *type != kIconType || *count == 0)
        return {};
    std::vector<QImage> images;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Directory entries follow each other without gaps: the second one (i = 1) starts at 6 +
        // 16 = 22.
        const std::int64_t entry = kIconDirectorySize + kIconEntrySize * i;
        const auto size = in.U32(entry + 8);
        const auto offset = in.U32(entry + 12);
        if (!size || !offset || !in.Has(*offset, *size))
            return {};
        // Cut to the entry's own bytes, so offsets count from its start and a wrong size cannot
        // lead into a neighbouring image.
        const QByteArrayView data = in.Slice(*offset, *size);
        QImage image;
        if (data.startsWith(QByteArrayView("\x89PNG", 4))) {
            image = QImage::fromData(data, "PNG");
        } else {
            const Reader dib(data);
            const auto headerSize = dib.U32(0);
            // An icon image has no file header; its pixels come straight after the info header, so
            // that header's size is their offset.
            if (headerSize)
                image = ReadDib(dib, 0, *headerSize, true);
        }
        if (image.isNull())
            return {};
        images.push_back(std::move(image));
    }
    return images;
}

QImage LoadBitmapFile(const QString& fileName) { return ReadBitmapFile(ReadFile(fileName)); }

QIcon LoadIcon(const QString& fileName)
{
    QIcon icon;
    // The images own their pixels, so the file's bytes may be gone by the time the loop runs. An
    // empty list leaves the icon null.
    for (const QImage& image : ReadIconFile(ReadFile(fileName)))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
