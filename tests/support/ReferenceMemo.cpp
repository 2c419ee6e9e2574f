#include "ReferenceMemo.h"

#include "AdvanceBounds.h"
#include "MemoLayout.h"
#include "RowPredictor.h"
#include "RunHandler.h"
#include "Simd.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <utility>

#include <cmath>

#include "Application.h"

namespace {

// What the row counts of a laid-out document depend on.
struct RowKey {
    qreal width = -1;
    qreal margin = 0;
    qreal tabStop = 0;
    int wrapMode = 0;
    QFont font;
    bool operator==(const RowKey&) const = default;
};

// Copies [in, end) to out with every CR LF turned into one LF; returns the end of the
// output. out may be in itself: the output never overtakes the input.
template <class Out>
Out* LineFeedsFromCrLf(const char16_t* in, const char16_t* end, Out* out)
{
    while (in != end) {
        const char16_t c = *in++;
        if (c == u'\r' && in != end && *in == u'\n') {
            *out++ = Out(u'\n');
            ++in;
        } else {
            *out++ = Out(c);
        }
    }
    return out;
}

char16_t* LineFeedsFromCrLf(char16_t* begin, char16_t* end) { return LineFeedsFromCrLf(begin, end, begin); }

QString QtFromCrLf(std::u16string_view text)
{
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    const QChar* out = LineFeedsFromCrLf(text.data(), text.data() + text.size(), result.data());
    result.truncate(out - result.constData());
    return result;
}

// The first U+2029 in [in, end), or end.
const char16_t* FindParagraphSeparator(const char16_t* in, const char16_t* end)
{
#ifdef ARDELKA_SSE2
    const __m128i separator = _mm_set1_epi16(static_cast<short>(0x2029));
    while (end - in >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, separator));
        if (mask != 0)
            return in + std::countr_zero(static_cast<unsigned>(mask)) / 2;
        in += 8;
    }
#endif
    while (in != end && *in != u'\u2029')
        ++in;
    return in;
}

// The document's raw text has U+2029 between blocks; the program sees CR LF. Writes
// the text of raw from out on, which has room for twice raw's length; returns the end.
char16_t* CopyCrLfFromRaw(QStringView raw, char16_t* out)
{
    const auto* in = reinterpret_cast<const char16_t*>(raw.utf16());
    const char16_t* const end = in + raw.size();
    while (true) {
        const char16_t* separator = FindParagraphSeparator(in, end);
        out = std::copy(in, separator, out);
        if (separator == end)
            return out;
        *out++ = u'\r';
        *out++ = u'\n';
        in = separator + 1;
    }
}

// The whole text, its size known from the number of breaks.
std::u16string CrLfFromRaw(const QString& raw, qsizetype breaks)
{
    std::u16string result(static_cast<std::size_t>(raw.size() + breaks), u'\0');
    result.resize(static_cast<std::size_t>(CopyCrLfFromRaw(raw, result.data()) - result.data()));
    return result;
}

// The same into a buffer that is reused from call to call.
void AssignCrLfFromRaw(QStringView raw, std::u16string& out)
{
    out.resize(static_cast<std::size_t>(raw.size()) * 2);
    out.resize(static_cast<std::size_t>(CopyCrLfFromRaw(raw, out.data()) - out.data()));
}

} // namespace

struct TReferenceMemo::Impl {
    TReferenceMemo* q;
    int quiet = 0; // own format changes and fills: not a change of the text

    // A change reported by the document, waiting for the layout to catch up.
    bool changePending = false;
    int changeFrom = 0;
    int changeTo = 0;

    // Row counts of the wrapped blocks are right for this key until a relayout.
    bool rowsValid = false;
    RowKey rowKey;
    TAdvanceBounds advances;
    TRowPredictor predictor;
    QFont measuredFont;
    qreal measuredTab = -1;

    // Right-button release and the context menu.
    bool inMenu = false;
    bool rightUpPending = false;
    bool swallowRightRelease = false;

    explicit Impl(TReferenceMemo* memo) : q(memo) {}

    QTextDocument* Doc() const { return q->document(); }
    QPlainTextDocumentLayout* Layout() const
    {
        return static_cast<QPlainTextDocumentLayout*>(q->document()->documentLayout());
    }

    RowKey CurrentKey() const
    {
        const QTextDocument* doc = Doc();
        // The layout gives every row of a block the width it wraps at.
        const QTextBlock first = doc->firstBlock();
        Layout()->blockBoundingRect(first);
        const QTextLayout* layout = first.layout();
        const qreal width = layout->lineCount() > 0 ? layout->lineAt(0).width() : 0;
        return {width, doc->documentMargin(), doc->defaultTextOption().tabStopDistance(),
                static_cast<int>(doc->defaultTextOption().wrapMode()), doc->defaultFont()};
    }

    static qreal AvailableWidth(const RowKey& key) { return key.width; }

    void MeasureFor(const RowKey& key)
    {
        if (key.font == measuredFont && key.tabStop == measuredTab)
            return;
        advances.Measure(key.font, key.tabStop);
        predictor.Measure(key.font, Doc()->useDesignMetrics());
        measuredFont = key.font;
        measuredTab = key.tabStop;
    }

    // Makes the row count of one block right. Where the count can be known without
    // Qt's layout it is only stored: the block is laid out for real (to the same rows)
    // when it is drawn or a position inside it is asked for. Other blocks are laid out.
    void SettleBlock(QTextBlock block, QStringView text, qreal available)
    {
        int rows = predictor.Rows(text, available);
        if (rows < 0 && advances.FitsOneRow(text, available))
            rows = 1;
        if (rows < 0)
            Layout()->blockBoundingRect(block);
        else if (block.lineCount() != rows)
            block.setLineCount(rows);
    }

    // Settles every block from the first one; text is the document's raw text with
    // one separator character after each block.
    void SettleAll(QStringView text)
    {
        const RowKey key = CurrentKey();
        MeasureFor(key);
        const qreal available = AvailableWidth(key);
        const int rowsBefore = Doc()->lineCount();
        qsizetype offset = 0;
        for (QTextBlock block = Doc()->firstBlock(); block.isValid(); block = block.next()) {
            const qsizetype length = block.length() - 1;
            if (offset + length <= text.size())
                SettleBlock(block, text.sliced(offset, length), available);
            else
                Layout()->blockBoundingRect(block);
            offset += length + 1;
        }
        rowKey = key;
        rowsValid = true;
        if (Doc()->lineCount() != rowsBefore)
            emit Layout()->documentSizeChanged(Layout()->documentSize());
    }

    void EnsureRows()
    {
        if (!q->WordWrap())
            return;
        if (rowsValid && rowKey == CurrentKey())
            return;
        const QString raw = Doc()->toRawText();
        SettleAll(raw);
    }

    void SettleRange(int from, int to)
    {
        if (!q->WordWrap() || !rowsValid)
            return;
        const RowKey key = CurrentKey();
        if (!(rowKey == key)) {
            rowsValid = false;
            return;
        }
        const qreal available = AvailableWidth(key);
        const int end = Doc()->characterCount() - 1;
        const QTextBlock last = Doc()->findBlock(std::clamp(to, 0, end));
        for (QTextBlock block = Doc()->findBlock(std::clamp(from, 0, end)); block.isValid(); block = block.next()) {
            SettleBlock(block, block.text(), available);
            if (block == last)
                break;
        }
    }

    void OnContentsChange(int from, int, int added)
    {
        if (quiet)
            return;
        q->modified_ = true;
        if (!changePending) {
            changePending = true;
            changeFrom = from;
            changeTo = from + added;
        } else {
            changeFrom = std::min(changeFrom, from);
            changeTo = std::max(changeTo, from + added);
        }
    }

    void OnContentsChanged()
    {
        if (!changePending)
            return;
        changePending = false;
        SettleRange(changeFrom, changeTo);
        RunHandler(q->OnChange);
    }

    // The relayout after a width change puts every block back to one row.
    void OnLayoutUpdate(const QRectF& rect)
    {
        if (rect.top() == 0 && rect.height() >= 1e9)
            rowsValid = false;
    }

    long long ToCrLf(int pos) const { return pos + Doc()->findBlock(pos).blockNumber(); }

    int FromCrLf(long long pos) const
    {
        const QTextDocument* doc = Doc();
        int lo = 0;
        int hi = doc->blockCount() - 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (doc->findBlockByNumber(mid).position() + static_cast<long long>(mid) <= pos)
                lo = mid;
            else
                hi = mid - 1;
        }
        const QTextBlock block = doc->findBlockByNumber(lo);
        const long long offset = std::clamp<long long>(pos - block.position() - lo, 0, block.length() - 1);
        return static_cast<int>(block.position() + offset);
    }

    // Row (displayed line with wrap on, document line with it off) of a document position.
    int RowOf(int pos)
    {
        const QTextBlock block = Doc()->findBlock(pos);
        if (!q->WordWrap())
            return block.blockNumber();
        EnsureRows();
        Layout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
        return block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
    }

    // Document position where a row starts; -1 past the last row.
    int RowStart(long long row)
    {
        const QTextDocument* doc = Doc();
        if (!q->WordWrap()) {
            if (row < 0 || row >= doc->blockCount())
                return -1;
            return doc->findBlockByNumber(static_cast<int>(row)).position();
        }
        EnsureRows();
        if (row < 0 || row >= doc->lineCount())
            return -1;
        const QTextBlock block = doc->findBlockByLineNumber(static_cast<int>(row));
        Layout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const int index = static_cast<int>(row) - block.firstLineNumber();
        if (index <= 0 || index >= layout->lineCount())
            return block.position();
        return block.position() + layout->lineAt(index).textStart();
    }

    // A switch of wrap or scroll bars stands for rebuilding the control: everything
    // but the undo history stays, and it is not a change of the text. The selection
    // comes back as its start and length, the caret at its end.
    template <class F>
    void Rebuild(F&& apply)
    {
        const bool focused = q->hasFocus();
        const long long start = q->SelStart();
        const long long length = q->SelLength();
        ++quiet;
        apply();
        Doc()->clearUndoRedoStacks();
        q->SetSel(start, length);
        --quiet;
        if (focused && !q->hasFocus())
            q->setFocus();
        q->ensureCursorVisible();
    }

    void FireMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at)
    {
        RunHandler(q->OnMouseUp, button, shift, at.x(), at.y());
    }
};

TReferenceMemo::TReferenceMemo(QWidget* parent) : QPlainTextEdit(parent), d_(std::make_unique<Impl>(this))
{
    // Before any text, and before anything is connected to the layout. The editor
    // gave its own layout the viewport to measure on; the new one gets it too.
    auto* layout = new TMemoLayout(document());
    document()->setDocumentLayout(layout);
    layout->setPaintDevice(viewport());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);

    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);

    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) { d_->OnContentsChange(from, removed, added); });
    connect(document(), &QTextDocument::contentsChanged, this, [this] { d_->OnContentsChanged(); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            [this](const QRectF& rect) { d_->OnLayoutUpdate(rect); });
}

TReferenceMemo::~TReferenceMemo() = default;

std::u16string TReferenceMemo::Text() const
{
    return CrLfFromRaw(document()->toRawText(), document()->blockCount() - 1);
}

std::u16string_view TReferenceMemo::ReadText(long long from, long long count, long long& start,
                                             std::u16string& buffer) const
{
    QTextDocument* doc = document();
    const int rawEnd = doc->characterCount() - 1; // the last block's end is no text
    const int rawFrom = d_->FromCrLf(from);
    // One unit more than the end maps to, so that a line break there comes whole.
    const int rawTo = std::min(rawEnd, d_->FromCrLf(from + count) + 1);
    start = d_->ToCrLf(rawFrom);
    if (rawTo <= rawFrom) {
        buffer.clear();
        return buffer;
    }
    QTextCursor range(doc);
    range.setPosition(rawFrom);
    range.setPosition(rawTo, QTextCursor::KeepAnchor);
    AssignCrLfFromRaw(range.selectedText(), buffer);
    return buffer;
}

bool TReferenceMemo::IsEmpty() const { return document()->characterCount() <= 1; }

long long TReferenceMemo::TextLength() const
{
    return static_cast<long long>(document()->characterCount()) - 1 + document()->blockCount() - 1;
}

void TReferenceMemo::SetLinesText(std::u16string_view crlfText) { SetLinesText(std::u16string(crlfText)); }

void TReferenceMemo::SetLinesText(std::u16string&& crlfText)
{
    // Taken over, so that it is freed here: the document holds its own copy.
    std::u16string buffer;
    buffer.swap(crlfText);
    buffer.resize(
        static_cast<std::size_t>(LineFeedsFromCrLf(buffer.data(), buffer.data() + buffer.size()) - buffer.data()));
    // A view of the buffer: the document copies the text in, and its own text is never
    // empty, so Qt's append does not keep this view as its storage.
    const QString text =
        QString::fromRawData(reinterpret_cast<const QChar*>(buffer.data()), static_cast<qsizetype>(buffer.size()));
    ++d_->quiet;
    setPlainText(text);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    --d_->quiet;
    d_->changePending = false;
    d_->rowsValid = false;
    if (WordWrap())
        d_->SettleAll(text);
    modified_ = true;
    RunHandler(OnChange);
}

void TReferenceMemo::Clear()
{
    ++d_->quiet;
    QPlainTextEdit::clear();
    document()->clearUndoRedoStacks();
    --d_->quiet;
    d_->changePending = false;
    d_->rowsValid = false;
}

long long TReferenceMemo::SelStart() const { return d_->ToCrLf(textCursor().selectionStart()); }

long long TReferenceMemo::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return d_->ToCrLf(cursor.selectionEnd()) - d_->ToCrLf(cursor.selectionStart());
}

void TReferenceMemo::SetSel(long long start, long long length)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(d_->FromCrLf(start));
    cursor.setPosition(d_->FromCrLf(start + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

std::u16string TReferenceMemo::SelText() const
{
    const QString raw = textCursor().selectedText();
    return CrLfFromRaw(raw, raw.count(QChar::ParagraphSeparator));
}

void TReferenceMemo::ReplaceSel(std::u16string_view text, bool canUndo)
{
    QTextCursor cursor = textCursor();
    if (!canUndo)
        document()->setUndoRedoEnabled(false);
    // One edit, however many lines: the document reports one change, not one per line.
    cursor.beginEditBlock();
    cursor.insertText(QtFromCrLf(text));
    cursor.endEditBlock();
    if (!canUndo) {
        document()->setUndoRedoEnabled(true);
        document()->clearUndoRedoStacks();
    }
    setTextCursor(cursor);
}

void TReferenceMemo::SelectAll() { selectAll(); }

long long TReferenceMemo::LineFromChar(long long index) const
{
    const int pos = index < 0 ? textCursor().position() : d_->FromCrLf(index);
    return d_->RowOf(pos);
}

long long TReferenceMemo::LineIndex(long long line) const
{
    if (line == -1)
        line = d_->RowOf(textCursor().position());
    const int start = d_->RowStart(line);
    return start < 0 ? -1 : d_->ToCrLf(start);
}

TCaretPos TReferenceMemo::CaretPos() const
{
    const int start = textCursor().selectionStart();
    const int row = d_->RowOf(start);
    // The row starts in the same block, so the column needs no break counting.
    return {start - d_->RowStart(row), row};
}

bool TReferenceMemo::CanUndo() const { return document()->isUndoAvailable(); }
void TReferenceMemo::Undo() { undo(); }
void TReferenceMemo::CutToClipboard() { cut(); }
void TReferenceMemo::CopyToClipboard() { copy(); }
void TReferenceMemo::PasteFromClipboard() { paste(); }

void TReferenceMemo::ClearSelection()
{
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

bool TReferenceMemo::WordWrap() const { return lineWrapMode() == QPlainTextEdit::WidgetWidth; }

void TReferenceMemo::SetWordWrap(bool value)
{
    if (value == WordWrap())
        return;
    d_->Rebuild([&] { setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); });
}

void TReferenceMemo::SetScrollBars(TScrollStyle value)
{
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    const bool vertical = value == TScrollStyle::ssVertical || value == TScrollStyle::ssBoth;
    const bool horizontal = value == TScrollStyle::ssHorizontal || value == TScrollStyle::ssBoth;
    d_->Rebuild([&] {
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    });
}

TFont TReferenceMemo::Font() const { return {font(), palette().color(QPalette::Active, QPalette::Text)}; }

void TReferenceMemo::SetFont(const TFont& value)
{
    ++d_->quiet;
    setFont(value.Font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, value.Color);
    setPalette(colours);
    --d_->quiet;
}

void TReferenceMemo::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        event->accept(); // not typed; the focus stays here
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        // Shift+Enter would insert a soft line separator; here every break is a line break.
        QKeyEvent plain(event->type(), key, event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TReferenceMemo::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    // A held key repeats its press and release; only the real release counts.
    if (!event->isAutoRepeat())
        RunHandler(OnKeyUp, event->key(), event->modifiers());
}

void TReferenceMemo::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::RightButton || contextMenuPolicy() != Qt::DefaultContextMenu) {
        d_->FireMouseUp(event->button(), event->modifiers(), at);
        return;
    }
    if (d_->swallowRightRelease) {
        // The menu opened on the press has already reported this button.
        d_->swallowRightRelease = false;
        return;
    }
    // Where the menu opens on the release, it follows this event; report after it.
    d_->rightUpPending = true;
    const Qt::KeyboardModifiers shift = event->modifiers();
    QTimer::singleShot(0, this, [this, shift, at] {
        if (d_->rightUpPending && !d_->inMenu) {
            d_->rightUpPending = false;
            d_->FireMouseUp(Qt::RightButton, shift, at);
        }
    });
}

void TReferenceMemo::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    d_->inMenu = true;
    menu->exec(event->globalPos());
    d_->inMenu = false;
    menu.reset();
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    d_->rightUpPending = false;
    d_->swallowRightRelease = (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
    d_->FireMouseUp(Qt::RightButton, event->modifiers(), event->pos());
}

bool TReferenceMemo::focusNextPrevChild(bool) { return false; }

QMimeData* TReferenceMemo::createMimeDataFromSelection() const
{
    // Qt's own plain text of a selection turns no-break spaces into blanks; the
    // clipboard gets the characters as they are, lines separated by line feeds.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QChar(u'\n'));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}
