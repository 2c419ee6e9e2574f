#include "Actions.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <algorithm>

#include "Memo.h"
#include "MemoSearch.h"

// ---------------------------------------------------------------- TAction

TAction::TAction(QString name) : Name(std::move(name)) {}

TAction::~TAction()
{
    // Entries that outlive their action keep their values and simply lose the link.
    const auto clients = std::move(clients_);
    clients_.clear();
    for (TActionClient* client : clients)
        client->ActionDestroyed();
}

void TAction::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    const bool old = enabled_;
    enabled_ = value;
    const auto clients = clients_; // a client may unlink itself while told
    for (TActionClient* client : clients)
        client->ActionEnabledChanged(old, value);
}

void TAction::SetChecked(bool value)
{
    if (value == checked_)
        return;
    const bool old = checked_;
    checked_ = value;
    const auto clients = clients_;
    for (TActionClient* client : clients)
        client->ActionCheckedChanged(old, value);
}

void TAction::Update()
{
    if (OnUpdate)
        OnUpdate();
    else
        UpdateTarget();
}

bool TAction::Execute()
{
    Update();
    if (!Enabled())
        return false;
    ExecuteTarget();
    return true;
}

void TAction::ExecuteTarget()
{
    if (OnExecute)
        OnExecute();
}

void TAction::AddClient(TActionClient* client)
{
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
        clients_.push_back(client);
}

void TAction::RemoveClient(TActionClient* client)
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

// ---------------------------------------------------------------- TActionList

TActionList::TActionList()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        idle_ =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { UpdateStandardActions(); });
}

TActionList::~TActionList() { QObject::disconnect(idle_); }

void TActionList::UpdateStandardActions()
{
    for (const auto& action : actions_) {
        if (!action->OnUpdate && dynamic_cast<TEditAction*>(action.get()))
            action->Update();
    }
}

TAction* TActionList::Add(std::unique_ptr<TAction> action)
{
    actions_.push_back(std::move(action));
    return actions_.back().get();
}

TAction* TActionList::Find(const QString& name) const
{
    for (const auto& action : actions_)
        if (action->Name == name)
            return action.get();
    return nullptr;
}

TAction* TActionList::FindShortCut(TShortCut shortCut) const
{
    if (shortCut == ShortCuts::None)
        return nullptr;
    for (const auto& action : actions_)
        if (action->ShortCut == shortCut)
            return action.get();
    return nullptr;
}

bool TActionList::IsShortCut(TShortCut shortCut)
{
    // Only the first owner of the key is asked; when it is disabled the key stays unused.
    TAction* action = FindShortCut(shortCut);
    return action != nullptr && action->Execute();
}

// ---------------------------------------------------------------- dialog actions

TCommonDialogAction::TCommonDialogAction(QString name, TDialogs& dialogs, QWidget* owner)
    : TAction(std::move(name)), dialogs_(dialogs), owner_(owner)
{}

void TCommonDialogAction::ExecuteTarget()
{
    if (BeforeExecute)
        BeforeExecute();
    if (ShowDialog()) {
        if (OnAccept)
            OnAccept();
    } else if (OnCancel) {
        OnCancel();
    }
}

bool TFileOpen::ShowDialog() { return dialogs_.OpenFile(owner_, Dialog); }
bool TFileSaveAs::ShowDialog() { return dialogs_.SaveFile(owner_, Dialog); }
bool TFontEdit::ShowDialog() { return dialogs_.ChooseFont(owner_, DialogFont); }
bool TPrintDlg::ShowDialog() { return dialogs_.Print(owner_); }
bool TFilePrintSetup::ShowDialog() { return dialogs_.PrintSetup(owner_); }

TFileExit::TFileExit(QString name, QWidget* window) : TAction(std::move(name)), window_(window) {}

void TFileExit::ExecuteTarget()
{
    // The same path as the window's close button, so the close query runs.
    if (window_)
        window_->close();
}

// ---------------------------------------------------------------- edit actions

namespace {

// Whether the clipboard offers text in any of its formats, asked again only after
// the clipboard has changed: the question can cost a round trip to its owner.
class ClipboardText {
public:
    ClipboardText()
    {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { known_ = false; });
    }
    bool Has()
    {
        if (!known_) {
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
    static ClipboardText clipboard;
    return clipboard.Has();
}

bool HasSelection(const TMemo* memo) { return memo && memo->SelLength() > 0; }
bool Writable(const TMemo* memo) { return memo != nullptr; } // the editor has no read-only mode

} // namespace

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
    if (SearchTarget && !MemoReplaceAll(*SearchTarget, Settings()))
        ShowTextNotFound(Dialog.Window(), Dialog.FindText);
}
