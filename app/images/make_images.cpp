// Draws Ardelka's pictures and writes them as the files the build embeds and installs:
//   ardelka.ico          the program's icon, eight 32-bit bitmap images (128 to 16 pixels)
//   ardelka-<N>.png      the same images for the desktop's icon theme, and one of 256 pixels
//   ardelka.svg          the same picture, scalable, for the desktop's icon theme
//   <logo file>          the About window's logo, a 24-bit uncompressed 155 x 285 bitmap
// Run by hand after changing a picture, and commit what it writes:
//   cmake --build build --target ardelka_make_images
//   build/app/images/ardelka_make_images app/images forms/AboutLogo.bmp
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kIconSizes[] = {128, 96, 72, 64, 48, 32, 24, 16};
// The desktop's icon theme takes a larger picture besides the icon's sizes.
constexpr int kLargeDesktopSize = 256;
// The drawing's own size, and the one the scalable picture is written at.
constexpr int kDrawingSize = 128;
constexpr int kLogoWidth = 155;
constexpr int kLogoHeight = 285;
constexpr int kPixelsPerMetre = 3780; // 96 DPI

// ---- Drawing ----

// The picture on a 128-unit square: a sheet of paper with a turned-down corner
// and lines of text, and a pen lying across it. Small sizes get fewer, bolder lines.
void DrawIcon(QPainter& p, int size)
{
    p.save();
    p.scale(size / 128.0, size / 128.0);
    const bool small = size <= 24;

    // The sheet.
    QPainterPath sheet;
    sheet.moveTo(20, 8);
    sheet.lineTo(82, 8);
    sheet.lineTo(108, 34);
    sheet.lineTo(108, 120);
    sheet.lineTo(20, 120);
    sheet.closeSubpath();
    QLinearGradient paper(20, 8, 108, 120);
    paper.setColorAt(0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(1, QColor(0xe4, 0xea, 0xf2));
    p.setPen(QPen(QColor(0x3a, 0x4d, 0x6b), small ? 7 : 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    p.drawPath(sheet);

    // The turned-down corner.
    QPainterPath corner;
    corner.moveTo(82, 8);
    corner.lineTo(82, 34);
    corner.lineTo(108, 34);
    corner.closeSubpath();
    p.setBrush(QColor(0xc5, 0xd0, 0xde));
    p.drawPath(corner);

    // Lines of text.
    p.setPen(QPen(QColor(0x5b, 0x7d, 0xb1), small ? 9 : 6, Qt::SolidLine, Qt::RoundCap));
    if (small) {
        p.drawLine(QPointF(34, 52), QPointF(92, 52));
        p.drawLine(QPointF(34, 76), QPointF(78, 76));
        p.drawLine(QPointF(34, 100), QPointF(60, 100));
    } else {
        const int rights[] = {70, 92, 92, 84, 66, 52};
        for (int i = 0; i < 6; ++i) {
            const double y = 26 + 15 * i;
            p.drawLine(QPointF(34, y), QPointF(rights[i], y));
        }
    }

    // The pen, from the lower right up to the upper right, its nib on the last line.
    p.translate(74, 110);
    p.rotate(-50);
    const double length = 78;
    const double width = small ? 22 : 16;
    QPainterPath body;
    body.addRoundedRect(QRectF(14, -width / 2, length - 14, width), 3, 3);
    QLinearGradient barrel(0, -width / 2, 0, width / 2);
    barrel.setColorAt(0, QColor(0xf7, 0xb5, 0x3b));
    barrel.setColorAt(1, QColor(0xd9, 0x7c, 0x0b));
    p.setPen(QPen(QColor(0x7a, 0x45, 0x05), small ? 5 : 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(barrel);
    p.drawPath(body);
    QPainterPath nib;
    nib.moveTo(0, 0);
    nib.lineTo(16, -width / 2);
    nib.lineTo(16, width / 2);
    nib.closeSubpath();
    p.setBrush(QColor(0x3a, 0x4d, 0x6b));
    p.drawPath(nib);
    if (!small) {
        p.setBrush(QColor(0xb8, 0x3b, 0x5e)); // the cap's band
        p.drawRect(QRectF(length - 14, -width / 2, 10, width));
    }
    p.restore();
}

QImage IconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawIcon(p, size);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage LogoImage()
{
    QImage image(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kLogoHeight);
    sky.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
    sky.setColorAt(1, QColor(0x2f, 0x8f, 0x9d));
    p.fillRect(image.rect(), sky);
    // Soft waves across the lower part.
    for (int i = 0; i < 5; ++i) {
        QPainterPath wave;
        const double y = 170 + 22 * i;
        wave.moveTo(-10, y);
        wave.cubicTo(40, y - 18, 110, y + 18, 170, y - 4);
        p.setPen(QPen(QColor(255, 255, 255, 40 + 12 * i), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    p.translate((kLogoWidth - 120) / 2.0, 28);
    DrawIcon(p, 120);
    p.end();
    return image;
}

// ---- Writing ----

void Put16(QByteArray& out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutInfoHeader(QByteArray& out, int width, int height, int bitCount, std::uint32_t imageSize)
{
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bitCount));
    Put32(out, 0); // uncompressed
    Put32(out, imageSize);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);
    Put32(out, 0);
}

// One icon image as the icon format stores it: the header with the doubled
// height, the colour pixels bottom-up (BGRA), then the 1-bit transparency mask.
QByteArray IconBitmap(const QImage& image)
{
    const int size = image.width();
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray pixels, mask;
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray maskRow(maskStride, '\0');
        for (int x = 0; x < size; ++x) {
            pixels.append(static_cast<char>(qBlue(row[x])));
            pixels.append(static_cast<char>(qGreen(row[x])));
            pixels.append(static_cast<char>(qRed(row[x])));
            pixels.append(static_cast<char>(qAlpha(row[x])));
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = static_cast<char>(maskRow[x / 8] | (0x80 >> (x % 8)));
        }
        mask += maskRow;
    }
    QByteArray out;
    PutInfoHeader(out, size, 2 * size, 32, static_cast<std::uint32_t>(pixels.size() + mask.size()));
    return out + pixels + mask;
}

QByteArray IconFile(const std::vector<QImage>& images)
{
    constexpr int kDirectorySize = 6;
    constexpr int kEntrySize = 16;
    std::vector<QByteArray> bitmaps;
    for (const QImage& image : images)
        bitmaps.push_back(IconBitmap(image));
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1); // icon
    Put16(out, static_cast<std::uint16_t>(images.size()));
    std::uint32_t offset = kDirectorySize + kEntrySize * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        out.append(static_cast<char>(size >= 256 ? 0 : size));
        out.append(static_cast<char>(size >= 256 ? 0 : size));
        out.append('\0'); // no palette
        out.append('\0');
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, static_cast<std::uint32_t>(bitmaps[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(bitmaps[i].size());
    }
    for (const QByteArray& bitmap : bitmaps)
        out += bitmap;
    return out;
}

// A 24-bit uncompressed bitmap file, rows bottom-up, each padded to four bytes.
QByteArray BitmapFile24(const QImage& image)
{
    const int stride = (image.width() * 3 + 3) / 4 * 4;
    QByteArray pixels;
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray line(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            line[3 * x] = static_cast<char>(qBlue(row[x]));
            line[3 * x + 1] = static_cast<char>(qGreen(row[x]));
            line[3 * x + 2] = static_cast<char>(qRed(row[x]));
        }
        pixels += line;
    }
    constexpr std::uint32_t kHeadersSize = 14 + 40;
    QByteArray out("BM");
    Put32(out, kHeadersSize + static_cast<std::uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, kHeadersSize);
    PutInfoHeader(out, image.width(), image.height(), 24, static_cast<std::uint32_t>(pixels.size()));
    return out + pixels;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON-FOLDER LOGO-FILE\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    std::vector<QImage> images;
    for (int size : kIconSizes) {
        images.push_back(IconImage(size));
        if (!images.back().save(folder.filePath(QStringLiteral("ardelka-%1.png").arg(size)), "PNG"))
            return 1;
    }
    if (!Write(folder.filePath(QStringLiteral("ardelka.ico")), IconFile(images)))
        return 1;
    if (!IconImage(kLargeDesktopSize)
             .save(folder.filePath(QStringLiteral("ardelka-%1.png").arg(kLargeDesktopSize)), "PNG"))
        return 1;
    QSvgGenerator scalable;
    scalable.setFileName(folder.filePath(QStringLiteral("ardelka.svg")));
    scalable.setSize(QSize(kDrawingSize, kDrawingSize));
    scalable.setViewBox(QRect(0, 0, kDrawingSize, kDrawingSize));
    scalable.setResolution(96);
    scalable.setTitle(QStringLiteral("Ardelka"));
    QPainter painter;
    if (!painter.begin(&scalable))
        return 1;
    DrawIcon(painter, kDrawingSize);
    painter.end();
    if (!Write(QString::fromLocal8Bit(argv[2]), BitmapFile24(LogoImage().convertToFormat(QImage::Format_RGB32))))
        return 1;
    return 0;
}
