#pragma once
// The main menu: a tree of entries linked to actions, shown in a QMenuBar.
// Entries take their states just before their menu drops down, and get their
// automatic accelerators then.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Actions.h"
#include "ShortCuts.h"

class QMenuBar;

class TMenuItem final : public TActionClient {
public:
    explicit TMenuItem(QString name, QString caption = {});
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    QString Name;
    // The stored caption; "-" is a separator; '&' marks the accelerator.
    QString Caption;
    TShortCut ShortCut = ShortCuts::None;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    QString Hint;
    int ImageIndex = -1;
    std::function<void()> OnClick;

    TMenuItem* Add(std::unique_ptr<TMenuItem> item);
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
    bool IsLine() const { return Caption == QStringLiteral("-"); }

    // Links the entry to an action: properties still at their defaults take the
    // action's values, and the entry follows the action's later state changes.
    void SetAction(TAction* action);
    TAction* Action() const { return action_; }

    // Chosen by the user: runs the action as a command, or the click handler.
    void Click();

    // The caption as shown now, with its accelerator mark (assigned when the menu dropped down).
    QString ShownCaption() const { return shownCaption_; }

    // Called by the linked action when its state changes, and when it goes.
    void ActionEnabledChanged(bool oldValue, bool newValue) override;
    void ActionCheckedChanged(bool oldValue, bool newValue) override;
    void ActionDestroyed() override { SetAction(nullptr); }

private:
    friend class TMainMenu;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    TMenuItem* parent_ = nullptr;
    TAction* action_ = nullptr;
    QString shownCaption_;
    QPointer<QAction> qaction_; // the Qt entry that shows it, owned by Qt
};

class TMainMenu {
public:
    TMainMenu();
    ~TMainMenu();
    TMenuItem* Add(std::unique_ptr<TMenuItem> topItem);
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
    TMenuItem* Find(const QString& name) const; // any depth
    // The first entry, depth first in menu order, with this shortcut; null when none.
    TMenuItem* FindShortCut(TShortCut shortCut) const;

    // Builds the Qt menus into the bar. Call once, after the tree is complete.
    void Attach(QMenuBar* bar);
    // Runs the update rule of every entry of the top-level menu that has an action,
    // in menu order, then assigns the automatic accelerators and refreshes the view.
    void Refresh(TMenuItem* topItem);
    // The first entry, in menu order, with this shortcut: its menu is refreshed and,
    // if it is then enabled, it runs. True when the key was used.
    bool IsShortCut(TShortCut shortCut);

    QMenu* QtMenu(TMenuItem* topItem) const;

private:
    void BuildMenu(QMenu* menu, TMenuItem* parent);
    static void AssignMarks(TMenuItem* parent);
    static void ShowState(TMenuItem* parent);

    std::vector<std::unique_ptr<TMenuItem>> items_;
    std::vector<QPointer<QMenu>> menus_; // one per top-level entry, in order
};
