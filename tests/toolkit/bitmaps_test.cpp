// Reading bitmap and icon files, checked against Qt's own readers.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "Bitmaps.h"

namespace {

// A picture with every pixel different, so that a row or a channel out of place shows.
QImage Pattern(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The factors 37 and 59 are odd, so red differs from column to column and green from row to
    // row for up to 256 of them. Pixel (1, 0), for example, has red 37, green 0 and blue 11.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba(x * 37 % 256, y * 59 % 256, (x + y) * 11 % 256, alpha ? (x * 13 + y * 7) % 256 : 255));
    return image;
}

QByteArray Written(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failed write marks the test as failed but does not stop it; the caller then gets whatever
    // bytes were written.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

struct SizeCase {
    const char* name;
    int width;
    int height;
};

// Bitmap rows are filled up to a multiple of four bytes. At 24 bits a pixel, a row of 5 pixels
// takes 15 bytes and is stored in 16, while 4 pixels take 12 and need no filling.
const SizeCase kSizes[] = {{"one pixel", 1, 1},
                           {"rows padded by one byte", 5, 3},
                           {"rows padded by three", 1, 4},
                           {"unpadded rows", 4, 2},
                           {"wide", 33, 17}};

TEST(Bitmaps, ABitmapFileReadsAsQtReadsIt)
{
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(c.name);
        const QByteArray file = Written(Pattern(c.width, c.height, false), "BMP");
        const QImage ours = ReadBitmapFile(file);
        // Two null images compare equal, so without this check a failure of both readers would
        // pass.
        ASSERT_FALSE(ours.isNull());
        // Images of different formats never compare equal, so both sides are brought to one format
        // first.
        EXPECT_EQ(ours.convertToFormat(QImage::Format_RGB32),
                  QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32));
    }
}

TEST(Bitmaps, AnIconFileReadsAsQtReadsIt)
{
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(c.name);
        const QByteArray file = Written(Pattern(c.width, c.height, true), "ICO");
        const std::vector<QImage> ours = ReadIconFile(file);
        ASSERT_EQ(ours.size(), 1u);
        // Compared premultiplied: a fully transparent pixel has no colour.
        EXPECT_EQ(ours.front().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  QImage::fromData(file, "ICO").convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

TEST(Bitmaps, AnIconWithoutAlphaTakesItsTransparencyFromTheMask)
{
    // Qt writes an opaque picture's alpha as it is; clear it to zero and set the mask by hand.
    QImage opaque(8, 2, QImage::Format_ARGB32);
    opaque.fill(qRgba(10, 20, 30, 255));
    QByteArray file = Written(opaque, "ICO");
    // The file starts with a 6-byte header and a 16-byte entry, whose last four bytes, from 18 on,
    // give the image's offset, low byte first. An image straight after them is at 22, so two bytes
    // are enough. The casts keep a byte above 127 from turning negative.
    const auto offset =
        static_cast<qsizetype>(static_cast<std::uint8_t>(file[18]) | static_cast<std::uint8_t>(file[19]) << 8);
    // Skips the 40-byte bitmap header; the 32-bit pixels follow it with no palette between.
    const qsizetype pixels = offset + 40;
    // The fourth byte of a pixel is its alpha.
    for (qsizetype i = 0; i < 8 * 2; ++i)
        file[pixels + 4 * i + 3] = 0;
    // The mask follows the 64 bytes of pixels. It has one bit a pixel, the highest bit leftmost,
    // and its rows are also filled to four bytes, so the second row starts at mask + 4.
    const qsizetype mask = pixels + 8 * 2 * 4;
    file[mask] = static_cast<char>(0x80);     // bottom row, first pixel transparent
    file[mask + 4] = static_cast<char>(0x01); // top row, last pixel transparent
    const std::vector<QImage> ours = ReadIconFile(file);
    ASSERT_EQ(ours.size(), 1u);
    // The file stores its rows from the bottom up while QImage counts from the top, so the first
    // mask row is y = 1.
    EXPECT_EQ(qAlpha(ours[0].pixel(0, 1)), 0);
    EXPECT_EQ(qAlpha(ours[0].pixel(7, 0)), 0);
    // A pixel the mask leaves alone comes out opaque, although its stored alpha is zero.
    EXPECT_EQ(ours[0].pixel(1, 1), qRgba(10, 20, 30, 255));
    EXPECT_EQ(ours[0].pixel(0, 0), qRgba(10, 20, 30, 255));
}

TEST(Bitmaps, ShortOrForeignBytesGiveNothing)
{
    const QByteArray bitmap = Written(Pattern(5, 3, false), "BMP");
    const QByteArray icon = Written(Pattern(5, 3, true), "ICO");
    // Tries each length from empty to one byte short of the whole file.
    for (qsizetype length = 0; length < bitmap.size(); ++length)
        EXPECT_TRUE(ReadBitmapFile(QByteArrayView(bitmap).first(length)).isNull()) << length;
    for (qsizetype length = 0; length < icon.size(); ++length)
        EXPECT_TRUE(ReadIconFile(QByteArrayView(icon).first(length)).empty()) << length;

    struct Damage {
        const char* name;
        qsizetype at; // in the bitmap file
        char value;
    };
    // Each entry changes one byte of a good file. Numbers are stored low byte first, so 0x40 at
    // 21, the top byte of the width, turns 5 into 1,073,741,829, and 0x10 at 13 moves the pixel
    // offset past 268 million.
    const Damage damages[] = {
        {"not BM", 0, 'X'},       {"compressed", 30, 1},        {"8 bits a pixel", 28, 8},        {"two planes", 26, 2},
        {"huge width", 21, 0x40}, {"header too small", 14, 12}, {"pixels past the end", 13, 0x10}};
    for (const Damage& d : damages) {
        // A fresh copy each time, so that a refusal is due to this one byte.
        QByteArray damaged = bitmap;
        damaged[d.at] = d.value;
        EXPECT_TRUE(ReadBitmapFile(damaged).isNull()) << d.name;
    }
    QByteArray cursor = icon;
    // The type field at byte 2 is 1 for an icon and 2 for a cursor.
    cursor[2] = 2;
    EXPECT_TRUE(ReadIconFile(cursor).empty()) << "a cursor file";
    EXPECT_TRUE(ReadIconFile(bitmap).empty());
    EXPECT_TRUE(ReadBitmapFile(icon).isNull());
}

TEST(Bitmaps, LoadingFromAFile)
{
    EXPECT_TRUE(LoadBitmapFile(QStringLiteral("/no/such/picture.bmp")).isNull());
    EXPECT_TRUE(LoadIcon(QStringLiteral("/no/such/icon.ico")).isNull());
}

} // namespace
