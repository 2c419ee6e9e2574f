/*
 * Gives callers text and positions with CR LF line ends, while the document underneath counts one
 * character per line break. Text and SelText expand the breaks, FromCrLf drops the CRs on the way
 * in, and ToCrLf and FromCrLfPos convert positions by way of the line number. Edits reach OnChange
 * through the document's contentsChange signal unless d_->quiet is above zero.
 */
#include "Memo.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "QtText.h"

struct TMemo::Impl {
    int quiet = 0;
};

namespace {
QString FromCrLf(std::u16string_view text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF goes: "a\r\nb" becomes "a\nb", while a lone CR is passed
        // on.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        result.append(QChar(text[i]));
    }
    return result;
}
} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), d_(new Impl)
{
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (d_->quiet)
            return;
        // Set before the handler runs, so OnChange finds it already true. Edits made by code, such
        // as ReplaceSel, arrive here too.
        modified_ = true;
        if (OnChange)
            OnChange();
    });
}

TMemo::~TMemo() { delete d_; }

std::u16string TMemo::Text() const
{
    std::u16string result;
    // toPlainText would turn no-break spaces into ordinary ones; the raw text keeps them and marks
    // line ends with U+2029.
    const QString raw = document()->toRawText();
    for (QChar c : raw) {
        if (c == QChar::ParagraphSeparator)
            result += u"\r\n";
        else
            result += c.unicode();
    }
    return result;
}

// An empty document still counts the end of its one block.
bool TMemo::IsEmpty() const { return document()->characterCount() <= 1; }

long long TMemo::TextLength() const
{
    // Leaves out the last block's end and adds a CR for each break: "ab\r\nc" gives 5 - 1 + 2 - 1
    // = 5.
    return document()->characterCount() - 1 + document()->blockCount() - 1;
}

void TMemo::SetLinesText(std::u16string_view crlfText)
{
    // Also discards the undo history.
    setPlainText(FromCrLf(crlfText));
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    modified_ = true;
}

void TMemo::Clear()
{
    // Keeps the emptying from setting modified_ or calling OnChange; as a counter it lets quiet
    // sections nest.
    ++d_->quiet;
    QPlainTextEdit::clear();
    document()->clearUndoRedoStacks();
    --d_->quiet;
}

static long long ToCrLf(const QTextDocument* doc, int pos)
{
    return pos + doc->findBlock(pos).blockNumber();
}

static int FromCrLfPos(const QTextDocument* doc, long long pos)
{
    // Finds the last line whose CR LF start is at or before pos. Mid is rounded up because with hi
    // = lo + 1 rounding down would give lo again and never end.
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const long long offset = std::min<long long>(std::max<long long>(pos - block.position() - lo, 0), block.length() - 1);
    return static_cast<int>(block.position() + offset);
}

long long TMemo::SelStart() const { return ToCrLf(document(), textCursor().selectionStart()); }

long long TMemo::SelLength() const
{
    const QTextCursor c = textCursor();
    return ToCrLf(document(), c.selectionEnd()) - ToCrLf(document(), c.selectionStart());
}

void TMemo::SetSel(long long start, long long length)
{
    QTextCursor c = textCursor();
    // The anchor goes to the start and the caret to the end of the range.
    c.setPosition(FromCrLfPos(document(), start));
    c.setPosition(FromCrLfPos(document(), start + length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

std::u16string TMemo::SelText() const
{
    std::u16string result;
    for (QChar c : textCursor().selectedText()) {
        if (c == QChar::ParagraphSeparator)
            result += u"\r\n";
        else
            result += c.unicode();
    }
    return result;
}

void TMemo::ReplaceSel(std::u16string_view text, bool canUndo)
{
    // Switching undo off drops the earlier steps as well, so such an edit costs the whole history.
    if (!canUndo)
        document()->setUndoRedoEnabled(false);
    textCursor().insertText(FromCrLf(text));
    if (!canUndo) {
        document()->setUndoRedoEnabled(true);
        document()->clearUndoRedoStacks();
    }
}

void TMemo::SelectAll() { selectAll(); }

long long TMemo::LineFromChar(long long index) const
{
    // A negative index asks for the caret's line.
    const int pos = index < 0 ? textCursor().position() : FromCrLfPos(document(), index);
    return document()->findBlock(pos).blockNumber();
}

long long TMemo::LineIndex(long long line) const
{
    if (line < 0)
        line = textCursor().blockNumber();
    // Lines count from 0, so a line equal to the block count is already past the end.
    if (line >= document()->blockCount())
        return -1;
    return ToCrLf(document(), document()->findBlockByNumber(static_cast<int>(line)).position());
}

TCaretPos TMemo::CaretPos() const
{
    const long long y = LineFromChar(SelStart());
    // Both are CR LF positions, so the difference is the column of the selection's start, even
    // when the caret is at its other end.
    return {SelStart() - LineIndex(y), y};
}

bool TMemo::CanUndo() const { return document()->isUndoAvailable(); }
void TMemo::Undo() { undo(); }
void TMemo::CutToClipboard() { cut(); }
void TMemo::CopyToClipboard() { copy(); }
void TMemo::PasteFromClipboard() { paste(); }
void TMemo::ClearSelection() { textCursor().removeSelectedText(); }

bool TMemo::WordWrap() const { return lineWrapMode() == QPlainTextEdit::WidgetWidth; }

void TMemo::SetWordWrap(bool value)
{
    setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The undo history goes even when the value is the one already set.
    document()->clearUndoRedoStacks();
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    scrollBars_ = value;
    document()->clearUndoRedoStacks();
}

TFont TMemo::Font() const { return {font(), palette().color(QPalette::Text)}; }

void TMemo::SetFont(const TFont& font)
{
    setFont(font.Font);
    QPalette p = palette();
    p.setColor(QPalette::Text, font.Color);
    setPalette(p);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    // focusNextPrevChild returns false, so Tab arrives here; accepted without the base call, it
    // neither inserts a tab nor goes on to the parent.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    if (OnKeyUp)
        OnKeyUp(event->key(), event->modifiers());
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // The base goes first, so the handler sees the selection as the click left it.
    QPlainTextEdit::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) { QPlainTextEdit::contextMenuEvent(event); }

bool TMemo::focusNextPrevChild(bool) { return false; }
