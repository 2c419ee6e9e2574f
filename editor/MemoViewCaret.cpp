// TMemoView: the caret's moves, by character, word, row and page, which the keys and the
// mouse share.
#include "MemoView.h"

#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

using ardelka::LineNo;
using ardelka::RowNo;
using ardelka::TextPos;

TextPos TMemoView::NextPosition(TextPos pos, bool words) const
{
    const LineNo line = text_.LineFromPosition(pos);
    if (pos >= text_.LineEnd(line))
        return line + 1 < text_.LineCount() ? text_.LineStart(line + 1) : pos;
    return lines_.Step(pos, true, words);
}

TextPos TMemoView::PreviousPosition(TextPos pos, bool words) const
{
    const LineNo line = text_.LineFromPosition(pos);
    if (pos <= text_.LineStart(line))
        return line > 0 ? text_.LineEnd(line - 1) : pos;
    return lines_.Step(pos, false, words);
}

TextPos TMemoView::PositionInRow(RowNo row, qreal x) const
{
    const ardelka::RowIndex& rows = Rows();
    row = std::clamp<RowNo>(row, 0, rows.TotalRows() - 1);
    const LineNo line = rows.LineOfRow(row);
    const RowNo inLine = std::max<RowNo>(0, row - rows.FirstRow(line));
    if (lines_.IsChunked(line))
        return text_.LineStart(line) + lines_.PositionInChunkedRow(line, inLine, x);
    const TLaidLine& laid = LayoutOf(line, inLine);
    const QTextLayout& layout = *laid.layout;
    const int at = static_cast<int>(std::clamp<RowNo>(inLine - laid.firstRow, 0, layout.lineCount() - 1));
    return text_.LineStart(line) + laid.offset + layout.lineAt(at).xToCursor(x);
}

TextPos TMemoView::PositionInLaidLine(LineNo line, const TLaidLine& laid, const QTextLine& row, qreal x) const
{
    // A chunk of a long line without wrap: x is looked up across the whole row.
    if (lines_.IsChunked(line))
        return text_.LineStart(line) + lines_.PositionInChunkedRow(line, laid.firstRow, laid.x + x);
    return text_.LineStart(line) + laid.offset + row.xToCursor(x);
}

void TMemoView::MoveCaret(TextPos pos, bool extend)
{
    caret_ = text_.Snap(pos);
    if (!extend)
        anchor_ = caret_;
    if (listener_)
        listener_->SelectionMoved();
    OfferSelectionSoon();
    EnsureCaretVisible();
    RestartBlink();
}

void TMemoView::MoveRows(RowNo by, bool extend)
{
    const ardelka::RowIndex& rows = Rows();
    const RowNo row = RowOf(rows, caret_);
    // Selecting past the first or the last row goes on to the start or the end, and
    // the column is taken from there.
    if (extend && (row + by < 0 || row + by >= rows.TotalRows())) {
        MoveCaret(row + by < 0 ? 0 : text_.Length(), true);
        wantedX_ = -1;
        return;
    }
    if (wantedX_ < 0)
        wantedX_ = CaretX();
    const qreal x = wantedX_;
    const RowNo target = std::clamp<RowNo>(row + by, 0, rows.TotalRows() - 1);
    if (target != row)
        MoveCaret(PositionInRow(target, x), extend);
    wantedX_ = x;
}

void TMemoView::StepCaret(bool right, bool extend, bool words)
{
    // As in Qt's own editor, the arrows follow the text's order: in a line whose first
    // strong character is right-to-left, Right goes back.
    const bool forward = right != lines_.IsRightToLeft(text_.LineFromPosition(caret_));
    if (anchor_ != caret_ && !extend && !words) // a selection collapses; a word step goes from the caret
        MoveCaret(forward ? SelStart() + SelLength() : SelStart(), false);
    else
        MoveCaret(forward ? NextPosition(caret_, words) : PreviousPosition(caret_, words), extend);
}

TextPos TMemoView::RowHome(TextPos pos) const
{
    const ardelka::RowIndex& rows = Rows();
    return RowStart(rows, RowOf(rows, pos));
}

TextPos TMemoView::RowEnd(TextPos pos) const
{
    const ardelka::RowIndex& rows = Rows();
    const RowNo row = RowOf(rows, pos);
    const TextPos next = RowStart(rows, row + 1);
    const LineNo line = text_.LineFromPosition(pos);
    if (next < 0 || next > text_.LineEnd(line))
        return text_.LineEnd(line);
    // A wrapped row ends before the blank it was broken at, as Qt's own editor has it.
    return next - 1 >= RowStart(rows, row) && QChar(text_.CharAt(next - 1)).isSpace() ? next - 1 : next;
}
