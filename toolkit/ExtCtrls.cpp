/*
 * Paints a picture from a stored image and sets up an etched line; the picture's setters only
 * store the value and call update(), so drawing waits for the next paint event.
 */
#include "ExtCtrls.h"

#include <QPainter>

// ---------------------------------------------------------------- TImage

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (stretch_)
        painter.drawImage(rect(), picture_);
    else
        painter.drawImage(0, 0, picture_);
}

// ---------------------------------------------------------------- TBevel

namespace {
constexpr int kEtchedLineHeight = 2; // a dark line with a light one below
}

TBevel::TBevel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    // Sunken with width 1 draws one dark and one light pixel row, the two that kEtchedLineHeight
    // leaves room for; change them together.
    setLineWidth(1);
}

void TBevel::SetTopLine(int left, int top, int width) { setGeometry(left, top, width, kEtchedLineHeight); }
