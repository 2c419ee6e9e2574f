#include "Menus.h"

#include <QMenuBar>

#include "Accelerators.h"
#include "Actions.h"
#include "CommandGate.h"
#include "QtText.h"
#include "RunHandler.h"

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(QString name, QString caption) : Name(std::move(name)), Caption(std::move(caption)) {}

TMenuItem::~TMenuItem()
{
    if (action_)
        action_->RemoveClient(this);
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item)
{
    item->parent_ = this;
    items_.push_back(std::move(item));
    return items_.back().get();
}

void TMenuItem::SetAction(TAction* action)
{
    if (action_ == action)
        return;
    if (action_)
        action_->RemoveClient(this);
    action_ = action;
    if (!action_)
        return;
    action_->AddClient(this);
    // A value stored with the entry wins; only defaults are replaced.
    if (Caption.isEmpty())
        Caption = action_->Caption;
    if (ShortCut == ShortCuts::None)
        ShortCut = action_->ShortCut;
    if (!Checked)
        Checked = action_->Checked();
    if (Enabled)
        Enabled = action_->Enabled();
    if (Visible)
        Visible = action_->Visible;
    if (Hint.isEmpty())
        Hint = action_->Hint;
    if (ImageIndex == -1)
        ImageIndex = action_->ImageIndex;
}

void TMenuItem::Click()
{
    if (!Enabled)
        return;
    if (action_)
        action_->Execute();
    else if (OnClick)
        OnClick();
}

void TMenuItem::ActionEnabledChanged(bool oldValue, bool newValue)
{
    // An entry whose state was set on its own no longer follows the action.
    if (Enabled == oldValue)
        Enabled = newValue;
}

void TMenuItem::ActionCheckedChanged(bool oldValue, bool newValue)
{
    if (Checked == oldValue)
        Checked = newValue;
}

// ---------------------------------------------------------------- TMainMenu

namespace {

// A chosen entry is a handler like any other: its error goes to the error box. Chosen
// while work runs (a screen reader can choose one then), it waits for the work's end.
void RunClick(TMenuItem* item, QAction* shown)
{
    TCommandGate::RunOrWait(shown, [item] { RunHandler([item] { item->Click(); }); });
}

TMenuItem* FindIn(const std::vector<std::unique_ptr<TMenuItem>>& items, const auto& matches)
{
    for (const auto& item : items) {
        if (matches(*item))
            return item.get();
        if (TMenuItem* found = FindIn(item->Items(), matches))
            return found;
    }
    return nullptr;
}

} // namespace

TMainMenu::TMainMenu() = default;

TMainMenu::~TMainMenu()
{
    // The Qt menus call back into the entries, so they go with them.
    for (const QPointer<QMenu>& menu : menus_)
        delete menu.data();
}

TMenuItem* TMainMenu::Add(std::unique_ptr<TMenuItem> topItem)
{
    topItem->parent_ = nullptr;
    items_.push_back(std::move(topItem));
    return items_.back().get();
}

TMenuItem* TMainMenu::Find(const QString& name) const
{
    return FindIn(items_, [&](const TMenuItem& item) { return item.Name == name; });
}

TMenuItem* TMainMenu::FindShortCut(TShortCut shortCut) const
{
    if (shortCut == ShortCuts::None)
        return nullptr;
    return FindIn(items_, [&](const TMenuItem& item) { return item.ShortCut == shortCut; });
}

void TMainMenu::BuildMenu(QMenu* menu, TMenuItem* parent)
{
    for (const auto& owned : parent->items_) {
        TMenuItem* item = owned.get();
        if (item->IsLine()) {
            item->qaction_ = menu->addSeparator();
        } else if (!item->items_.empty()) {
            QMenu* sub = menu->addMenu(item->Caption);
            item->qaction_ = sub->menuAction();
            BuildMenu(sub, item);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [this, item] { Refresh(item); });
        } else {
            QAction* action = menu->addAction(item->Caption);
            item->qaction_ = action;
            QObject::connect(action, &QAction::triggered, action, [item, action] { RunClick(item, action); });
        }
    }
    AssignMarks(parent);
    ShowState(parent);
}

void TMainMenu::Attach(QMenuBar* bar)
{
    for (const auto& owned : items_) {
        TMenuItem* top = owned.get();
        // The bar's own captions carry their marks as stored; Qt opens them with Alt+mark.
        QMenu* menu = bar->addMenu(top->Caption);
        top->shownCaption_ = top->Caption;
        top->qaction_ = menu->menuAction();
        top->qaction_->setVisible(top->Visible);
        top->qaction_->setEnabled(top->Enabled);
        menus_.emplace_back(menu);
        BuildMenu(menu, top);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, top] { Refresh(top); });
    }
}

void TMainMenu::Refresh(TMenuItem* topItem)
{
    if (!topItem)
        return;
    for (const auto& item : topItem->items_)
        if (item->action_)
            item->action_->Update();
    AssignMarks(topItem);
    ShowState(topItem);
}

void TMainMenu::AssignMarks(TMenuItem* parent)
{
    std::vector<ardelka::MenuCaption> captions;
    captions.reserve(parent->items_.size());
    for (const auto& item : parent->items_)
        captions.push_back({ToU16(item->Caption), item->Visible, item->IsLine()});
    // From the stored captions every time, so a changed caption or visibility is marked afresh.
    const std::vector<std::u16string> marked = ardelka::AssignAccelerators(captions);
    for (std::size_t i = 0; i < parent->items_.size() && i < marked.size(); ++i)
        parent->items_[i]->shownCaption_ = ToQString(marked[i]);
}

void TMainMenu::ShowState(TMenuItem* parent)
{
    // Separators are shown only between two shown entries: none at either end,
    // never two in a row where the entries between them are hidden.
    bool entryBefore = false;
    QAction* pendingLine = nullptr;
    for (const auto& owned : parent->items_) {
        TMenuItem* item = owned.get();
        QAction* action = item->qaction_.data();
        if (!action)
            continue;
        if (item->IsLine()) {
            action->setVisible(false);
            if (item->Visible && entryBefore) {
                pendingLine = action;
                entryBefore = false;
            }
            continue;
        }
        QString text = item->shownCaption_;
        if (item->ShortCut != ShortCuts::None)
            text += QLatin1Char('\t') + ShortCuts::ToText(item->ShortCut);
        if (action->text() != text)
            action->setText(text);
        action->setEnabled(item->Enabled);
        action->setCheckable(item->Checked);
        action->setChecked(item->Checked);
        action->setVisible(item->Visible);
        if (item->Visible) {
            if (pendingLine)
                pendingLine->setVisible(true);
            pendingLine = nullptr;
            entryBefore = true;
        }
    }
}

bool TMainMenu::IsShortCut(TShortCut shortCut)
{
    TMenuItem* item = FindShortCut(shortCut);
    if (!item)
        return false;
    // Its menu, and the menus above it down from the bar, take their states first.
    std::vector<TMenuItem*> menus;
    for (TMenuItem* menu = item->parent_; menu; menu = menu->parent_)
        menus.push_back(menu);
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        Refresh(*it);
    if (!item->Enabled)
        return false; // the key goes on to the action list and the focused control
    item->Click();
    return true;
}

QMenu* TMainMenu::QtMenu(TMenuItem* topItem) const
{
    for (std::size_t i = 0; i < items_.size() && i < menus_.size(); ++i)
        if (items_[i].get() == topItem)
            return menus_[i].data();
    return nullptr;
}
