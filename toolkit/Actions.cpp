#include "Actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <algorithm>

#include "Memo.h"
#include "Menus.h"

// ---------------------------------------------------------------- TAction

TAction::TAction(QString name) : Name(std::move(name)) {}

TAction::~TAction()
{
    // Entries that outlive their action keep their values and simply lose the link.
    const auto clients = std::move(clients_);
    clients_.clear();
    for (TMenuItem* item : clients)
        item->SetAction(nullptr);
}

void TAction::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    const bool old = enabled_;
    enabled_ = value;
    const auto clients = clients_; // a client may unlink itself while told
    for (TMenuItem* item : clients)
        item->ActionEnabledChanged(old, value);
}

void TAction::SetChecked(bool value)
{
    if (value == checked_)
        return;
    const bool old = checked_;
    checked_ = value;
    const auto clients = clients_;
    for (TMenuItem* item : clients)
        item->ActionCheckedChanged(old, value);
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

void TAction::AddClient(TMenuItem* item)
{
    if (std::find(clients_.begin(), clients_.end(), item) == clients_.end())
        clients_.push_back(item);
}

void TAction::RemoveClient(TMenuItem* item)
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), item), clients_.end());
}

// ---------------------------------------------------------------- TActionList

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
{
}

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

bool HasSelection(const TMemo* memo) { return memo && memo->SelLength() > 0; }
bool Writable(const TMemo* memo) { return memo && !memo->isReadOnly(); }

bool ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

void TEditCut::UpdateTarget() { SetEnabled(HasSelection(Target) && Writable(Target)); }
void TEditCut::ExecuteTarget()
{
    if (Target)
        Target->CutToClipboard();
}

void TEditCopy::UpdateTarget() { SetEnabled(HasSelection(Target)); }
void TEditCopy::ExecuteTarget()
{
    if (Target)
        Target->CopyToClipboard();
}

void TEditPaste::UpdateTarget() { SetEnabled(Writable(Target) && ClipboardHasText()); }
void TEditPaste::ExecuteTarget()
{
    if (Target)
        Target->PasteFromClipboard();
}

void TEditSelectAll::UpdateTarget() { SetEnabled(Target && !Target->IsEmpty()); }
void TEditSelectAll::ExecuteTarget()
{
    if (Target)
        Target->SelectAll();
}

void TEditUndo::UpdateTarget() { SetEnabled(Writable(Target) && Target->CanUndo()); }
void TEditUndo::ExecuteTarget()
{
    if (Target)
        Target->Undo();
}

void TEditDelete::UpdateTarget() { SetEnabled(HasSelection(Target) && Writable(Target)); }
void TEditDelete::ExecuteTarget()
{
    if (Target)
        Target->ClearSelection();
}

// ---------------------------------------------------------------- search actions

void TSearchAction::UpdateTarget() { SetEnabled(Target && !Target->IsEmpty()); }

// The find and replace dialogs are not built yet: these two commands only have
// their enable rules so far, and running them does nothing.
void TSearchFind::ExecuteTarget() {}
void TSearchReplace::ExecuteTarget() {}

void TSearchFindNext::UpdateTarget()
{
    SetEnabled(Target && !Target->IsEmpty() && SearchFind && SearchFind->Enabled() &&
               !SearchFind->FindText.isEmpty());
}

// The search step on the editor arrives with the find dialog; until then nothing runs.
void TSearchFindNext::ExecuteTarget() {}
