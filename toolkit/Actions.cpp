/*
 * Takes a command from its trigger through its enable rule to its behaviour, and passes state
 * changes on to the clients linked to it. A key goes through the list to the first action that
 * owns it, and Execute refreshes that action's state before deciding whether it may run. The list
 * owns its actions and refreshes those that ask for it each time the event loop is about to wait.
 * Dialog actions replace only the last step, putting callbacks around a modal dialog.
 */
#include "Actions.h"

#include <QAbstractEventDispatcher>
#include <QWidget>
#include <algorithm>

// ---------------------------------------------------------------- TAction

TAction::TAction(QString name) : Name(std::move(name)) {}

TAction::~TAction()
{
    // Entries that outlive their action keep their values and simply lose the link.
    const auto clients = std::move(clients_);
    clients_.clear();
    // A client that calls RemoveClient from here searches the emptied member, so this loop's own
    // list is not disturbed.
    for (TActionClient* client : clients)
        client->ActionDestroyed();
}

void TAction::SetEnabled(bool value)
{
    // Setting the same value again tells nobody, which also ends the recursion when a client sets
    // the value it was just told.
    if (value == enabled_)
        return;
    const bool old = enabled_;
    // Stored before the clients are told, so one that reads Enabled() meanwhile gets the new
    // value.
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
    // Needed because actions with OnUpdate are not refreshed when idle: without it a key press
    // would be judged by an old state.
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
    // Linking twice has no effect, so a client hears of each change once.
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
    // The dispatcher exists only once the application object does; a list built earlier gets no
    // idle updates.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        idle_ =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { UpdateStandardActions(); });
}

// The connection's lambda holds this list's address, so it must not outlive the list.
TActionList::~TActionList() { QObject::disconnect(idle_); }

void TActionList::UpdateStandardActions()
{
    for (const auto& action : actions_) {
        if (!action->OnUpdate && action->UpdatesWhenIdle())
            action->Update();
    }
}

TAction* TActionList::Add(std::unique_ptr<TAction> action)
{
    actions_.push_back(std::move(action));
    // The pointer stays good when the vector grows, since only the owning pointers move.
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
    // Actions without a key hold None too, so searching for it would find the first of them.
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
    // Runs before ShowDialog hands over the settings, so changes made to them here reach the
    // dialog.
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
