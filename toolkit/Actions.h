#pragma once
// Commands: actions with enabled and checked states, an own shortcut, an update
// rule and an execute operation; the standard actions the window uses.
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Dialogs.h"
#include "ShortCuts.h"

class QWidget;

// What shows an action and follows its state (a menu entry): the action tells its
// clients of changes and lets them go when it is destroyed, knowing nothing else of them.
class TActionClient {
public:
    virtual void ActionEnabledChanged(bool oldValue, bool newValue) = 0;
    virtual void ActionCheckedChanged(bool oldValue, bool newValue) = 0;
    // The action is being destroyed: the client drops its link and keeps its values.
    virtual void ActionDestroyed() = 0;

protected:
    ~TActionClient() = default;
};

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
    // Whether the class's own rule is evaluated again whenever the application goes
    // idle (the standard edit commands, whose state follows the focus and the clipboard).
    virtual bool UpdatesWhenIdle() const { return false; }

    // Clients linked to this action follow its state changes.
    void AddClient(TActionClient* client);
    void RemoveClient(TActionClient* client);

protected:
    // The class's own enable rule; the plain action has none.
    virtual void UpdateTarget() {}
    // The class's behaviour; the plain action calls OnExecute.
    virtual void ExecuteTarget();

private:
    bool enabled_ = true;
    bool checked_ = false;
    std::vector<TActionClient*> clients_;
};

class TActionList {
public:
    TActionList();
    ~TActionList();
    TActionList(const TActionList&) = delete;
    TActionList& operator=(const TActionList&) = delete;

    TAction* Add(std::unique_ptr<TAction> action);
    const std::vector<std::unique_ptr<TAction>>& Actions() const { return actions_; }
    TAction* Find(const QString& name) const;
    // The first action, in list order, whose own shortcut this is; null when none.
    TAction* FindShortCut(TShortCut shortCut) const;
    // The first action, in list order, whose own shortcut this is, run as a command.
    // True when it ran.
    bool IsShortCut(TShortCut shortCut);
    // The actions that ask for it evaluate their own rules again whenever the
    // application goes idle; the program's own rules wait for their menus.
    void UpdateStandardActions();

private:
    std::vector<std::unique_ptr<TAction>> actions_;
    QMetaObject::Connection idle_;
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
