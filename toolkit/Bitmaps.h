#pragma once
// Pictures stored as device-independent bitmaps: a bitmap file of 24 or 32 bits
// a pixel, uncompressed, and an icon file made of such bitmaps. They are read
// here directly, so that the program's start-up needs none of Qt's image format
// plugins (looking them up costs more than decoding its pictures).
#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QString>
#include <vector>

// A null image when the bytes are not such a bitmap file or are cut short.
QImage ReadBitmapFile(QByteArrayView bytes);

// The icon's images in file order, each with its transparency; empty when the
// bytes are not an icon file or any of its images cannot be read. Images stored
// as PNG are handed to Qt.
std::vector<QImage> ReadIconFile(QByteArrayView bytes);

// A bitmap file (also from Qt's resources); null when it cannot be read.
QImage LoadBitmapFile(const QString& fileName);
// An icon file with all its sizes; null when it cannot be read.
QIcon LoadIcon(const QString& fileName);
