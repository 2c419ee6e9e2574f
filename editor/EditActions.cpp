/*
 * Decides when the edit and search commands are enabled and carries them out on an editor.
 * UpdateTarget works out the enabled state from the focused target, and ExecuteTarget looks that
 * target up again, doing nothing when there is none. The search actions add a second stage:
 * executing one stores the editor in SearchTarget and opens the dialog, whose callbacks then work
 * on that stored editor, whether or not it still has the focus. Find-next shares the find action's
 * settings and target.
 */
#include "EditActions.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>

// ---------------------------------------------------------------- edit actions

namespace {

// Whether the clipboard offers text in any of its formats, asked again only after
// the clipboard has changed: the question can cost a round trip to its owner.
class ClipboardText {
public:
    ClipboardText()
    {
        // The connection names no receiver object, so destroying this object would not end it; the
        // captured this must stay valid while the clipboard can signal.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { known_ = false; });
    }
    bool Has()
    {
        if (!known_) {
            // Cleared first because the loop only ORs into it. Missing data leaves it false, and
            // that answer too is kept until the next change.
            has_ = false;
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
                for (const QString& format : data->formats())
                    has_ = has_ || format.startsWith(QStringLiteral("text/"));
            }
            known_ = true;
        }
        return has_;
    }

private:
    bool known_ = false;
    bool has_ = false;
};

bool ClipboardHasText()
{
    // Built at the first call, since the constructor needs the application's clipboard to exist.
    static ClipboardText clipboard;
    return clipboard.Has();
}

// Null counts as no selection, so FocusedTarget() can be passed in unchecked.
bool HasSelection(const TMemo* memo) { return memo && memo->SelLength() > 0; }
bool Writable(const TMemo* memo) { return memo != nullptr; } // the editor has no read-only mode

} // namespace

// Target is a QPointer, so a destroyed editor gives null just as an unfocused one does.
TMemo* TEditAction::FocusedTarget() const { return Target && Target->hasFocus() ? Target.data() : nullptr; }

void TEditCut::UpdateTarget()
{
    TMemo* memo = FocusedTarget();
    SetEnabled(HasSelection(memo) && Writable(memo));
}
void TEditCut::ExecuteTarget()
{
    if (TMemo* memo = FocusedTarget())
        memo->CutToClipboard();
}

void TEditCopy::UpdateTarget() { SetEnabled(HasSelection(FocusedTarget())); }
void TEditCopy::ExecuteTarget()
{
    if (TMemo* memo = FocusedTarget())
        memo->CopyToClipboard();
}

// The clipboard is asked last, so no query is made while the editor lacks the focus.
void TEditPaste::UpdateTarget() { SetEnabled(Writable(FocusedTarget()) && ClipboardHasText()); }
void TEditPaste::ExecuteTarget()
{
    if (TMemo* memo = FocusedTarget())
        memo->PasteFromClipboard();
}

void TEditSelectAll::UpdateTarget()
{
    const TMemo* memo = FocusedTarget();
    SetEnabled(memo && !memo->IsEmpty());
}
void TEditSelectAll::ExecuteTarget()
{
    if (TMemo* memo = FocusedTarget())
        memo->SelectAll();
}

void TEditUndo::UpdateTarget()
{
    const TMemo* memo = FocusedTarget();
    // Writable is also the null test that guards the call to CanUndo.
    SetEnabled(Writable(memo) && memo->CanUndo());
}
void TEditUndo::ExecuteTarget()
{
    if (TMemo* memo = FocusedTarget())
        memo->Undo();
}

void TEditDelete::UpdateTarget()
{
    TMemo* memo = FocusedTarget();
    SetEnabled(HasSelection(memo) && Writable(memo));
}
void TEditDelete::ExecuteTarget()
{
    if (TMemo* memo = FocusedTarget())
        memo->ClearSelection();
}

// ---------------------------------------------------------------- search actions

TSearchAction::TSearchAction(QString name, TFindDialog::TKind kind, QWidget* owner)
    : TEditAction(std::move(name)), Dialog(kind, owner)
{
    Dialog.OnFind = [this] { FindNext(Dialog.Window()); };
}

void TSearchAction::UpdateTarget()
{
    const TMemo* memo = FocusedTarget();
    SetEnabled(memo && !memo->IsEmpty());
}

void TSearchAction::ExecuteTarget()
{
    TMemo* memo = FocusedTarget();
    if (!memo)
        return;
    // Set before the dialog opens, as its callbacks need it; executing from another editor
    // redirects them there.
    SearchTarget = memo;
    Dialog.Execute();
}

TSearchSettings TSearchAction::Settings() const
{
    TSearchSettings settings;
    settings.FindText = Dialog.FindText;
    settings.ReplaceText = Dialog.ReplaceText;
    settings.Options.matchCase = Dialog.MatchCase;
    settings.Options.wholeWord = Dialog.WholeWord;
    // A replace dialog searches downwards whatever Dialog.Down holds; only a find dialog with Down
    // false searches upwards.
    settings.Options.down = Dialog.Kind() == TFindDialog::TKind::Replace || Dialog.Down;
    return settings;
}

void TSearchAction::FindNext(QWidget* owner)
{
    if (!SearchTarget)
        return;
    if (!MemoFindNext(*SearchTarget, Settings()))
        ShowTextNotFound(owner, Dialog.FindText);
}

TSearchFind::TSearchFind(QString name, QWidget* owner) : TSearchAction(std::move(name), TFindDialog::TKind::Find, owner)
{}

void TSearchFindNext::UpdateTarget()
{
    // The find action's state as its own rule last left it: menus and the idle
    // refresh evaluate it before this one.
    const TMemo* memo = FocusedTarget();
    SetEnabled(memo && !memo->IsEmpty() && SearchFind && SearchFind->Enabled() &&
               !SearchFind->Dialog.FindText.isEmpty());
}

void TSearchFindNext::ExecuteTarget()
{
    TMemo* memo = FocusedTarget();
    if (!memo || !SearchFind)
        return;
    // This also redirects an open find dialog: its next Find Next searches this editor.
    SearchFind->SearchTarget = memo;
    SearchFind->FindNext(memo->window());
}

TSearchReplace::TSearchReplace(QString name, QWidget* owner)
    : TSearchAction(std::move(name), TFindDialog::TKind::Replace, owner)
{
    Dialog.OnReplace = [this] { Replace(); };
    Dialog.OnReplaceAll = [this] { ReplaceAll(); };
}

void TSearchReplace::Replace()
{
    if (SearchTarget && !MemoReplace(*SearchTarget, Settings()))
        ShowTextNotFound(Dialog.Window(), Dialog.FindText);
}

void TSearchReplace::ReplaceAll()
{
    // The box needs both a living target and a false result; with the editor gone, the button does
    // nothing.
    if (SearchTarget && !MemoReplaceAll(*SearchTarget, Settings()))
        ShowTextNotFound(Dialog.Window(), Dialog.FindText);
}
