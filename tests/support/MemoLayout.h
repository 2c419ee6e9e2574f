#pragma once
// The editor's plain-text layout: Qt's own, except that it lays the blocks out itself:
// a keystroke inside one block that is already laid out lays out that block alone, and
// a block that is not laid out yet is laid out here when it is first measured. Qt's layout keeps the widest
// block and, when that block gets narrower, looks at every block of the document for
// the next widest (a QTextLayout made for each): a stall on every such keystroke in a
// large text. Here the widest width only grows between full layouts; the horizontal
// range may stay a little too wide after the widest line got shorter, which is harmless.
#include <QPlainTextDocumentLayout>

class TMemoLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit TMemoLayout(QTextDocument* document);

    // Qt's size, at least as wide as the widest block laid out here.
    QSizeF documentSize() const override;
    // Lays the block out first when it is not laid out yet.
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays one block out as Qt's plain-text layout does; returns its widest row with
    // the margins, in the same measure as Qt's widest width.
    qreal LayOutBlock(const QTextBlock& block, qreal available);
    // The width a row may take, as Qt's plain-text layout works it out from the view.
    qreal AvailableWidth(const QTextBlock& block) const;

    int blockCount_ = 1;
    qreal widest_ = 0;
};
