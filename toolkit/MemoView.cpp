/*
 * A plain-text editor widget that keeps its text in a store with CR LF breaks and lays out only
 * the lines it needs. Positions are UTF-16 offsets into that text; rows are what the lines take up
 * on screen, so with wrap on one line may span several. Keys, mouse, drops, paste, undo and input
 * methods end up in one replace routine, which updates store, history, row counts, layouts and
 * caret before the change handler runs. Painting, caret rectangles and hit testing share one walk
 * over the lines in view. Row numbers hold only while font, width and wrap match the last count,
 * so entry points settle the rows first.
 */
#include "MemoView.h"
#include "MemoAccessible.h"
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

namespace {

// The view borrows the string's buffer, so it must not outlive s or be used after s changes.
[[maybe_unused]] QStringView View(const std::u16string& s)
{
    return QStringView(s.data(), static_cast<qsizetype>(s.size()));
}

// A character beyond U+FFFF takes two units, a high one and then a low one: U+1F600 is D83D DE00.
// Backspace needs both tests to remove such a pair together.
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Typed text: anything but control characters.
bool IsTyped(const QString& text)
{
    // Keys such as the arrows carry no text and so do not count as typed.
    if (text.isEmpty())
        return false;
    // One control character rejects the whole string. The halves of a surrogate pair have a
    // category of their own, so characters outside the basic plane still pass.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The characters that end a word for a double-click besides blanks, as Qt's own editor has them.
bool IsWordSeparator(QChar c)
{
    // The underscore is not in the list, so foo_bar is one word, while in foo-bar the hyphen ends
    // the first.
    static constexpr std::u16string_view kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return kSeparators.find(c.unicode()) != std::u16string_view::npos;
}

} // namespace

TMemoView::TMemoView(QWidget* parent) : QAbstractScrollArea(parent), lines_(text_, counter_, viewport())
{
    // With a fixed policy the bar does not come and go with the length of the text, so the
    // viewport width, from which the wrap width is derived, stays the same while typing.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the widget no input method events, and composed text could
    // not be entered.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    horizontalScrollBar()->setSingleStep(20); // as Qt's own editor steps sideways
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);

    // The selection looks the same when the editor is not the active window.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    // The first count of the rows: scroll ranges and row lookups read rows_, so it has to be
    // filled before anything is painted or asked for.
    Recount();
    TMemoAccessible::Install();
}

TMemoView::~TMemoView() = default;

// --- the text -------------------------------------------------------------------

void TMemoView::SetLinesText(std::u16string&& crlfText)
{
    std::u16string buffer;
    buffer.swap(crlfText); // taken over: freed with the store's old text, never held twice
    // Called before the store changes, while 0..Length() still means the old text. The result is
    // handed to Changed once the new text and its rows are in place; Edit keeps the same order.
    const TMemoAccessible::Change change = TMemoAccessible::Changing(*this, 0, text_.Length());
    text_.TakeOver(std::move(buffer));
    // Recorded steps hold positions in the old text; replayed on the new one they would replace
    // the wrong span.
    undo_.Clear();
    anchor_ = caret_ = text_.Length();
    Recount();
    TMemoAccessible::Changed(*this, change, text_.Length());
    EnsureCaretVisible();
    // Set before the handler runs, so that OnChange already sees the text as modified.
    modified_ = true;
    RunHandler(OnChange);
}

// Unlike SetLinesText, this leaves modified_ as it was and does not run OnChange.
void TMemoView::Clear()
{
    const TMemoAccessible::Change change = TMemoAccessible::Changing(*this, 0, text_.Length());
    text_.Clear();
    undo_.Clear();
    anchor_ = caret_ = 0;
    Recount();
    TMemoAccessible::Changed(*this, change, 0);
    EnsureCaretVisible();
}

// The anchor goes to start and the caret to start + length, so a negative length gives a selection
// whose caret stands before its anchor.
void TMemoView::SetSel(long long start, long long length)
{
    anchor_ = text_.Snap(start);
    caret_ = text_.Snap(start + length);
    TMemoAccessible::SelectionMoved(*this);
    // A negative value means that no column is remembered: the next Up or Down takes it from the
    // caret.
    wantedX_ = -1;
    EnsureCaretVisible();
    RestartBlink();
}

void TMemoView::ReplaceSel(std::u16string_view text, bool canUndo)
{
    // An edit that is not recorded shifts the text under the recorded steps, so the history cannot
    // be kept.
    if (!canUndo)
        undo_.Clear();
    Edit(SelStart(), SelStart() + SelLength(), text, canUndo ? std::optional(TMemoUndo::Kind::Paste) : std::nullopt);
}

void TMemoView::Undo()
{
    if (!undo_.CanUndo())
        return;
    // A step replaces what it once inserted by what it removed. Typing "ab" at 5 is held as
    // position 5, inserted "ab", removed nothing; undoing it replaces 5..7 with nothing. No undo
    // kind is passed, or the replay would be recorded as a new step.
    const TMemoUndo::Step& step = undo_.Take();
    const TextPos caret = step.undoneCaret; // read before OnChange may change the history
    // The view of step.removed points into the history. That holds because Edit has finished
    // reading its text before it runs OnChange.
    Edit(step.pos, step.pos + static_cast<TextPos>(step.inserted.size()), step.removed, std::nullopt);
    // A negative caret means the step carries none of its own; the caret then stays where Edit
    // left it, behind the text put back.
    if (caret >= 0)
        MoveCaret(caret, false);
}

void TMemoView::Redo()
{
    if (!undo_.CanRedo())
        return;
    // The mirror of Undo: what the step removed is replaced by what it inserted, so in the example
    // of "ab" typed at 5, the empty span 5..5 gets "ab" again.
    const TMemoUndo::Step& step = undo_.TakeUndone();
    const TextPos caret = step.redoneCaret; // read before OnChange may change the history
    Edit(step.pos, step.pos + static_cast<TextPos>(step.removed.size()), step.inserted, std::nullopt);
    if (caret >= 0)
        MoveCaret(caret, false);
}

void TMemoView::SelectAll()
{
    anchor_ = 0;
    // The caret takes the far end, so the view scrolls to the end of the text.
    caret_ = text_.Length();
    TMemoAccessible::SelectionMoved(*this);
    EnsureCaretVisible();
    viewport()->update();
}

void TMemoView::CopyToClipboard() { CopyTo(QClipboard::Clipboard); }

void TMemoView::CopyTo(QClipboard::Mode mode)
{
    // With nothing selected the clipboard keeps what it holds, rather than being emptied.
    if (anchor_ == caret_)
        return;
    std::u16string text = SelText();
    text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end()); // every CR is half of a break
    QApplication::clipboard()->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())), mode);
}

// Without a selection both calls do nothing: the copy returns early, and Edit ignores an empty
// span with no text.
void TMemoView::CutToClipboard()
{
    CopyToClipboard();
    ClearSelection();
}

void TMemoView::PasteFromClipboard() { PasteFrom(QClipboard::Clipboard); }

void TMemoView::PasteFrom(QClipboard::Mode mode)
{
    // Held in a local because the view given to Edit points into this string's buffer.
    const QString text = QApplication::clipboard()->text(mode);
    // An empty clipboard must not reach Edit, where empty text would delete the selection.
    if (!text.isEmpty())
        Edit(
            SelStart(), SelStart() + SelLength(),
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())),
            TMemoUndo::Kind::Paste);
}

void TMemoView::ClearSelection() { Edit(SelStart(), SelStart() + SelLength(), {}); }

// Replaces from..to with text, and is where every change short of replacing or clearing the whole
// text is made. What concerns the old text (lines touched, removed characters, accessibility) has
// to be read before Replace, and what concerns the new text after it. Passing no undo kind leaves
// the history alone, which Undo and Redo depend on.
void TMemoView::Edit(TextPos from, TextPos to, std::u16string_view text, std::optional<TMemoUndo::Kind> undo)
{
    from = text_.Snap(from);
    to = text_.Snap(to);
    if (to < from)
        std::swap(from, to);
    // Nothing would change, so there is no undo step and no OnChange. Delete at the end of the
    // text comes here with from equal to to.
    if (from == to && text.empty())
        return;
    // Edited below is told only about the touched lines, so the counts of all the others must
    // already fit the current font and width.
    SettleRows();
    const LineNo first = text_.LineFromPosition(from);
    const LineNo removed = text_.LineFromPosition(to) - first + 1;
    const TextPos lineStart = text_.LineStart(first);
    // Copied only when the step is recorded, which spares a copy of the removed text during undo
    // and redo.
    const std::u16string removedText = !undo ? std::u16string() : text_.Range(from, to - from);
    const TMemoAccessible::Change change = TMemoAccessible::Changing(*this, from, to);
    // The end comes from the store and not from the length of text, as a lone line feed is stored
    // as CR LF and takes one unit more.
    const TextPos end = text_.Replace(from, to - from, text);
    if (undo) // the store's own breaks, so that an undo restores them exactly
        undo_.Record(from, removedText, text_.Range(from, end - from), *undo);
    const LineNo inserted = text_.LineFromPosition(end) - first + 1;
    // The last three figures are the edit's offset in its first line, the units taken out and the
    // units put in.
    lines_.Edited(rows_, first, removed, inserted, from - lineStart, to - from, end - from);
    anchor_ = caret_ = end;
    TMemoAccessible::Changed(*this, change, end);
    wantedX_ = -1;
    modified_ = true;
    // The range has to grow before the caret is scrolled to: a scroll bar clamps its value, and a
    // caret on a newly added last row would stay below the view.
    UpdateScrollBars();
    EnsureCaretVisible();
    RestartBlink();
    // Runs last, when text, rows, caret and history agree, since a handler may read the editor or
    // change it again.
    RunHandler(OnChange);
}

std::u16string TMemoView::LineText(LineNo line) const
{
    const TextPos start = text_.LineStart(line);
    return text_.Range(start, text_.LineEnd(line) - start);
}

// --- rows ---------------------------------------------------------------------

TMemoRowCounter::Setting TMemoView::CurrentSetting() const
{
    // The wrap width leaves a margin on both sides: with a margin of 4, a viewport 400 wide gives
    // rows 392 wide.
    return {font(), static_cast<qreal>(viewport()->width() - 2 * kMargin), kTabStop, wrap_};
}

void TMemoView::Recount()
{
    // The counter takes the new settings first, because CountAll measures with them. The layouts
    // made under the old settings are then dropped, and the scroll range is derived from the new
    // total.
    counter_.SetUp(CurrentSetting(), viewport());
    counter_.CountAll(text_, rows_);
    lines_.Clear();
    UpdateScrollBars();
    viewport()->update();
}

// Recounts only if font, width or wrap differ from those of the last count. It is cheap when
// nothing changed, so it is called wherever row numbers are about to be used.
void TMemoView::SettleRows()
{
    TMemoRowCounter::Setting now = CurrentSetting();
    // Without wrap the width last counted with is copied in, so a mere resize compares equal and
    // costs no recount of the whole text.
    if (!now.wrap) // the width does not matter to one row a line
        now.width = counter_.Current().width;
    if (!(counter_.Current() == now))
        Recount();
}

bool TMemoView::IsLong(LineNo line) const { return lines_.IsLong(line); }

// The row within its line that holds pos, or 0 for a line that is not long.
RowNo TMemoView::RowInLongLine(TextPos pos) const
{
    const LineNo line = text_.LineFromPosition(pos);
    if (!IsLong(line))
        return 0;
    const std::vector<qsizetype>& starts = RowStartsOf(line);
    // The last row starting at or before the offset. With starts 0, 80, 160, offset 79 gives row 0
    // and offset 80 gives row 1: a position at a wrap point belongs to the row that begins there.
    return std::upper_bound(starts.begin(), starts.end(), pos - text_.LineStart(line)) - starts.begin() - 1;
}

// What comes back may cover just a part of a long line: its offset and firstRow tell where its
// text and rows begin within the line. Callers therefore add offset to turn a layout position into
// one in the line.
const TMemoView::Laid& TMemoView::LayoutOf(LineNo line, RowNo row) const
{
    return lines_.LayoutOf(line, row, VisibleRows());
}

const std::vector<qsizetype>& TMemoView::RowStartsOf(LineNo line) const { return lines_.RowStartsOf(line); }

RowNo TMemoView::RowOf(TextPos pos) const
{
    pos = text_.Snap(pos);
    const LineNo line = text_.LineFromPosition(pos);
    const std::vector<qsizetype>& starts = RowStartsOf(line);
    const auto after = std::upper_bound(starts.begin(), starts.end(), pos - text_.LineStart(line));
    // Rows are numbered through the whole text: for a line whose first row is 10 and whose rows
    // start at 0 and 80, offset 80 is in row 11.
    return rows_.FirstRow(line) + (after - starts.begin()) - 1;
}

TextPos TMemoView::RowStart(RowNo row) const
{
    // Callers rely on -1 for a row that does not exist; the End key uses it to recognise the last
    // row.
    if (row < 0 || row >= rows_.TotalRows())
        return -1;
    const LineNo line = rows_.LineOfRow(row);
    const std::vector<qsizetype>& starts = RowStartsOf(line);
    const auto inLine = static_cast<std::size_t>(row - rows_.FirstRow(line));
    // Should the line have fewer starts than the row asked for, the line's own start stands in.
    return text_.LineStart(line) + (inLine < starts.size() ? starts[inLine] : 0);
}

long long TMemoView::LineFromChar(long long index) const
{
    // Settling changes only derived figures, rows and layouts and the scroll range, never the
    // text; hence the cast in a const query.
    const_cast<TMemoView*>(this)->SettleRows();
    // A negative index asks about the caret. The number returned is that of a row with wrap on and
    // of a line with wrap off, and LineIndex takes numbers in the same sense.
    const TextPos pos = index < 0 ? caret_ : index;
    return wrap_ ? RowOf(pos) : text_.LineFromPosition(text_.Snap(pos));
}

long long TMemoView::LineIndex(long long line) const
{
    const_cast<TMemoView*>(this)->SettleRows();
    // -1 stands for the caret's own line; other numbers out of range give -1 in either mode.
    if (line == -1)
        line = LineFromChar(-1);
    if (wrap_)
        return RowStart(line);
    return line >= 0 && line < text_.LineCount() ? text_.LineStart(line) : -1;
}

TCaretPos TMemoView::CaretPos() const
{
    // Reported for the start of the selection, wherever the caret itself is. The column counts
    // UTF-16 units: a selection starting at 85 in a row that begins at 80 is in column 5.
    const long long row = LineFromChar(SelStart());
    return {SelStart() - LineIndex(row), row};
}

// --- settings -------------------------------------------------------------------

void TMemoView::SetWordWrap(bool value)
{
    if (value == wrap_)
        return;
    wrap_ = value;
    undo_.Clear(); // a switch stands for rebuilding the control: the history goes with it
    horizontalScrollBar()->setValue(0);
    Recount();
    EnsureCaretVisible();
}

void TMemoView::SetScrollBars(TScrollStyle value)
{
    if (value != scrollBars_)
        undo_.Clear(); // as a wrap switch
    scrollBars_ = value;
    const bool vertical = value == TScrollStyle::ssVertical || value == TScrollStyle::ssBoth;
    const bool horizontal = value == TScrollStyle::ssHorizontal || value == TScrollStyle::ssBoth;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Showing or hiding the vertical bar changes the viewport width and with it the wrapping.
    SettleRows();
    EnsureCaretVisible();
}

TFont TMemoView::Font() const { return {font(), palette().color(QPalette::Active, QPalette::Text)}; }

void TMemoView::SetFont(const TFont& value)
{
    setFont(value.Font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, value.Color);
    setPalette(colours);
    // A changed font has normally been settled through changeEvent by now; the settings then
    // compare equal and nothing is counted again.
    SettleRows();
    EnsureCaretVisible();
}

void TMemoView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // The font may also change from outside, through a parent or the application, without SetFont
    // being called.
    if (event->type() == QEvent::FontChange)
        SettleRows();
}

void TMemoView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SettleRows();
    // Needed on its own: without wrap SettleRows does not recount, yet the page sizes and ranges
    // depend on the new size.
    UpdateScrollBars();
}

// --- scrolling ------------------------------------------------------------------

int TMemoView::RowHeight() const { return std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font()).height()))); }

// Whole rows only: 105 pixels at 20 a row give 5. It is at least 1, so that paging moves even in a
// tiny view.
int TMemoView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

void TMemoView::UpdateScrollBars()
{
    const int visible = VisibleRows();
    const RowNo total = rows_.TotalRows();
    // The vertical bar counts rows, the horizontal one pixels. With 100 rows and 20 visible the
    // highest value is 80, which puts the last row at the bottom.
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<RowNo>(0, total - visible)));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    // Without wrap the width is that of the widest line laid out so far, so the range can grow as
    // more of the text comes into view.
    const int content = wrap_ ? 0 : static_cast<int>(std::ceil(lines_.Widest())) + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, content - width));
    horizontalScrollBar()->setPageStep(width);
}

void TMemoView::EnsureCaretVisible()
{
    // Scrolls no farther than needed. With the top at row 10 and 20 rows visible, a caret in row
    // 35 moves the top to 16, so that row 35 is the last one shown.
    SettleRows();
    const RowNo row = RowOf(caret_);
    const int top = verticalScrollBar()->value();
    const int visible = VisibleRows();
    if (row < top)
        verticalScrollBar()->setValue(static_cast<int>(row));
    else if (row >= top + visible)
        verticalScrollBar()->setValue(static_cast<int>(row - visible + 1));
    if (!wrap_) {
        // CaretX lays out the caret's line, which may raise the widest width; it has to come
        // before UpdateScrollBars, and that before setValue, which clamps to the range.
        const int x = static_cast<int>(CaretX());
        UpdateScrollBars(); // the caret's line may be the widest now
        QScrollBar* bar = horizontalScrollBar();
        const int room = viewport()->width() - 2 * kMargin;
        if (x < bar->value())
            bar->setValue(x);
        else if (x >= bar->value() + room)
            bar->setValue(x - room + 1);
    }
    viewport()->update();
}

// The vertical value counts rows, so the distances passed in are not pixels to shift by; the whole
// view is painted anew.
void TMemoView::scrollContentsBy(int, int) { viewport()->update(); }

// Calls f with the line, a layout and the viewport point of that layout's origin, from top to
// bottom, until f returns false. The origin may lie above the view when the first line begins
// there, so f can be given rows that are not visible.
template <class F>
void TMemoView::ForEachVisibleLine(F&& f) const
{
    const RowNo top = verticalScrollBar()->value();
    LineNo line = rows_.LineOfRow(top);
    RowNo inLine = top - rows_.FirstRow(line);
    // The top margin belongs to the text and scrolls away with its first row.
    qreal y = top == 0 ? kMargin : 0;
    const qreal x = kMargin - horizontalScrollBar()->value();
    const qreal bottom = viewport()->height();
    for (; line < text_.LineCount() && y < bottom; ++line, inLine = 0) {
        if (lines_.IsChunked(line)) {
            // A long line without wrap: of each row in view, the chunks across the view.
            for (RowNo row = inLine; row < rows_.RowsOf(line) && y < bottom; ++row) {
                qreal height = 0;
                bool more = true;
                // The range is the view in the line's own coordinates. With a margin of 4 and the
                // bar at 100, x is -96 and the chunks from 96 to 96 plus the view's width are
                // asked for.
                lines_.ForEachChunk(line, row, -x, viewport()->width() - x, [&](const Laid& laid) {
                    // ForEachChunk cannot be stopped from the callback, so once f has returned
                    // false the remaining chunks are only passed over.
                    if (more)
                        more = f(line, laid, QPointF(x + laid.x, y));
                    height = std::max(height, laid.height);
                });
                if (!more)
                    return;
                y += height;
            }
            continue;
        }
        const Laid& laid = LayoutOf(line, inLine);
        const int row = static_cast<int>(std::clamp<RowNo>(inLine - laid.firstRow, 0, laid.layout->lineCount() - 1));
        // Moves the layout up so that the wanted row lands at y: to show its third row first, with
        // rows 20 high, the origin goes to -40.
        const QPointF origin(x, y - laid.layout->lineAt(row).y());
        if (!f(line, laid, origin))
            return;
        y = origin.y() + laid.height;
    }
}

// --- painting -------------------------------------------------------------------

void TMemoView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const TextPos selFrom = SelStart();
    const TextPos selTo = SelStart() + SelLength();
    // A selection takes the caret's place; the caret shows only when nothing is selected.
    const bool drawCaret = caretShown_ && hasFocus() && selFrom == selTo;
    const QRectF clip = event->rect();
    QTextLayout::FormatRange selection;
    selection.format.setBackground(palette().brush(QPalette::Highlight));
    selection.format.setForeground(palette().brush(QPalette::HighlightedText));
    ForEachVisibleLine([&](LineNo line, const Laid& laid, QPointF origin) {
        const TextPos start = text_.LineStart(line) + laid.offset;
        const TextPos end = start + laid.layout->text().size();
        QList<QTextLayout::FormatRange> selections;
        // The selection is cut to this layout's text and made relative to it: 95..130 over a
        // layout covering 100..120 becomes start 0, length 20.
        if (selFrom < end && selTo > start) {
            selection.start = static_cast<int>(std::max(selFrom, start) - start);
            selection.length = static_cast<int>(std::min(selTo, end) - start) - selection.start;
            selections.append(selection);
        }
        if (!preedit_.isEmpty() && caret_ >= start && caret_ <= end) {
            // The composition shows in the caret's line, the caret inside it.
            const int inLayout = static_cast<int>(caret_ - start);
            const std::unique_ptr<QTextLayout> composed = ComposedLayout(laid, inLayout);
            composed->draw(&painter, origin, selections, clip);
            if (caretShown_ && hasFocus() && !preeditHidesCaret_)
                composed->drawCursor(&painter, origin, inLayout + preeditCaret_, 1);
            return true;
        }
        laid.layout->draw(&painter, origin, selections, clip);
        // -1 means that no text is being dragged over the view.
        if (dropCaret_ >= 0) { // dragged text: where it would go, in place of the caret
            if (dropCaret_ >= start && dropCaret_ <= end)
                laid.layout->drawCursor(&painter, origin, static_cast<int>(dropCaret_ - start), 1);
        } else if (drawCaret && caret_ >= start && caret_ <= end) {
            laid.layout->drawCursor(&painter, origin, static_cast<int>(caret_ - start), 1);
        }
        return true;
    });
    // A line laid out for this frame may be the widest yet: the range follows it.
    if (!wrap_ && std::ceil(lines_.Widest()) + 2 * kMargin - viewport()->width() > horizontalScrollBar()->maximum())
        QTimer::singleShot(0, this, [this] { UpdateScrollBars(); });
}

// The caret's rectangle in the viewport, found by the same walk as painting; it stays a null
// rectangle when the caret is out of view.
QRect TMemoView::cursorRect() const
{
    QRect found;
    const LineNo caretLine = text_.LineFromPosition(caret_);
    ForEachVisibleLine([&](LineNo line, const Laid& laid, QPointF origin) {
        // Goes on through the lines above the caret's line and stops at the first one below it.
        if (line != caretLine)
            return line < caretLine;
        // Of a long line, the part laid out that holds the caret.
        const int inLine = static_cast<int>(caret_ - text_.LineStart(line) - laid.offset);
        if (inLine < 0 || inLine > laid.layout->text().size())
            return true;
        // While composing, the caret stands inside the composition.
        const std::unique_ptr<QTextLayout> composed = preedit_.isEmpty() ? nullptr : ComposedLayout(laid, inLine);
        const int at = composed ? inLine + preeditCaret_ : inLine;
        // The composed layout can break its rows elsewhere than the plain one, so the row is
        // looked up in whichever of the two is on screen.
        const QTextLine row = (composed ? *composed : *laid.layout).lineForTextPosition(at);
        if (!row.isValid())
            return true;
        const qreal x = row.cursorToX(at);
        found = QRectF(origin.x() + x, origin.y() + row.y(), 1, row.height()).toRect(); // rounded as Qt's editor
        return false;
    });
    return found;
}

QRect TMemoView::CharacterRect(TextPos pos) const
{
    QRect found;
    pos = text_.Snap(pos);
    const LineNo posLine = text_.LineFromPosition(pos);
    ForEachVisibleLine([&](LineNo line, const Laid& laid, QPointF origin) {
        if (line != posLine)
            return true;
        const int inLine = static_cast<int>(pos - text_.LineStart(line) - laid.offset);
        const QTextLine row = laid.layout->lineForTextPosition(inLine);
        if (inLine >= 0 && row.isValid()) {
            const qreal x = row.cursorToX(inLine);
            // A break or the end shows as a blank of the font's average width.
            const qreal right =
                pos < text_.LineEnd(line) ? row.cursorToX(inLine + 1) : x + QFontMetricsF(font()).averageCharWidth();
            // In right-to-left text the next cursor position lies to the left, so the smaller x is
            // the left edge and the distance is the width.
            found = QRectF(origin.x() + std::min(x, right), origin.y() + row.y(), std::abs(right - x), row.height())
                        .toAlignedRect();
        }
        return false;
    });
    return found;
}

qreal TMemoView::CaretX() const
{
    const LineNo line = text_.LineFromPosition(caret_);
    const Laid& laid = lines_.LayoutAt(line, caret_ - text_.LineStart(line), VisibleRows());
    const int inLine = static_cast<int>(caret_ - text_.LineStart(line) - laid.offset);
    const QTextLine row = laid.layout->lineForTextPosition(inLine);
    // Measured from the start of the row, without margin or scrolling. A chunk of a long line adds
    // its own place in the row, so the value compares directly with the horizontal bar.
    return laid.x + (row.isValid() ? row.cursorToX(inLine) : 0);
}

void TMemoView::RestartBlink()
{
    // The caret is shown at once after each move or edit, instead of waiting out a dark phase.
    caretShown_ = true;
    // The flash time is a full on and off cycle, so 1000 ms toggles every 500. Zero or less means
    // no blinking, and the caret then stays lit.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update();
}

void TMemoView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == autoScroll_.timerId()) {
        AutoScroll();
        return;
    }
    if (event->timerId() == tripleClick_.timerId()) {
        // The timer only marks the time in which a third click counts; firing once closes it.
        tripleClick_.stop();
        return;
    }
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    // Just the caret's surroundings are repainted, two pixels wider on each side than its
    // rectangle.
    viewport()->update(cursorRect().adjusted(-2, -2, 2, 2));
}

void TMemoView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void TMemoView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The caret needs no hiding of its own: painting checks for the focus.
    blink_.stop();
    viewport()->update();
}

// Refusing to move the focus makes Tab arrive in keyPressEvent, which swallows it.
bool TMemoView::focusNextPrevChild(bool) { return false; }

// --- keys -----------------------------------------------------------------------

TextPos TMemoView::NextPosition(TextPos pos, bool words) const
{
    const LineNo line = text_.LineFromPosition(pos);
    // At a line's end the step goes over the whole break: in "ab" CR LF "cd" from 2 to 4, never
    // between CR and LF. PreviousPosition goes from 4 back to 2. At the end of the text the
    // position is returned unchanged.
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

// The position nearest to x in a given row, where x is measured as in CaretX. A row outside the
// text is clamped to the first or the last.
TextPos TMemoView::PositionInRow(RowNo row, qreal x) const
{
    row = std::clamp<RowNo>(row, 0, rows_.TotalRows() - 1);
    const LineNo line = rows_.LineOfRow(row);
    const RowNo inLine = std::max<RowNo>(0, row - rows_.FirstRow(line));
    if (lines_.IsChunked(line))
        return text_.LineStart(line) + lines_.PositionInChunkedRow(line, inLine, x);
    const Laid& laid = LayoutOf(line, inLine);
    const QTextLayout& layout = *laid.layout;
    const int at = static_cast<int>(std::clamp<RowNo>(inLine - laid.firstRow, 0, layout.lineCount() - 1));
    return text_.LineStart(line) + laid.offset + layout.lineAt(at).xToCursor(x);
}

// Here x counts from the layout's own origin, unlike in PositionInRow.
TextPos TMemoView::PositionInLaid(LineNo line, const Laid& laid, const QTextLine& row, qreal x) const
{
    // A chunk of a long line without wrap: x is looked up across the whole row.
    if (lines_.IsChunked(line))
        return text_.LineStart(line) + lines_.PositionInChunkedRow(line, laid.firstRow, laid.x + x);
    return text_.LineStart(line) + laid.offset + row.xToCursor(x);
}

// With extend the anchor stays and the selection grows or shrinks. The column remembered in
// wantedX_ is not touched, which MoveRows depends on; callers that give the column up reset it
// themselves.
void TMemoView::MoveCaret(TextPos pos, bool extend)
{
    caret_ = text_.Snap(pos);
    if (!extend)
        anchor_ = caret_;
    TMemoAccessible::SelectionMoved(*this);
    EnsureCaretVisible();
    RestartBlink();
}

void TMemoView::MoveRows(RowNo by, bool extend)
{
    const RowNo row = RowOf(caret_);
    // Selecting past the first or the last row goes on to the start or the end, and
    // the column is taken from there.
    if (extend && (row + by < 0 || row + by >= rows_.TotalRows())) {
        MoveCaret(row + by < 0 ? 0 : text_.Length(), true);
        wantedX_ = -1;
        return;
    }
    // The column is taken once and kept over a run of vertical moves: from x 200 through a row
    // only 50 wide, the caret stops at that row's end and is back at 200 in the next long one.
    if (wantedX_ < 0)
        wantedX_ = CaretX();
    const qreal x = wantedX_;
    // Without extend the move is clamped, so Page Down near the end stops in the last row, and Up
    // in the first row does nothing.
    const RowNo target = std::clamp<RowNo>(row + by, 0, rows_.TotalRows() - 1);
    if (target != row)
        MoveCaret(PositionInRow(target, x), extend);
    wantedX_ = x;
}

void TMemoView::keyPressEvent(QKeyEvent* event)
{
    SettleRows();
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

    // The standard shortcuts come before the single keys: where the platform binds Shift+Delete to
    // Cut, it must not be taken for a plain Delete.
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
    if (event == QKeySequence::Redo) {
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
        // With a selection and neither modifier, the arrow goes to the selection's edge and not
        // one step from the caret.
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
        // The view scrolls by a page and the caret moves by as many rows, so it keeps its place in
        // the view until an end of the text is reached.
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
        const RowNo row = RowOf(caret_);
        if (key == Qt::Key_Home) {
            MoveCaret(RowStart(row), shift);
            return;
        }
        // This is -1 after the last row, or the start of the following line if the caret's row is
        // the last of its line; in both cases End goes to the line's end. Only a row that wraps on
        // within the line goes further down.
        const TextPos next = RowStart(row + 1);
        const LineNo line = text_.LineFromPosition(caret_);
        if (next < 0 || next > text_.LineEnd(line)) {
            MoveCaret(text_.LineEnd(line), shift);
            return;
        }
        // A wrapped row ends before the blank it was broken at, as Qt's own editor has it.
        const TextPos end = next - 1 >= RowStart(row) && QChar(text_.CharAt(next - 1)).isSpace() ? next - 1 : next;
        MoveCaret(end, shift);
        return;
    }
    case Qt::Key_Backspace: {
        if (selected) {
            Edit(selFrom, selTo, {});
            return;
        }
        TextPos from = control ? PreviousPosition(caret_, true) : caret_ - 1;
        // A step of one unit back could split a surrogate pair, so the high half is taken along.
        if (!control && from > 0 && IsLowSurrogate(text_.CharAt(from)) && IsHighSurrogate(text_.CharAt(from - 1)))
            --from;
        // At the start of the text from is -1 and there is nothing to remove.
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
    const QString typed = event->text();
    // Control alone makes a command and types nothing, but Control with Alt does type: that is how
    // AltGr arrives on some platforms.
    if (IsTyped(typed) && !(control && !(event->modifiers() & Qt::AltModifier))) {
        Edit(selFrom, selTo,
             std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()),
                                 static_cast<std::size_t>(typed.size())),
             TMemoUndo::Kind::Typing);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TMemoView::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    // A key held down produces repeated releases; the handler hears only of the real one.
    if (!event->isAutoRepeat())
        RunHandler(OnKeyUp, event->key(), event->modifiers());
}

// --- mouse ----------------------------------------------------------------------

TextPos TMemoView::PositionAt(QPoint point) const
{
    // Looks for the row under the point and the position in it nearest to the point. If no row
    // matches, the last row seen gives the answer, so a valid position always comes back.
    TextPos found = -1;
    TextPos lastSeen = 0;
    RowNo foundRow = 0;
    RowNo lastRow = -1;
    qreal firstTop = 0;
    qreal lastBottom = 0;
    ForEachVisibleLine([&](LineNo line, const Laid& laid, QPointF origin) {
        const QTextLayout& layout = *laid.layout;
        const qreal y = point.y() - origin.y();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine row = layout.lineAt(i);
            const qreal top = origin.y() + row.y();
            // The first line's layout may begin with rows scrolled out above; they must not count
            // as the first row seen.
            if (top + row.height() <= 0)
                continue; // above the view
            if (lastRow < 0)
                firstTop = top;
            // For a chunked line this looks across the whole row, so the first chunk met is enough
            // whatever x is.
            const TextPos pos = PositionInLaid(line, laid, row, point.x() - origin.x());
            const RowNo number = rows_.FirstRow(line) + laid.firstRow + i;
            // Only the lower edge is tested, so a point above the view matches the first visible
            // row; the correction after the walk counts on that.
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
        // Rounded up, as any distance above the first row is at least one row: 30 pixels above,
        // with rows 20 high, is two rows up.
        const auto above = static_cast<RowNo>(std::ceil((firstTop - point.y()) / height));
        return PositionInRow(std::max<RowNo>(0, foundRow - above), x);
    }
    if (found < 0 && lastRow >= 0 && point.y() >= lastBottom && lastRow + 1 < rows_.TotalRows()) {
        // Rounded down, since lastRow + 1 already is the first row below: 30 pixels past the
        // bottom at 20 a row gives lastRow + 2.
        const auto below = static_cast<RowNo>((point.y() - lastBottom) / height);
        return PositionInRow(std::min<RowNo>(rows_.TotalRows() - 1, lastRow + 1 + below), x);
    }
    return found >= 0 ? found : lastSeen;
}

void TMemoView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    SettleRows();
    wantedX_ = -1;
    selecting_ = true;
    mightDrag_ = false;
    pressPoint_ = event->position().toPoint();
    // The composition is settled before any position is looked up, because committing it changes
    // the text.
    CommitPreedit();
    if (tripleClick_.isActive() &&
        (pressPoint_ - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the line with its break.
        tripleClick_.stop();
        const LineNo line = text_.LineFromPosition(caret_);
        const TextPos start = text_.LineStart(line);
        // The range runs to the start of the next line, so the break is included: in "ab" CR LF
        // "cd" the first line gives 0..4. The last line has no break and stops at its end.
        line_ = {start, line + 1 < text_.LineCount() ? text_.LineStart(line + 1) : text_.LineEnd(line)};
        anchor_ = line_.first;
        MoveCaret(line_.second, true);
        return;
    }
    const TextPos at = PositionAt(pressPoint_);
    if (event->modifiers() == Qt::ShiftModifier) {
        // A non-empty line_ or word_ means the selection was begun by a triple or double click;
        // Shift then extends it in the same unit.
        if (line_.first < line_.second)
            ExtendByLines(at);
        else if (word_.first < word_.second)
            ExtendByWords(at, pressPoint_.x());
        else
            MoveCaret(at, true);
        // ExtendByLines and ExtendByWords move the caret without scrolling.
        EnsureCaretVisible();
        return;
    }
    if (anchor_ != caret_ && at >= SelStart() && at <= SelStart() + SelLength()) {
        // The selection has to survive the press. Whether it is dragged or the caret placed is
        // decided by the move or by the release.
        mightDrag_ = true; // a press in the selection may start dragging it
        return;
    }
    word_ = line_ = {};
    MoveCaret(at, false);
}

void TMemoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    SettleRows();
    wantedX_ = -1;
    mightDrag_ = false;
    CommitPreedit();
    const TextPos at = PositionAt(event->position().toPoint());
    MoveCaret(at, false);
    line_ = {};
    // An empty range for now: if the line turns out empty, no word remains to extend by.
    word_ = {at, at};
    tripleClickPoint_ = event->position().toPoint();
    // Opens the time in which another press close to this point selects the line.
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    const LineNo line = text_.LineFromPosition(at);
    if (text_.LineStart(line) == text_.LineEnd(line))
        return; // an empty line selects nothing
    const auto [start, end] = WordAt(at);
    anchor_ = start;
    MoveCaret(end, true);
    word_ = {start, end};
}

// The start and end of the word at pos, or of a run of separators. The two are equal when there is
// nothing but a blank to take.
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
        // Stops before what ends the word: in "foo, bar" a word starting at 0 ends at 3, before
        // the comma. If the start falls on a blank the loop ends at once and the range is empty.
        while (at < lineEnd && !blank(at) && !separator(at))
            ++at;
    }
    return {start, at};
}

qreal TMemoView::XInRow(TextPos pos) const
{
    const LineNo line = text_.LineFromPosition(pos);
    const Laid& laid = LayoutOf(line, RowInLongLine(pos));
    const int inLine = static_cast<int>(pos - text_.LineStart(line) - laid.offset);
    const QTextLine row = laid.layout->lineForTextPosition(inLine);
    return row.isValid() ? row.cursorToX(inLine) : 0;
}

void TMemoView::ExtendByWords(TextPos pos, int mouseX)
{
    // Inside the word first selected, that word.
    if (pos >= word_.first && pos <= word_.second) {
        anchor_ = word_.first;
        caret_ = word_.second;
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
    // A word broken over two rows has no common x to compare the mouse with.
    if (start == end || RowOf(start) != RowOf(end))
        return;
    // Takes the mouse into the text's coordinates, without margin and scrolling, to match XInRow.
    const qreal x = mouseX - kMargin + horizontalScrollBar()->value();
    const qreal startX = XInRow(start);
    const qreal endX = XInRow(end);
    if (x < startX || x > endX)
        return;
    // The anchor takes the far side of the first word, so that word stays inside. With 10..14
    // selected and the mouse on 3..7, the anchor is 14 and the caret 3 or 7.
    anchor_ = pos < word_.second ? word_.second : word_.first;
    // The nearer edge wins: with edges at 30 and 70, a mouse at 45 is 15 from the start and 25
    // from the end, so the start is taken.
    caret_ = x - startX < endX - x ? start : end;
    RestartBlink();
}

void TMemoView::ExtendByLines(TextPos pos)
{
    if (pos >= line_.first && pos <= line_.second) {
        anchor_ = line_.first;
        // Inside the line first selected, exactly that line. Before it the anchor is its end,
        // after it its start, so it stays selected either way; the caret goes to the outer edge of
        // the line under the mouse.
        caret_ = line_.second;
    } else if (pos < line_.second) {
        anchor_ = line_.second;
        caret_ = text_.LineStart(text_.LineFromPosition(pos));
    } else {
        anchor_ = line_.first;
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
    if (mightDrag_) {
        // Below the platform's drag distance the press still counts as a click, and the release
        // will place the caret.
        if ((at - pressPoint_).manhattanLength() > QApplication::startDragDistance())
            StartDrag();
        return;
    }
    // The caret follows the mouse without scrolling; outside the view the timer scrolls.
    const TextPos pos = PositionAt(at);
    if (line_.first < line_.second)
        ExtendByLines(pos);
    else if (word_.first < word_.second)
        ExtendByWords(pos, at.x());
    else if (selecting_) {
        caret_ = text_.Snap(pos);
        RestartBlink();
    }
    dragPoint_ = at;
    // Moves that Qt makes up from touch do not start the scroll timer.
    if (event->source() == Qt::MouseEventNotSynthesized) {
        if (viewport()->rect().contains(at))
            autoScroll_.stop();
        else if (!autoScroll_.isActive())
            autoScroll_.start(100, this);
    }
}

// Run by a timer while the mouse is outside the view, or while text is dragged over it. Each run
// scrolls at most one step in each direction and sets the delay until the next.
void TMemoView::AutoScroll()
{
    QRect visible = viewport()->rect();
    const QPoint at = dragPoint_;
    if (dropping_) {
        // Dragged text scrolls near the edges, inside the view.
        const int dx = std::min(visible.width() / 3, 20);
        const int dy = std::min(visible.height() / 3, 20);
        visible.adjust(dx, dy, -dx, -dy);
    } else {
        // A mouse held still sends no events, so a move is made up at its last point to let the
        // selection follow the scrolled text.
        QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         QGuiApplication::keyboardModifiers());
        mouseMoveEvent(&move);
    }
    // Faster the farther out the mouse is.
    const int deltaY = std::max(at.y() - visible.top(), visible.bottom() - at.y()) - visible.height();
    // How far the point lies beyond either edge, negative while it is inside. In a view 400 high
    // starting at 0, y of 430 gives 430 - 400 = 30, and y of 200 gives -200.
    const int deltaX = std::max(at.x() - visible.left(), visible.right() - at.x()) - visible.width();
    int delta = std::max(deltaX, deltaY);
    // Inside the area nothing scrolls, but the timer keeps running at its present pace.
    if (delta < 0)
        return;
    delta = std::max(delta, 7);
    // The delay falls with the square of the distance: the minimum of 7 gives 4900 / 49 = 100 ms,
    // a distance of 30 gives 5 ms.
    autoScroll_.start(4900 / (delta * delta), this);
    if (deltaY > 0)
        verticalScrollBar()->triggerAction(at.y() < visible.center().y() ? QAbstractSlider::SliderSingleStepSub
                                                                         : QAbstractSlider::SliderSingleStepAdd);
    if (deltaX > 0)
        horizontalScrollBar()->triggerAction(at.x() < visible.center().x() ? QAbstractSlider::SliderSingleStepSub
                                                                           : QAbstractSlider::SliderSingleStepAdd);
}

void TMemoView::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (event->button() == Qt::LeftButton) {
        autoScroll_.stop();
        if (mightDrag_) {
            // A click in the selection that did not drag places the caret.
            selecting_ = false;
            word_ = line_ = {};
            MoveCaret(PositionAt(event->position().toPoint()), false);
        }
        // The primary selection: what the mouse selected is there to paste elsewhere.
        if (selecting_ && anchor_ != caret_ && clipboard->supportsSelection())
            CopyTo(QClipboard::Selection);
        selecting_ = false;
    } else if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // Placing the caret first drops the selection, so the paste is put in at the click and
        // replaces nothing.
        MoveCaret(PositionAt(event->position().toPoint()), false);
        PasteFrom(QClipboard::Selection);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // The right button is reported apart when the default menu is in use, because the platform may
    // open the menu on the press or on the release.
    if (event->button() != Qt::RightButton || contextMenuPolicy() != Qt::DefaultContextMenu) {
        RunHandler(OnMouseUp, event->button(), event->modifiers(), at.x(), at.y());
        return;
    }
    if (swallowRightRelease_) {
        // The menu opened on the press has already reported this button.
        swallowRightRelease_ = false;
        return;
    }
    // Where the menu opens on the release, it follows this event; report after it.
    rightUpPending_ = true;
    // Copied because the event no longer exists when the timer fires.
    const Qt::KeyboardModifiers shift = event->modifiers();
    QTimer::singleShot(0, this, [this, shift, at] {
        // If a menu event came in between, it has cleared the flag and reports the button itself.
        // The menu runs its own event loop, in which this timer can fire; inMenu_ keeps it quiet
        // there.
        if (rightUpPending_ && !inMenu_) {
            rightUpPending_ = false;
            RunHandler(OnMouseUp, Qt::RightButton, shift, at.x(), at.y());
        }
    });
}

// --- dragging text -------------------------------------------------------------

namespace {

// The text a drop would put in, if it is text at all.
bool CarriesText(const QMimeData* data) { return data && data->hasText() && !data->text().isEmpty(); }

} // namespace

void TMemoView::StartDrag()
{
    // The mouse now moves text, so its release must not copy the selection as a newly made one.
    selecting_ = false;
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
    // Switches AutoScroll from scrolling outside the view to scrolling near its inner edges.
    dropping_ = true;
    if (!CarriesText(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TMemoView::dragMoveEvent(QDragMoveEvent* event)
{
    dragPoint_ = event->position().toPoint();
    if (!autoScroll_.isActive())
        autoScroll_.start(100, this);
    if (!CarriesText(event->mimeData())) {
        event->ignore();
        return;
    }
    // A caret shows where the text would go.
    dropCaret_ = text_.Snap(PositionAt(dragPoint_));
    viewport()->update();
    event->acceptProposedAction();
}

void TMemoView::dragLeaveEvent(QDragLeaveEvent* event)
{
    dropping_ = false;
    autoScroll_.stop();
    dropCaret_ = -1;
    viewport()->update();
    event->accept();
}

void TMemoView::dropEvent(QDropEvent* event)
{
    dropping_ = false;
    autoScroll_.stop();
    dropCaret_ = -1;
    viewport()->update();
    if (!CarriesText(event->mimeData()))
        return;
    SettleRows();
    // StartDrag uses the viewport as source. For a drop from there DropText takes the old text
    // out, and StartDrag in turn leaves the selection alone when the target is this viewport.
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
        // A CR goes before a line feed only if none is there already, so both LF and CR LF end up
        // as CR LF. Doing it here makes the length of text count for the caret below.
        if (c == u'\n' && (text.empty() || text.back() != u'\r'))
            text += u'\r';
        text += c.unicode();
    }
    word_ = line_ = {};
    const TextPos selFrom = SelStart();
    const TextPos selTo = SelStart() + SelLength();
    // A plain insertion: the drop is a copy, or there is no selection to take out.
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
    // Dropped before the selection, the text jumps over what lies between: in "abcdef" with "bc"
    // selected and dropped at 0, the span 0..3 becomes "bca" and the caret goes to 2.
    if (at < selFrom) {
        from = at;
        put += text_.Range(at, selFrom - at);
        caret = at + size;
    } else if (at > selTo) {
        // Dropped after it, what lies between comes first: "bc" dropped at 5 turns the span 1..5
        // into "debc", the text into "adebcf", and the caret goes to 1 + 2 + 2 = 5.
        to = at;
        put = text_.Range(selTo, at - selTo) + text;
        caret = selFrom + (at - selTo) + size;
    }
    Edit(from, to, put, TMemoUndo::Kind::Whole);
    // Undone, the caret goes after the selection put back; redone, after the moved text.
    undo_.SetCarets(selTo, caret);
    // Edit leaves the caret behind the whole span, which after a move towards the start is past
    // the text jumped over.
    anchor_ = caret_ = text_.Snap(caret);
    EnsureCaretVisible();
}

// --- input methods ------------------------------------------------------------

void TMemoView::inputMethodEvent(QInputMethodEvent* event)
{
    // As Qt's own editor: a commit replaces the selection (or the span the input method
    // names) as typing does; a composition takes the selection away first, and shows at
    // the caret without entering the text until it is committed.
    const QString commit = event->commitString();
    // An event that commits nothing, replaces nothing and leaves the composition as it is can
    // still carry attributes; without those it is ignored.
    const bool input = !commit.isEmpty() || event->preeditString() != preedit_ || event->replacementLength() > 0;
    if (!input && event->attributes().isEmpty()) {
        event->ignore();
        return;
    }
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        TextPos from = SelStart();
        TextPos to = SelStart() + SelLength();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // The replacement is given relative to the caret: with the caret at 10, start -3 and
            // length 3 replace 7..10. The clamps keep the span within the text.
            from = std::clamp<TextPos>(caret_ + event->replacementStart(), 0, text_.Length());
            to = std::clamp<TextPos>(from + event->replacementLength(), from, text_.Length());
        }
        Edit(from, to,
             std::u16string_view(reinterpret_cast<const char16_t*>(commit.utf16()),
                                 static_cast<std::size_t>(commit.size())),
             TMemoUndo::Kind::Typing);
    } else if (input && anchor_ != caret_) {
        Edit(SelStart(), SelStart() + SelLength(), {}, TMemoUndo::Kind::Whole);
    }
    // A selection attribute counts from the start of the caret's line, the same base that
    // inputMethodQuery reports positions in. It is read after the edit, which may have moved the
    // caret to another line.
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
    // The caret stands behind the composition unless a Cursor attribute places it elsewhere; one
    // of length 0 hides it.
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
    // Asks the input method to finish. Its commit comes back through inputMethodEvent, which puts
    // the text in and empties preedit_.
    QGuiApplication::inputMethod()->commit();
    if (preedit_.isEmpty())
        return; // committed through inputMethodEvent
    // The input method sent no commit, so the composition is dropped without entering the text.
    preedit_.clear();
    preeditFormats_.clear();
    preeditCaret_ = 0;
    preeditHidesCaret_ = false;
    viewport()->update();
}

// A throwaway layout of the same text with the composition shown at inLayout. The cached layout
// stays as it is, since the composition is not part of the text yet.
std::unique_ptr<QTextLayout> TMemoView::ComposedLayout(const Laid& laid, int inLayout) const
{
    auto layout = std::make_unique<QTextLayout>(laid.layout->text(), font(), viewport());
    layout->setTextOption(laid.layout->textOption());
    layout->setPreeditArea(inLayout, preedit_);
    QList<QTextLayout::FormatRange> formats = preeditFormats_;
    // The formats count from the start of the composition: one starting at 0 moves to 12 when the
    // caret is at 12 in the layout.
    for (QTextLayout::FormatRange& range : formats)
        range.start += inLayout;
    layout->setFormats(formats);
    // The width the rows were last counted with, so the text wraps by the same measure as the
    // plain layouts.
    const qreal width = counter_.Current().width;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition(QPointF(0, height));
        height += row.height();
        // Negative leading draws the next row closer; it is rounded up, so -1.5 takes off one
        // pixel.
        if (row.leading() < 0)
            height += std::ceil(row.leading());
    }
    layout->endLayout();
    return layout;
}

// Positions are given within the caret's line, and that line is also the surrounding text, so the
// two fit together.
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
        // The labels are looked up in the context of Qt's own text control, so its installed
        // translations serve here too.
        QString label = QCoreApplication::translate("QWidgetTextControl", text);
        if (key != QKeySequence::UnknownKey &&
            !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
            QGuiApplication::styleHints()->showShortcutsInContextMenus())
            label += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label, this, run);
        action->setEnabled(enabled);
        action->setObjectName(QLatin1String(name));
    };
    // There may be no clipboard data at all, hence the null test before Paste is enabled.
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
    inMenu_ = true;
    // Blocks in an event loop of its own until the menu closes, and the chosen action has changed
    // the text by then.
    menu->exec(event->globalPos());
    inMenu_ = false;
    menu.reset();
    event->accept();
    // A menu opened from the keyboard has no mouse button to report.
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    rightUpPending_ = false;
    // If the button is still down, the menu opened on the press and the release is yet to come; it
    // must not be reported a second time.
    swallowRightRelease_ = (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
    RunHandler(OnMouseUp, Qt::RightButton, event->modifiers(), event->pos().x(), event->pos().y());
}

// --- invariant ------------------------------------------------------------------

std::string TMemoView::Check() const
{
    // Returns the first rule found broken, with the part it belongs to in front, or an empty
    // string if all hold. The text comes first because the rows are checked against it.
    if (std::string broken = text_.Check(); !broken.empty())
        return "text: " + broken;
    if (std::string broken = counter_.Check(text_, rows_); !broken.empty())
        return "rows: " + broken;
    if (std::string broken = lines_.Check(rows_); !broken.empty())
        return "layouts: " + broken;
    if (std::string broken = undo_.Check(); !broken.empty())
        return "undo: " + broken;
    // Both ends must be positions the store accepts as they are, so one between a CR and its LF
    // counts as broken.
    if (anchor_ != text_.Snap(anchor_) || caret_ != text_.Snap(caret_))
        return "the selection " + std::to_string(anchor_) + ".." + std::to_string(caret_) + " is not snapped";
    return {};
}
