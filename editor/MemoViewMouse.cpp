// TMemoView: the mouse (selecting, double and triple clicks, the primary selection) and
// dragging text in and out.
#include "DroppedFiles.h"
#include "MemoView.h"
#include "RunHandler.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

using ardelka::LineNo;
using ardelka::RowNo;
using ardelka::TextPos;
using ardelka::TMemoUndo;

namespace {

// The characters that end a word for a double-click besides blanks, as Qt's own editor has them.
bool IsWordSeparator(QChar c)
{
    static constexpr std::u16string_view kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return kSeparators.find(c.unicode()) != std::u16string_view::npos;
}

} // namespace

// --- mouse ----------------------------------------------------------------------

TextPos TMemoView::PositionAt(QPoint point) const
{
    const ardelka::RowIndex& rows = Rows(); // rows above and below the view may be asked
    TextPos found = -1;
    TextPos lastSeen = 0;
    RowNo foundRow = 0;
    RowNo lastRow = -1;
    qreal firstTop = 0;
    qreal lastBottom = 0;
    ForEachVisibleLine([&](LineNo line, const TLaidLine& laid, QPointF origin) {
        const QTextLayout& layout = *laid.layout;
        const qreal y = point.y() - origin.y();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine row = layout.lineAt(i);
            const qreal top = origin.y() + row.y();
            if (top + row.height() <= 0)
                continue; // above the view
            if (lastRow < 0)
                firstTop = top;
            const TextPos pos = PositionInLaidLine(line, laid, row, point.x() - origin.x());
            const RowNo number = rows.FirstRow(line) + laid.firstRow + i;
            if (y < row.y() + row.height()) {
                found = pos;
                foundRow = number;
                return false;
            }
            lastSeen = pos;
            lastRow = number;
            lastBottom = top + row.height();
        }
        return true;
    });
    // Above or below the view (a drag past its edge), the row that would be there, as
    // in Qt's own editor.
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    const int height = RowHeight();
    if (found >= 0 && point.y() < firstTop) {
        const auto above = static_cast<RowNo>(std::ceil((firstTop - point.y()) / height));
        return PositionInRow(std::max<RowNo>(0, foundRow - above), x);
    }
    if (found < 0 && lastRow >= 0 && point.y() >= lastBottom && lastRow + 1 < rows.TotalRows()) {
        const auto below = static_cast<RowNo>((point.y() - lastBottom) / height);
        return PositionInRow(std::min<RowNo>(rows.TotalRows() - 1, lastRow + 1 + below), x);
    }
    return found >= 0 ? found : lastSeen;
}

void TMemoView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    Rows();
    wantedX_ = -1;
    mouse_.selecting = true;
    mouse_.mightDrag = false;
    mouse_.pressPoint = event->position().toPoint();
    CommitPreedit();
    if (mouse_.tripleClick.isActive() &&
        (mouse_.pressPoint - mouse_.tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the line with its break.
        mouse_.tripleClick.stop();
        const LineNo line = text_.LineFromPosition(caret_);
        const TextPos start = text_.LineStart(line);
        mouse_.line = {start, line + 1 < text_.LineCount() ? text_.LineStart(line + 1) : text_.LineEnd(line)};
        anchor_ = mouse_.line.first;
        MoveCaret(mouse_.line.second, true);
        return;
    }
    const TextPos at = PositionAt(mouse_.pressPoint);
    if (event->modifiers() == Qt::ShiftModifier) {
        if (mouse_.line.first < mouse_.line.second)
            ExtendByLines(at);
        else if (mouse_.word.first < mouse_.word.second)
            ExtendByWords(at, mouse_.pressPoint.x());
        else
            MoveCaret(at, true);
        EnsureCaretVisible();
        return;
    }
    if (anchor_ != caret_ && at >= SelStart() && at <= SelStart() + SelLength()) {
        mouse_.mightDrag = true; // a press in the selection may start dragging it
        return;
    }
    mouse_.ForgetClicks();
    MoveCaret(at, false);
}

void TMemoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    Rows();
    wantedX_ = -1;
    mouse_.mightDrag = false;
    CommitPreedit();
    const TextPos at = PositionAt(event->position().toPoint());
    MoveCaret(at, false);
    mouse_.line = {};
    mouse_.word = {at, at};
    mouse_.tripleClickPoint = event->position().toPoint();
    mouse_.tripleClick.start(QApplication::doubleClickInterval(), this);
    const LineNo line = text_.LineFromPosition(at);
    if (text_.LineStart(line) == text_.LineEnd(line))
        return; // an empty line selects nothing
    const auto [start, end] = WordAt(at);
    anchor_ = start;
    MoveCaret(end, true);
    mouse_.word = {start, end};
}

std::pair<TextPos, TextPos> TMemoView::WordAt(TextPos pos) const
{
    // Read in place: a long line is never copied or laid out whole for a double-click.
    const LineNo line = text_.LineFromPosition(pos);
    const TextPos lineStart = text_.LineStart(line);
    const TextPos lineEnd = text_.LineEnd(line);
    const auto blank = [&](TextPos i) { return QChar(text_.CharAt(i)).isSpace(); };
    const auto separator = [&](TextPos i) { return IsWordSeparator(QChar(text_.CharAt(i))); };
    TextPos at = pos;
    // The start: back to where the word begins, unless the caret ends the line after a blank.
    if (at > lineStart && !(at == lineEnd && (blank(at - 1) || separator(at - 1))))
        at = std::max(lineStart, lines_.Step(at < lineEnd ? at + 1 : at, false, true));
    const TextPos start = at;
    // The end: over a run of separators, or over the word up to a blank or a separator.
    if (at < lineEnd && separator(at)) {
        while (at < lineEnd && separator(at))
            ++at;
    } else {
        while (at < lineEnd && !blank(at) && !separator(at))
            ++at;
    }
    return {start, at};
}

qreal TMemoView::XInRow(TextPos pos) const
{
    const LineNo line = text_.LineFromPosition(pos);
    const TLaidLine& laid = LayoutOf(line, RowInLongLine(pos));
    const int inLine = static_cast<int>(pos - text_.LineStart(line) - laid.offset);
    const QTextLine row = laid.layout->lineForTextPosition(inLine);
    return row.isValid() ? row.cursorToX(inLine) : 0;
}

void TMemoView::ExtendByWords(TextPos pos, int mouseX)
{
    // Inside the word first selected, that word.
    if (pos >= mouse_.word.first && pos <= mouse_.word.second) {
        anchor_ = mouse_.word.first;
        caret_ = mouse_.word.second;
        RestartBlink();
        return;
    }
    // Past it, to the start or the end of the word under the mouse, whichever is nearer,
    // as long as the mouse is over that word; the first word stays selected.
    const LineNo line = text_.LineFromPosition(pos);
    const TextPos lineStart = text_.LineStart(line);
    // As Qt's own editor: not at a line's start, nor at its end after a blank or a separator.
    if (pos == lineStart)
        return;
    if (pos == text_.LineEnd(line)) {
        const QChar last(text_.CharAt(pos - 1));
        if (last.isSpace() || IsWordSeparator(last))
            return;
    }
    const auto [start, end] = WordAt(pos);
    const ardelka::RowIndex& rows = Rows();
    if (start == end || RowOf(rows, start) != RowOf(rows, end))
        return;
    const qreal x = mouseX - kMargin + horizontalScrollBar()->value();
    const qreal startX = XInRow(start);
    const qreal endX = XInRow(end);
    if (x < startX || x > endX)
        return;
    anchor_ = pos < mouse_.word.second ? mouse_.word.second : mouse_.word.first;
    caret_ = x - startX < endX - x ? start : end;
    RestartBlink();
}

void TMemoView::ExtendByLines(TextPos pos)
{
    if (pos >= mouse_.line.first && pos <= mouse_.line.second) {
        anchor_ = mouse_.line.first;
        caret_ = mouse_.line.second;
    } else if (pos < mouse_.line.second) {
        anchor_ = mouse_.line.second;
        caret_ = text_.LineStart(text_.LineFromPosition(pos));
    } else {
        anchor_ = mouse_.line.first;
        const LineNo line = text_.LineFromPosition(pos);
        caret_ = line + 1 < text_.LineCount() ? text_.LineStart(line + 1) : text_.LineEnd(line);
    }
    RestartBlink();
}

void TMemoView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (mouse_.mightDrag) {
        if ((at - mouse_.pressPoint).manhattanLength() > QApplication::startDragDistance())
            StartDrag();
        return;
    }
    // The caret follows the mouse without scrolling; outside the view the timer scrolls.
    const TextPos pos = PositionAt(at);
    if (mouse_.line.first < mouse_.line.second)
        ExtendByLines(pos);
    else if (mouse_.word.first < mouse_.word.second)
        ExtendByWords(pos, at.x());
    else if (mouse_.selecting) {
        caret_ = text_.Snap(pos);
        RestartBlink();
    }
    mouse_.dragPoint = at;
    if (event->source() == Qt::MouseEventNotSynthesized) {
        if (viewport()->rect().contains(at))
            mouse_.autoScroll.stop();
        else if (!mouse_.autoScroll.isActive())
            StartAutoScroll(100);
    }
}

void TMemoView::AutoScroll()
{
    QRect visible = viewport()->rect();
    const QPoint at = mouse_.dragPoint;
    if (mouse_.dropping) {
        // Dragged text scrolls near the edges, inside the view.
        const int dx = std::min(visible.width() / 3, 20);
        const int dy = std::min(visible.height() / 3, 20);
        visible.adjust(dx, dy, -dx, -dy);
    } else {
        QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         QGuiApplication::keyboardModifiers());
        mouseMoveEvent(&move);
    }
    // Faster the farther out the mouse is.
    const int deltaY = std::max(at.y() - visible.top(), visible.bottom() - at.y()) - visible.height();
    const int deltaX = std::max(at.x() - visible.left(), visible.right() - at.x()) - visible.width();
    int delta = std::max(deltaX, deltaY);
    if (delta < 0)
        return;
    delta = std::max(delta, 7);
    StartAutoScroll(4900 / (delta * delta));
    if (deltaY > 0)
        verticalScrollBar()->triggerAction(at.y() < visible.center().y() ? QAbstractSlider::SliderSingleStepSub
                                                                         : QAbstractSlider::SliderSingleStepAdd);
    if (deltaX > 0)
        horizontalScrollBar()->triggerAction(at.x() < visible.center().x() ? QAbstractSlider::SliderSingleStepSub
                                                                           : QAbstractSlider::SliderSingleStepAdd);
}

void TMemoView::StartAutoScroll(int pause)
{
    mouse_.autoScrollPause = pause;
    mouse_.autoScroll.start(pause, this);
}

void TMemoView::StepAutoScroll()
{
    if (mouse_.autoScroll.isActive())
        AutoScroll();
}

void TMemoView::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (event->button() == Qt::LeftButton) {
        mouse_.autoScroll.stop();
        if (mouse_.mightDrag) {
            // A click in the selection that did not drag places the caret.
            mouse_.selecting = false;
            mouse_.ForgetClicks();
            MoveCaret(PositionAt(event->position().toPoint()), false);
        }
        // The primary selection: what the mouse selected is there to paste elsewhere.
        if (mouse_.selecting && anchor_ != caret_ && clipboard->supportsSelection())
            CopyTo(QClipboard::Selection);
        mouse_.selecting = false;
    } else if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        MoveCaret(PositionAt(event->position().toPoint()), false);
        PasteFrom(QClipboard::Selection);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::RightButton || contextMenuPolicy() != Qt::DefaultContextMenu) {
        RunHandler(OnMouseUp, event->button(), event->modifiers(), at.x(), at.y());
        return;
    }
    if (mouse_.swallowRightRelease) {
        // The menu opened on the press has already reported this button.
        mouse_.swallowRightRelease = false;
        return;
    }
    // Where the menu opens on the release, it follows this event; report after it.
    mouse_.rightUpPending = true;
    const Qt::KeyboardModifiers shift = event->modifiers();
    QTimer::singleShot(0, this, [this, shift, at] {
        if (mouse_.rightUpPending && !mouse_.inMenu) {
            mouse_.rightUpPending = false;
            RunHandler(OnMouseUp, Qt::RightButton, shift, at.x(), at.y());
        }
    });
}

// --- dragging text -------------------------------------------------------------

namespace {

// The text a drop would put in, if it is text at all. Files are not: their addresses are
// left to the window, which may open them.
bool CarriesText(const QMimeData* data)
{
    return data && data->hasText() && !data->text().isEmpty() && DroppedFiles(data).isEmpty();
}

} // namespace

void TMemoView::StartDrag()
{
    mouse_.selecting = false;
    std::u16string text = SelText();
    std::erase(text, u'\r'); // as the clipboard has it: lines separated by line feeds
    auto* data = new QMimeData;
    data->setText(QString::fromStdU16String(text));
    auto* drag = new QDrag(viewport());
    drag->setMimeData(data);
    // Moved out of this editor, the text leaves it; moved within it, the drop moved it.
    if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction && drag->target() != viewport())
        ClearSelection();
}

void TMemoView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!CarriesText(event->mimeData())) {
        event->ignore();
        return;
    }
    mouse_.dropping = true;
    event->acceptProposedAction();
}

void TMemoView::dragMoveEvent(QDragMoveEvent* event)
{
    mouse_.dragPoint = event->position().toPoint();
    if (!mouse_.autoScroll.isActive())
        StartAutoScroll(100);
    if (!CarriesText(event->mimeData())) {
        event->ignore();
        return;
    }
    // A caret shows where the text would go.
    mouse_.dropCaret = text_.Snap(PositionAt(mouse_.dragPoint));
    viewport()->update();
    event->acceptProposedAction();
}

void TMemoView::dragLeaveEvent(QDragLeaveEvent* event)
{
    mouse_.dropping = false;
    mouse_.autoScroll.stop();
    mouse_.dropCaret = -1;
    viewport()->update();
    event->accept();
}

void TMemoView::dropEvent(QDropEvent* event)
{
    mouse_.dropping = false;
    mouse_.autoScroll.stop();
    mouse_.dropCaret = -1;
    viewport()->update();
    if (!CarriesText(event->mimeData()))
        return;
    Rows();
    const bool moved = event->dropAction() == Qt::MoveAction && event->source() == viewport();
    DropText(PositionAt(event->position().toPoint()), event->mimeData()->text(), moved);
    event->acceptProposedAction();
}

void TMemoView::DropText(TextPos at, const QString& dropped, bool moveSelection)
{
    at = text_.Snap(at);
    // Line feeds become the text's CR LF breaks, as in a paste.
    std::u16string text;
    text.reserve(static_cast<std::size_t>(dropped.size()));
    for (const QChar c : dropped) {
        if (c == u'\n' && (text.empty() || text.back() != u'\r'))
            text += u'\r';
        text += c.unicode();
    }
    mouse_.ForgetClicks();
    const TextPos selFrom = SelStart();
    const TextPos selTo = SelStart() + SelLength();
    if (!moveSelection || selFrom == selTo) {
        anchor_ = caret_ = at;
        Edit(at, at, text, TMemoUndo::Kind::Paste);
        return;
    }
    // The selection taken out and the text put in where it was dropped, as one step:
    // one edit of the span both touch. Dropped inside the selection, it goes back where
    // it was.
    const auto size = static_cast<TextPos>(text.size());
    TextPos from = selFrom;
    TextPos to = selTo;
    TextPos caret = selFrom + size;
    std::u16string put = text;
    if (at < selFrom) {
        from = at;
        put += text_.Range(at, selFrom - at);
        caret = at + size;
    } else if (at > selTo) {
        to = at;
        put = text_.Range(selTo, at - selTo) + text;
        caret = selFrom + (at - selTo) + size;
    }
    Edit(from, to, put, TMemoUndo::Kind::Whole);
    // Undone, the caret goes after the selection put back; redone, after the moved text.
    undo_.SetCarets(selTo, caret);
    anchor_ = caret_ = text_.Snap(caret);
    EnsureCaretVisible();
}
