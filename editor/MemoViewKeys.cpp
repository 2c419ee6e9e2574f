// TMemoView: the keyboard, input methods and the context menu.
#include "MemoView.h"
#include "LineLayout.h"
#include "QtText.h"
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

using ardelka::LineNo;
using ardelka::RowNo;
using ardelka::TextPos;
using ardelka::TMemoUndo;

namespace {

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Typed text: anything but control characters.
bool IsTyped(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

// --- keys -----------------------------------------------------------------------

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

void TMemoView::keyPressEvent(QKeyEvent* event)
{
    const ardelka::RowIndex& rows = Rows();
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
        key == Qt::Key_Meta) {
        QAbstractScrollArea::keyPressEvent(event); // a modifier alone keeps the column Up and Down aim at
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool selected = anchor_ != caret_;
    const TextPos selFrom = SelStart();
    const TextPos selTo = SelStart() + SelLength();
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!vertical)
        wantedX_ = -1;

    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        CopyToClipboard();
        return;
    }
    if (event == QKeySequence::Cut) {
        CutToClipboard();
        return;
    }
    if (event == QKeySequence::Undo) {
        Undo();
        return;
    }
    // Ctrl+Y redoes on every platform, as on Windows, beside the platform's own keys.
    if (event == QKeySequence::Redo || event->keyCombination() == (Qt::ControlModifier | Qt::Key_Y)) {
        Redo();
        return;
    }
    if (event == QKeySequence::Paste) {
        PasteFromClipboard();
        return;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return; // not typed; the focus stays here
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // As in Qt's own editor, the arrows follow the text's order: in a line whose
        // first strong character is right-to-left, Right goes back.
        const bool forward = (key == Qt::Key_Right) != lines_.IsRightToLeft(text_.LineFromPosition(caret_));
        if (selected && !shift && !control) // a selection collapses; a word step goes from the caret
            MoveCaret(forward ? selTo : selFrom, false);
        else
            MoveCaret(forward ? NextPosition(caret_, control) : PreviousPosition(caret_, control), shift);
        return;
    }
    case Qt::Key_Up: MoveRows(-1, shift); return;
    case Qt::Key_Down: MoveRows(1, shift); return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = VisibleRows();
        const int sign = key == Qt::Key_PageUp ? -1 : 1;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + sign * page);
        MoveRows(sign * page, shift);
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (control) {
            MoveCaret(key == Qt::Key_Home ? 0 : text_.Length(), shift);
            return;
        }
        const RowNo row = RowOf(rows, caret_);
        if (key == Qt::Key_Home) {
            MoveCaret(RowStart(rows, row), shift);
            return;
        }
        const TextPos next = RowStart(rows, row + 1);
        const LineNo line = text_.LineFromPosition(caret_);
        if (next < 0 || next > text_.LineEnd(line)) {
            MoveCaret(text_.LineEnd(line), shift);
            return;
        }
        // A wrapped row ends before the blank it was broken at, as Qt's own editor has it.
        const TextPos end = next - 1 >= RowStart(rows, row) && QChar(text_.CharAt(next - 1)).isSpace() ? next - 1 : next;
        MoveCaret(end, shift);
        return;
    }
    case Qt::Key_Backspace: {
        if (selected) {
            Edit(selFrom, selTo, {});
            return;
        }
        TextPos from = control ? PreviousPosition(caret_, true) : caret_ - 1;
        if (!control && from > 0 && IsLowSurrogate(text_.CharAt(from)) && IsHighSurrogate(text_.CharAt(from - 1)))
            --from;
        if (from >= 0)
            Edit(from, caret_, {},
                 control ? TMemoUndo::Kind::Whole : TMemoUndo::Kind::Removal); // a break's LF snaps back to its CR
        return;
    }
    case Qt::Key_Delete:
        if (selected)
            Edit(selFrom, selTo, {});
        else
            Edit(caret_, NextPosition(caret_, control), {},
                 control ? TMemoUndo::Kind::Whole : TMemoUndo::Kind::Removal);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: Edit(selFrom, selTo, u"\r\n"); return;
    default: break;
    }
    // A key with Ctrl or with Alt that no command took types nothing, so that a mistyped
    // command or menu letter leaves the text alone. Ctrl and Alt together are AltGr on
    // Windows, which types its character; X11 sends AltGr with neither.
    const QString typed = event->text();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (IsTyped(typed) && control == alt) {
        Edit(selFrom, selTo, U16View(typed), TMemoUndo::Kind::Typing);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TMemoView::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        RunHandler(OnKeyUp, event->key(), event->modifiers());
}

// --- input methods ------------------------------------------------------------

void TMemoView::inputMethodEvent(QInputMethodEvent* event)
{
    // As Qt's own editor: a commit replaces the selection (or the span the input method
    // names) as typing does; a composition takes the selection away first, and shows at
    // the caret without entering the text until it is committed.
    const QString commit = event->commitString();
    const bool input = !commit.isEmpty() || event->preeditString() != preedit_ || event->replacementLength() > 0;
    if (!input && event->attributes().isEmpty()) {
        event->ignore();
        return;
    }
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        TextPos from = SelStart();
        TextPos to = SelStart() + SelLength();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            from = std::clamp<TextPos>(caret_ + event->replacementStart(), 0, text_.Length());
            to = std::clamp<TextPos>(from + event->replacementLength(), from, text_.Length());
        }
        Edit(from, to, U16View(commit), TMemoUndo::Kind::Typing);
    } else if (input && anchor_ != caret_) {
        Edit(SelStart(), SelStart() + SelLength(), {}, TMemoUndo::Kind::Whole);
    }
    const TextPos lineStart = text_.LineStart(text_.LineFromPosition(caret_));
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Selection) {
            anchor_ = text_.Snap(lineStart + a.start);
            caret_ = text_.Snap(lineStart + a.start + a.length);
            EnsureCaretVisible();
        }
    }
    if (input)
        preedit_ = event->preeditString();
    preeditCaret_ = static_cast<int>(event->preeditString().size());
    preeditHidesCaret_ = false;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preeditCaret_ = a.start;
            preeditHidesCaret_ = a.length == 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid())
                preeditFormats_.append({a.start, a.length, format});
        }
    }
    std::stable_sort(preeditFormats_.begin(), preeditFormats_.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    viewport()->update();
    event->accept();
}

void TMemoView::CommitPreedit()
{
    if (preedit_.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    if (preedit_.isEmpty())
        return; // committed through inputMethodEvent
    preedit_.clear();
    preeditFormats_.clear();
    preeditCaret_ = 0;
    preeditHidesCaret_ = false;
    viewport()->update();
}

std::unique_ptr<QTextLayout> TMemoView::ComposedLayout(const TLaidLine& laid, int inLayout) const
{
    auto layout = std::make_unique<QTextLayout>(laid.layout->text(), font(), viewport());
    layout->setTextOption(laid.layout->textOption());
    layout->setPreeditArea(inLayout, preedit_);
    QList<QTextLayout::FormatRange> formats = preeditFormats_;
    for (QTextLayout::FormatRange& range : formats)
        range.start += inLayout;
    layout->setFormats(formats);
    LayOutRows(*layout, counter_.Current().width);
    return layout;
}

QVariant TMemoView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const LineNo line = text_.LineFromPosition(caret_);
    const TextPos lineStart = text_.LineStart(line);
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return cursorRect();
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return static_cast<int>(caret_ - lineStart);
    case Qt::ImAnchorPosition: return static_cast<int>(std::clamp(anchor_, lineStart, text_.LineEnd(line)) - lineStart);
    case Qt::ImSurroundingText: return QString::fromStdU16String(LineText(line));
    case Qt::ImCurrentSelection: return QString::fromStdU16String(SelText());
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- context menu ---------------------------------------------------------------

std::unique_ptr<QMenu> TMemoView::CreateContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const bool selected = anchor_ != caret_;
    const auto add = [&](const char* text, QKeySequence::StandardKey key, const char* name, bool enabled, auto&& run) {
        QString label = QCoreApplication::translate("QWidgetTextControl", text);
        if (key != QKeySequence::UnknownKey &&
            !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
            QGuiApplication::styleHints()->showShortcutsInContextMenus())
            label += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label, this, run);
        action->setEnabled(enabled);
        action->setObjectName(QLatin1String(name));
    };
    const QMimeData* pasted = QApplication::clipboard()->mimeData();
    add("&Undo", QKeySequence::Undo, "edit-undo", CanUndo(), [this] { Undo(); });
    add("&Redo", QKeySequence::Redo, "edit-redo", CanRedo(), [this] { Redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", selected, [this] { CutToClipboard(); });
    add("&Copy", QKeySequence::Copy, "edit-copy", selected, [this] { CopyToClipboard(); });
    add("&Paste", QKeySequence::Paste, "edit-paste", pasted && pasted->hasText(), [this] { PasteFromClipboard(); });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", selected, [this] { ClearSelection(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", !text_.IsEmpty(), [this] { SelectAll(); });
    return menu;
}

void TMemoView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    mouse_.inMenu = true;
    menu->exec(event->globalPos());
    mouse_.inMenu = false;
    menu.reset();
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    mouse_.rightUpPending = false;
    mouse_.swallowRightRelease = (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
    RunHandler(OnMouseUp, Qt::RightButton, event->modifiers(), event->pos().x(), event->pos().y());
}
