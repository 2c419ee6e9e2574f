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
#include <utility>

using ardelka::LineNo;
using ardelka::RowNo;
using ardelka::TextPos;
using ardelka::TMemoUndo;

namespace {

// Turns key presses, input method events and context menu requests into edits, caret moves and
// clipboard commands on the memo's text. A key press is looked up as a command first, and only
// what no command takes can be typed or passed on to the base class. Changes to the text made here
// go through Edit as a span, its replacement and, in places, an undo kind. Text still being
// composed stays apart from text_ in preedit_ and its companion fields until the input method
// commits it. The menu code shares flags in mouse_ with the mouse handlers, so that a right click
// is reported once.
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Typed text: anything but control characters.
bool IsTyped(const QString& text)
{
    // Keys that produce no text, such as the function keys, must fail here, since the loop below
    // would pass an empty string.
    if (text.isEmpty())
        return false;
    // Tested by UTF-16 unit: the halves of a surrogate pair count as surrogates, not controls, so
    // an emoji passes.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// What a key does in the editor.
enum class KeyCommand {
    None, // typed, or passed on
    SelectAll,
    Copy,
    Cut,
    Undo,
    Redo,
    Paste,
    KeepFocus, // not typed; the focus stays here
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Backspace,
    Delete,
    NewLine,
};

// The platform's own keys for the commands, asked first: Shift+Delete cuts and Alt+Backspace
// undoes where the platform has them so.
constexpr std::pair<QKeySequence::StandardKey, KeyCommand> kStandardKeys[] = {
    {QKeySequence::SelectAll, KeyCommand::SelectAll},
    {QKeySequence::Copy, KeyCommand::Copy},
    {QKeySequence::Cut, KeyCommand::Cut},
    {QKeySequence::Undo, KeyCommand::Undo},
    {QKeySequence::Redo, KeyCommand::Redo},
    {QKeySequence::Paste, KeyCommand::Paste},
};

// Then the keys themselves, with whatever modifiers: the command reads Shift and Ctrl.
constexpr std::pair<Qt::Key, KeyCommand> kKeys[] = {
    {Qt::Key_Tab, KeyCommand::KeepFocus},
    {Qt::Key_Backtab, KeyCommand::KeepFocus},
    {Qt::Key_Left, KeyCommand::Left},
    {Qt::Key_Right, KeyCommand::Right},
    {Qt::Key_Up, KeyCommand::Up},
    {Qt::Key_Down, KeyCommand::Down},
    {Qt::Key_PageUp, KeyCommand::PageUp},
    {Qt::Key_PageDown, KeyCommand::PageDown},
    {Qt::Key_Home, KeyCommand::Home},
    {Qt::Key_End, KeyCommand::End},
    {Qt::Key_Backspace, KeyCommand::Backspace},
    {Qt::Key_Delete, KeyCommand::Delete},
    {Qt::Key_Return, KeyCommand::NewLine},
    {Qt::Key_Enter, KeyCommand::NewLine},
};

// The first match wins. The standard keys compare modifiers too, so Shift+Delete is Cut where the
// platform binds it; elsewhere it falls to the second table, which looks at the key alone, and
// becomes Delete.
KeyCommand CommandOf(const QKeyEvent* event)
{
    for (const auto& [standard, command] : kStandardKeys) {
        if (event->matches(standard))
            return command;
    }
    // Ctrl+Y redoes on every platform, as on Windows, beside the platform's own keys.
    if (event->keyCombination() == (Qt::ControlModifier | Qt::Key_Y))
        return KeyCommand::Redo;
    for (const auto& [key, command] : kKeys) {
        if (event->key() == key)
            return command;
    }
    return KeyCommand::None;
}

} // namespace

// --- keys -----------------------------------------------------------------------

void TMemoView::keyPressEvent(QKeyEvent* event)
{
    Rows(); // settled before a key reads a row or scrolls
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
        key == Qt::Key_Meta) {
        QAbstractScrollArea::keyPressEvent(event); // a modifier alone keeps the column Up and Down aim at
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const KeyCommand command = CommandOf(event);
    // Only the four vertical commands leave wantedX_ alone, so a run of them shares one aim; every
    // other key past this point, typed characters included, resets it to -1.
    if (command != KeyCommand::Up && command != KeyCommand::Down && command != KeyCommand::PageUp &&
        command != KeyCommand::PageDown)
        wantedX_ = -1;
    const bool selected = anchor_ != caret_;
    // With nothing selected both ends are the same position, and the edits below that use them
    // insert without removing anything.
    const TextPos selFrom = SelStart();
    const TextPos selTo = SelStart() + SelLength();
    // Shift extends the selection; Ctrl goes by words, and Home and End to the text's ends.
    switch (command) {
    case KeyCommand::SelectAll: SelectAll(); return;
    case KeyCommand::Copy: CopyToClipboard(); return;
    case KeyCommand::Cut: CutToClipboard(); return;
    case KeyCommand::Undo: Undo(); return;
    case KeyCommand::Redo: Redo(); return;
    case KeyCommand::Paste: PasteFromClipboard(); return;
    // Returning without the base class leaves the event accepted, so the key does not travel on to
    // the parent.
    case KeyCommand::KeepFocus: return;
    case KeyCommand::Left:
    case KeyCommand::Right: StepCaret(command == KeyCommand::Right, shift, control); return;
    case KeyCommand::Up: MoveRows(-1, shift); return;
    case KeyCommand::Down: MoveRows(1, shift); return;
    case KeyCommand::PageUp:
    case KeyCommand::PageDown: {
        // The view and the caret move by the same number of rows: with 20 visible, PageUp gives
        // -20 to both. The scroll bar stops at its range, but MoveRows still gets the whole page,
        // so the caret can go on when the view cannot.
        const int page = VisibleRows();
        const int sign = command == KeyCommand::PageUp ? -1 : 1;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + sign * page);
        MoveRows(sign * page, shift);
        return;
    }
    case KeyCommand::Home: MoveCaret(control ? 0 : RowHome(caret_), shift); return;
    case KeyCommand::End: MoveCaret(control ? text_.Length() : RowEnd(caret_), shift); return;
    case KeyCommand::Backspace: {
        if (selected) {
            Edit(selFrom, selTo, {});
            return;
        }
        // At the start of the text, without Ctrl, this gives -1, and the check before the edit
        // then leaves the text alone.
        TextPos from = control ? PreviousPosition(caret_, true) : caret_ - 1;
        // A surrogate pair goes as a whole, as half of it is no character. With the caret at 5 and
        // a pair in units 3 and 4, from moves from 4 to 3 and both units are removed. The test for
        // from > 0 comes first because it guards both reads.
        if (!control && from > 0 && IsLowSurrogate(text_.CharAt(from)) && IsHighSurrogate(text_.CharAt(from - 1)))
            --from;
        if (from >= 0)
            Edit(from, caret_, {},
                 control ? TMemoUndo::Kind::Whole : TMemoUndo::Kind::Removal); // a break's LF snaps back to its CR
        return;
    }
    case KeyCommand::Delete:
        if (selected)
            Edit(selFrom, selTo, {});
        else
            Edit(caret_, NextPosition(caret_, control), {},
                 control ? TMemoUndo::Kind::Whole : TMemoUndo::Kind::Removal);
        return;
    // The text keeps its breaks as CR LF, so both units go in together. Shift and Ctrl make no
    // difference here.
    case KeyCommand::NewLine: Edit(selFrom, selTo, u"\r\n"); return;
    case KeyCommand::None: break;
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
    // The base class handles only scrolling keys, which were taken above, and ignores the rest. An
    // ignored key goes on to the parent, which is how Escape can still close a dialog.
    QAbstractScrollArea::keyPressEvent(event);
}

void TMemoView::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    // A key held down can send a release between its repeats; only the real one reaches the
    // handler.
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
    // True when the event changes the text or the composition. An event with attributes alone may
    // still move the selection or restyle the composition.
    const bool input = !commit.isEmpty() || event->preeditString() != preedit_ || event->replacementLength() > 0;
    if (!input && event->attributes().isEmpty()) {
        event->ignore();
        return;
    }
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        TextPos from = SelStart();
        TextPos to = SelStart() + SelLength();
        // The input method counts from the caret: with the caret at 10, a start of -3 and a length
        // of 3 replace 7 to 10. Clamping keeps a span that reaches too far inside the text. A
        // start without a length only moves the place of insertion.
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            from = std::clamp<TextPos>(caret_ + event->replacementStart(), 0, text_.Length());
            to = std::clamp<TextPos>(from + event->replacementLength(), from, text_.Length());
        }
        // An empty commit with a replacement length just removes the span.
        Edit(from, to, U16View(commit), TMemoUndo::Kind::Typing);
    } else if (input && anchor_ != caret_) {
        Edit(SelStart(), SelStart() + SelLength(), {}, TMemoUndo::Kind::Whole);
    }
    // Taken after the edit, which may have moved the caret to another line, and before the loop,
    // which changes caret_. Selection offsets count from the line's start because inputMethodQuery
    // offers only the caret's line as surrounding text.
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
    // Each event describes the composition afresh: the caret goes to its end and is shown, and the
    // old formats are dropped, unless the attributes below say otherwise.
    preeditCaret_ = static_cast<int>(event->preeditString().size());
    preeditHidesCaret_ = false;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preeditCaret_ = a.start;
            // A cursor attribute of length 0 asks for the caret to be hidden.
            preeditHidesCaret_ = a.length == 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid())
                preeditFormats_.append({a.start, a.length, format});
        }
    }
    // Stable, so that formats starting at the same place keep the order the event gave them.
    std::stable_sort(preeditFormats_.begin(), preeditFormats_.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    viewport()->update();
    event->accept();
}

// Ends a composition before something else acts on the text. The commit may edit the text and move
// the caret, so the mouse handlers call this before they look up a position.
void TMemoView::CommitPreedit()
{
    if (preedit_.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    if (preedit_.isEmpty())
        return; // committed through inputMethodEvent
    // The input method did not empty the composition, so it is dropped without entering the text.
    preedit_.clear();
    preeditFormats_.clear();
    preeditCaret_ = 0;
    preeditHidesCaret_ = false;
    viewport()->update();
}

// Builds a separate layout with the composition inserted at inLayout, an offset into the laid
// text, and leaves the laid one untouched. The caller owns the result, which may wrap into more
// rows than the original.
std::unique_ptr<QTextLayout> TMemoView::ComposedLayout(const TLaidLine& laid, int inLayout) const
{
    auto layout = std::make_unique<QTextLayout>(laid.layout->text(), font(), viewport());
    layout->setTextOption(laid.layout->textOption());
    layout->setPreeditArea(inLayout, preedit_);
    QList<QTextLayout::FormatRange> formats = preeditFormats_;
    // The formats count from the composition's start: with inLayout at 12, one starting at 2 moves
    // to 14. The copy keeps preeditFormats_ unshifted for the next call.
    for (QTextLayout::FormatRange& range : formats)
        range.start += inLayout;
    layout->setFormats(formats);
    LayOutRows(*layout, counter_.Current().width);
    return layout;
}

QVariant TMemoView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Positions are given within the caret's line, to match the surrounding text: a caret at 107
    // in a line that starts at 100 is reported as 7.
    const LineNo line = text_.LineFromPosition(caret_);
    const TextPos lineStart = text_.LineStart(line);
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return cursorRect();
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return static_cast<int>(caret_ - lineStart);
    // A selection may begin on another line, so the anchor is held to this one: an anchor at 90
    // with the line starting at 100 is reported as 0.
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
        // Looked up in the context of Qt's own text control, so Qt's translations supply the
        // labels.
        QString label = QCoreApplication::translate("QWidgetTextControl", text);
        // The part after the tab is only shown beside the label. No shortcut is registered on the
        // action; keyPressEvent handles the keys.
        if (key != QKeySequence::UnknownKey &&
            !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
            QGuiApplication::styleHints()->showShortcutsInContextMenus())
            label += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label, this, run);
        action->setEnabled(enabled);
        // The name stays the same whatever language the label is in.
        action->setObjectName(QLatin1String(name));
    };
    // May be null, hence the check before hasText. The enabled states are those at the moment the
    // menu is built.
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
    // exec runs its own event loop, in which the timer set by mouseReleaseEvent may fire; this
    // flag stops it from reporting the button while the menu is open.
    mouse_.inMenu = true;
    menu->exec(event->globalPos());
    mouse_.inMenu = false;
    // Gone before OnMouseUp runs, so the handler never meets the closed menu.
    menu.reset();
    event->accept();
    // A menu opened from the keyboard has no button to report.
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    // Where the menu opened on the release, the report still waiting for the timer is cancelled,
    // as the one below replaces it.
    mouse_.rightUpPending = false;
    // Where it opened on the press, the button may still be down; mouseReleaseEvent then drops the
    // coming release, which would otherwise be reported a second time.
    mouse_.swallowRightRelease = (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
    RunHandler(OnMouseUp, Qt::RightButton, event->modifiers(), event->pos().x(), event->pos().y());
}
