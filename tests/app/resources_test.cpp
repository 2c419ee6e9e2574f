// The program's resources as files: the icon, the About logo, the Windows
// manifest and resource script, and the desktop entry.
#include <gtest/gtest.h>

#include <ostream>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QSvgRenderer>
#include <QUrl>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "Bitmaps.h"
#include "QtPrinters.h"

namespace {

QByteArray ReadAll(const QString& path)
{
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A file
    // that fails to open gives empty bytes, which the callers' size checks or comparisons then
    // meet.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Reads a little-endian 16-bit number: the bytes 28 00 give 40. The caller must know that at + 1
// is inside the array.
std::uint32_t U16(const QByteArray& bytes, qsizetype at)
{
    // The casts keep a byte of 0x80 or more from being sign-extended where char is signed.
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t U32(const QByteArray& bytes, qsizetype at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

const QString kAppSource = QStringLiteral(APP_SOURCE_DIR);

// Walks the icon's directory and each picture's own header, then has Qt read the same file. The
// sizes array gives the order of the entries as well as their sizes.
TEST(Icon, HoldsEightSquare32BitBitmapsFrom128To16)
{
    const QByteArray ico = ReadAll(kAppSource + QStringLiteral("/images/ardelka.ico"));
    ASSERT_GE(ico.size(), 6);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(U16(ico, 4), 8u);
    const int sizes[] = {128, 96, 72, 64, 48, 32, 24, 16};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(sizes[i]);
        // The directory starts after a 6-byte header and has 16 bytes for each entry, so the third
        // entry starts at 6 + 32 = 38.
        const qsizetype entry = 6 + 16 * i;
        ASSERT_LE(entry + 16, ico.size());
        EXPECT_EQ(static_cast<std::uint8_t>(ico[entry]), sizes[i]);
        EXPECT_EQ(static_cast<std::uint8_t>(ico[entry + 1]), sizes[i]);
        EXPECT_EQ(U16(ico, entry + 6), 32u) << "32-bit colour";
        const std::uint32_t bytes = U32(ico, entry + 8);
        const std::uint32_t offset = U32(ico, entry + 12);
        // Must hold before the header reads below, which index from offset.
        ASSERT_LE(offset + bytes, static_cast<std::uint32_t>(ico.size()));
        EXPECT_FALSE(ico.mid(offset, 4) == QByteArray("\x89PNG", 4)) << "a bitmap, not PNG";
        EXPECT_EQ(U32(ico, offset), 40u) << "a device-independent bitmap header";
        EXPECT_EQ(U32(ico, offset + 4), static_cast<std::uint32_t>(sizes[i]));
        // The header's height counts the colour rows and the mask rows together, so the 16-pixel
        // picture says 32.
        EXPECT_EQ(U32(ico, offset + 8), static_cast<std::uint32_t>(2 * sizes[i])) << "colour and mask";
        EXPECT_EQ(U16(ico, offset + 14), 32u);
        EXPECT_EQ(U32(ico, offset + 16), 0u) << "uncompressed";
        // The mask has one bit per pixel and its rows are padded to 4 bytes: 72 pixels take (72 +
        // 31) / 32 * 4 = 12 bytes, not 9.
        const std::uint32_t maskRow = (sizes[i] + 31) / 32 * 4;
        // Header, colour and mask with nothing left over: for 16 pixels, 40 + 1024 + 4 * 16 = 1128
        // bytes.
        EXPECT_EQ(bytes, 40 + sizes[i] * sizes[i] * 4 + maskRow * sizes[i]);
    }

    // Qt reads the same eight pictures, with transparent corners around an opaque middle.
    QImageReader reader(kAppSource + QStringLiteral("/images/ardelka.ico"));
    // ASSERT, since the loop below takes one entry of sizes for each picture.
    ASSERT_EQ(reader.imageCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(sizes[i], sizes[i]));
        EXPECT_TRUE(image.hasAlphaChannel());
        // The bottom left corner is clear, while a point a third across and halfway down lies
        // inside the drawing.
        EXPECT_EQ(qAlpha(image.pixel(0, sizes[i] - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(sizes[i] / 3, sizes[i] / 2)), 255);
        reader.jumpToNextImage();
    }
}

TEST(Icon, TheDesktopSizesAreTheIconsImages)
{
    QImageReader reader(kAppSource + QStringLiteral("/images/ardelka.ico"));
    // The sizes are in the icon's own order, because the reader steps through its pictures in time
    // with this loop.
    for (int size : {128, 96, 72, 64, 48, 32, 24, 16}) {
        SCOPED_TRACE(size);
        const QImage fromIcon = reader.read().convertToFormat(QImage::Format_ARGB32);
        reader.jumpToNextImage();
        const QImage png(kAppSource + QStringLiteral("/images/ardelka-%1.png").arg(size));
        // Both sides are brought to one format, so that the comparison is of pixels and not of how
        // each file stores them.
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), fromIcon);
    }
}

// How far two pictures of one size are apart: the mean difference of their premultiplied
// channels, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Premultiplied, so that colour left in fully transparent pixels counts for nothing. Only the
    // size of a is walked; b must be the same size.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    // Four channels for each pixel; the 4.0 also makes the product floating-point.
    return sum / (4.0 * x.width() * x.height());
}

// The desktop's larger picture and its scalable one show what the 128-pixel one shows.
TEST(Icon, TheLargerAndTheScalablePicturesAreTheSameDrawing)
{
    const QImage reference(kAppSource + QStringLiteral("/images/ardelka-128.png"));
    ASSERT_EQ(reference.size(), QSize(128, 128));
    const QImage large(kAppSource + QStringLiteral("/images/ardelka-256.png"));
    ASSERT_EQ(large.size(), QSize(256, 256));
    EXPECT_TRUE(large.hasAlphaChannel());
    EXPECT_EQ(qAlpha(large.pixel(0, 255)), 0);
    EXPECT_EQ(qAlpha(large.pixel(256 / 3, 128)), 255);
    // Halved to the reference's size first. Smoothing never gives identical pixels, so a mean
    // difference below 3 out of 255 is allowed.
    EXPECT_LT(MeanDifference(large.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), reference), 3);

    QSvgRenderer scalable(kAppSource + QStringLiteral("/images/ardelka.svg"));
    ASSERT_TRUE(scalable.isValid());
    // The view box matches the reference's size, so the drawing below maps one unit to one pixel.
    EXPECT_EQ(scalable.viewBox(), QRect(0, 0, 128, 128));
    QImage drawn(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled, and the drawing does not cover its
    // corners.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    scalable.render(&painter);
    // Drawing must be finished before the image is read for the comparison.
    painter.end();
    EXPECT_LT(MeanDifference(drawn, reference), 3);
    // and it is not some other picture: an empty one is far apart
    QImage empty(128, 128, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    // Shows that the limit of 3 means something: a blank picture is more than 20 away by the same
    // measure.
    EXPECT_GT(MeanDifference(empty, reference), 20);
}

TEST(Icon, ReadsTheSameWithoutQtsPlugin)
{
    // Compares the program's own icon reader with Qt's, picture by picture, so both must give them
    // in the same order.
    const std::vector<QImage> ours = ReadIconFile(ReadAll(kAppSource + QStringLiteral("/images/ardelka.ico")));
    QImageReader reader(kAppSource + QStringLiteral("/images/ardelka.ico"));
    ASSERT_EQ(ours.size(), 8u);
    for (const QImage& image : ours) {
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        reader.jumpToNextImage();
    }
    // availableSizes lists each size once, so all eight must have arrived as separate sizes.
    EXPECT_EQ(LoadIcon(kAppSource + QStringLiteral("/images/ardelka.ico")).availableSizes().size(), 8);
}

TEST(AboutLogo, IsAnUncompressed24BitBitmapOf155By285)
{
    const QByteArray bmp = ReadAll(QStringLiteral(FORMS_SOURCE_DIR "/AboutLogo.bmp"));
    // The file header takes 14 bytes and the information header 40; every fixed offset read below
    // lies within these 54.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bmp, 2), static_cast<std::uint32_t>(bmp.size()));
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 155u);
    // A positive height, which in a bitmap means that the rows are stored from the bottom up.
    EXPECT_EQ(U32(bmp, 22), 285u);
    EXPECT_EQ(U16(bmp, 28), 24u);
    EXPECT_EQ(U32(bmp, 30), 0u) << "uncompressed";
    // Rows are padded to 4 bytes: 155 * 3 = 465 becomes 468, and 54 + 468 * 285 gives 133434
    // bytes.
    EXPECT_EQ(bmp.size(), 54 + (155 * 3 + 3) / 4 * 4 * 285);
    // The program's own reader and Qt's must agree on every pixel.
    EXPECT_EQ(ReadBitmapFile(bmp).convertToFormat(QImage::Format_RGB32),
              QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32));
}

// Every element of the manifest as "namespace|name", with its attributes or text.
struct Element {
    QString key;
    // Keyed by local name, without a namespace.
    std::map<QString, QString> attributes;
    QString text;
};

// Flattens the manifest into its elements in document order; nesting is not kept.
std::vector<Element> ManifestElements()
{
    std::vector<Element> elements;
    QXmlStreamReader xml(ReadAll(kAppSource + QStringLiteral("/ardelka.manifest")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The key uses the resolved namespace and not the prefix, so a renamed prefix in the
            // manifest changes nothing here.
            Element element{xml.namespaceUri().toString() + u'|' + xml.name().toString(), {}, {}};
            for (const QXmlStreamAttribute& a : xml.attributes())
                element.attributes[a.name().toString()] = a.value().toString();
            elements.push_back(element);
        } else if (xml.isCharacters() && !xml.isWhitespace() && !elements.empty()) {
            // Text goes to the element started last, and is appended because the reader may
            // deliver it in pieces.
            elements.back().text += xml.text();
        }
    }
    // A parse error also ends the loop, leaving a partial list, so it is checked here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return elements;
}

TEST(Manifest, DeclaresDpiAwarenessControlsInvokerAndTheFiveSystems)
{
    const std::vector<Element> elements = ManifestElements();
    // Gives the first element with that key, or null. The pointer stays good because elements is
    // const.
    auto find = [&](const QString& key) -> const Element* {
        for (const Element& e : elements)
            if (e.key == key)
                return &e;
        return nullptr;
    };
    // The two DPI settings differ in the year of their namespace. Windows versions that know
    // dpiAwareness prefer it, and older ones read dpiAware.
    const Element* dpiAware = find(QStringLiteral("http://schemas.microsoft.com/SMI/2005/WindowsSettings|dpiAware"));
    ASSERT_NE(dpiAware, nullptr);
    EXPECT_EQ(dpiAware->text, QStringLiteral("true/pm"));
    const Element* awareness =
        find(QStringLiteral("http://schemas.microsoft.com/SMI/2016/WindowsSettings|dpiAwareness"));
    ASSERT_NE(awareness, nullptr);
    EXPECT_EQ(awareness->text, QStringLiteral("PerMonitorV2"));

    // The first assemblyIdentity in the document must be the one for the common controls; another
    // placed before it would be found instead and fail the comparison.
    const Element* controls = find(QStringLiteral("urn:schemas-microsoft-com:asm.v1|assemblyIdentity"));
    ASSERT_NE(controls, nullptr);
    const std::map<QString, QString> identity = {
        {"name", "Microsoft.Windows.Common-Controls"}, {"version", "6.0.0.0"}, {"type", "win32"},
        {"publicKeyToken", "6595b64144ccf1df"},        {"language", "*"},      {"processorArchitecture", "*"}};
    EXPECT_EQ(controls->attributes, identity);

    const Element* level = find(QStringLiteral("urn:schemas-microsoft-com:asm.v3|requestedExecutionLevel"));
    ASSERT_NE(level, nullptr);
    // asInvoker starts the program with the rights of whoever runs it, without asking for
    // elevation.
    EXPECT_EQ(level->attributes, (std::map<QString, QString>{{"level", "asInvoker"}, {"uiAccess", "false"}}));

    // Collected in document order and compared as a list, so the order of the entries counts too.
    QStringList systems;
    for (const Element& e : elements)
        if (e.key == QStringLiteral("urn:schemas-microsoft-com:compatibility.v1|supportedOS"))
            systems << e.attributes.at(QStringLiteral("Id"));
    EXPECT_EQ(systems,
              (QStringList{"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}));
    // The checks above look up known keys only; this count is what notices an added element. It
    // must change whenever the manifest gains or loses one.
    EXPECT_EQ(elements.size(), 19u) << "nothing more is declared";
}

TEST(ResourceScript, CarriesTheProjectsVersionTheIconAndTheManifest)
{
    // Read from the build directory, since the script is generated with its placeholders filled
    // in.
    const QString script = QString::fromUtf8(ReadAll(QStringLiteral(APP_BINARY_DIR "/ardelka.rc")));
    // MultilineOption lets ^ and $ match at each line of the script instead of only at its two
    // ends.
    auto has = [&](const char* pattern) {
        return script.contains(QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::MultilineOption));
    };
    EXPECT_TRUE(has(R"(^FILEVERSION 1,0,0,3$)"));
    EXPECT_TRUE(has(R"(^PRODUCTVERSION 1,0,0,0$)"));
    EXPECT_TRUE(has(R"(VALUE "FileVersion", "1\.0\.0\.3")"));
    // The start of the path is left open because it depends on where the sources lie.
    EXPECT_TRUE(has(R"(^MAINICON ICON ".*/app/images/ardelka\.ico"$)"));
    // Resource type 24 is a manifest, and number 1 is the one Windows uses for a program.
    EXPECT_TRUE(has(R"(^1 24 ".*/app/ardelka\.manifest"$)"));
    EXPECT_FALSE(script.contains(u'@')) << "every placeholder filled in";
}

TEST(DesktopEntry, NamesTheProgramInCzechAndEnglishAndOpensTextFiles)
{
    const QByteArray entry = ReadAll(kAppSource + QStringLiteral("/com.example.ardelka.desktop"));
    std::map<QString, QString> keys;
    for (const QByteArray& line : entry.split('\n')) {
        // Splits at the first equals sign, so a value may contain more of them. Lines without one,
        // such as group headings, are skipped; a repeated key keeps its last value.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
    }
    EXPECT_EQ(keys["Type"], QStringLiteral("Application"));
    // %f passes a single file to the program.
    EXPECT_EQ(keys["Exec"], QStringLiteral("ardelka %f"));
    EXPECT_EQ(keys["Icon"], QStringLiteral("ardelka"));
    EXPECT_EQ(keys["MimeType"], QStringLiteral("text/plain;"));
    // A missing key reads as an empty string through operator[], so this also fails when the key
    // is not there at all.
    for (const char* key : {"Name", "Name[cs]", "Comment", "Comment[cs]"})
        EXPECT_FALSE(keys[QString::fromUtf8(key)].isEmpty()) << key;
    EXPECT_NE(keys["Name"], keys["Name[cs]"]);
}

// The description for software centres: its id is the web address's host turned round,
// and names the desktop entry, which is a file of that name.
TEST(Metainfo, ItsIdComesFromTheWebAddressAndNamesTheDesktopEntry)
{
    QXmlStreamReader xml(ReadAll(kAppSource + QStringLiteral("/com.example.ardelka.metainfo.xml")));
    // The leaves it names by, as "element/type@language".
    std::map<QString, QString> values;
    // Elements outside this list are passed over, but their children are still visited.
    const QStringList leaves = {"id", "name", "summary", "launchable", "url", "mediatype"};
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || !leaves.contains(xml.name().toString()))
            continue;
        // Builds the key from the name and its qualifiers: a url of type homepage becomes
        // "url/homepage", and a name with xml:lang cs becomes "name@cs". An element without a
        // language keeps the plain key.
        QString key = xml.name().toString();
        if (xml.attributes().hasAttribute(QStringLiteral("type")))
            key += u'/' + xml.attributes().value(QStringLiteral("type")).toString();
        if (xml.attributes().hasAttribute(QStringLiteral("xml:lang")))
            key += u'@' + xml.attributes().value(QStringLiteral("xml:lang")).toString();
        // readElementText also moves past the end tag; simplified joins text that is wrapped over
        // several lines.
        values[key] = xml.readElementText().simplified();
    }
    // ASSERT, because after a parse error the values would be incomplete and the checks below
    // would mislead.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QString id = values["id"];
    const QStringList host = QUrl(values["url/homepage"]).host().split(u'.');
    // Turns the host's labels round: ardelka.example.com becomes com.example.ardelka.
    QStringList reversed(host.rbegin(), host.rend());
    EXPECT_EQ(id, reversed.join(u'.'));
    EXPECT_EQ(values["launchable/desktop-id"], id + QStringLiteral(".desktop"));
    // The id is also a file name, so changing it means renaming the desktop entry as well.
    EXPECT_TRUE(QFile::exists(kAppSource + u'/' + id + QStringLiteral(".desktop")));
    for (const char* key : {"name", "name@cs", "summary", "summary@cs"})
        EXPECT_FALSE(values[QString::fromUtf8(key)].isEmpty()) << key;
    EXPECT_NE(values["name"], values["name@cs"]);
    EXPECT_EQ(values["mediatype"], QStringLiteral("text/plain"));
}

} // namespace
