#pragma once
// How the editor lays a line out, the one rule that the row count, the drawn layouts
// and the input method's composition all follow, so that a line is never placed
// differently from the rows counted for it.
#include <QPointF>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

// The options the editor lays its lines out with: tab stops every tabStop pixels, and
// with wrap on, rows broken at word boundaries or, where a word is wider than the row,
// anywhere.
inline QTextOption EditorTextOption(qreal tabStop, bool wrap)
{
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(tabStop);
    return option;
}

// Places the rows of layout (its text, font and options set) one below the other, each
// width wide with its leading included, and gives the height they take; onRow sees each
// row once placed. Between beginLayout and endLayout: the layout is complete after it.
template <class OnRow>
qreal LayOutRows(QTextLayout& layout, qreal width, OnRow&& onRow)
{
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition(QPointF(0, height));
        height += row.height();
        if (row.leading() < 0) // a negative leading draws the rows closer, by whole pixels
            height += std::ceil(row.leading());
        onRow(row);
    }
    layout.endLayout();
    return height;
}

inline qreal LayOutRows(QTextLayout& layout, qreal width)
{
    return LayOutRows(layout, width, [](const QTextLine&) {});
}
