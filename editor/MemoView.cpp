// TMemoView: the text, its rows, the settings, scrolling and painting. The keyboard and
// input methods are in MemoViewKeys.cpp, the mouse and dragging in MemoViewMouse.cpp.
#include "MemoView.h"
#include "ProgressDisplay.h"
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
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

using ardelka::LineNo;
using ardelka::RowIndex;
using ardelka::RowNo;
using ardelka::TextPos;
using ardelka::TMemoUndo;

namespace {

// A scroll bar that repaints on a change of its range or value only when it would look
// different. With wrap off the range grows with every key typed at the end of the
// widest line, mostly by less than a pixel of the bar, and a styled bar's repaint cost
// more than the key's own.
class TMemoScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderStepsChange || Look() != shown_)
            QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override
    {
        shown_ = Look();
        QScrollBar::paintEvent(event);
    }

private:
    struct Looks {
        QRect slider;
        bool atStart = false; // the arrows that point past an end are drawn off
        bool atEnd = false;
        bool operator==(const Looks&) const = default;
    };
    Looks Look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    Looks shown_;
};

} // namespace

TMemoView::TMemoView(QWidget* parent) : QAbstractScrollArea(parent), lines_(text_, counter_, viewport())
{
    setHorizontalScrollBar(new TMemoScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new TMemoScrollBar(Qt::Vertical, this));
    // The bars are always on or always off, so a new range does not show or hide one; the
    // scroll area would lay its children out again for every range (a key typed at the
    // end of the widest line gives one), and repaint far more than the bar.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        disconnect(bar, &QAbstractSlider::rangeChanged, this, nullptr);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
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
    Recount();
}

TMemoView::~TMemoView() { counting_.reset(); }

// --- the text -------------------------------------------------------------------

void TMemoView::SetLinesText(std::u16string&& crlfText, const std::function<void(double)>& counted)
{
    std::u16string buffer;
    buffer.swap(crlfText); // taken over: freed with the store's old text, never held twice
    if (listener_)
        listener_->TextChanging(0, text_.Length());
    const ardelka::TextChange change = text_.TakeOver(std::move(buffer));
    undo_.Clear();
    anchor_ = caret_ = text_.Length();
    {
        counter_.SetProgress(counted);
        const auto told = qScopeGuard([this] { counter_.SetProgress({}); });
        Recount();
    }
    if (listener_)
        listener_->TextChanged(change);
    EnsureCaretVisible();
    modified_ = true;
    RunHandler(OnChange);
}

void TMemoView::Clear()
{
    if (listener_)
        listener_->TextChanging(0, text_.Length());
    const ardelka::TextChange change = text_.Clear();
    undo_.Clear();
    anchor_ = caret_ = 0;
    Recount();
    if (listener_)
        listener_->TextChanged(change);
    EnsureCaretVisible();
}

void TMemoView::SetSel(long long start, long long length)
{
    anchor_ = text_.Snap(start);
    caret_ = text_.Snap(start + length);
    if (listener_)
        listener_->SelectionMoved();
    OfferSelectionSoon();
    wantedX_ = -1;
    EnsureCaretVisible();
    RestartBlink();
}

void TMemoView::ReplaceSel(std::u16string_view text, bool canUndo)
{
    if (!canUndo)
        undo_.Clear();
    Edit(SelStart(), SelStart() + SelLength(), text, canUndo ? std::optional(TMemoUndo::Kind::Paste) : std::nullopt);
}

void TMemoView::Undo()
{
    if (!undo_.CanUndo())
        return;
    const TMemoUndo::Step& step = undo_.Take();
    Replay(step.pos, static_cast<TextPos>(step.inserted.size()), step.removed, step.undoneCaret);
}

void TMemoView::Redo()
{
    if (!undo_.CanRedo())
        return;
    const TMemoUndo::Step& step = undo_.TakeUndone();
    Replay(step.pos, static_cast<TextPos>(step.removed.size()), step.inserted, step.redoneCaret);
}

void TMemoView::Replay(TextPos pos, TextPos length, std::u16string_view text, TextPos caret)
{
    // caret comes by value: OnChange may change the history that the step lives in.
    Edit(pos, pos + length, text, std::nullopt);
    if (caret >= 0)
        MoveCaret(caret, false);
}

void TMemoView::SelectAll()
{
    anchor_ = 0;
    caret_ = text_.Length();
    if (listener_)
        listener_->SelectionMoved();
    OfferSelectionSoon();
    EnsureCaretVisible();
    viewport()->update();
}

void TMemoView::CopyToClipboard() { CopyTo(QClipboard::Clipboard); }

void TMemoView::CopyTo(QClipboard::Mode mode)
{
    if (anchor_ == caret_)
        return;
    std::u16string text = SelText();
    text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end()); // every CR is half of a break
    QApplication::clipboard()->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())), mode);
}

void TMemoView::OfferSelectionSoon()
{
    if (offerPending_ || !QApplication::clipboard()->supportsSelection())
        return;
    offerPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            offerPending_ = false;
            if (!mouse_.selecting)
                CopyTo(QClipboard::Selection);
        },
        Qt::QueuedConnection);
}

void TMemoView::CutToClipboard()
{
    CopyToClipboard();
    ClearSelection();
}

void TMemoView::PasteFromClipboard() { PasteFrom(QClipboard::Clipboard); }

void TMemoView::PasteFrom(QClipboard::Mode mode)
{
    const QString text = QApplication::clipboard()->text(mode);
    if (!text.isEmpty())
        Edit(SelStart(), SelStart() + SelLength(), U16View(text), TMemoUndo::Kind::Paste);
}

void TMemoView::ClearSelection() { Edit(SelStart(), SelStart() + SelLength(), {}); }

void TMemoView::Edit(TextPos from, TextPos to, std::u16string_view text, std::optional<TMemoUndo::Kind> undo)
{
    from = text_.Snap(from);
    to = text_.Snap(to);
    if (to < from)
        std::swap(from, to);
    if (from == to && text.empty())
        return;
    std::optional<TProgressDisplay> progress;
    if (!progressText_.isEmpty() && static_cast<TextPos>(text.size()) >= progressFrom_) {
        progress.emplace(progressCaption_, progressText_);
        // A screen reader's edit while the window comes would move what this one replaces.
        const bool readOnly = std::exchange(readOnly_, true);
        progress->ShowNow();
        readOnly_ = readOnly;
    }
    Rows(); // the edit recounts its lines at the setting as it is
    const std::u16string removedText = !undo ? std::u16string() : text_.Range(from, to - from);
    if (listener_)
        listener_->TextChanging(from, to);
    const ardelka::TextChange change = text_.Replace(from, to - from, text);
    if (undo) { // the store's own breaks, so that an undo restores them exactly
        undo_.SetBudget(UndoBudget());
        // Every break the store mends grows the text, so a text kept to its length went
        // in unchanged: no copy of a big paste read back.
        if (change.inserted == static_cast<TextPos>(text.size()))
            undo_.Record(change, removedText, text, *undo);
        else
            undo_.Record(change, removedText, text_.Range(change.pos, change.inserted), *undo);
    }
    if (progress) {
        progress->Paint(0.4);
        counter_.SetProgress([&](double counted) { progress->Paint(0.4 + 0.5 * counted); });
    }
    {
        const auto told = qScopeGuard([this] { counter_.SetProgress({}); });
        lines_.Edited(rows_, change);
    }
    anchor_ = caret_ = change.End();
    if (listener_)
        listener_->TextChanged(change);
    wantedX_ = -1;
    modified_ = true;
    UpdateScrollBars();
    EnsureCaretVisible();
    RestartBlink();
    RunHandler(OnChange);
}

std::size_t TMemoView::UndoBudget() const
{
    return std::max(kMinUndoBudget, kUndoBudgetPerText * static_cast<std::size_t>(text_.Length()) * sizeof(char16_t));
}

std::u16string TMemoView::LineText(LineNo line) const
{
    const TextPos start = text_.LineStart(line);
    return text_.Range(start, text_.LineEnd(line) - start);
}

// --- rows ---------------------------------------------------------------------

TMemoRowCounter::Measures TMemoView::RowMeasuresFor(const QFont& font) const
{
    return {font, kTabStop, CurrentSetting().width};
}

TMemoRowCounter::Setting TMemoView::CurrentSetting() const
{
    return {font(), static_cast<qreal>(viewport()->width() - 2 * kMargin), kTabStop, wrap_};
}

void TMemoView::Recount()
{
    counting_.reset();
    counter_.SetUp(CurrentSetting(), viewport());
    counter_.CountAll(text_, rows_);
    lines_.Clear();
    UpdateScrollBars();
    viewport()->update();
}

const RowIndex& TMemoView::Rows() const
{
    // The rows are a cache of what the text and the setting make them: bringing them up
    // to date is the one change a const member makes here.
    TMemoView& self = const_cast<TMemoView&>(*this);
    TMemoRowCounter::Setting now = CurrentSetting();
    if (!now.wrap) // the width does not matter to one row a line
        now.width = counter_.Current().width;
    if (counting_ && counter_.Current() == now) {
        // The row at the top stays in view: its line and its row in the line are exact
        // already, only the rows above them move.
        const RowNo top = verticalScrollBar()->value();
        const LineNo line = rows_.LineOfRow(top);
        const RowNo inLine = top - rows_.FirstRow(line);
        self.counter_.Finish(*counting_, text_, self.rows_);
        self.counting_.reset();
        self.placingTop_ = true;
        self.UpdateScrollBars();
        verticalScrollBar()->setValue(
            static_cast<int>(rows_.FirstRow(line) + std::clamp<RowNo>(inLine, 0, rows_.RowsOf(line) - 1)));
        self.placingTop_ = false;
        viewport()->update();
    }
    if (!(counter_.Current() == now))
        self.Recount();
    return rows_;
}

bool TMemoView::CountInBackground(TextPos top)
{
    const TMemoRowCounter::Setting was = counter_.Current();
    const TMemoRowCounter::Setting now = CurrentSetting();
    if (!(now == was)) {
        if (!now.wrap || !was.wrap || !(now.font == was.font) || now.tabStop != was.tabStop ||
            text_.LineCount() < TMemoRowCounter::kTwoCoreLines)
            return false;
        counting_.reset(); // one at the width before is of no use now
        counter_.SetUp(now, viewport());
        lines_.Clear();
        const unsigned number = ++countNumber_;
        counting_ = counter_.CountAllInBackground(text_, [this, number] {
            QMetaObject::invokeMethod(
                this,
                [this, number] {
                    if (counting_ && number == countNumber_)
                        Rows();
                },
                Qt::QueuedConnection);
        });
    } else if (!counting_) {
        return false;
    }
    // The lines in view at once (a taller view shows more of them).
    const LineNo first = text_.LineFromPosition(top);
    const LineNo end = std::min<LineNo>(text_.LineCount(), first + VisibleRows() + 1);
    for (LineNo line = first; line < end; ++line) {
        const std::u16string units = LineText(line);
        rows_.SetRows(line, counter_.RowsOf(QStringView(units.data(), static_cast<qsizetype>(units.size()))));
    }
    return true;
}

RowNo TMemoView::RowInLongLine(TextPos pos) const
{
    const LineNo line = text_.LineFromPosition(pos);
    if (!lines_.IsLong(line))
        return 0;
    const std::vector<qsizetype>& starts = lines_.RowStartsOf(line);
    return std::upper_bound(starts.begin(), starts.end(), pos - text_.LineStart(line)) - starts.begin() - 1;
}

const TLaidLine& TMemoView::LayoutOf(LineNo line, RowNo row) const
{
    return lines_.LayoutOf(line, row, VisibleRows());
}

RowNo TMemoView::RowOf(const RowIndex& rows, TextPos pos) const
{
    pos = text_.Snap(pos);
    const LineNo line = text_.LineFromPosition(pos);
    const std::vector<qsizetype>& starts = lines_.RowStartsOf(line);
    const auto after = std::upper_bound(starts.begin(), starts.end(), pos - text_.LineStart(line));
    return rows.FirstRow(line) + (after - starts.begin()) - 1;
}

TextPos TMemoView::RowStart(const RowIndex& rows, RowNo row) const
{
    if (row < 0 || row >= rows.TotalRows())
        return -1;
    const LineNo line = rows.LineOfRow(row);
    const std::vector<qsizetype>& starts = lines_.RowStartsOf(line);
    const auto inLine = static_cast<std::size_t>(row - rows.FirstRow(line));
    return text_.LineStart(line) + (inLine < starts.size() ? starts[inLine] : 0);
}

long long TMemoView::LineFromChar(long long index) const
{
    const RowIndex& rows = Rows();
    const TextPos pos = index < 0 ? caret_ : index;
    return wrap_ ? RowOf(rows, pos) : text_.LineFromPosition(text_.Snap(pos));
}

long long TMemoView::LineIndex(long long line) const
{
    const RowIndex& rows = Rows();
    if (line == -1)
        line = LineFromChar(-1);
    if (wrap_)
        return RowStart(rows, line);
    return line >= 0 && line < text_.LineCount() ? text_.LineStart(line) : -1;
}

TCaretPos TMemoView::CaretPos() const
{
    const long long row = LineFromChar(SelStart());
    return {SelStart() - LineIndex(row), row};
}

// --- settings -------------------------------------------------------------------

void TMemoView::SetWordWrap(bool value)
{
    if (value == wrap_)
        return;
    wrap_ = value;
    horizontalScrollBar()->setValue(0);
    Recount();
    Rebuilt();
}

void TMemoView::SetScrollBars(TScrollStyle value)
{
    const bool changed = value != scrollBars_;
    scrollBars_ = value;
    const bool vertical = value == TScrollStyle::ssVertical || value == TScrollStyle::ssBoth;
    const bool horizontal = value == TScrollStyle::ssHorizontal || value == TScrollStyle::ssBoth;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Rows();
    if (changed)
        Rebuilt();
    else
        EnsureCaretVisible();
}

void TMemoView::Rebuilt()
{
    undo_.Clear();
    SetSel(SelStart(), SelLength()); // scrolled to the caret
}

TFont TMemoView::Font() const { return {font(), palette().color(QPalette::Active, QPalette::Text)}; }

void TMemoView::SetFont(const TFont& value)
{
    setFont(value.Font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, value.Color);
    setPalette(colours);
    Rows();
    EnsureCaretVisible();
}

void TMemoView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Rows();
}

void TMemoView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // What the top row showed stays at the top, at whatever width: its rows as they
    // were, and after, as a count in the background leaves them.
    const TextPos top = std::max<TextPos>(0, RowStart(rows_, verticalScrollBar()->value()));
    if (!CountInBackground(top))
        Rows();
    placingTop_ = true;
    UpdateScrollBars();
    verticalScrollBar()->setValue(static_cast<int>(RowOf(rows_, top)));
    placingTop_ = false;
}

// --- scrolling ------------------------------------------------------------------

int TMemoView::RowHeight() const { return std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font()).height()))); }

int TMemoView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

void TMemoView::UpdateScrollBars()
{
    const int visible = VisibleRows();
    const RowNo total = rows_.TotalRows();
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<RowNo>(0, total - visible)));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    const int content = wrap_ ? 0 : static_cast<int>(std::ceil(lines_.Widest())) + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, content - width));
    horizontalScrollBar()->setPageStep(width);
}

void TMemoView::EnsureCaretVisible()
{
    const RowNo row = RowOf(Rows(), caret_);
    const int top = verticalScrollBar()->value();
    const int visible = VisibleRows();
    if (row < top)
        verticalScrollBar()->setValue(static_cast<int>(row));
    else if (row >= top + visible)
        verticalScrollBar()->setValue(static_cast<int>(row - visible + 1));
    if (!wrap_) {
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

void TMemoView::scrollContentsBy(int, int)
{
    if (counting_ && !placingTop_)
        Rows(); // scrolled away from the rows counted already
    viewport()->update();
}

// --- painting -------------------------------------------------------------------

void TMemoView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const TextPos selFrom = SelStart();
    const TextPos selTo = SelStart() + SelLength();
    const bool drawCaret = caretShown_ && hasFocus() && selFrom == selTo;
    const QRectF clip = event->rect();
    QTextLayout::FormatRange selection;
    selection.format.setBackground(palette().brush(QPalette::Highlight));
    selection.format.setForeground(palette().brush(QPalette::HighlightedText));
    ForEachVisibleLine([&](LineNo line, const TLaidLine& laid, QPointF origin) {
        const TextPos start = text_.LineStart(line) + laid.offset;
        const TextPos end = start + laid.layout->text().size();
        QList<QTextLayout::FormatRange> selections;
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
        if (mouse_.dropCaret >= 0) { // dragged text: where it would go, in place of the caret
            if (mouse_.dropCaret >= start && mouse_.dropCaret <= end)
                laid.layout->drawCursor(&painter, origin, static_cast<int>(mouse_.dropCaret - start), 1);
        } else if (drawCaret && caret_ >= start && caret_ <= end) {
            laid.layout->drawCursor(&painter, origin, static_cast<int>(caret_ - start), 1);
        }
        return true;
    });
    // A line laid out for this frame may be the widest yet: the range follows it.
    if (!wrap_ && std::ceil(lines_.Widest()) + 2 * kMargin - viewport()->width() > horizontalScrollBar()->maximum())
        QTimer::singleShot(0, this, [this] { UpdateScrollBars(); });
}

QRect TMemoView::cursorRect() const
{
    QRect found;
    const LineNo caretLine = text_.LineFromPosition(caret_);
    ForEachVisibleLine([&](LineNo line, const TLaidLine& laid, QPointF origin) {
        if (line != caretLine)
            return line < caretLine;
        // Of a long line, the part laid out that holds the caret.
        const int inLine = static_cast<int>(caret_ - text_.LineStart(line) - laid.offset);
        if (inLine < 0 || inLine > laid.layout->text().size())
            return true;
        // While composing, the caret stands inside the composition.
        const std::unique_ptr<QTextLayout> composed = preedit_.isEmpty() ? nullptr : ComposedLayout(laid, inLine);
        const int at = composed ? inLine + preeditCaret_ : inLine;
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
    ForEachVisibleLine([&](LineNo line, const TLaidLine& laid, QPointF origin) {
        if (line != posLine)
            return true;
        const int inLine = static_cast<int>(pos - text_.LineStart(line) - laid.offset);
        const QTextLine row = laid.layout->lineForTextPosition(inLine);
        if (inLine >= 0 && row.isValid()) {
            const qreal x = row.cursorToX(inLine);
            // A break or the end shows as a blank of the font's average width.
            const qreal right =
                pos < text_.LineEnd(line) ? row.cursorToX(inLine + 1) : x + QFontMetricsF(font()).averageCharWidth();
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
    const TLaidLine& laid = lines_.LayoutAt(line, caret_ - text_.LineStart(line), VisibleRows());
    const int inLine = static_cast<int>(caret_ - text_.LineStart(line) - laid.offset);
    const QTextLine row = laid.layout->lineForTextPosition(inLine);
    return laid.x + (row.isValid() ? row.cursorToX(inLine) : 0);
}

void TMemoView::RestartBlink()
{
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update();
}

void TMemoView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == mouse_.autoScroll.timerId()) {
        AutoScroll();
        return;
    }
    if (event->timerId() == mouse_.tripleClick.timerId()) {
        mouse_.tripleClick.stop();
        return;
    }
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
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
    blink_.stop();
    viewport()->update();
}

bool TMemoView::focusNextPrevChild(bool) { return false; }

// --- invariant ------------------------------------------------------------------

std::string TMemoView::Check() const
{
    const RowIndex& rows = Rows();
    if (std::string broken = text_.Check(); !broken.empty())
        return "text: " + broken;
    if (std::string broken = counter_.Check(text_, rows); !broken.empty())
        return "rows: " + broken;
    if (std::string broken = lines_.Check(rows); !broken.empty())
        return "layouts: " + broken;
    if (std::string broken = undo_.Check(); !broken.empty())
        return "undo: " + broken;
    if (anchor_ != text_.Snap(anchor_) || caret_ != text_.Snap(caret_))
        return "the selection " + std::to_string(anchor_) + ".." + std::to_string(caret_) + " is not snapped";
    return {};
}
