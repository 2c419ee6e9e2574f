#include "MemoLayout.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <climits>

TMemoLayout::TMemoLayout(QTextDocument* document) : QPlainTextDocumentLayout(document)
{
    // A new text width (or wrap) clears every block and says so with an update of
    // everything from the very top; the blocks measured here are gone with it.
    connect(this, &QAbstractTextDocumentLayout::update, this, [this](const QRectF& rect) {
        if (rect.top() == 0 && rect.height() >= 1e9)
            widest_ = 0;
    });
}

QSizeF TMemoLayout::documentSize() const
{
    QSizeF size = QPlainTextDocumentLayout::documentSize();
    size.setWidth(std::max(size.width(), widest_));
    return size;
}

void TMemoLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    if (blocks == blockCount_) {
        const QTextBlock block = doc->findBlock(from);
        const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
        // An edited block keeps its old lines until it is laid out again.
        if (block.isValid() && block == last && block.length() > 0 && block.isVisible() &&
            block.layout()->lineCount() > 0) {
            const qreal oldHeight = blockBoundingRect(block).height();
            const int oldRows = doc->lineCount();
            // Its lines keep the width they were laid out at (a new width clears every block).
            const qreal width = LayOutBlock(block, block.layout()->lineAt(0).width());
            const bool wider = width > widest_;
            widest_ = std::max(widest_, width);
            if (blockBoundingRect(block).height() == oldHeight) {
                if (wider || doc->lineCount() != oldRows)
                    emit documentSizeChanged(documentSize());
                emit updateBlock(block);
                return;
            }
            emit documentSizeChanged(documentSize());
            emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
            return;
        }
    }
    blockCount_ = blocks;
    // The whole text laid out anew (a fill, a font or an option): start the widest over.
    if (from == 0 && charsAdded >= doc->characterCount() - 1)
        widest_ = 0;
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

QRectF TMemoLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (block.isValid() && block.isVisible() && block.layout()->lineCount() == 0) {
        auto* self = const_cast<TMemoLayout*>(this);
        const QTextDocument* doc = document();
        const int rows = doc->lineCount();
        const qreal width = self->LayOutBlock(block, AvailableWidth(block));
        const bool wider = width > widest_;
        self->widest_ = std::max(widest_, width);
        if (wider || doc->lineCount() != rows)
            emit self->documentSizeChanged(documentSize());
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

qreal TMemoLayout::AvailableWidth(const QTextBlock& block) const
{
    const QTextDocument* doc = document();
    const auto* view = dynamic_cast<const QWidget*>(paintDevice());
    qreal width = view ? view->width() : 0;
    if (width <= 0)
        width = qreal(INT_MAX);
    width -= 2 * doc->documentMargin();
    if (doc->defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        width -= QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    return width;
}

qreal TMemoLayout::LayOutBlock(const QTextBlock& block, qreal available)
{
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* layout = block.layout();
    const QTextOption option = doc->defaultTextOption();
    layout->setTextOption(option);

    qreal height = 0;
    qreal widest = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
        widest = std::max(widest, line.naturalTextWidth() + 2 * margin);
    }
    layout->endLayout();
    QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    return widest;
}
