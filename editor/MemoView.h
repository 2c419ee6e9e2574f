#pragma once
// TMemoView: the editor control on the editor's own text store, the inside of TMemo (which
// adds what only the program asks): one text with CR LF breaks, positions in UTF-16
// units of it, displayed rows with word wrap on; the text is held once,
// in a TextStore, the rows of every line in a RowIndex, and only the lines in view are
// laid out (by Qt's QTextLayout, so that they look as they always did); of a long line
// only the rows in view and a few around them, or without wrap the chunks across the
// view (TLayoutCache keeps them).
//
// Invariant (what Check walks, once a count in the background is in): the store, the row
// index and the layouts hold theirs, the row index counts the store's lines at the current
// setting, and both ends of the selection are positions the store would snap to themselves.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Font.h"
#include "LayoutCache.h"
#include "MemoListener.h"
#include "MemoRowCounter.h"
#include "MemoTypes.h"
#include "MemoUndo.h"
#include "RowIndex.h"
#include "TextStore.h"

class QMenu;
class QTextLayout;
class QTextLine;

// What the view keeps of the mouse between its events: a press, a drag, the words or
// lines a double- or triple-click selects, text dragged over it, the right button's menu.
class TMemoMouse {
public:
    // The left button is down and selecting.
    bool selecting = false;
    // Where the left button went down, and where it was last while held or while text
    // was dragged over.
    QPoint pressPoint;
    QPoint dragPoint;
    // The word a double-click selected and the line a triple-click selected
    // ([first, second), empty when there is none).
    std::pair<ardelka::TextPos, ardelka::TextPos> word;
    std::pair<ardelka::TextPos, ardelka::TextPos> line;
    // A third click within the double-click time, near the second, selects the line.
    QBasicTimer tripleClick;
    QPoint tripleClickPoint;
    // Held outside the view while selecting, or with text dragged near an edge, the
    // mouse scrolls it a step at a time, autoScrollPause ms apart.
    QBasicTimer autoScroll;
    int autoScrollPause = 0;
    // A press in the selection: moving on drags it, a release places the caret.
    bool mightDrag = false;
    // Text is dragged over the view; dropCaret where it would go (-1 when none).
    bool dropping = false;
    ardelka::TextPos dropCaret = -1;
    // The right button's mouse-up follows the menu it opened, once: see mouseReleaseEvent.
    bool inMenu = false;
    bool rightUpPending = false;
    bool swallowRightRelease = false;

    // Forgets the words and lines of a double- or triple-click.
    void ForgetClicks() { word = line = {}; }
};

class TMemoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The blank around the text, as the editor has always had it.
    static constexpr int kMargin = 4;
    // Tab stops every this many pixels.
    static constexpr qreal kTabStop = 80;
    // The undo history holds at most this many times the text's own size, and never
    // less than kMinUndoBudget bytes, so that repeated large pastes do not eat the memory.
    static constexpr std::size_t kUndoBudgetPerText = 4;
    static constexpr std::size_t kMinUndoBudget = std::size_t{64} << 20;

    explicit TMemoView(QWidget* parent = nullptr);
    ~TMemoView() override;

    // The whole text with CR LF breaks, and its length without building it.
    std::u16string Text() const { return text_.Text(); }
    long long TextLength() const { return text_.Length(); }
    bool IsEmpty() const { return text_.IsEmpty(); }
    // The text read in place, piece by piece (for a save or a search).
    const ardelka::TextStore& Store() const { return text_; }

    // As TMemo: the caret at the end and in view, modified set, OnChange raised.
    void SetLinesText(std::u16string_view crlfText) { SetLinesText(std::u16string(crlfText)); }
    // counted, when given, is told how far the rows' count has come (0 to 1) while it runs;
    // it must not let any event run.
    void SetLinesText(std::u16string&& crlfText, const std::function<void(double)>& counted = {});
    void SetLinesText(const char16_t* crlfText) { SetLinesText(std::u16string_view(crlfText)); }
    // Empties the text: no change notification.
    void Clear();
    // Measures of a font for this view's rows, to be learned from a text's first lines
    // (on any one thread) while the rest is read, and given back before that font and text
    // are set: counting the text's rows then finds them done.
    TMemoRowCounter::Measures RowMeasuresFor(const QFont& font) const;
    void TakeRowMeasures(TMemoRowCounter::Measures&& measures) { counter_.TakeMeasures(std::move(measures)); }

    long long SelStart() const { return std::min(anchor_, caret_); }
    long long SelLength() const { return std::max(anchor_, caret_) - SelStart(); }
    // Selects [start, start + length), the caret at the far end; both ends snapped.
    void SetSel(long long start, long long length = 0);
    void SetSelStart(long long start) { SetSel(start, 0); }
    std::u16string SelText() const { return text_.Range(SelStart(), SelLength()); }
    // Replaces the selection; the caret ends after the new text. canUndo false makes it
    // an edit that cannot be undone, and empties the undo history.
    void ReplaceSel(std::u16string_view text, bool canUndo);
    void SelectAll();

    // The clipboard gets the selected characters as they are, lines separated by line
    // feeds; a paste makes its breaks CR LF.
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection(); // deletes the selected text

    // As TMemo: displayed rows with word wrap on, lines with it off; -1 the caret's.
    long long LineFromChar(long long index) const;
    long long LineIndex(long long line) const;
    TCaretPos CaretPos() const;
    // The caret's own position (the moving end of the selection), and the anchor's.
    long long CaretPosition() const { return caret_; }
    long long AnchorPosition() const { return anchor_; }
    // Replaces [from, to) by text as a paste does (one step of undo, which typing right
    // after joins), the caret after it.
    void ReplaceText(ardelka::TextPos from, ardelka::TextPos to, std::u16string_view text)
    {
        Edit(from, to, text, ardelka::TMemoUndo::Kind::Paste);
    }

    // As TMemo: one step at a time, the caret after the restored text; an undo is a
    // change (modified set, OnChange raised). Ctrl+Z does the same.
    bool CanUndo() const { return undo_.CanUndo(); }
    void Undo();
    // Does the step undone last again, the caret after its text; a change as an undo
    // is. The platform's redo keys (Ctrl+Y, Ctrl+Shift+Z) do the same. A new edit
    // drops what was undone.
    bool CanRedo() const { return undo_.CanRedo(); }
    void Redo();

    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    // While read-only, edits from outside the keyboard and mouse (a screen reader's) are
    // refused: the program sets it while it fills the editor from a file.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    // Either switch stands for rebuilding the control: the undo history goes, and the
    // selection comes back as its start and length, the caret at its end.
    bool WordWrap() const { return wrap_; }
    void SetWordWrap(bool value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    TFont Font() const;
    void SetFont(const TFont& font);

    // The context menu as today's editor has it: Undo, Redo, Cut, Copy, Paste, Delete,
    // Select All, in Qt's own translations, each enabled as it applies now.
    std::unique_ptr<QMenu> CreateContextMenu();

    // Where the caret is drawn, in the viewport; while an input method composes, inside
    // the composed text, as Qt's own editor places it.
    QRect cursorRect() const;
    // The text an input method is composing at the caret: drawn there, underlined as the
    // input method formats it, but not part of the text until committed.
    QString PreeditText() const { return preedit_; }
    // Where the character at pos is drawn, in the viewport; empty when it is not in view.
    QRect CharacterRect(ardelka::TextPos pos) const;
    // The position nearest to a point of the viewport.
    ardelka::TextPos PositionAt(QPoint point) const;
    // How many rows the viewport shows whole.
    int VisibleRows() const;

    // An edit that puts in at least this many units shows the progress display: it takes
    // about half a second here.
    static constexpr ardelka::TextPos kLongEdit = ardelka::TextPos{1} << 25;
    // The texts of that display (none while text is empty), and from how many units on.
    // It shows before the edit starts, and then only its own window is painted until the
    // edit is done: nothing else runs inside an edit.
    void SetEditProgress(const QString& caption, const QString& text, ardelka::TextPos from = kLongEdit)
    {
        progressCaption_ = caption;
        progressText_ = text;
        progressFrom_ = from;
    }

    // The one listener told of every change of the text and the selection (the
    // accessibility); none when null. It must outlive the view or be unset first.
    void SetListener(TMemoListener* listener) { listener_ = listener; }

    std::function<void()> OnChange;
    std::function<void(int key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;

    // Empty when the invariant holds, otherwise the first broken part. Lays every line out.
    std::string Check() const;

    // The pause before the mouse's next scrolling step (see TMemoMouse), -1 while it
    // does not scroll; and that step taken at once. For tests, which take the steps
    // rather than wait for a timer whose pace depends on how busy the machine is.
    int AutoScrollPause() const { return mouse_.autoScroll.isActive() ? mouse_.autoScrollPause : -1; }
    void StepAutoScroll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Puts dropped text in at at, its line feeds made CR LF breaks, the caret after it.
    // moveSelection: the text is the selection dragged within this editor, taken out
    // of its place in the same step.
    void DropText(ardelka::TextPos at, const QString& text, bool moveSelection);

public:
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:

    // What a switch of wrap or scroll bars leaves (see SetWordWrap).
    void Rebuilt();
    TMemoRowCounter::Setting CurrentSetting() const;
    // The rows, made exact for the setting as it is now: a count in the background is
    // waited for, and every line counted again when the width, font or wrap changed.
    // Whatever needs a row number takes them from here; only the painting and a resize,
    // which keep a count in the background running, read rows_ as they are. Settling
    // may scroll, to keep the top row in view.
    const ardelka::RowIndex& Rows() const;
    void Recount();
    // After a new width of a big wrapped text: the lines in view counted now, the rest on
    // other threads while the window goes on (see counting_). False when it does not pay
    // or the setting changed otherwise.
    bool CountInBackground(ardelka::TextPos top);
    // The layout of a line, holding its row in the line numbered row (of a long line,
    // that row and those below it that fill the view).
    const TLaidLine& LayoutOf(ardelka::LineNo line, ardelka::RowNo row = 0) const;
    // Which row of its line pos is on, counted only for a long line (0 otherwise).
    ardelka::RowNo RowInLongLine(ardelka::TextPos pos) const;
    std::u16string LineText(ardelka::LineNo line) const;
    // Displayed rows below (where a line's rows start: lines_.RowStartsOf): with wrap off
    // a line shows more than one only where it holds a line separator. rows is Rows(),
    // or rows_ where a count in the background must go on.
    ardelka::RowNo RowOf(const ardelka::RowIndex& rows, ardelka::TextPos pos) const;
    // Where a row starts; -1 for a row that does not exist.
    ardelka::TextPos RowStart(const ardelka::RowIndex& rows, ardelka::RowNo row) const;
    int RowHeight() const;

    // Calls f(line, laid, origin) for the lines in view from the top, origin being where
    // the layout's point (0, 0) is drawn; f returns false to stop.
    template <class F>
    void ForEachVisibleLine(F&& f) const;
    // The word a double-click at pos selects: [first, second), by the same boundaries as
    // Qt's own editor (blanks, the separators of IsWordSeparator, the layout's word starts).
    std::pair<ardelka::TextPos, ardelka::TextPos> WordAt(ardelka::TextPos pos) const;
    // Dragging after a double-click selects whole words, after a triple-click whole lines,
    // always keeping the first one; mouseX in the viewport.
    void ExtendByWords(ardelka::TextPos pos, int mouseX);
    void ExtendByLines(ardelka::TextPos pos);
    // Where pos stands in its row, in layout coordinates.
    qreal XInRow(ardelka::TextPos pos) const;
    // Scrolls while the mouse is held outside the view (or dragged text near its edges),
    // the faster the farther out, and selects on.
    void AutoScroll();
    void StartAutoScroll(int pause);
    // Drags the selection out as plain text.
    void StartDrag();

    // Replaces [from, to) by text: the rows of the touched lines recounted, the caret after
    // it; recorded for undo as that kind of edit, or not at all (nullopt).
    void Edit(ardelka::TextPos from, ardelka::TextPos to, std::u16string_view text,
              std::optional<ardelka::TMemoUndo::Kind> undo = ardelka::TMemoUndo::Kind::Whole);
    // The selection to the clipboard or the primary selection, and a paste from either.
    void CopyTo(QClipboard::Mode mode);
    void PasteFrom(QClipboard::Mode mode);
    // Every selection that is not empty, however made, becomes the primary selection where
    // the platform has one: once the event that made it is handled, so that a selection
    // replaced at once (Replace All's) is never copied, and one the mouse is still making
    // waits for the button's release.
    void OfferSelectionSoon();
    // Undo and redo: a recorded step's text put back without recording it again, the
    // caret then at caret (unless negative).
    void Replay(ardelka::TextPos pos, ardelka::TextPos length, std::u16string_view text, ardelka::TextPos caret);
    // The undo history's budget in bytes for the text as it is now.
    std::size_t UndoBudget() const;
    // Moves the caret, the anchor with it unless extending.
    void MoveCaret(ardelka::TextPos pos, bool extend);
    ardelka::TextPos NextPosition(ardelka::TextPos pos, bool words) const;
    ardelka::TextPos PreviousPosition(ardelka::TextPos pos, bool words) const;
    // The position in row that lies nearest to x (layout coordinates).
    ardelka::TextPos PositionInRow(ardelka::RowNo row, qreal x) const;
    // The position nearest to x (the layout's coordinates) in row, a row of laid of line.
    ardelka::TextPos PositionInLaidLine(ardelka::LineNo line, const TLaidLine& laid, const QTextLine& row,
                                        qreal x) const;
    qreal CaretX() const;
    void MoveRows(ardelka::RowNo by, bool extend);
    // Left and Right (right: the Right key): a character or, with words, a word on in the
    // text's order, extending the selection or collapsing it.
    void StepCaret(bool right, bool extend, bool words);
    // Where Home and End put the caret: the start of pos's row, and its end, which in a
    // wrapped row lies before the blank the row was broken at.
    ardelka::TextPos RowHome(ardelka::TextPos pos) const;
    ardelka::TextPos RowEnd(ardelka::TextPos pos) const;
    // The layout laid drawn with the composed text inserted at the caret, which lies in
    // it at inLayout; the formats the input method gave it applied.
    std::unique_ptr<QTextLayout> ComposedLayout(const TLaidLine& laid, int inLayout) const;
    // Drops a composition the input method did not commit when asked to.
    void CommitPreedit();
    void UpdateScrollBars();
    void EnsureCaretVisible();
    void RestartBlink();

    ardelka::TextStore text_;
    ardelka::RowIndex rows_;
    TMemoRowCounter counter_;
    // Every line's rows being counted at a new width. Until the count is in, the lines
    // from the top of the view down to its bottom have their rows at that width and the
    // others those of the width before: enough to paint, while whatever needs a row
    // number (the caret, the mouse, an edit, the status) first waits for the count by
    // Rows(). The text never changes while it runs.
    std::unique_ptr<TMemoRowCounter::Background> counting_;
    unsigned countNumber_ = 0; // which count a finished thread speaks of
    bool placingTop_ = false;  // the view itself moves the scroll bar: no need to settle
    // The layouts drawn lately, and what is kept of long lines.
    TLayoutCache lines_;
    ardelka::TMemoUndo undo_;
    bool readOnly_ = false;
    // The selection: anchor_ stays, caret_ moves; both always snapped.
    ardelka::TextPos anchor_ = 0;
    ardelka::TextPos caret_ = 0;
    bool modified_ = false;
    bool wrap_ = true;
    TScrollStyle scrollBars_ = TScrollStyle::ssVertical;

    // Up and Down keep the column the caret had before the first of them.
    qreal wantedX_ = -1;
    TMemoMouse mouse_;
    bool offerPending_ = false;
    bool caretShown_ = true;
    QBasicTimer blink_;
    // The input method's composition: its text, the caret inside it, whether the input
    // method hides the caret, and its formats (from the composition's start).
    QString preedit_;
    int preeditCaret_ = 0;
    bool preeditHidesCaret_ = false;
    QList<QTextLayout::FormatRange> preeditFormats_;
    TMemoListener* listener_ = nullptr;
    QString progressCaption_;
    QString progressText_;
    ardelka::TextPos progressFrom_ = kLongEdit;
};

// Here for the painting, the caret and the mouse, in their own files.
template <class F>
void TMemoView::ForEachVisibleLine(F&& f) const
{
    const ardelka::RowNo top = verticalScrollBar()->value();
    ardelka::LineNo line = rows_.LineOfRow(top);
    ardelka::RowNo inLine = top - rows_.FirstRow(line);
    qreal y = top == 0 ? kMargin : 0;
    const qreal x = kMargin - horizontalScrollBar()->value();
    const qreal bottom = viewport()->height();
    for (; line < text_.LineCount() && y < bottom; ++line, inLine = 0) {
        if (lines_.IsChunked(line)) {
            // A long line without wrap: of each row in view, the chunks across the view.
            for (ardelka::RowNo row = inLine; row < rows_.RowsOf(line) && y < bottom; ++row) {
                qreal height = 0;
                bool more = true;
                lines_.ForEachChunk(line, row, -x, viewport()->width() - x, [&](const TLaidLine& laid) {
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
        const TLaidLine& laid = LayoutOf(line, inLine);
        const int row =
            static_cast<int>(std::clamp<ardelka::RowNo>(inLine - laid.firstRow, 0, laid.layout->lineCount() - 1));
        const QPointF origin(x, y - laid.layout->lineAt(row).y());
        if (!f(line, laid, origin))
            return;
        y = origin.y() + laid.height;
    }
}
