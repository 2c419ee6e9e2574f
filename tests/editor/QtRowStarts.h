#pragma once
// Where Qt's own layout starts the rows of a line, with the editor's options: what the
// row counter and the row predictor must give.
#include <QFont>
#include <QStringView>
#include <QTextLayout>

#include <vector>

#include "LineLayout.h"

namespace ardelka::tests {

inline std::vector<qsizetype> QtRowStarts(QStringView line, const QFont& font, qreal width, bool wrap = true)
{
    QTextLayout layout(line.toString(), font);
    layout.setTextOption(EditorTextOption(80, wrap));
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        starts.push_back(row.textStart());
    }
    layout.endLayout();
    return starts;
}

} // namespace ardelka::tests
