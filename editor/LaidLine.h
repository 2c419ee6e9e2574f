#pragma once
// A line, or a part of one, laid out for drawing, as the layout cache and the chunked
// long line keep it.
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <memory>

#include "LineLayout.h"

// Its rows one under another from y 0. offset is where the layout's text starts in the
// line, firstRow its first row's number in the line, x where the layout's x 0 lies in
// its row (not 0 only for a chunk of a long line without wrap).
struct TLaidLine {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
    qsizetype offset = 0;
    int firstRow = 0;
    qreal x = 0;
};

// text laid out by the editor's rule with option, font and row width, on device.
inline TLaidLine LayOutLine(const QString& text, const QTextOption& option, const QFont& font, qreal width,
                            QPaintDevice* device)
{
    TLaidLine laid;
    laid.layout = std::make_unique<QTextLayout>(text, font, device);
    laid.layout->setTextOption(option);
    laid.layout->setCacheEnabled(true);
    laid.height = LayOutRows(*laid.layout, width);
    return laid;
}
