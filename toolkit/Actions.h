#pragma once
// Commands: actions with enabled and checked states, an own shortcut, an update
// rule and an execute operation; the standard actions the window uses.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Dialogs.h"
#include "ShortCuts.h"

class QWidget;
class TMemo;
class TMenuItem;

class TAction {
public:
    explicit TAction(QString name);
    virtual ~TAction();
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;

    QString Name;
    QString Caption;
    QString Category;
    QString Hint;
    int ImageIndex = -1;
    TShortCut ShortCut = ShortCuts::None;
    // Read by menu entries when they are linked; the action itself is never shown.
    bool Visible = true;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);

    std::function<void()> OnExecute;
    std::function<void()> OnUpdate;

    // The enable and check rule: OnUpdate when set, otherwise the class's own rule.
    void Update();
    // Runs the command: update first, then nothing when disabled. True when it ran.
    bool Execute();

    // Menu entries linked to this action follow its state changes.
    void AddClient(TMenuItem* item);
    void RemoveClient(TMenuItem* item);

protected:
    // The class's own enable rule; the plain action has none.
    virtual void UpdateTarget() {}
    // The class's behaviour; the plain action calls OnExecute.
    virtual void ExecuteTarget();

private:
    bool enabled_ = true;
    bool checked_ = false;
    std::vector<TMenuItem*> clients_;
};

class TActionList {
public:
    TAction* Add(std::unique_ptr<TAction> action);
    const std::vector<std::unique_ptr<TAction>>& Actions() const { return actions_; }
    TAction* Find(const QString& name) const;
    // The first action, in list order, whose own shortcut this is; null when none.
    TAction* FindShortCut(TShortCut shortCut) const;
    // The first action, in list order, whose own shortcut this is, run as a command.
    // True when it ran.
    bool IsShortCut(TShortCut shortCut);

private:
    std::vector<std::unique_ptr<TAction>> actions_;
};

// Dialog actions: BeforeExecute, the modal dialog, then OnAccept or OnCancel.
// Always enabled.
class TCommonDialogAction : public TAction {
public:
    TCommonDialogAction(QString name, TDialogs& dialogs, QWidget* owner);
    std::function<void()> BeforeExecute;
    std::function<void()> OnAccept;
    std::function<void()> OnCancel;

protected:
    void ExecuteTarget() override;
    virtual bool ShowDialog() = 0;
    TDialogs& dialogs_;
    QWidget* owner_;
};

class TFileOpen : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TFileDialogSettings Dialog;

protected:
    bool ShowDialog() override;
};

class TFileSaveAs : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TFileDialogSettings Dialog;

protected:
    bool ShowDialog() override;
};

class TFontEdit : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TFont DialogFont;

protected:
    bool ShowDialog() override;
};

class TPrintDlg : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;

protected:
    bool ShowDialog() override;
};

class TFilePrintSetup : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;

protected:
    bool ShowDialog() override;
};

// Closes the window it is given, which asks its close query first. Always enabled.
class TFileExit : public TAction {
public:
    TFileExit(QString name, QWidget* window);

protected:
    void ExecuteTarget() override;

private:
    QWidget* window_;
};

// The standard edit actions act on their target editor while it exists.
class TEditAction : public TAction {
public:
    using TAction::TAction;
    TMemo* Target = nullptr;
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

// The search actions: enabled while their target's text is not empty (Find Next:
// also while its find action is enabled and the find text is not empty).
class TSearchAction : public TEditAction {
public:
    using TEditAction::TEditAction;

protected:
    void UpdateTarget() override;
};
class TSearchFind : public TSearchAction {
public:
    using TSearchAction::TSearchAction;
    QString FindText; // the find settings' search text

protected:
    void ExecuteTarget() override;
};
class TSearchFindNext : public TSearchAction {
public:
    using TSearchAction::TSearchAction;
    TSearchFind* SearchFind = nullptr;

protected:
    void UpdateTarget() override;
    void ExecuteTarget() override;
};
class TSearchReplace : public TSearchAction {
public:
    using TSearchAction::TSearchAction;

protected:
    void ExecuteTarget() override;
};
