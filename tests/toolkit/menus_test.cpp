/*
 * Checks how menu entries take values and state from linked actions, how clicks and shortcut keys
 * run them, and how a main menu appears through Qt. The first tests need only an entry and an
 * action, joined by SetAction. The MenuView tests build a tree with Add, call Attach, then fetch a
 * QMenu with QtMenu and usually drop it down, because marks, separators and updated states are
 * worked out at that moment. The shortcut test asks the main menu directly, with no menu bar
 * attached.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Actions.h"
#include "Menus.h"
#include "QtPrinters.h"

namespace {

std::unique_ptr<TMenuItem> Entry(const char* name, const char* caption = "")
{
    return std::make_unique<TMenuItem>(QString::fromLatin1(name), QString::fromUtf8(caption));
}

// The caller keeps the returned action alive; entries are given only its raw pointer through
// SetAction.
std::unique_ptr<TAction> Command(const char* name, const char* caption = "", TShortCut shortCut = 0)
{
    auto action = std::make_unique<TAction>(QString::fromLatin1(name));
    action->Caption = QString::fromLatin1(caption);
    action->ShortCut = shortCut;
    return action;
}

// The texts of the shown entries of a Qt menu; "-" for a separator.
std::vector<std::string> Shown(QMenu* menu)
{
    std::vector<std::string> texts;
    for (QAction* action : menu->actions())
        if (action->isVisible())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

// Unlike exec(), popup() returns at once, having emitted aboutToShow, so the entries can be read
// straight afterwards without an event loop.
void DropDown(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    menu->hide();
}

TEST(MenuLinking, StoredValuesStayAndDefaultsComeFromTheAction)
{
    auto open = Command("open", "&Open...", ShortCuts::scCtrl | 'O');
    open->Hint = "Opens a file";
    open->ImageIndex = 7;
    auto setup = Command("setup", "Print Set&up...", 0);

    TMenuItem own("own", "Own caption");
    own.ShortCut = ShortCuts::scCtrl | ShortCuts::scShift | 'S';
    // Linking comes after the entry's own values are set, so Caption and ShortCut stay, while Hint
    // and ImageIndex, not set here, are filled from the action.
    own.SetAction(open.get());
    EXPECT_EQ(own.Caption, "Own caption");
    EXPECT_EQ(own.ShortCut, ShortCuts::scCtrl | ShortCuts::scShift | 'S');
    EXPECT_EQ(own.Hint, "Opens a file");
    EXPECT_EQ(own.ImageIndex, 7);

    TMenuItem bare("bare", "Bare");
    bare.SetAction(open.get());
    EXPECT_EQ(bare.ShortCut, ShortCuts::scCtrl | 'O');

    // The empty caption is filled by the link, but Visible, already false, must not be switched
    // back on.
    TMenuItem hidden("hidden");
    hidden.Visible = false;
    hidden.SetAction(setup.get());
    EXPECT_EQ(hidden.Caption, "Print Set&up...");
    EXPECT_FALSE(hidden.Visible);

    // The action changes before the link here, so SetAction itself must carry over Enabled and
    // Checked, not just later changes.
    open->SetEnabled(false);
    open->SetChecked(true);
    TMenuItem late("late", "Late");
    late.SetAction(open.get());
    EXPECT_FALSE(late.Enabled);
    EXPECT_TRUE(late.Checked);
}

TEST(MenuLinking, EntriesFollowTheActionAndCanBeSetOnTheirOwn)
{
    auto action = Command("print");
    int runs = 0;
    action->OnExecute = [&] { ++runs; };
    TMenuItem follower("follower", "Follower");
    TMenuItem own("own", "Own");
    follower.SetAction(action.get());
    own.SetAction(action.get());

    action->SetEnabled(false);
    action->SetChecked(true);
    EXPECT_FALSE(follower.Enabled);
    EXPECT_TRUE(follower.Checked);
    EXPECT_TRUE(own.Checked);

    action->SetEnabled(true);
    EXPECT_TRUE(follower.Enabled);
    EXPECT_TRUE(own.Enabled);

    // An entry greyed on its own leaves its action enabled, and a click on it does nothing.
    own.Enabled = false;
    EXPECT_TRUE(action->Enabled());
    EXPECT_TRUE(follower.Enabled);
    own.Click();
    EXPECT_EQ(runs, 0);
    follower.Click();
    EXPECT_EQ(runs, 1);
}

TEST(MenuLinking, AnEntryOutlivingItsActionIsUnlinked)
{
    // Declared outside the block so that the action is destroyed first; the entry must then drop
    // its pointer instead of keeping a dangling one.
    TMenuItem item("item", "Item");
    {
        auto action = Command("gone");
        item.SetAction(action.get());
    }
    EXPECT_EQ(item.Action(), nullptr);
    bool clicked = false;
    item.OnClick = [&] { clicked = true; };
    item.Click();
    EXPECT_TRUE(clicked);
}

TEST(MenuRunning, ADisabledEntryDoesNothingAndUpdateRunsBeforeEveryRun)
{
    auto action = Command("run");
    int updates = 0, runs = 0;
    // Captured by reference, so the test decides what the next update does to the action.
    bool allow = true;
    action->OnUpdate = [&] {
        ++updates;
        action->SetEnabled(allow);
    };
    action->OnExecute = [&] { ++runs; };
    TMenuItem item("item", "Item");
    item.SetAction(action.get());

    item.Click();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(runs, 1);

    // The entry is still enabled, so this click gets as far as OnUpdate, which disables the action
    // and, through it, the entry: updates becomes 2 and runs stays 1.
    allow = false;
    item.Click(); // the update disables it, so nothing runs
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(item.Enabled);

    // Only OnUpdate reads this flag, so setting it cannot revive the entry by itself.
    allow = true;
    item.Click(); // the entry followed the action to disabled: a click does not even update
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(runs, 1);

    TMenuItem plain("plain", "Plain");
    int clicks = 0;
    plain.OnClick = [&] { ++clicks; };
    plain.Enabled = false;
    plain.Click();
    EXPECT_EQ(clicks, 0);
}

// Members are destroyed in reverse order, so the menu goes before the bar it was attached to.
class MenuView : public testing::Test {
protected:
    QMenuBar bar;
    TMainMenu menu;
};

TEST_F(MenuView, DropDownGivesMarksFromTheStoredCaptionsAndShortcutTexts)
{
    TMenuItem* file = menu.Add(Entry("file", "&File"));
    TMenuItem* open = file->Add(Entry("open", "Open"));
    open->ShortCut = ShortCuts::scCtrl | 'O';
    TMenuItem* other = file->Add(Entry("other", "Other"));
    other->ShortCut = ShortCuts::scCtrl | ShortCuts::scShift | 'S';
    // The caption "-" makes the entry a separator.
    file->Add(Entry("line", "-"));
    file->Add(Entry("tools", "&Tools"));
    TMenuItem* hidden = file->Add(Entry("hidden", "Hidden"));
    hidden->Visible = false;
    menu.Attach(&bar);
    QMenu* qmenu = menu.QtMenu(file);
    ASSERT_NE(qmenu, nullptr);
    EXPECT_EQ(qmenu->title(), "&File");

    // Marks already stored come first: T belongs to "&Tools". "Open" takes O, so "Other" finds
    // both O and t used and gets h. With "Open" hidden further down, O is free again and "Other"
    // takes it.
    const std::vector<std::string> expected = {"&Open\tCtrl+O", "Ot&her\tCtrl+Shift+S", "-", "&Tools"};
    DropDown(qmenu);
    EXPECT_EQ(Shown(qmenu), expected);
    EXPECT_EQ(other->Caption, "Other"); // the stored caption keeps no mark

    // Marks are worked out afresh each time, from what is visible then.
    open->Visible = false;
    DropDown(qmenu);
    EXPECT_EQ(Shown(qmenu), (std::vector<std::string>{"&Other\tCtrl+Shift+S", "-", "&Tools"}));
    EXPECT_EQ(other->ShownCaption(), "&Other");
}

// The lead separator has nothing visible before it, and n3 nothing visible after it. Between n1
// and n2 stands only a hidden entry, so just one of the two is shown.
TEST_F(MenuView, NeedlessSeparatorsAreHidden)
{
    TMenuItem* top = menu.Add(Entry("top", "&Top"));
    top->Add(Entry("lead", "-"));
    top->Add(Entry("a", "&A"));
    top->Add(Entry("n1", "-"));
    TMenuItem* hidden = top->Add(Entry("hidden", "&Hidden"));
    hidden->Visible = false;
    top->Add(Entry("n2", "-"));
    top->Add(Entry("b", "&B"));
    top->Add(Entry("n3", "-"));
    TMenuItem* last = top->Add(Entry("last", "&Last"));
    last->Visible = false;
    menu.Attach(&bar);

    DropDown(menu.QtMenu(top));
    EXPECT_EQ(Shown(menu.QtMenu(top)), (std::vector<std::string>{"&A", "-", "&B"}));
}

// The local actions are destroyed before the fixture's menu, so this test also relies on entries
// being unlinked when their action goes.
TEST_F(MenuView, DropDownRunsTheUpdatesOfItsEntriesAndShowsTheirState)
{
    auto wrap = Command("wrap");
    auto go = Command("go");
    bool wrapping = true;
    // Records the sequence of updates: it follows the entries in the menu, go before wrap,
    // although the actions were created the other way round.
    std::vector<std::string> order;
    wrap->OnUpdate = [&] {
        order.push_back("wrap");
        wrap->SetChecked(wrapping);
    };
    go->OnUpdate = [&] {
        order.push_back("go");
        go->SetEnabled(!wrapping);
    };
    TMenuItem* edit = menu.Add(Entry("edit", "&Edit"));
    TMenuItem* goItem = edit->Add(Entry("goItem", "&Go to"));
    goItem->SetAction(go.get());
    TMenuItem* wrapItem = edit->Add(Entry("wrapItem", "&Wrap"));
    wrapItem->SetAction(wrap.get());
    menu.Attach(&bar);

    // Nothing is refreshed before the menu first drops down.
    EXPECT_TRUE(goItem->Enabled);
    EXPECT_FALSE(wrapItem->Checked);

    QMenu* qmenu = menu.QtMenu(edit);
    DropDown(qmenu);
    EXPECT_EQ(order, (std::vector<std::string>{"go", "wrap"}));
    EXPECT_FALSE(qmenu->actions()[0]->isEnabled());
    EXPECT_TRUE(qmenu->actions()[1]->isChecked());

    // The first drop-down left go disabled, yet its update must run again now to enable it.
    // Dropping down therefore refreshes disabled entries too, whereas a click on one stops before
    // the update.
    wrapping = false;
    DropDown(qmenu);
    EXPECT_TRUE(qmenu->actions()[0]->isEnabled());
    EXPECT_FALSE(qmenu->actions()[1]->isChecked());
}

TEST_F(MenuView, ChoosingAQtEntryRunsItsCommand)
{
    TMenuItem* top = menu.Add(Entry("top", "&Top"));
    TMenuItem* item = top->Add(Entry("item", "&Item"));
    int clicks = 0;
    item->OnClick = [&] { ++clicks; };
    menu.Attach(&bar);
    // trigger() emits its signal synchronously, so the count can be checked at once, and no
    // drop-down is needed first.
    menu.QtMenu(top)->actions()[0]->trigger();
    EXPECT_EQ(clicks, 1);
}

TEST(MenuShortCuts, TheFirstEntryInMenuOrderTakesTheKeyAfterItsMenuIsRefreshed)
{
    const TShortCut key = ShortCuts::scCtrl | 'K';
    TMainMenu menu;
    auto neighbour = Command("neighbour");
    int neighbourUpdates = 0;
    neighbour->OnUpdate = [&] { ++neighbourUpdates; };
    auto first = Command("first");
    bool firstAllowed = false;
    int firstRuns = 0, secondRuns = 0;
    first->OnUpdate = [&] { first->SetEnabled(firstAllowed); };
    first->OnExecute = [&] { ++firstRuns; };

    TMenuItem* one = menu.Add(Entry("one", "&One"));
    one->Add(Entry("neighbourItem", "&Neighbour"))->SetAction(neighbour.get());
    TMenuItem* firstItem = one->Add(Entry("firstItem", "&First"));
    // The key is stored on the entry itself, as the action was made without one.
    firstItem->ShortCut = key;
    firstItem->SetAction(first.get());
    TMenuItem* two = menu.Add(Entry("two", "&Two"));
    TMenuItem* secondItem = two->Add(Entry("secondItem", "&Second"));
    secondItem->ShortCut = key;
    secondItem->OnClick = [&] { ++secondRuns; };

    // FindShortCut only looks the entry up. IsShortCut also refreshes and runs it, which is why
    // the neighbour's count is just 1 after both calls.
    EXPECT_EQ(menu.FindShortCut(key), firstItem);
    // Disabled by its refresh: the key is not used, and the later entry does not get it.
    EXPECT_FALSE(menu.IsShortCut(key));
    // The neighbour has no key of its own; it is updated because the whole menu holding the found
    // entry is refreshed.
    EXPECT_EQ(neighbourUpdates, 1);
    EXPECT_EQ(secondRuns, 0);

    // The entry is still disabled from the last attempt. The refresh comes before the enabled
    // check, so the same key press can enable and run it.
    firstAllowed = true;
    EXPECT_TRUE(menu.IsShortCut(key));
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(neighbourUpdates, 2);
    EXPECT_FALSE(menu.IsShortCut(ShortCuts::scCtrl | 'Q'));
}

} // namespace
