#pragma once
// TReferenceMemo: the editor control as it was built on QPlainTextEdit (with its own
// plain-text layout, TMemoLayout), kept for the tests and the benchmarks only: the
// program's TMemo is compared with it, case by case and by random edit scripts. It
// shows the same face: one text whose lines are separated by CR LF,
// positions and lengths in UTF-16 code units of that text (a break counts two),
// a modified flag that only the program clears, and three notifications.
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Dialogs.h"
#include "MemoTypes.h"

class TReferenceMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TReferenceMemo(QWidget* parent = nullptr);
    ~TReferenceMemo() override;

    // The whole text with CR LF breaks.
    std::u16string Text() const;
    // True when the text has no character at all (a line break counts as text).
    bool IsEmpty() const;
    // Total length of Text() without building it.
    long long TextLength() const;
    // A piece of Text() read straight from the editor's storage into buffer: at least
    // the units [from, from + count) where the text has them, possibly a unit before
    // and after; start receives the position of its first unit. Searches read the
    // text so, a window at a time, instead of copying all of it.
    std::u16string_view ReadText(long long from, long long count, long long& start, std::u16string& buffer) const;

    // Replaces the whole text as assigning lines does: the caret ends at the end of
    // the text and is scrolled into view, the modified flag is set, change
    // notifications are raised, and the fill cannot be undone (undo history emptied).
    // crlfText separates lines with CR LF; it holds no NUL.
    void SetLinesText(std::u16string_view crlfText);
    // The same, taking the buffer over: its breaks are rewritten in place, so the text
    // is not held twice while the editor fills. The argument is left empty.
    void SetLinesText(std::u16string&& crlfText);
    // Literals would fit both of the above.
    void SetLinesText(const char16_t* crlfText) { SetLinesText(std::u16string_view(crlfText)); }
    // Empties the editor: no change notification, undo history emptied.
    void Clear();

    long long SelStart() const; // lower end of the selection
    long long SelLength() const;
    // Selects [start, start + length); the caret stands at the far end. A negative
    // length selects backwards (the caret at start + length).
    void SetSel(long long start, long long length = 0);
    void SetSelStart(long long start) { SetSel(start, 0); }
    std::u16string SelText() const;
    // Replaces the selection (or inserts at the caret); the caret ends after the
    // inserted text. canUndo false makes it a step that cannot be undone and
    // empties the undo history.
    void ReplaceSel(std::u16string_view text, bool canUndo);
    void SelectAll();

    // Number (from 0) of the line holding the character index; with word wrap on
    // a displayed row. index -1 means the caret's line.
    long long LineFromChar(long long index) const;
    // Index of the first character of a line (same line counting); -1 means the
    // caret's line; a line past the last gives -1.
    long long LineIndex(long long line) const;
    // From the selection start: Y = LineFromChar(SelStart()), X = SelStart() - LineIndex(Y).
    TCaretPos CaretPos() const;

    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    bool CanUndo() const;
    void Undo();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection(); // deletes the selected text

    // Switching either rebuilds the control: text, modified flag, selection with its
    // direction, focus and font survive; the undo history does not; no change notification.
    bool WordWrap() const;
    void SetWordWrap(bool value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);

    TFont Font() const;
    void SetFont(const TFont& font);

    // Notifications. OnChange runs after every change of the text, with the modified
    // flag already set. OnKeyUp and OnMouseUp run after the control's own handling.
    std::function<void()> OnChange;
    std::function<void(int key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    bool modified_ = false;
    TScrollStyle scrollBars_ = TScrollStyle::ssVertical;
};
