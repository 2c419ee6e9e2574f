#pragma once
// The editor's own commands on the kit's generic actions: the standard edit
// commands and the search commands with their dialogs.
#include <QPointer>
#include <QString>

#include "Actions.h"
#include "FindDialog.h"
#include "Memo.h"
#include "MemoSearch.h"

class QWidget;

// The standard edit actions act on their target editor while it exists and has
// the keyboard focus; without it they are disabled and do nothing.
class TEditAction : public TAction {
public:
    using TAction::TAction;
    QPointer<TMemo> Target;
    bool UpdatesWhenIdle() const override { return true; }

protected:
    // The target, while it has the focus.
    TMemo* FocusedTarget() const;
};

class TEditCut : public TEditAction {
public:
    using TEditAction::TEditAction;

protected:
    void UpdateTarget() override; // enabled while the selection is not empty
    void ExecuteTarget() override;
};
class TEditCopy : public TEditAction {
public:
    using TEditAction::TEditAction;

protected:
    void UpdateTarget() override; // enabled while the selection is not empty
    void ExecuteTarget() override;
};
class TEditPaste : public TEditAction {
public:
    using TEditAction::TEditAction;

protected:
    void UpdateTarget() override; // enabled while the clipboard offers text
    void ExecuteTarget() override;
};
class TEditSelectAll : public TEditAction {
public:
    using TEditAction::TEditAction;

protected:
    void UpdateTarget() override; // enabled while the text is not empty
    void ExecuteTarget() override;
};
class TEditUndo : public TEditAction {
public:
    using TEditAction::TEditAction;

protected:
    void UpdateTarget() override; // enabled while the editor can undo
    void ExecuteTarget() override;
};
class TEditDelete : public TEditAction {
public:
    using TEditAction::TEditAction;

protected:
    void UpdateTarget() override; // enabled while the selection is not empty
    void ExecuteTarget() override;
};

// The search actions: enabled while their focused target's text is not empty.
// The find and replace actions own their dialogs; the editor a dialog was opened
// for is the one its buttons act on, and is forgotten when it goes.
class TSearchAction : public TEditAction {
public:
    TSearchAction(QString name, TFindDialog::TKind kind, QWidget* owner);
    TFindDialog Dialog;
    QPointer<TMemo> SearchTarget;

    // The dialog's Find Next: one search step in the search target with the
    // dialog's settings; the not-found box over owner when it finds nothing.
    void FindNext(QWidget* owner);

protected:
    void UpdateTarget() override;
    // Remembers the focused editor and opens the dialog, or raises it.
    void ExecuteTarget() override;
    // The dialog's settings as a search takes them.
    TSearchSettings Settings() const;
};

class TSearchFind : public TSearchAction {
public:
    explicit TSearchFind(QString name, QWidget* owner = nullptr);
};

// Repeats the search of its find action, with that action's settings, in the
// focused editor, whether the find dialog is open or not.
class TSearchFindNext : public TEditAction {
public:
    using TEditAction::TEditAction;
    TSearchFind* SearchFind = nullptr;

protected:
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

class TSearchReplace : public TSearchAction {
public:
    explicit TSearchReplace(QString name, QWidget* owner = nullptr);

private:
    void Replace();
    void ReplaceAll();
};
